#pragma once

// How strongly a look-at contributes while "Look-at Active" switches: switching on fades in over the
// fade time (seconds of the host scene's scaled time), switching off fades out; setting the same
// value again does not restart the fade. A fade time that is not positive (or not finite) jumps at
// once. Every value of one look-at (its procedural value, its axis-chore value) asks for the weight
// each frame; the timer steps only on the first call of a frame, so the fade lasts its time however
// many values ask.

#include <cstdint>
#include <optional>

class LookAtFade
{
public:
    // Stores the value and restarts the fade when it changes.
    void SetActive(bool active);
    bool IsActive() const { return mbActive; }
    void SetFadeTime(float seconds) { mFadeTime = seconds; }

    // The weight of frame `frame` (1 when active, less while fading), or none when the look-at is
    // off and its fade is over. The first call of a frame steps the timer by `timeStep`.
    std::optional<float> StepFrame(float timeStep, int32_t frame);

    float mFadeTimer = 0.0f;
    float mFadeTime = 1.0f;

private:
    bool Jumps() const;

    bool mbActive = true;
    int32_t mLastFrame = -1;
    bool mbLastStepped = false;
    std::optional<float> mLastWeight;
};
