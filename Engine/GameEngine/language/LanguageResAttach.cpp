// The line player: a newer line attached to the controller chore playback made for it (the line's
// attach operation). It finds the line in the loaded databases, marks the controller as a voice,
// splits off a voice controller when line buffers are on, tags the controller with the dialog
// instance being created, gives the line its subtitle, chooses its animation (its own or a
// mumble-mouth substitute), starts its lip sync (first or second generation) and the voice. Everything that plays
// attaches itself through its own type's attach operation; this unit only builds the pieces and hands them on, in that
// order.

#include "animation/AnimOrChore.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreResource.h"
#include "chore/SpeakingSoundEvent.h"
#include "dlg/DlgManager.h"
#include "language/AgentTalking.h"
#include "language/LanguageDB.h"
#include "language/LanguageRes.h"
#include "language/LineAnimationChoice.h"
#include "language/LinePieces.h"
#include "language/LipSync2.h"
#include "language/Subtitle.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "sound/SoundEventResources.h"

namespace
{
// A child of the line controller that plays along with it for the line without its buffers: the
// voice controller, and the lip controller of the second-generation lip sync.
Ptr<PlaybackController> MakeLineChildController(PlaybackController& line, const ChoreResource& resource, float length)
{
    Ptr<PlaybackController> child(PlaybackController::New());
    if (!child)
        return child;
    child->mFlags.Set(PlaybackController::eController_ExternallyDriven);
    child->SetParent(Ptr<PlaybackController>(&line));
    child->SetLength(length);
    child->SetPriority(line.mPriority);
    if (line.mFlags.Test(PlaybackController::eController_NoPose))
        child->mFlags.Set(PlaybackController::eController_NoPose);
    child->SetName(resource.GetResName());
    child->FollowParentPlayState();
    child->CompleteWithParentToo();
    return child;
}

void SyncVoiceController(ChoreAgentInst& agentInst, ChoreResource& resource, const Ptr<PlaybackController>& voice)
{
    Animation& control = resource.GetControlAnimation();
    if (AnimationValueInterfaceBase* time = control.FindValue(Symbol("voice time"), nullptr, 0, 0))
        agentInst.AddSync(ChoreAgentInst::eSync_Time, voice, time);
    else
        voice->SyncTimeToParent();
    if (AnimationValueInterfaceBase* contribution = control.FindValue(Symbol("voice contribution"), nullptr, 0, 0))
        agentInst.AddSync(ChoreAgentInst::eSync_Contribution, voice, contribution);
}

// The agent's property holding a playable clip, or null.
const AnimOrChore* AgentClipProperty(Agent& agent, const char* key)
{
    PropertySet* props = agent.GetAgentProps();
    return props != nullptr ? props->GetKeyValue<AnimOrChore>(Symbol(key)) : nullptr;
}

void AttachClip(const AnimOrChore& clip, AttachToControllerInfo& context)
{
    if (!clip.mhAnim.IsEmpty() && clip.mhAnim.GetObject() != nullptr)
        AttachLineHandle(clip.mhAnim, context);
    else if (!clip.mhChore.IsEmpty())
        AttachLineHandle(clip.mhChore, context);
}

// Lip sync of the line's animation. The first generation attaches the animation and the agent's
// phoneme base clip to the effective controller; the second hands the animation to the agent's
// LipSync2 record under a lip controller of its own when line buffers are on (and the animation is
// the line's own), else under the effective controller. A talking agent (one whose walk animator
// has a talking idle) always takes the first generation.
void StartLipSync(Agent& agent, const LineAnimationChoice& line, AttachToControllerInfo& effective,
                  const AttachToControllerInfo& context, ChoreResource& resource, float length)
{
    if (!LipSync2::IsLipSync2Enabled() || IsAgentTalking(agent))
    {
        AttachLineHandle(line.mhAnimation, effective);
        if (const AnimOrChore* base = AgentClipProperty(agent, "Phoneme Base Animation"))
            AttachClip(*base, effective);
        return;
    }
    Node* node = agent.GetNode();
    LipSync2* lipSync = node != nullptr ? node->GetObjData<LipSync2>(Symbol()) : nullptr;
    if (line.mhAnimation.IsEmpty() || line.mhAnimation.GetObject() == nullptr || lipSync == nullptr)
        return;
    PlaybackController& lineController = *context.mpController;
    AttachToControllerInfo copy = context;
    Ptr<PlaybackController> lip(effective.mpController);
    if (LipSync2::AreLineBuffersEnabled() && !line.mbMumble)
    {
        lip = MakeLineChildController(lineController, resource, length);
        copy.mpController = lip.Get();
    }
    lipSync->PlayLine(line.mhAnimation, Ptr<PlaybackController>(&lineController), lip, copy);
}

// A speaker's dialog event plays the voice when the agent names one; otherwise the line's own sound.
void StartVoice(const LanguageRes& line, Agent& agent, ChoreResource& resource, AttachToControllerInfo& effective)
{
    const Symbol event = ChooseSpeakingSoundEvent(&resource.GetResourceProperties(), agent.GetAgentProps());
    if (!event.IsEmpty())
    {
        AttachLineHandle(FindOrCreateSoundEventData(event), effective);
        return;
    }
    AttachLineHandle(line.GetVoiceHandle(true), effective);
}
} // namespace

int32_t LanguageRes::AddToChore(AttachToControllerInfo& context)
{
    ChoreAgentInst* agentInst = context.mpAgentInst;
    ChoreResource* resource = context.mpResource;
    PlaybackController* lineController = context.mpController;
    if (agentInst == nullptr || resource == nullptr || lineController == nullptr)
        return eMetaOp_Skipped;
    LanguageDB* db = nullptr;
    LanguageRes* line = LanguageDB::FindLanguageRes(mID, &db, mIDAlias != 0);
    if (line == nullptr)
        return eMetaOp_Skipped;

    const Ptr<PlaybackController> keep(lineController);
    lineController->SetPriority(kLineControllerPriority);
    const bool buffers = LipSync2::AreLineBuffersEnabled();
    float length = lineController->mLength;
    if (buffers)
        length -= LipSync2::GetLineBufferTimeA() + LipSync2::GetLineBufferTimeB();
    Ptr<PlaybackController> voice;
    if (buffers)
    {
        voice = MakeLineChildController(*lineController, *resource, length);
        if (voice)
            SyncVoiceController(*agentInst, *resource, voice);
    }
    lineController->mFlags.Set(PlaybackController::eController_Voice);
    PlaybackController& effectiveController = voice ? *voice : *lineController;
    AttachToControllerInfo effective = context;
    effective.mpController = &effectiveController;

    const DlgManager* manager = DlgManager::Get();
    TagLineDialogInstance(effectiveController, manager != nullptr ? manager->mCurrentInstanceID : -1);
    if (Subtitle* subtitle = NewLineSubtitle(*agentInst, resource->GetFlags()))
    {
        subtitle->Setup(Ptr<PlaybackController>(&effectiveController),
                        Handle<LanguageRes>::HandleFromName(line->mResName), db);
        if (!AddObjDataAnon(effectiveController, subtitle))
            delete subtitle;
    }

    Agent* agent = agentInst->GetAgent();
    if (agent == nullptr)
        return eMetaOp_Succeed;
    const bool silent = line->mFlags.Test(eFlag_IsSilent);
    if ((resource->GetFlags() & kLineNoAnimationResourceFlags) == 0)
        StartLipSync(*agent, ChooseLineAnimation(*line, *agentInst, *resource, *agent, effective), effective, context,
                     *resource, length);
    if (!silent)
        StartVoice(*line, *agent, *resource, effective);
    return eMetaOp_Succeed;
}
