#pragma once

// The main thread's record of one bus the audio thread reported: four adjustable values that the
// per-frame update sends back as bus parameters, each with a dirty bit.

#include "core/text/String.h"
#include "core/text/Symbol.h"

#include <cstdint>

namespace SoundSystemInternal
{
namespace MainThread
{

class Bus
{
public:
    enum DirtyBit : uint32_t
    {
        eDirty_Volume = 0x1,
        eDirty_ReverbWetLevel = 0x2,
        eDirty_LowPass = 0x4,
        eDirty_HighPass = 0x8,
    };

    // Each setter stores the value and marks it dirty only when it moved by more than 0.000001; a
    // smaller move is not stored, so that a slow ramp still reaches the audio thread.
    void SetVolume(float volume) { Set(mVolume, volume, eDirty_Volume); }
    void SetReverbWetLevel(float level) { Set(mReverbWetLevel, level, eDirty_ReverbWetLevel); }
    void SetLowPassCutoff(float amount) { Set(mLowPassAmount, amount, eDirty_LowPass); }
    void SetHighPassCutoff(float amount) { Set(mHighPassAmount, amount, eDirty_HighPass); }

    String mName;
    Symbol mKey;
    Symbol mParent;
    float mVolume = 1.0f;
    float mReverbWetLevel = 1.0f;
    bool mbHasLowPass = false;
    bool mbHasHighPass = false;
    float mLowPassAmount = 1.0f;
    float mHighPassAmount = 1.0f;
    int32_t mUserControlKind = -1;
    float mLastUserControlVolume = 1.0f;
    // The voice mute last sent (the voice bus only).
    bool mbLastUserMute = false;
    uint32_t mDirty = 0;

private:
    void Set(float& field, float value, uint32_t bit)
    {
        if (field >= value - 0.000001f && field <= value + 0.000001f)
            return;
        field = value;
        mDirty |= bit;
    }
};

} // namespace MainThread
} // namespace SoundSystemInternal
