// "BufferLightEnv" from a light environment: key light, shadows, fog and the grid constants, read
// back through the block's own layout.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/effects/UniformBufferLayouts.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightEnvironmentBlock.h"

namespace
{

struct EnvBlock
{
    std::vector<float> mFloats = std::vector<float>(152, 7.0f);
    int32_t mType = -1;

    EnvBlock()
    {
        for (int32_t t = 0; t < kEffectUniformBufferTypeCount; ++t)
            if (std::strcmp(kUniformBufferRows[t].name, "BufferLightEnv") == 0)
                mType = t;
    }
    const float* At(const char* member) const
    {
        const UniformMemberRow* row = FindUniformMemberRow(mType, member);
        EXPECT_NE(row, nullptr) << member;
        return row == nullptr ? mFloats.data() : mFloats.data() + row->offset;
    }
    float F(const char* member, uint32_t i = 0) const { return At(member)[i]; }
    uint32_t U(const char* member, uint32_t i = 0) const
    {
        uint32_t bits;
        std::memcpy(&bits, At(member) + i, sizeof(bits));
        return bits;
    }
};

LightEnvironmentRecord KeyLitEnvironment()
{
    LightEnvironmentRecord e;
    e.mKeyFlags = kLightEnvKeyFlagsUsable;
    e.mFlags = kLightEnvFlagFog | kLightEnvFlagKeyFog;
    EnvLightData& key = e.mKeyLight;
    key.mColor = Color(1.0f, 0.5f, 0.0f, 1.0f);
    key.mIntensity = 2.0f;
    key.mDimmer = 0.5f;
    key.mIntensityDiffuse = 3.0f;
    key.mIntensitySpecular = 0.5f;
    key.mOpacity = 4.0f;
    key.mWrap = 3.0f;
    key.mNPRBanding = -1.0f;
    key.mNPRBandThresholds = Vector3(0.1f, 0.2f, 0.3f);
    e.mKeyDirection = Vector3(0.0f, -1.0f, 0.0f);
    e.mKeyHBAOParticipation = eHBAOParticipation_Enabled;
    e.mKeyCascadeCount = 2;
    for (uint32_t c = 0; c < 2; ++c)
    {
        e.mKeyCascades[c].mMatrix.m[3][0] = float(c + 1);
        e.mKeyCascades[c].mViewportSize = 0.5f;
        e.mKeyCascades[c].mViewportX = 0.5f * float(c);
        e.mKeyCascades[c].mEndDistance = 25.0f * float(c + 1);
        e.mKeyCascades[c].mArrayIndex = 3 + c;
    }
    e.mFogColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    e.mFogStartDistance = 10.0f;
    e.mFogOpacity = 0.25f;
    e.mFogHeight = 2.0f;
    e.mFogHeightFalloff = 50.0f;
    e.mFogDensity = 3.0f;
    e.mKeyFogStartDistance = 4.0f;
    e.mKeyFogColor = Color(0.0f, 0.0f, 1.0f, 1.0f);
    e.mKeyFogIntensity = 2.0f;
    e.mKeyFogPower = 5000.0f;
    e.mValidLightMask[0] = 0x7u;
    e.mValidLightMask[3] = 0x80000000u;
    e.mLightCount = 4;
    return e;
}

} // namespace

TEST(LightEnvironmentBlockTest, KeyLightCascadesAndFog)
{
    EnvBlock block;
    LightEnvironmentCamera camera;
    camera.mWorldY = 6.0f;
    camera.mFarDistance = 100.0f;
    FillBufferLightEnv(block.mFloats.data(), KeyLitEnvironment(), camera);

    EXPECT_EQ(block.F("sLightEnvKeyColor", 0), 1.0f);
    EXPECT_FLOAT_EQ(block.F("sLightEnvKeyColor", 1), std::pow(0.5f, 2.2f));
    EXPECT_EQ(block.F("sLightEnvKeyDiffuseIntensity"), 3.0f);
    EXPECT_EQ(block.F("sLightEnvKeyWrap", 0), 0.25f);
    EXPECT_EQ(block.F("sLightEnvKeyWrap", 1), 0.75f);
    EXPECT_EQ(block.F("sLightEnvKeySpecularIntensity"), 0.5f);
    EXPECT_EQ(block.F("sLightEnvKeyOpacity"), 1.0f);
    EXPECT_EQ(block.F("sLightEnvKeyDirection", 1), 1.0f);
    EXPECT_FLOAT_EQ(block.F("sLightEnvKeyNPRBandThresholds", 2), 0.3f);
    EXPECT_EQ(block.F("sLightEnvKeyNPRBanding"), 0.0f);
    // Cascade 1's third row: its translation's x in the last component of its first row.
    EXPECT_EQ(block.F("sLightEnvKeyShadowMatrices", 3), 1.0f);
    EXPECT_EQ(block.F("sLightEnvKeyShadowMatrices", 12 + 3), 2.0f);
    EXPECT_EQ(block.F("sLightEnvKeyShadowMatrices", 12 + 4 + 1), 1.0f);
    EXPECT_EQ(block.F("sLightEnvKeyShadowViewports", 4 + 2), 0.5f);
    EXPECT_EQ(block.F("sLightEnvKeyShadowCascadeDistance", 0), 0.25f);
    EXPECT_EQ(block.F("sLightEnvKeyShadowCascadeDistance", 1), 0.5f);
    EXPECT_EQ(block.U("sLightEnvKeyShadowArrayIndices"), 0x80000043u);
    EXPECT_EQ(block.F("sKeyLightHBAOParam"), 1.0f);

    EXPECT_FLOAT_EQ(block.F("sLightEnvFogColor", 0), std::pow(0.5f, 2.2f));
    EXPECT_EQ(block.F("sLightEnvFogStartDistance"), 10.0f);
    EXPECT_EQ(block.F("sLightEnvFogMinOpacity"), 0.75f);
    EXPECT_FLOAT_EQ(block.F("sLightEnvFogHeightFalloff"), 0.5f);
    // 2^(-(6 - 2) x 0.5) x 3 x 0.01
    EXPECT_FLOAT_EQ(block.F("sLightEnvFogDensity"), 0.0075f);
    EXPECT_EQ(block.F("sLightEnvFogKeyStartDistance"), 4.0f);
    // Without its own-colour flag the key fog takes the key light's colour.
    EXPECT_EQ(block.F("sLightEnvFogKeyColor", 0), 2.0f);
    EXPECT_EQ(block.F("sLightEnvFogKeyColor", 2), 0.0f);
    EXPECT_EQ(block.F("sLightEnvFogKeyPower"), 1000.0f);
    EXPECT_EQ(block.U("sLightEnvValidLightMask", 0), 0x7u);
    EXPECT_EQ(block.U("sLightEnvValidLightMask", 3), 0x80000000u);
    EXPECT_EQ(block.U("sLightEnvCount"), 4u);
    EXPECT_EQ(block.U("sLightEnvGridDepthSliceCount"), 16u);
    EXPECT_EQ(block.U("sLightEnvGridLog2TileSize"), 5u);

    LightEnvironmentRecord own = KeyLitEnvironment();
    own.mFlags |= kLightEnvFlagKeyFogOwnColor;
    FillBufferLightEnv(block.mFloats.data(), own, camera);
    EXPECT_EQ(block.F("sLightEnvFogKeyColor", 0), 0.0f);
    EXPECT_EQ(block.F("sLightEnvFogKeyColor", 2), 2.0f);
}

TEST(LightEnvironmentBlockTest, ExplicitShadowMatrixAndNoShadows)
{
    EnvBlock block;
    LightEnvironmentRecord e = KeyLitEnvironment();
    e.mHasKeyShadowMatrix = true;
    e.mKeyShadowMatrix.m[3][2] = 9.0f;
    FillBufferLightEnv(block.mFloats.data(), e, LightEnvironmentCamera());
    EXPECT_EQ(block.U("sLightEnvKeyShadowArrayIndices"), 0x80000000u);
    EXPECT_EQ(block.F("sLightEnvKeyShadowMatrices", 8 + 3), 9.0f);
    EXPECT_EQ(block.F("sLightEnvKeyShadowMatrices", 12 + 3), 0.0f);

    e.mHasKeyShadowMatrix = false;
    e.mKeyCascadeCount = 0;
    e.mKeyHBAOParticipation = eHBAOParticipation_Default;
    FillBufferLightEnv(block.mFloats.data(), e, LightEnvironmentCamera());
    EXPECT_EQ(block.U("sLightEnvKeyShadowArrayIndices"), 0u);
    for (uint32_t c = 0; c < 4; ++c)
        EXPECT_EQ(block.F("sLightEnvKeyShadowCascadeDistance", c), -1.0f);
    EXPECT_EQ(block.F("sLightEnvKeyShadowMatrices", 3), 0.0f);
    // Without shadows a light takes part in ambient occlusion unless refused.
    EXPECT_EQ(block.F("sKeyLightHBAOParam"), 1.0f);
    e.mKeyHBAOParticipation = eHBAOParticipation_Disabled;
    FillBufferLightEnv(block.mFloats.data(), e, LightEnvironmentCamera());
    EXPECT_EQ(block.F("sKeyLightHBAOParam"), 0.0f);
}

TEST(LightEnvironmentBlockTest, NoKeyLightAndNoFog)
{
    EnvBlock block;
    LightEnvironmentRecord e = KeyLitEnvironment();
    e.mKeyFlags = 0x3u; // one of the three missing
    e.mFlags = kLightEnvFlagKeyFog;
    e.mHasAmbientSH = true;
    e.mAmbientSH[8][3] = 0.5f;
    FillBufferLightEnv(block.mFloats.data(), e, LightEnvironmentCamera());
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(block.mFloats[i], 0.0f) << i;
    for (uint32_t i = 0; i < 48; ++i)
        EXPECT_EQ(block.F("sLightEnvKeyShadowMatrices", i), 0.0f) << i;
    EXPECT_EQ(block.U("sLightEnvKeyShadowArrayIndices"), 0u);
    EXPECT_EQ(block.F("sKeyLightHBAOParam"), 0.0f);
    EXPECT_EQ(block.F("sLightEnvAmbientColorSH", 35), 0.5f);
    EXPECT_EQ(block.F("sLightEnvFogColor", 0), 0.0f);
    EXPECT_EQ(block.F("sLightEnvFogMinOpacity"), 1.0f);
    EXPECT_FLOAT_EQ(block.F("sLightEnvFogHeightFalloff"), 0.0001f);
    EXPECT_EQ(block.F("sLightEnvFogDensity"), 0.0f);
    EXPECT_EQ(block.F("sLightEnvFogKeyStartDistance"), 0.0f);
    EXPECT_EQ(block.F("sLightEnvFogKeyColor", 0), 0.0f);
    EXPECT_EQ(block.U("sLightEnvCount"), 4u);
    // The fog exponent is bounded: a camera far below the fog does not overflow.
    e.mFlags = kLightEnvFlagFog;
    LightEnvironmentCamera low;
    low.mWorldY = -1e9f;
    FillBufferLightEnv(block.mFloats.data(), e, low);
    EXPECT_TRUE(std::isfinite(block.F("sLightEnvFogDensity")));
    EXPECT_FLOAT_EQ(block.F("sLightEnvFogDensity"), std::exp2(110.0f) * 0.03f);
}
