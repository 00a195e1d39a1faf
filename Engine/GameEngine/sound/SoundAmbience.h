#pragma once

// An ambience ("ambience"): the Studio events a scene's background rolls between, each with the
// chance that a roll plays it and the ranges the rolls draw from. The main thread loads it; the
// audio thread's ambience channel plays a copy of it (sound/AmbienceDefinitionCopy.h).

#include "containers/DCArray.h"
#include "core/math/TRange.h"
#include "meta/MetaFwd.h"
#include "sound/SoundEventName.h"

namespace SoundAmbience
{

// One event of an ambience: the chance in percent that a roll plays it, the seconds to the next
// roll after a silent and after a playing roll, the volume in dB a playing roll picks and the
// seconds over which a still-playing event fades to it. A new context always plays, rolls again
// every 10 to 15 seconds and keeps the event's own volume.
class EventContext
{
public:
    SoundEventName<0> mEventname;
    float mPlayChance = 100.0f;
    TRange<float> mSilentTimeRange{10.0f, 15.0f};
    TRange<float> mPlayTimeRange{10.0f, 15.0f};
    TRange<float> mVolumeRangedB;
    TRange<float> mVolumeFadeTimeRange;
};

class AmbienceDefinition
{
public:
    DCArray<EventContext> mEvents;
};

} // namespace SoundAmbience

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundAmbience::EventContext>)
{
    return "SoundAmbience::EventContext";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundAmbience::AmbienceDefinition>)
{
    return "SoundAmbience::AmbienceDefinition";
}
// The event name, the chance and the four ranges, in that order.
template <>
MetaClassDescription* GetMetaClassDescription<SoundAmbience::EventContext>();
// Extension "ambience"; one member, the events.
template <>
MetaClassDescription* GetMetaClassDescription<SoundAmbience::AmbienceDefinition>();

// Start-up: the ambience definition's description in the master registration's order.
void ContributeSoundAmbienceTypes();
