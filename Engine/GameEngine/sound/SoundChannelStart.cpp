#include "sound/SoundChannelStart.h"

#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "playback/PlaybackController.h"
#include "properties/PropertySet.h"
#include "sound/AudioAmbienceDefinitionCopy.h"
#include "sound/AudioSnapshotMix.h"
#include "sound/DialogWaveMap.h"
#include "sound/SoundAmbience.h"
#include "sound/SoundChannelMessages.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundChannelState.h"
#include "sound/SoundCommandPosting.h"
#include "sound/SoundEventData.h"
#include "sound/SoundEventSnapshotData.h"
#include "sound/SoundSceneHooks.h"

using SoundSystemInternal::MainThread::ChannelState;

namespace
{

using SoundSystemInternal::AudioThread::SnapshotDefinition;

bool PlaysAsStream(const ChannelPlayback& playback)
{
    const HandleBase& properties = playback.mhProperties;
    if (properties.IsEmpty() || properties.GetTypeDescription() != GetMetaClassDescription<PropertySet>() ||
        !properties.IsLoaded())
        return false;
    static const Symbol kPlayAsStream("Sound Data: Play as Stream");
    const bool* stream = static_cast<PropertySet*>(properties.GetObject())->GetKeyValue<bool>(kPlayAsStream);
    return stream != nullptr && *stream;
}

ChannelStart StartSoundData(SoundCommandPosting& posting, ChannelState& channel, const ChannelPlayback& playback)
{
    const HandleBase& sound = playback.mReference.mhSound;
    const Ptr<ResourceConcreteLocation> location = sound.GetLocation();
    const bool voice =
        playback.mpController && playback.mpController->mFlags.Test(PlaybackController::eController_Voice);
    const uint64_t before = posting.Mark();
    if (!PostPlaySoundData(posting, channel, sound.GetObjectName(), location ? location->mName : Symbol(), voice,
                           PlaysAsStream(playback)))
        return ChannelStart::eRefused;
    SnapshotDefinition* definition = CopySnapshotValues(channel.mSnapshot);
    if (definition == nullptr || PostChannelSnapshot(posting, channel.mId, definition, channel.mSnapshotIntensity))
        return ChannelStart::eStarted;
    // All or nothing: a start cut short is taken back and tried again whole.
    PtrModifyRefCount(definition, -1);
    posting.Rewind(before);
    return ChannelStart::eRefused;
}

// The event's GUID and kind (0 event, 1 snapshot, 2 dialog); false when the reference names none.
bool EventOf(const SoundReference& reference, Symbol& event, int32_t& kind)
{
    switch (reference.mKind)
    {
    case SoundReference::eKind_EventData:
        if (const auto* data = static_cast<const SoundEventData*>(reference.mhSound.GetObject()))
        {
            event = data->mEvent;
            kind = eChannelEvent_Event;
            return true;
        }
        return false;
    case SoundReference::eKind_EventSnapshotData:
        if (const auto* data = static_cast<const SoundEventSnapshotData*>(reference.mhSound.GetObject()))
        {
            event = data->mSnapshot;
            kind = eChannelEvent_Snapshot;
            return true;
        }
        return false;
    case SoundReference::eKind_EventByName:
        event = reference.mEventName;
        kind = reference.mEventNameKind;
        return event.GetCRC() != 0 && kind >= eChannelEvent_Event && kind <= eChannelEvent_Dialog;
    default: return false;
    }
}

// The wave a dialog event plays: from the dialog wave map under the speaker, else the wave file
// among the resources. False when neither has it.
bool FindDialogWave(const ChannelPlayback& playback, const DialogWaveMap* waves, ChannelDialogWave& dialog)
{
    Symbol owner = playback.mDialogSpeaker;
    const auto nameOf = GetSoundSceneHooks().scene.agentName;
    if (WeakPointerID* agent = playback.mpAgent.Get(); agent != nullptr && nameOf != nullptr)
        owner = nameOf(agent);
    const Symbol wave = MakeWaveKey(playback.mDialogWave, playback.mLineId);
    if (const SoundBankWaveMapEntry* entry = waves != nullptr ? waves->FindWave(owner, wave) : nullptr)
    {
        dialog.mOwner = owner;
        dialog.mWave = wave;
        dialog.mLength = entry->fLengthSeconds;
        return true;
    }
    const Ptr<ResourceConcreteLocation> location = ResourceFindLocation(wave);
    if (!location)
        return false;
    dialog.mSoundName = wave;
    dialog.mSoundLocation = location->mName;
    return true;
}

ChannelStart StartEvent(SoundCommandPosting& posting, ChannelState& channel, const ChannelPlayback& playback,
                        const DialogWaveMap* waves)
{
    Symbol event;
    int32_t kind = eChannelEvent_Event;
    if (!EventOf(playback.mReference, event, kind))
        return ChannelStart::eFailed;
    ChannelDialogWave dialog;
    if (kind != eChannelEvent_Snapshot)
    {
        const bool voiceLine = playback.mDialogWave.GetCRC() != 0 || playback.mLineId != 0;
        if (voiceLine)
        {
            kind = eChannelEvent_Dialog;
            if (!FindDialogWave(playback, waves, dialog))
                return ChannelStart::eFailed;
        }
        else if (kind == eChannelEvent_Dialog)
            return ChannelStart::eFailed;
    }
    const uint64_t before = posting.Mark();
    bool posted = PostPlaySoundEventData(posting, channel, event, kind, dialog);
    for (auto value = playback.mEventParameterValues.begin(); posted && value != playback.mEventParameterValues.end();
         ++value)
        posted = PostChannelEventParameter(posting, channel.mId, value->first, value->second);
    if (posted)
        return ChannelStart::eStarted;
    // All or nothing: a start cut short is taken back and tried again whole.
    posting.Rewind(before);
    return ChannelStart::eRefused;
}

// The audio thread plays its own copy of the loaded definition, named by the resource.
ChannelStart StartAmbience(SoundCommandPosting& posting, ChannelState& channel, const ChannelPlayback& playback)
{
    const SoundReference& reference = playback.mReference;
    const auto* definition = reference.IsPlayable()
                                 ? static_cast<const SoundAmbience::AmbienceDefinition*>(reference.mhSound.GetObject())
                                 : nullptr;
    if (definition == nullptr)
        return ChannelStart::eFailed;
    using SoundSystemInternal::AudioThread::AmbienceDefinitionCopy;
    AmbienceDefinitionCopy* copy = SoundSystemInternal::AudioThread::MakeAmbienceDefinitionCopy(*definition).Detach();
    if (copy == nullptr)
        return ChannelStart::eFailed;
    if (PostPlayAmbience(posting, channel, copy, reference.mhSound.GetObjectName()))
        return ChannelStart::eStarted;
    // The copy stays with this frame: a later one makes its own.
    SoundSystemInternal::AudioThread::PtrModifyRefCount(copy, -1);
    return ChannelStart::eRefused;
}

// The channel trace: one detail line per channel whose start went out.
void TraceChannelStart(const ChannelState& channel, const ChannelPlayback& playback)
{
    const bool voice =
        playback.mpController && playback.mpController->mFlags.Test(PlaybackController::eController_Voice);
    const char* name = playback.mReference.mhSound.GetObjectName().AsString();
    EngineLog(LogLevel::Diagnostic, kSoundChannelTraceCategory, "channel %d starts %s%s\n", channel.mId,
              name != nullptr ? name : "(unnamed)", voice ? " (voice)" : "");
}

} // namespace

ChannelStart StartChannel(SoundCommandPosting& posting, ChannelState& channel, const DialogWaveMap* waves)
{
    const ChannelPlayback* playback = channel.mpPlayback.Get();
    if (channel.mbStopRequested || playback == nullptr)
        return ChannelStart::eFailed;
    ChannelStart start = ChannelStart::eFailed;
    switch (playback->mReference.mKind)
    {
    case SoundReference::eKind_SoundData: start = StartSoundData(posting, channel, *playback); break;
    case SoundReference::eKind_EventData:
    case SoundReference::eKind_EventSnapshotData:
    case SoundReference::eKind_EventByName: start = StartEvent(posting, channel, *playback, waves); break;
    case SoundReference::eKind_Ambience: start = StartAmbience(posting, channel, *playback); break;
    default: break;
    }
    if (start == ChannelStart::eStarted)
        TraceChannelStart(channel, *playback);
    return start;
}
