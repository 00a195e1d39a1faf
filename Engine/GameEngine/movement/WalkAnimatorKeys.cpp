// The walk animator's agent keys: the locomotion manager whose graphs it plays, the agent-name map
// the agent's chores take and the animation-set names its animation manager keeps, all followed
// through key callbacks on the agent's set.

#include "animation/AnimationManager.h"
#include "chore/IdleAgentRemap.h"
#include "core/object/FunctionBase.h"
#include "movement/BlendGraphManager.h"
#include "movement/WalkAnimator.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"
#include "scene/agent/Agent.h"

namespace
{
void AttachWalkAnimatorKeyCallback(PropertySet& props, const Symbol& key, FunctionBase* delegate)
{
    if (delegate != nullptr && !props.AddKeyCallback(key, delegate))
        delete delegate;
}
} // namespace

void WalkAnimator::SetAgent(const Ptr<Agent>& agent)
{
    if (mpAgent)
        if (PropertySet* props = mpAgent->GetAgentProps())
        {
            props->RemoveAllCallbacks(this, PropertyKeys::LocomotionBlendGraphManager);
            props->RemoveAllCallbacks(this, PropertyKeys::IdleAgentRemap);
            props->RemoveAllCallbacks(this, PropertyKeys::WalkAnimationAnimationSet);
        }
    if (agent != mpAgent)
    {
        // Motion is measured from the new agent's own placement; the old agent's clips end.
        mbHasPrevPlacement = false;
        StopWalkControllers();
    }
    mpAgent = agent;
    ResetAgentRemap();
    ReadAgentClips();
    if (!mpAgent)
        return;
    if (PropertySet* props = mpAgent->GetAgentProps())
    {
        AttachWalkAnimatorKeyCallback(*props, PropertyKeys::LocomotionBlendGraphManager,
                                      NewMethodDelegate(this, &WalkAnimator::OnLocomotionManagerChanged));
        AttachWalkAnimatorKeyCallback(*props, PropertyKeys::IdleAgentRemap,
                                      NewMethodDelegate(this, &WalkAnimator::OnAgentRemapChanged));
        AttachWalkAnimatorKeyCallback(*props, PropertyKeys::WalkAnimationAnimationSet,
                                      NewMethodDelegate(this, &WalkAnimator::OnAnimationSetChanged));
        props->CallAllCallbacks(this);
    }
}

void WalkAnimator::ResetAgentRemap()
{
    mAgentRemap = DefaultIdleAgentRemap(mpAgent.Get());
}

void WalkAnimator::OnLocomotionManagerChanged(Handle<BlendGraphManager> hManager)
{
    SetBlendGraphManager(mpAgent.Get(), hManager);
}

void WalkAnimator::OnAnimationSetChanged(const Set<String>& names)
{
    AnimationManager* manager = mpAgent ? AnimationManager::GetOrCreate(mpAgent.Get()) : nullptr;
    if (manager == nullptr)
        return;
    manager->SetAgent(mpAgent.Get());
    manager->mAnimationSetNames = names;
}

void WalkAnimator::OnAgentRemapChanged(const Map<String, String>& remap)
{
    ResetAgentRemap();
    for (const auto& [from, to] : remap)
        mAgentRemap[from] = to;
}
