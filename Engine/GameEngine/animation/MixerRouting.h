#pragma once

// Routing one animation's values into the mixers of a mixing animation that a controller owns (a
// blend graph's entries, a lip-sync table's phonemes): each value goes to the mixer of its name,
// type and kind, made on first need; bone values are gathered into one whole-pose value first.

#include <cstdint>

class Animation;
class AnimationMixerBase;
class AnimationValueInterfaceBase;
class PlaybackController;

struct MixerRoutingFlags
{
    // Added to the flags a new mixer copies from its first value.
    uint32_t mixerFlags = 0;
    // Set on the whole-pose value when it is made.
    uint32_t poseCompoundFlags = 0;
};

// The mixer of `mix` for the value's name, type and `kind`, made and appended when there is none;
// null when the value's type has no mixer.
AnimationMixerBase* FindOrAddMixer(Animation& mix, const AnimationValueInterfaceBase& value, int32_t kind,
                                   uint32_t mixerFlags);

// Hands every value of `source` to its mixer in `mix`, played by `controller`; the mixers own the
// values from then on. A value without a mixer stays with `source`.
void RouteValuesIntoMixers(Animation& mix, Animation& source, PlaybackController* controller,
                           const MixerRoutingFlags& flags);
