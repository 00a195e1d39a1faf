#include "sound/SoundReverbDefinition.h"

#include <algorithm>
#include <cmath>

namespace
{
// One preset row: the classic I3DL2 layout in millibels, seconds and percent (room LF is 0, the
// HF reference 5000 Hz and the LF reference 250 Hz in every row).
struct ReverbPresetRow
{
    const char* name;
    int32_t environment; // -1: off
    int32_t room;
    int32_t roomHF;
    float decayTime;
    float decayHFRatio;
    int32_t reflections;
    float reflectionsDelay;
    int32_t reverb;
    float reverbDelay;
    float diffusion;
    float density;
};

constexpr ReverbPresetRow kReverbPresets[SoundReverbDefinition::kPresetCount] = {
    {"Off", -1, -10000, -10000, 1.0f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.0f, 0.0f},
    {"Generic", 0, -1000, -100, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100.0f, 100.0f},
    {"Padded Cell", 1, -1000, -6000, 0.17f, 0.10f, -1204, 0.001f, 207, 0.002f, 100.0f, 100.0f},
    {"Room", 2, -1000, -454, 0.40f, 0.83f, -1646, 0.002f, 53, 0.003f, 100.0f, 100.0f},
    {"Bathroom", 3, -1000, -1200, 1.49f, 0.54f, -370, 0.007f, 1030, 0.011f, 100.0f, 60.0f},
    {"Living Room", 4, -1000, -6000, 0.50f, 0.10f, -1376, 0.003f, -1104, 0.004f, 100.0f, 100.0f},
    {"Stone Room", 5, -1000, -300, 2.31f, 0.64f, -711, 0.012f, 83, 0.017f, 100.0f, 100.0f},
    {"Auditorium", 6, -1000, -476, 4.32f, 0.59f, -789, 0.020f, -289, 0.030f, 100.0f, 100.0f},
    {"Concert Hall", 7, -1000, -500, 3.92f, 0.70f, -1230, 0.020f, -2, 0.029f, 100.0f, 100.0f},
    {"Cave", 8, -1000, 0, 2.91f, 1.30f, -602, 0.015f, -302, 0.022f, 100.0f, 100.0f},
    {"Arena", 9, -1000, -698, 7.24f, 0.33f, -1166, 0.020f, 16, 0.030f, 100.0f, 100.0f},
    {"Hangar", 10, -1000, -1000, 10.05f, 0.23f, -602, 0.020f, 198, 0.030f, 100.0f, 100.0f},
    {"Carpeted Hallway", 11, -1000, -4000, 0.30f, 0.10f, -1831, 0.002f, -1630, 0.030f, 100.0f, 100.0f},
    {"Hallway", 12, -1000, -300, 1.49f, 0.59f, -1219, 0.007f, 441, 0.011f, 100.0f, 100.0f},
    {"Stone Corridor", 13, -1000, -237, 2.70f, 0.79f, -1214, 0.013f, 395, 0.020f, 100.0f, 100.0f},
    {"Alley", 14, -1000, -270, 1.49f, 0.86f, -1204, 0.007f, -4, 0.011f, 100.0f, 100.0f},
    {"Forest", 15, -1000, -3300, 1.49f, 0.54f, -2560, 0.162f, -229, 0.088f, 79.0f, 100.0f},
    {"City", 16, -1000, -800, 1.49f, 0.67f, -2273, 0.007f, -1691, 0.011f, 50.0f, 100.0f},
    {"Mountains", 17, -1000, -2500, 1.49f, 0.21f, -2780, 0.300f, -1434, 0.100f, 27.0f, 100.0f},
    {"Quarry", 18, -1000, -1000, 1.49f, 0.83f, -10000, 0.061f, 500, 0.025f, 100.0f, 100.0f},
    {"Plain", 19, -1000, -2000, 1.49f, 0.50f, -2466, 0.179f, -1926, 0.100f, 21.0f, 100.0f},
    {"Parking Lot", 20, -1000, 0, 1.65f, 1.50f, -1363, 0.008f, -1153, 0.012f, 100.0f, 100.0f},
    {"Sewer Pipe", 21, -1000, -1000, 2.81f, 0.14f, 429, 0.014f, 1023, 0.021f, 80.0f, 60.0f},
    {"Underwater", 22, -1000, -4000, 1.49f, 0.10f, -449, 0.007f, 1700, 0.011f, 100.0f, 100.0f},
};

// The thirteen float members in order, for the member-wise operations.
constexpr float SoundReverbDefinition::*kReverbFloatMembers[13] = {
    &SoundReverbDefinition::mfRoomEffectLevel,
    &SoundReverbDefinition::mfRoomEffectLevelHighFrequency,
    &SoundReverbDefinition::mfRoomEffectLevelLowFrequency,
    &SoundReverbDefinition::mfDecayTime,
    &SoundReverbDefinition::mfDecayHighFrequencyRatio,
    &SoundReverbDefinition::mfReflections,
    &SoundReverbDefinition::mfReflectionsDelay,
    &SoundReverbDefinition::mfReverb,
    &SoundReverbDefinition::mfReverbDelay,
    &SoundReverbDefinition::mfHighFrequencyReference,
    &SoundReverbDefinition::mfLowFrequencyReference,
    &SoundReverbDefinition::mfDiffusion,
    &SoundReverbDefinition::mfDensity,
};

constexpr float FMOD_REVERB_PROPERTIES::*kFmodReverbFields[12] = {
    &FMOD_REVERB_PROPERTIES::DecayTime,    &FMOD_REVERB_PROPERTIES::EarlyDelay,
    &FMOD_REVERB_PROPERTIES::LateDelay,    &FMOD_REVERB_PROPERTIES::HFReference,
    &FMOD_REVERB_PROPERTIES::HFDecayRatio, &FMOD_REVERB_PROPERTIES::Diffusion,
    &FMOD_REVERB_PROPERTIES::Density,      &FMOD_REVERB_PROPERTIES::LowShelfFrequency,
    &FMOD_REVERB_PROPERTIES::LowShelfGain, &FMOD_REVERB_PROPERTIES::HighCut,
    &FMOD_REVERB_PROPERTIES::EarlyLateMix, &FMOD_REVERB_PROPERTIES::WetLevel,
};

float ReverbClamp(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}
} // namespace

SoundReverbDefinition SoundReverbDefinition::FromPreset(int32_t index)
{
    SoundReverbDefinition d;
    if (index < 0 || index >= kPresetCount)
        return d;
    const ReverbPresetRow& row = kReverbPresets[index];
    d.mbEnabled = row.environment != -1;
    d.mfRoomEffectLevel = static_cast<float>(row.room) * 0.01f;
    d.mfRoomEffectLevelHighFrequency = static_cast<float>(row.roomHF) * 0.01f;
    d.mfRoomEffectLevelLowFrequency = 0.0f;
    d.mfDecayTime = row.decayTime;
    d.mfDecayHighFrequencyRatio = row.decayHFRatio;
    d.mfReflections = static_cast<float>(row.reflections) * 0.01f;
    d.mfReflectionsDelay = row.reflectionsDelay;
    d.mfReverb = static_cast<float>(row.reverb) * 0.01f;
    d.mfReverbDelay = row.reverbDelay;
    d.mfHighFrequencyReference = 5000.0f;
    d.mfLowFrequencyReference = 250.0f;
    d.mfDiffusion = row.diffusion;
    d.mfDensity = row.density;
    return d;
}

const char* SoundReverbDefinition::GetPresetName(int32_t index)
{
    return index >= 0 && index < kPresetCount ? kReverbPresets[index].name : nullptr;
}

SoundReverbDefinition SoundReverbDefinition::Lerp(const SoundReverbDefinition& from, const SoundReverbDefinition& to,
                                                  float t)
{
    t = ReverbClamp(t, 0.0f, 1.0f);
    SoundReverbDefinition d;
    for (float SoundReverbDefinition::*member : kReverbFloatMembers)
        d.*member = from.*member + (to.*member - from.*member) * t;
    d.mbEnabled = to.mbEnabled || (from.mbEnabled && t < 1.0f);
    return d;
}

bool SoundReverbDefinition::operator==(const SoundReverbDefinition& other) const
{
    if (mbEnabled != other.mbEnabled)
        return false;
    for (float SoundReverbDefinition::*member : kReverbFloatMembers)
    {
        const float a = this->*member;
        const float b = other.*member;
        if (!std::isnan(a) && !std::isnan(b) && a != b)
            return false;
    }
    return true;
}

namespace
{
FMOD_REVERB_PROPERTIES ConvertReverb(const SoundReverbDefinition& d)
{
    FMOD_REVERB_PROPERTIES p;
    p.DecayTime = d.mfDecayTime * 1000.0f;
    p.EarlyDelay = d.mfReflectionsDelay * 1000.0f;
    p.LateDelay = d.mfReverbDelay * 1000.0f;
    p.HFReference = d.mfHighFrequencyReference;
    p.HFDecayRatio = ReverbClamp(d.mfDecayHighFrequencyRatio * 100.0f, 0.0f, 100.0f);
    p.Diffusion = d.mfDiffusion;
    p.Density = d.mfDensity;
    p.LowShelfFrequency = d.mfLowFrequencyReference;
    p.LowShelfGain = ReverbClamp(d.mfRoomEffectLevelLowFrequency, -36.0f, 12.0f);
    if (d.mfRoomEffectLevelHighFrequency >= 0.0f)
        p.HighCut = 20000.0f;
    else
    {
        const float h = std::pow(10.0f, 0.05f * d.mfRoomEffectLevelHighFrequency);
        p.HighCut = d.mfHighFrequencyReference / std::sqrt((1.0f - h) / h);
    }
    p.HighCut = ReverbClamp(p.HighCut, 20.0f, 20000.0f);
    if (d.mfReflections > -100.0f)
    {
        const float o = std::pow(10.0f, 0.05f * (d.mfReverb - d.mfReflections));
        p.EarlyLateMix = o / (o + 1.0f) * 100.0f;
    }
    else
        p.EarlyLateMix = 100.0f;
    p.WetLevel =
        ReverbClamp(10.0f * std::log10(std::pow(10.0f, d.mfReflections / 10.0f) + std::pow(10.0f, d.mfReverb / 10.0f)) +
                        d.mfRoomEffectLevel,
                    -80.0f, 20.0f);
    return p;
}
} // namespace

FMOD_REVERB_PROPERTIES SoundReverbDefinition::ToFmodReverb() const
{
    static const SoundReverbDefinition sDefaults;
    SoundReverbDefinition d = *this;
    for (float SoundReverbDefinition::*member : kReverbFloatMembers)
        if (!std::isfinite(d.*member))
            d.*member = sDefaults.*member;
    FMOD_REVERB_PROPERTIES p = ConvertReverb(d);
    // Extreme finite members can still overflow a product; such a field takes the default's value.
    static const FMOD_REVERB_PROPERTIES sDefaultProperties = ConvertReverb(sDefaults);
    for (float FMOD_REVERB_PROPERTIES::*field : kFmodReverbFields)
        if (!std::isfinite(p.*field))
            p.*field = sDefaultProperties.*field;
    return p;
}
