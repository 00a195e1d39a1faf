// The "BufferLightCin" block of a cinematic light rig: the three light blocks, the shadow terms and
// the ambient-occlusion bits.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "mesh/CinematicLightBuffer.h"

namespace
{
CinematicLightParams EnabledLight(float red)
{
    CinematicLightParams light;
    light.mDirection = Vector3(0.25f, -0.5f, 1.0f);
    light.mColor = Color(red, 0.5f, 0.25f, 1.0f);
    light.mIntensity = 2.0f;
    light.mDimmer = 0.5f;
    light.mIntensityDiffuse = 0.75f;
    light.mIntensitySpecular = 0.25f;
    light.mNPRBanding = 3.0f;
    light.mNPRBandThresholds = Vector3(0.1f, 0.4f, 0.8f);
    light.mShadowIntensity = -1.0f;
    light.mOpacity = 0.5f;
    light.mWrap = 1.0f;
    light.mFlags = CinematicLightParams::kFlagEnabled;
    return light;
}

CinematicLightSet RigWithShadow(float maxDistance)
{
    CinematicLightSet set;
    set.mLights[CinematicLightSet::kKey] = EnabledLight(1.0f);
    set.mLights[CinematicLightSet::kFill] = EnabledLight(0.5f);
    set.mLights[CinematicLightSet::kRim] = EnabledLight(0.25f);
    set.mRigMultiplier = 1.0f;
    set.mLightEnvIntensity = 0.625f;
    set.mShadowMaxDistance = maxDistance;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            set.mWorldToShadow.m[row][column] = float(row * 4 + column + 1);
    set.mbHasShadow = true;
    return set;
}

uint32_t HBAOBits(const float* block)
{
    uint32_t bits;
    std::memcpy(&bits, block + 67, sizeof(bits));
    return bits;
}

TEST(CinematicLightBufferTest, LightBlockHoldsEveryTerm)
{
    const CinematicLightParams light = EnabledLight(0.5f);
    std::vector<float> block(16, 9.0f);
    PackCinematicLight(block.data(), light, 4.0f);
    const float f = light.mIntensity * light.mDimmer * 4.0f;
    const std::vector<float> expected = {std::pow(0.5f, 2.2f),
                                         std::pow(0.5f, 2.2f),
                                         std::pow(0.25f, 2.2f),
                                         f * 0.75f,
                                         0.5f,
                                         0.5f,
                                         f * 0.25f,
                                         0.0f,
                                         -0.25f,
                                         0.5f,
                                         -1.0f,
                                         1.0f, // opacity 0.5 x 0.5 x 4 clamped
                                         0.1f,
                                         0.4f,
                                         0.8f,
                                         1.0f};
    EXPECT_EQ(block, expected);

    // Within range the opacity and the shadow intensity pass unchanged.
    CinematicLightParams soft = light;
    soft.mShadowIntensity = 0.25f;
    soft.mNPRBanding = 0.5f;
    PackCinematicLight(block.data(), soft, 1.0f);
    EXPECT_EQ(block[7], 0.25f);
    EXPECT_EQ(block[11], 0.25f);
    EXPECT_EQ(block[15], 0.5f);

    // Dimmer 2, opacity 0.8 and multiplier 1 reach 1.
    soft.mDimmer = 2.0f;
    soft.mOpacity = 0.8f;
    PackCinematicLight(block.data(), soft, 1.0f);
    EXPECT_EQ(block[11], 1.0f);
}

TEST(CinematicLightBufferTest, DisabledLightGivesAZeroBlock)
{
    CinematicLightParams light = EnabledLight(1.0f);
    light.mFlags = 0x2u; // other bits do not enable it
    std::vector<float> block(16, 9.0f);
    PackCinematicLight(block.data(), light, 1.0f);
    EXPECT_EQ(block, std::vector<float>(16, 0.0f));
}

TEST(CinematicLightBufferTest, BlocksRunKeyRimFill)
{
    std::vector<float> block(68, 9.0f);
    FillCinematicLightBuffer(block.data(), RigWithShadow(10.0f));
    EXPECT_EQ(block[0], 1.0f);
    EXPECT_EQ(block[16], std::pow(0.25f, 2.2f)); // "sLightCinColor1": the rim light
    EXPECT_EQ(block[32], std::pow(0.5f, 2.2f));  // "sLightCinColor2": the fill light
    EXPECT_EQ(block[66], 0.625f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block[48 + i], float(i + 1));
}

TEST(CinematicLightBufferTest, ShadowFadeTermsAndAmbientOcclusionBits)
{
    struct Case
    {
        bool mbShadow;
        int32_t mKey, mFill, mRim;
        uint32_t mBits;
    };
    const Case cases[] = {
        {true, eHBAOParticipationTypeForceOn, eHBAOParticipationTypeForceOff, eHBAOParticipationTypeForceOn, 5u},
        {false, eHBAOParticipationTypeForceOn, eHBAOParticipationTypeForceOff, eHBAOParticipationTypeForceOn, 2u},
        {true, eHBAOParticipationTypeAuto, eHBAOParticipationTypeForceOn, eHBAOParticipationTypeAuto, 2u},
        {false, eHBAOParticipationTypeAuto, eHBAOParticipationTypeAuto, eHBAOParticipationTypeForceOff, 4u},
        {false, eHBAOParticipationTypeAuto, eHBAOParticipationTypeAuto, eHBAOParticipationTypeAuto, 0u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mBits);
        CinematicLightSet set = RigWithShadow(10.0f);
        set.mbHasShadow = c.mbShadow;
        set.mLights[CinematicLightSet::kKey].mHBAOParticipation = c.mKey;
        set.mLights[CinematicLightSet::kFill].mHBAOParticipation = c.mFill;
        set.mLights[CinematicLightSet::kRim].mHBAOParticipation = c.mRim;
        std::vector<float> block(68, 9.0f);
        FillCinematicLightBuffer(block.data(), set);
        EXPECT_EQ(HBAOBits(block.data()), c.mBits);
        if (c.mbShadow)
        {
            EXPECT_EQ(block[64], -2.33333349f);
            EXPECT_EQ(block[65], 0.333333343f);
        }
        else
            EXPECT_EQ(std::vector<float>(block.begin() + 48, block.begin() + 66), std::vector<float>(18, 0.0f));
    }
}

// A shadow that fades out at no positive distance is no shadow: zero terms, never infinities.
TEST(CinematicLightBufferTest, NonPositiveShadowDistanceMeansNoShadow)
{
    for (const float distance : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(distance);
        CinematicLightSet set = RigWithShadow(distance);
        set.mLights[CinematicLightSet::kKey].mHBAOParticipation = eHBAOParticipationTypeForceOff;
        set.mLights[CinematicLightSet::kRim].mHBAOParticipation = eHBAOParticipationTypeForceOn;
        std::vector<float> block(68, 9.0f);
        FillCinematicLightBuffer(block.data(), set);
        EXPECT_EQ(std::vector<float>(block.begin() + 48, block.begin() + 66), std::vector<float>(18, 0.0f));
        EXPECT_EQ(HBAOBits(block.data()), 1u);
    }
}
} // namespace
