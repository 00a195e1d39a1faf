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

    // Each setter stores the value and marks it dirty when it moved by more than 0.000001.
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
    uint32_t mDirty = 0;

private:
    void Set(float& field, float value, uint32_t bit)
    {
        const float change = value - field;
        if (change > 0.000001f || change < -0.000001f)
            mDirty |= bit;
        field = value;
    }
};

} // namespace MainThread
} // namespace SoundSystemInternal
