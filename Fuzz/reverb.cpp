// libFuzzer target of the reverb definition: the input's bytes become two definitions (any bits,
// NaNs and infinities included), a preset number and a blend; presets, the ramp and the conversion
// to the low-level reverb must always give finite values, and a preset outside the table the
// defaults. With REVERB_FUZZ_SEEDS=<folder> set, seeds of presets and ramps are written there.

#include "FuzzSupport.h"
#include "sound/SoundReverbDefinition.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr size_t kReverbFuzzRecordBytes = 14 * 4;

SoundReverbDefinition ReverbFromBytes(const uint8_t* bytes)
{
    SoundReverbDefinition d;
    d.mbEnabled = (bytes[0] & 1) != 0;
    std::memcpy(&d.mfRoomEffectLevel, bytes + 4, 13 * sizeof(float));
    return d;
}

void CheckReverbFinite(const SoundReverbDefinition& d)
{
    const FMOD_REVERB_PROPERTIES p = d.ToFmodReverb();
    for (float value : {p.DecayTime, p.EarlyDelay, p.LateDelay, p.HFReference, p.HFDecayRatio, p.Diffusion, p.Density,
                        p.LowShelfFrequency, p.LowShelfGain, p.HighCut, p.EarlyLateMix, p.WetLevel})
        if (!std::isfinite(value))
            std::abort();
}

void WriteReverbSeeds(const char* folder)
{
    for (int seed = 0; seed < 4; ++seed)
    {
        std::vector<uint8_t> bytes(2 * kReverbFuzzRecordBytes + 8, 0);
        const SoundReverbDefinition from = SoundReverbDefinition::FromPreset(seed * 5);
        const SoundReverbDefinition to = SoundReverbDefinition::FromPreset(seed * 5 + 3);
        bytes[0] = from.mbEnabled ? 1 : 0;
        std::memcpy(bytes.data() + 4, &from.mfRoomEffectLevel, 13 * sizeof(float));
        bytes[kReverbFuzzRecordBytes] = to.mbEnabled ? 1 : 0;
        std::memcpy(bytes.data() + kReverbFuzzRecordBytes + 4, &to.mfRoomEffectLevel, 13 * sizeof(float));
        const int32_t preset = seed * 7 - 3;
        const float blend = 0.25f * static_cast<float>(seed);
        std::memcpy(bytes.data() + 2 * kReverbFuzzRecordBytes, &preset, 4);
        std::memcpy(bytes.data() + 2 * kReverbFuzzRecordBytes + 4, &blend, 4);
        WriteSeedBytes(folder, seed, ".reverb", bytes);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("REVERB_FUZZ_SEEDS"))
        WriteReverbSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 * kReverbFuzzRecordBytes + 8)
        return 0;
    const SoundReverbDefinition from = ReverbFromBytes(data);
    const SoundReverbDefinition to = ReverbFromBytes(data + kReverbFuzzRecordBytes);
    int32_t preset = 0;
    float blend = 0.0f;
    std::memcpy(&preset, data + 2 * kReverbFuzzRecordBytes, 4);
    std::memcpy(&blend, data + 2 * kReverbFuzzRecordBytes + 4, 4);

    const SoundReverbDefinition fromPreset = SoundReverbDefinition::FromPreset(preset);
    if ((preset < 0 || preset >= SoundReverbDefinition::kPresetCount) && !(fromPreset == SoundReverbDefinition()))
        std::abort();
    CheckReverbFinite(fromPreset);
    CheckReverbFinite(from);
    CheckReverbFinite(SoundReverbDefinition::Lerp(from, to, blend));
    CheckReverbFinite(SoundReverbDefinition::Lerp(fromPreset, to, blend));
    if (!std::isnan(blend) && blend >= 1.0f && SoundReverbDefinition::Lerp(from, to, blend).mbEnabled != to.mbEnabled)
        std::abort();
    return 0;
}
