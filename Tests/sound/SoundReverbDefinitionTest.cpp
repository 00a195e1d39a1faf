#include "sound/SoundReverbDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

uint32_t BitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

TEST(SoundReverbDefinition, DefaultsKeepTheirExactBits)
{
    const SoundReverbDefinition d;
    EXPECT_TRUE(d.mbEnabled);
    EXPECT_EQ(BitsOf(d.mfDecayTime), 0x3FBEB852u);
    EXPECT_EQ(BitsOf(d.mfReflectionsDelay), 0x3BE56042u);
    EXPECT_EQ(BitsOf(d.mfReverbDelay), 0x3C343958u);
    EXPECT_EQ(d.mfReflections, -26.02f);
}

TEST(SoundReverbDefinition, TheDefaultConvertsToTheLowLevelReverb)
{
    const FMOD_REVERB_PROPERTIES p = SoundReverbDefinition().ToFmodReverb();
    EXPECT_FLOAT_EQ(p.DecayTime, 1490.0f);
    EXPECT_FLOAT_EQ(p.EarlyDelay, 7.0f);
    EXPECT_FLOAT_EQ(p.LateDelay, 11.0f);
    EXPECT_FLOAT_EQ(p.HFDecayRatio, 83.0f);
    EXPECT_NEAR(p.HighCut, 14314.0f, 1.0f);
    EXPECT_NEAR(p.EarlyLateMix, 96.2f, 0.05f);
    EXPECT_NEAR(p.WetLevel, -7.99f, 0.01f);
    EXPECT_EQ(p.LowShelfGain, 0.0f);
    EXPECT_EQ(p.LowShelfFrequency, 250.0f);
    EXPECT_EQ(p.HFReference, 5000.0f);
}

TEST(SoundReverbDefinition, ConversionClampsAndCutsAsItsRulesSay)
{
    struct Case
    {
        const char* what;
        float SoundReverbDefinition::*member;
        float value;
        float FMOD_REVERB_PROPERTIES::*field;
        float expected;
    };
    const Case cases[] = {
        {"reflections at -100 dB", &SoundReverbDefinition::mfReflections, -100.0f,
         &FMOD_REVERB_PROPERTIES::EarlyLateMix, 100.0f},
        {"room HF at 0 dB", &SoundReverbDefinition::mfRoomEffectLevelHighFrequency, 0.0f,
         &FMOD_REVERB_PROPERTIES::HighCut, 20000.0f},
        {"room HF far below", &SoundReverbDefinition::mfRoomEffectLevelHighFrequency, -200.0f,
         &FMOD_REVERB_PROPERTIES::HighCut, 20.0f},
        {"decay HF ratio above 1", &SoundReverbDefinition::mfDecayHighFrequencyRatio, 2.0f,
         &FMOD_REVERB_PROPERTIES::HFDecayRatio, 100.0f},
        {"room LF below -36", &SoundReverbDefinition::mfRoomEffectLevelLowFrequency, -50.0f,
         &FMOD_REVERB_PROPERTIES::LowShelfGain, -36.0f},
        {"room LF above 12", &SoundReverbDefinition::mfRoomEffectLevelLowFrequency, 20.0f,
         &FMOD_REVERB_PROPERTIES::LowShelfGain, 12.0f},
        {"room far below", &SoundReverbDefinition::mfRoomEffectLevel, -200.0f, &FMOD_REVERB_PROPERTIES::WetLevel,
         -80.0f},
        {"a NaN converts as the default", &SoundReverbDefinition::mfDecayTime, std::nanf(""),
         &FMOD_REVERB_PROPERTIES::DecayTime, 1490.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SoundReverbDefinition d;
        d.*c.member = c.value;
        EXPECT_FLOAT_EQ(d.ToFmodReverb().*c.field, c.expected);
    }
}

TEST(SoundReverbDefinition, PresetsByIndex)
{
    const SoundReverbDefinition off = SoundReverbDefinition::FromPreset(0);
    EXPECT_FALSE(off.mbEnabled);
    EXPECT_FLOAT_EQ(off.mfRoomEffectLevel, -100.0f);
    EXPECT_FLOAT_EQ(off.mfReverb, 2.0f);
    EXPECT_EQ(off.mfDiffusion, 0.0f);

    const SoundReverbDefinition defaults;
    for (int32_t index : {-1, -100, 24, 1000})
        EXPECT_TRUE(SoundReverbDefinition::FromPreset(index) == defaults) << index;
    // "Generic" holds the default values (millibels scaled, so to the last bit or so).
    const SoundReverbDefinition generic = SoundReverbDefinition::FromPreset(1);
    EXPECT_TRUE(generic.mbEnabled);
    EXPECT_FLOAT_EQ(generic.mfReflections, defaults.mfReflections);
    EXPECT_FLOAT_EQ(generic.mfRoomEffectLevelHighFrequency, defaults.mfRoomEffectLevelHighFrequency);
    EXPECT_EQ(generic.mfDecayTime, defaults.mfDecayTime);

    const SoundReverbDefinition sewer = SoundReverbDefinition::FromPreset(22);
    EXPECT_TRUE(sewer.mbEnabled);
    EXPECT_FLOAT_EQ(sewer.mfReflections, 4.29f);
    EXPECT_FLOAT_EQ(sewer.mfReverb, 10.23f);
    EXPECT_EQ(sewer.mfDensity, 60.0f);
    EXPECT_STREQ(SoundReverbDefinition::GetPresetName(23), "Underwater");
    EXPECT_EQ(SoundReverbDefinition::GetPresetName(24), nullptr);
}

TEST(SoundReverbDefinition, LerpClampsAndHoldsEnabledUntilTheEnd)
{
    const SoundReverbDefinition on;
    const SoundReverbDefinition off = SoundReverbDefinition::FromPreset(0);
    struct Case
    {
        const SoundReverbDefinition* from;
        const SoundReverbDefinition* to;
        float t;
        bool enabled;
        float room;
    };
    const Case cases[] = {
        {&on, &off, 0.5f, true, -55.0f},    {&on, &off, 1.0f, false, -100.0f}, {&on, &off, 2.0f, false, -100.0f},
        {&on, &off, -1.0f, true, -10.0f},   {&off, &on, 0.5f, true, -55.0f},   {&off, &on, 0.0f, true, -100.0f},
        {&off, &off, 0.5f, false, -100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        const SoundReverbDefinition d = SoundReverbDefinition::Lerp(*c.from, *c.to, c.t);
        EXPECT_EQ(d.mbEnabled, c.enabled);
        EXPECT_FLOAT_EQ(d.mfRoomEffectLevel, c.room);
    }
}

TEST(SoundReverbDefinition, EqualityCountsNaNAsEqual)
{
    SoundReverbDefinition a;
    SoundReverbDefinition b;
    EXPECT_TRUE(a == b);
    b.mfDensity = 50.0f;
    EXPECT_TRUE(a != b);
    b.mfDensity = std::nanf("");
    EXPECT_TRUE(a == b);
    b.mbEnabled = false;
    EXPECT_FALSE(a == b);
}

TEST(SoundReverbDefinition, ConversionStaysFiniteForAnyMembers)
{
    const float extremes[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), std::nanf("")};
    for (float value : extremes)
    {
        SoundReverbDefinition d;
        d.mfDecayTime = value;
        d.mfReverb = value;
        d.mfReflections = -value;
        d.mfRoomEffectLevelHighFrequency = value;
        const FMOD_REVERB_PROPERTIES p = d.ToFmodReverb();
        for (float field : {p.DecayTime, p.EarlyDelay, p.LateDelay, p.HFReference, p.HFDecayRatio, p.Diffusion,
                            p.Density, p.LowShelfFrequency, p.LowShelfGain, p.HighCut, p.EarlyLateMix, p.WetLevel})
            EXPECT_TRUE(std::isfinite(field)) << value;
    }
}

} // namespace
