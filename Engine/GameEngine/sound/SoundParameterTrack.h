#pragma once

// One animated parameter of a playing sound: an optional main value (a value of the chore resource's
// animation, sampled at the sound controller's time) and the contributions of the enclosing chores,
// each sampled at its own controller's time. Animated values belong to the acting layer above sound,
// so a track sees them through SoundTrackValue, which that layer implements.

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "playback/PlaybackController.h"

#include <cstdint>
#include <memory>
#include <vector>

// One sample of an animated value: its value, its additive part and its contribution (how much of
// the sample applies when it is blended).
struct SoundTrackSample
{
    float mValue = 0.0f;
    float mAdditive = 0.0f;
    float mContribution = 1.0f;
};

class SoundTrackValue
{
public:
    virtual ~SoundTrackValue() = default;
    // Reports itself empty: it then counts as absent.
    virtual bool IsEmpty() const = 0;
    virtual int32_t GetKeyCount() const = 0;
    virtual SoundTrackSample Sample(float time) const = 0;
};

class ParameterTrack
{
public:
    struct Contribution
    {
        std::shared_ptr<const SoundTrackValue> mpValue;
        Ptr<PlaybackController> mpController;
    };

    explicit ParameterTrack(Symbol name = Symbol()) : mName(name) {}

    // Nothing when the value is missing.
    void AddContribution(std::shared_ptr<const SoundTrackValue> value, PlaybackController* controller);
    // d, replaced by the main value at the controller's time (when a controller is given and the value
    // is not empty), then multiplied by every contribution at its own controller's time (an empty one
    // counts 1).
    float Evaluate(const PlaybackController* controller, float defaultValue) const;
    // Drops the main value and the contributions (with their controllers).
    void Clear();

    // What an evaluation reads first; the name last.
    std::shared_ptr<const SoundTrackValue> mpMainValue;
    std::vector<Contribution> mContributions;
    Symbol mName;
};

// value + additive part: what a sampled animated value contributes.
inline float ComputeSampleValue(const SoundTrackSample& sample)
{
    return sample.mValue + sample.mAdditive;
}
