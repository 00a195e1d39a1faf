// SoundSystem::Play: a sound resource played on a controller of its own (or the target's), with the
// controller's length from the sound (provisional for a sound data not measured yet).

#include "playback/PlaybackController.h"
#include "resources/HandleBase.h"
#include "sound/SoundData.h"
#include "sound/SoundDataLengths.h"
#include "sound/SoundEventData.h"
#include "sound/SoundPlayParameters.h"
#include "sound/SoundReference.h"
#include "sound/SoundSystemImplementation.h"

namespace
{
// A snapshot has no length of its own: its controller runs this long.
constexpr float kSnapshotControllerLength = 0.5f;

// The controller length of the sound, and whether it is provisional.
SoundDataPlayLength ControllerLengthOf(SoundSystem* system, const SoundReference& reference)
{
    SoundDataPlayLength length;
    switch (reference.mKind)
    {
    case SoundReference::eKind_SoundData:
        if (const auto* sound = static_cast<const SoundData*>(reference.mhSound.GetObject()))
            length = BeginSoundDataPlayLength(system, *sound);
        break;
    case SoundReference::eKind_EventData:
        if (auto* event = static_cast<SoundEventData*>(reference.mhSound.GetObject()))
            length.mSeconds = event->GetLength();
        break;
    default: length.mSeconds = kSnapshotControllerLength; break;
    }
    return length;
}
} // namespace

SoundPlayResult SoundSystem::Play(SoundSystem* system, const HandleBase& sound, const SoundPlayParameters& parameters)
{
    SoundPlayResult result;
    Implementation* impl = system != nullptr ? system->GetImplementation() : nullptr;
    const SoundReference reference = SoundReference::FromHandle(sound);
    if (impl == nullptr || impl->mbDisabled ||
        (reference.mKind != SoundReference::eKind_SoundData && reference.mKind != SoundReference::eKind_EventData &&
         reference.mKind != SoundReference::eKind_EventSnapshotData))
        return result;

    SoundDataPlayLength length;
    Ptr<PlaybackController> controller = parameters.mTarget.mpController;
    if (!controller)
    {
        controller = PlaybackController::New();
        if (!controller)
            return result;
        length = ControllerLengthOf(system, reference);
        controller->SetLength(length.mSeconds);
        controller->SetName(sound.GetObjectName());
    }
    if (!(parameters.mContribution >= 1.0f))
        controller->SetContribution(parameters.mContribution);
    controller->mFlags.Set(parameters.mControllerFlags);
    if (parameters.mbLoop)
        controller->mFlags.Set(PlaybackController::eController_Looping);
    if (parameters.mTarget.mpScene != nullptr)
        controller->SetSceneRecord(parameters.mTarget.mpScene, parameters.mTarget.mpSceneID);

    SoundPlaybackRecord record;
    record.mhSound = sound;
    record.mpAgent = parameters.mTarget.mpAgent;
    record.mpController = controller.Get();
    record.mBus = parameters.mBus;
    record.mPosition = parameters.mPosition;
    record.mbPositionGiven = parameters.mbPositionGiven;
    record.mb3D = parameters.mb3D;
    record.mbLengthPending = length.mbPending;
    result.mChannelId = impl->PlayRecord(record).mId;
    AttachChannelID(controller.Get(), result.mChannelId);

    if (parameters.mbStart)
    {
        if (parameters.mFadeInTime > 0.0f)
            controller->FadeIn(parameters.mFadeInTime, 0);
        else
            controller->Play();
    }
    result.mpController = controller;
    return result;
}
