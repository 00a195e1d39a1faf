#include "sound/AudioEventSnapshotChannel.h"

#include "fmod/FmodEventInstance.h"
#include "sound/AudioThreadState.h"

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
constexpr const char* kSnapshotIntensityName = "Intensity";
} // namespace

EventSnapshotChannel::EventSnapshotChannel(State& state, int32_t audioId, const ChannelParameters& parameters,
                                           Symbol snapshotKey)
    : EventChannel(state, audioId, parameters, snapshotKey, ChannelKind::Snapshot)
{
}

Ptr<Channel> EventSnapshotChannel::Recreate()
{
    return Ptr<Channel>(new EventSnapshotChannel(mOwner, NextChannelId(mOwner), mParameters, GetKey()));
}

bool EventSnapshotChannel::Start(float)
{
    if (!HasValidInstance() && !CreateInstance())
        return true;
    ApplyVolume(mParameters.volume);
    mpInstance->start();
    return true;
}

void EventSnapshotChannel::ApplyVolume(float level)
{
    FMOD::Studio::ParameterInstance* intensity = nullptr;
    if (!HasValidInstance() || mpInstance->getParameter(kSnapshotIntensityName, &intensity) != FMOD_OK ||
        intensity == nullptr || !intensity->isValid())
        return;
    FMOD_STUDIO_PARAMETER_DESCRIPTION description;
    if (intensity->getDescription(&description) != FMOD_OK)
        return;
    intensity->setValue(description.minimum + (description.maximum - description.minimum) * level);
}

} // namespace AudioThread
} // namespace SoundSystemInternal
