#pragma once

// SoundReverbDefinition: the engine's reverb, room and decay values in decibels and seconds. A
// resource of its own ("reverb"), the payload of a reverb change, and what the audio thread ramps
// and converts into the low-level reverb. Twenty-four named presets give definitions by index.

#include "fmod/FmodTypes.h"
#include "meta/MetaFwd.h"

#include <cstdint>

class SoundReverbDefinition
{
public:
    static constexpr int32_t kPresetCount = 24;

    // The preset row of that index; a negative index, or one past the table, gives the defaults.
    static SoundReverbDefinition FromPreset(int32_t index);
    static const char* GetPresetName(int32_t index);
    // Each float from + (to - from) * t with t clamped to [0, 1]; enabled is the target's, except
    // that a ramp from enabled to disabled stays enabled until t reaches 1.
    static SoundReverbDefinition Lerp(const SoundReverbDefinition& from, const SoundReverbDefinition& to, float t);

    // The low-level reverb of this definition; a member that is not a number converts as the
    // default definition's.
    FMOD_REVERB_PROPERTIES ToFmodReverb() const;

    // Enabled and all thirteen floats equal; a comparison with a NaN counts as equal.
    bool operator==(const SoundReverbDefinition& other) const;
    bool operator!=(const SoundReverbDefinition& other) const { return !(*this == other); }

    // Stored in 32 bits in memory, one byte in the stream.
    alignas(4) bool mbEnabled = true;
    float mfRoomEffectLevel = -10.0f;
    float mfRoomEffectLevelHighFrequency = -1.0f;
    float mfRoomEffectLevelLowFrequency = 0.0f;
    float mfDecayTime = 1.49f;
    float mfDecayHighFrequencyRatio = 0.83f;
    float mfReflections = -26.02f;
    float mfReflectionsDelay = 0.007f;
    float mfReverb = 2.0f;
    float mfReverbDelay = 0.011f;
    float mfHighFrequencyReference = 5000.0f;
    float mfLowFrequencyReference = 250.0f;
    float mfDiffusion = 100.0f;
    float mfDensity = 100.0f;
};

static_assert(sizeof(SoundReverbDefinition) == 56, "the reverb change carries the definition's 56 bytes");

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundReverbDefinition>)
{
    return "SoundReverbDefinition";
}
template <>
MetaClassDescription* GetMetaClassDescription<SoundReverbDefinition>();

// A reverb chosen by preset number: FromPreset(mPreset) gives its definition.
class SoundReverbPreset
{
public:
    int32_t mPreset = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundReverbPreset>)
{
    return "SoundReverbPreset";
}
template <>
MetaClassDescription* GetMetaClassDescription<SoundReverbPreset>();
