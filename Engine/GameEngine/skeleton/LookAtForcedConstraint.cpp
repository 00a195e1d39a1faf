#include "skeleton/LookAtForcedConstraint.h"

#include "animation/AnimationManager.h"
#include "animation/AnimationMixerBase.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreInst.h"
#include "scene/agent/Agent.h"
#include "skeleton/Procedural_LookAt.h"
#include "skeleton/Procedural_LookAt_Value.h"

namespace
{

int32_t ForceOnEntries(const MixerValueList& entries, int32_t index)
{
    int32_t forced = 0;
    for (AnimationMixerValueInfo* info = entries.mpHead; info != nullptr; info = info->mpNextInMixer)
    {
        auto* value = dynamic_cast<Procedural_LookAt_Value*>(info->mpValue);
        if (value == nullptr || value->mpLookAt == nullptr)
            continue;
        value->mpLookAt->mForcedConstraintIndex = index;
        ++forced;
    }
    return forced;
}

} // namespace

int32_t ForceLookAtConstraint(Agent* pAgent, const Symbol& controllerName, const Symbol& valueName, int32_t index)
{
    AnimationManager* manager = pAgent != nullptr ? AnimationManager::GetOrCreate(pAgent) : nullptr;
    const Ptr<PlaybackController> controller = manager != nullptr ? manager->FindController(controllerName) : nullptr;
    ChoreInst* choreInst = controller ? GetChoreInst(*controller) : nullptr;
    ChoreAgentInst* agentInst = choreInst != nullptr ? choreInst->FindAgentInst(pAgent) : nullptr;
    AnimationValueInterfaceBase* value =
        agentInst != nullptr ? agentInst->mAnimation.FindValue(valueName, nullptr, 0, 0) : nullptr;
    // The look-at values are mixed as bone transforms, so any mixer of the name is searched.
    AnimationMixerBase* mixer = value != nullptr ? value->AsMixerBase() : nullptr;
    if (mixer == nullptr)
        return 0;
    return ForceOnEntries(mixer->mActiveValues, index) + ForceOnEntries(mixer->mInactiveValues, index);
}
