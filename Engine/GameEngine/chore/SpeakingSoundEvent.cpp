#include "chore/SpeakingSoundEvent.h"

#include "chore/ChoreAgentInst.h"
#include "chore/ChoreResource.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "sound/SoundEventName.h"

namespace
{
const Symbol kPlayIn3dOnChoreAgentKey("Sound Data: Play in 3d On Chore Agent");
} // namespace

Symbol ChooseSpeakingSoundEvent(PropertySet* resourceProperties, PropertySet* agentProperties)
{
    if (agentProperties == nullptr || !AgentHasModule(*agentProperties, ModuleId::VoiceSpeaker))
        return Symbol();
    const bool* in3d =
        resourceProperties != nullptr ? resourceProperties->GetKeyValue<bool>(kPlayIn3dOnChoreAgentKey) : nullptr;
    const auto* event = agentProperties->GetKeyValue<SoundEventName<2>>(PropertyKeys::VoiceSpeakerDialogEvent);
    Symbol chosen = event != nullptr ? event->mEventGuid : Symbol();
    if (in3d != nullptr && *in3d)
    {
        const auto* event3d = agentProperties->GetKeyValue<SoundEventName<2>>(PropertyKeys::VoiceSpeaker3DDialogEvent);
        if (event3d != nullptr && !event3d->mEventGuid.IsEmpty())
            chosen = event3d->mEventGuid;
    }
    return chosen;
}

Symbol ChoreAgentInst::CreateSyncValue(ChoreResource& resource, Agent& agent)
{
    return ChooseSpeakingSoundEvent(&resource.GetResourceProperties(), agent.GetAgentProps());
}
