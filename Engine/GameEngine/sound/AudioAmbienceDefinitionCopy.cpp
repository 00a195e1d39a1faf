#include "sound/AudioAmbienceDefinitionCopy.h"

#include "sound/SoundAmbience.h"

#include <new>

namespace SoundSystemInternal
{
namespace AudioThread
{

Ptr<AmbienceDefinitionCopy> MakeAmbienceDefinitionCopy(const SoundAmbience::AmbienceDefinition& definition)
{
    Ptr<AmbienceDefinitionCopy> copy(new (std::nothrow) AmbienceDefinitionCopy);
    if (!copy)
        return copy;
    const int32_t count = definition.mEvents.GetSize();
    copy->events.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const SoundAmbience::EventContext& from = definition.mEvents[i];
        AmbienceEventContext& to = copy->events.emplace_back();
        to.eventKey = from.mEventname.mEventGuid;
        to.playChance = from.mPlayChance;
        to.silentTime = from.mSilentTimeRange;
        to.playTime = from.mPlayTimeRange;
        to.volumeDb = from.mVolumeRangedB;
        to.volumeFadeTime = from.mVolumeFadeTimeRange;
    }
    return copy;
}

} // namespace AudioThread
} // namespace SoundSystemInternal
