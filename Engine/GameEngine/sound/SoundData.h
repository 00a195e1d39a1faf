#pragma once

// SoundData: a sound resource. The object holds no stored members: its data stays at its
// location and the sound system opens it there. It keeps the length the sound system reported, so
// that only the first positive answer is asked for.

#include <cstdint>

#include "meta/MetaFwd.h"

class HandleObjectInfo;

class SoundData
{
public:
    // The sound system's answer for a sound's length in seconds. Until the sound system is built
    // nobody sets it and a sound's length is 0.
    using LengthQuery = float (*)(const SoundData& sound);
    static void SetLengthQuery(LengthQuery query);

    // The kept length while it is above 0, else the sound system's answer, which is kept.
    float GetLength();

    float mLength = 0.0f;
    // The record that owns the object (not counted).
    HandleObjectInfo* mpHandleObjectInfo = nullptr;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundData>)
{
    return "SoundData";
}
template <>
MetaClassDescription* GetMetaClassDescription<SoundData>();

// The meta operation ids that SoundData answers by writing a fixed number into the integer it is
// given.
inline constexpr int32_t kSoundDataAnswersZeroOperation = 30;
inline constexpr int32_t kSoundDataAnswersTwoOperation = 69;

// Start-up: builds the description of SoundData.
void RegisterSoundDataType();
