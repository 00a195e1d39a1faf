#pragma once

// What the sound system reads of chores for the tracks of the sounds they play: a chore resource's
// control-animation values and the values on the own property agent of the chore a controller
// plays, each seen by the sound layer as a SoundTrackValue. Only float values are offered. The
// values belong to their animations; a playback drops them when its controller stops.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/text/Symbol.h"
#include "sound/SoundParameterTrack.h"

class AnimationValueInterfaceBase;
class ChoreResource;
class PlaybackController;

// An animated float value as the sound layer samples it.
class AnimatedSoundTrackValue final : public SoundTrackValue
{
public:
    explicit AnimatedSoundTrackValue(AnimationValueInterfaceBase& value) : mValue(value) {}
    bool IsEmpty() const override;
    int32_t GetKeyCount() const override;
    SoundTrackSample Sample(float time) const override;

private:
    AnimationValueInterfaceBase& mValue;
};

// The control-animation value of that name (float values only), or null.
std::shared_ptr<const SoundTrackValue> FindChoreResourceTrackValue(ChoreResource* resource, Symbol name);
// Every float value of the control animation, in order, with its name.
void ListChoreResourceTrackValues(ChoreResource* resource,
                                  std::vector<std::pair<Symbol, std::shared_ptr<const SoundTrackValue>>>& values);
// The value of that name in the animation of the own property agent's resource of the chore the
// controller plays; null when the controller plays no chore, the chore has no property agent, or
// the value is missing.
std::shared_ptr<const SoundTrackValue> FindChoreAgentTrackValue(const PlaybackController& controller, Symbol name);
