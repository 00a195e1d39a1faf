// The walk animator's agent keys: the locomotion manager whose graphs it plays and the agent-name
// map the agent's chores take, both followed through key callbacks on the agent's set.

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
        }
    mpAgent = agent;
    ResetAgentRemap();
    if (!mpAgent)
        return;
    if (PropertySet* props = mpAgent->GetAgentProps())
    {
        AttachWalkAnimatorKeyCallback(*props, PropertyKeys::LocomotionBlendGraphManager,
                                      NewMethodDelegate(this, &WalkAnimator::OnLocomotionManagerChanged));
        AttachWalkAnimatorKeyCallback(*props, PropertyKeys::IdleAgentRemap,
                                      NewMethodDelegate(this, &WalkAnimator::OnAgentRemapChanged));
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

void WalkAnimator::OnAgentRemapChanged(const Map<String, String>& remap)
{
    ResetAgentRemap();
    for (const auto& [from, to] : remap)
        mAgentRemap[from] = to;
}
