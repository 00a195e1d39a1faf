// The light tables: a point and a spot light packed into "BufferLightEnvData_High" (mode 1) and
// "BufferLightEnvData_Medium" (mode 0), compared word for word with blocks packed by hand, and one
// object's lights at full precision in "BufferLightEnvData_Medium2".

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/math/HalfFloat.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightBufferPacking.h"

namespace
{

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Point light: colour (1, 0, 0.5), opacity 1, dimmer 0.5, intensity 4 (strength 2), diffuse 1,
// specular 0.25, bands (0.25, 0.5, 0.75) banding 1, wrap 1, radius 4, falloff 2, at (1, 2, 3).
FrameLightRecord PointLight()
{
    FrameLightRecord record;
    EnvLightData& l = record.mLight;
    l.mType = eLightEnvType_Point;
    l.mMobility = eLightEnvMobility_Static;
    l.mPosition = Vector3(1.0f, 2.0f, 3.0f);
    l.mColor = Color(1.0f, 0.0f, 0.5f, 1.0f);
    l.mOpacity = 1.0f;
    l.mDimmer = 0.5f;
    l.mIntensity = 4.0f;
    l.mIntensityDiffuse = 1.0f;
    l.mIntensitySpecular = 0.25f;
    l.mNPRBandThresholds = Vector3(0.25f, 0.5f, 0.75f);
    l.mNPRBanding = 1.0f;
    l.mWrap = 1.0f;
    l.mRadius = 4.0f;
    l.mDistanceFalloff = 2.0f;
    return record;
}

// Stationary spot light with equal angles (0): colour (0, 1, 0), opacity 0.5, dimmer 1, intensity 1,
// diffuse 0.5, specular 1, wrap 0, radius 2, falloff 1, at (-1, 0, 8), shining along +Z.
FrameLightRecord SpotLight()
{
    FrameLightRecord record;
    EnvLightData& l = record.mLight;
    l.mType = eLightEnvType_Spot;
    l.mMobility = eLightEnvMobility_Stationary;
    l.mPosition = Vector3(-1.0f, 0.0f, 8.0f);
    l.mColor = Color(0.0f, 1.0f, 0.0f, 1.0f);
    l.mOpacity = 0.5f;
    l.mDimmer = 1.0f;
    l.mIntensity = 1.0f;
    l.mIntensityDiffuse = 0.5f;
    l.mIntensitySpecular = 1.0f;
    l.mRadius = 2.0f;
    l.mDistanceFalloff = 1.0f;
    record.mHBAOParticipation = eHBAOParticipation_Enabled;
    return record;
}

LightShadowRecord SpotShadow()
{
    LightShadowRecord shadow;
    shadow.mArrayIndex = 3;
    shadow.mSize = 0.5f;
    shadow.mX = 0.25f;
    shadow.mY = 0.75f;
    const float rows[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {0.5f, 0.25f, -1, -2}, {0, 0, 0, 1}};
    std::memcpy(shadow.mMatrices[0].m, rows, sizeof(rows));
    return shadow;
}

void Put(std::vector<uint32_t>& block, uint32_t at, std::initializer_list<uint32_t> words)
{
    for (uint32_t w : words)
        block[at++] = w;
}

// The words both modes share: colour, direction (slot 1 only), viewport and matrix entries, for the
// arrays at the given offsets.
void PutSharedWords(std::vector<uint32_t>& block, uint32_t direction, uint32_t colour, uint32_t viewport,
                    uint32_t matrix, uint32_t spotViewportWord2)
{
    // Point light, slot 0. Colour bytes 255, 0, trunc(0.5^1.1 x 255) = 118, opacity x dimmer 127;
    // bands 63, 127, 191, 255; halves 2 and 0.5; wrap halves 0.5, 0.5.
    Put(block, colour, {0x7F7600FFu, 0xFFBF7F3Fu, 0x38004000u, 0x38003800u});
    // No shadow: array index 255, e 255, d 255; static, so c is 255; no record: takes part in AO.
    Put(block, viewport, {0u, 0u, 0x00FFFFFFu, 0x000001FFu});
    // Spot light, slot 1. Direction +Z; cosOuter = 1 - 1e-6 rounds to half 1; the spot scale of
    // equal angles is about 1e6 and packs to half infinity.
    Put(block, direction + 4, {0u, 0u, 0x3F800000u, 0x7C003C00u});
    Put(block, colour + 4, {0x7F00FF00u, 0u, 0x3C003800u, 0x00003C00u});
    // Shadow: size 0.5, x 0.25, y 0.75 as 16-bit fractions; array 3, e 2; stationary c 7; AO (1).
    Put(block, viewport + 4, {0x7FFF7FFFu, 0xBFFF3FFFu, spotViewportWord2, 0x00000107u});
    // The matrix transposed, at entries 2 and 3: columns (1, 5, 0.5, 0), (2, 6, 0.25, 0), (3, 7, -1, 0),
    // (4, 8, -2, 1) as halves.
    Put(block, matrix + 8,
        {0x45003C00u, 0x00003800u, 0x46004000u, 0x00003400u, 0x47004200u, 0x0000BC00u, 0x48004400u, 0x3C00C000u});
}

void PackBoth(const LightEnvDataArrays& arrays, int32_t mode, const LightPositionQuantisation& quantisation)
{
    const FrameLightRecord point = PointLight();
    const FrameLightRecord spot = SpotLight();
    const LightShadowRecord shadow = SpotShadow();
    ASSERT_TRUE(PackLightEnvData(arrays, 0, point, mode, quantisation));
    ASSERT_TRUE(PackLightEnvShadowData(arrays, 0, point, nullptr, mode, LightShadowIndices()));
    ASSERT_TRUE(PackLightEnvData(arrays, 1, spot, mode, quantisation));
    LightShadowIndices indices;
    indices.mC = 7;
    indices.mD = 5;
    indices.mE = 2;
    ASSERT_TRUE(PackLightEnvShadowData(arrays, 1, spot, &shadow, mode, indices));
}

} // namespace

TEST(LightBufferPackingTest, HighTableMatchesTheHandPackedBlock)
{
    std::vector<uint32_t> block(3072, 0u);
    LightEnvDataArrays arrays;
    ASSERT_TRUE(GetLightEnvDataArrays(arrays, block.data(), "BufferLightEnvData_High"));
    EXPECT_EQ(arrays.mPositionCount, 128u);
    EXPECT_EQ(arrays.mDirectionCount, 128u);
    EXPECT_EQ(arrays.mShadowMatrixCount, 256u);
    PackBoth(arrays, eLightEnvMode_Cpu, LightPositionQuantisation());

    std::vector<uint32_t> expected(3072, 0u);
    // Mode 1: float positions; inverse radius 0.25 and falloff 2, then 0.5 and 1, as halves.
    Put(expected, 0, {Bits(1.0f), Bits(2.0f), Bits(3.0f), 0x40003400u});
    Put(expected, 4, {Bits(-1.0f), Bits(0.0f), Bits(8.0f), 0x3C003800u});
    // In mode 1 the stationary spot light's d (5) counts.
    PutSharedWords(expected, 512, 1024, 1536, 2048, 0x00050203u);
    for (uint32_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(block[i], expected[i]) << "word " << i;
}

TEST(LightBufferPackingTest, MediumTableMatchesTheHandPackedBlock)
{
    std::vector<uint32_t> block(1408, 0u);
    LightEnvDataArrays arrays;
    ASSERT_TRUE(GetLightEnvDataArrays(arrays, block.data(), "BufferLightEnvData_Medium"));
    EXPECT_EQ(arrays.mPositionCount, 64u);
    EXPECT_EQ(arrays.mDirectionCount, 32u);
    EXPECT_EQ(arrays.mShadowMatrixCount, 128u);
    LightPositionQuantisation quantisation;
    quantisation.mScale = Vector3(0.25f, 0.25f, 0.25f);
    quantisation.mBias = Vector3(0.5f, 0.5f, 0.5f);
    PackBoth(arrays, eLightEnvMode_Gpu, quantisation);

    std::vector<uint32_t> expected(1408, 0u);
    // Mode 0: (1, 2, 3) maps to (0.75, 1, 1.25): 49151, 65535, 65535 (clamped), then the radius 4
    // as a half; word 2 is not written.
    Put(expected, 0, {0xFFFFBFFFu, 0x4400FFFFu, 0u, 0x40003400u});
    // (-1, 0, 8) maps to (0.25, 0.5, 2.5): 16383, 32767, 65535; a spot light's radius (-2) and its
    // inverse (-0.5) are negated.
    Put(expected, 4, {0x7FFF3FFFu, 0xC000FFFFu, 0u, 0x3C00B800u});
    // Mode 0 never uses d.
    PutSharedWords(expected, 256, 384, 640, 896, 0x00FF0203u);
    for (uint32_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(block[i], expected[i]) << "word " << i;
}

TEST(LightBufferPackingTest, SlotsBeyondTheArraysWriteNothing)
{
    std::vector<uint32_t> block(1408, 0u);
    LightEnvDataArrays arrays;
    ASSERT_TRUE(GetLightEnvDataArrays(arrays, block.data(), "BufferLightEnvData_Medium"));
    // The medium table has direction entries for 32 spot lights only.
    EXPECT_FALSE(PackLightEnvData(arrays, 32, SpotLight(), eLightEnvMode_Cpu, LightPositionQuantisation()));
    EXPECT_FALSE(PackLightEnvData(arrays, 64, PointLight(), eLightEnvMode_Cpu, LightPositionQuantisation()));
    EXPECT_FALSE(PackLightEnvShadowData(arrays, 64, PointLight(), nullptr, eLightEnvMode_Cpu, LightShadowIndices()));
    EXPECT_EQ(block, std::vector<uint32_t>(1408, 0u));
    EXPECT_TRUE(PackLightEnvData(arrays, 63, PointLight(), eLightEnvMode_Cpu, LightPositionQuantisation()));

    EXPECT_FALSE(GetLightEnvDataArrays(arrays, block.data(), "BufferLightEnv"));
    EXPECT_EQ(arrays.mpPosition, nullptr);
    EXPECT_FALSE(GetLightEnvDataArrays(arrays, nullptr, "BufferLightEnvData_High"));
}

TEST(LightBufferPackingTest, PointShadowStoresTheThirdColumnsOfItsFaces)
{
    std::vector<uint32_t> block(3072, 0u);
    LightEnvDataArrays arrays;
    ASSERT_TRUE(GetLightEnvDataArrays(arrays, block.data(), "BufferLightEnvData_High"));
    LightShadowRecord shadow;
    shadow.mArrayIndex = 1;
    for (int32_t face = 0; face < 4; ++face)
        for (int32_t row = 0; row < 4; ++row)
            shadow.mMatrices[face].m[row][2] = float(face * 4 + row);
    FrameLightRecord point = PointLight();
    point.mHBAOParticipation = eHBAOParticipation_Default;
    ASSERT_TRUE(PackLightEnvShadowData(arrays, 2, point, &shadow, eLightEnvMode_Cpu, LightShadowIndices()));
    const uint32_t* matrix = block.data() + 2048 + 2 * 2 * 4;
    for (int32_t face = 0; face < 4; ++face)
    {
        EXPECT_EQ(matrix[face * 2], FloatToHalf(float(face * 4)) | (uint32_t(FloatToHalf(float(face * 4 + 1))) << 16));
        EXPECT_EQ(matrix[face * 2 + 1],
                  FloatToHalf(float(face * 4 + 2)) | (uint32_t(FloatToHalf(float(face * 4 + 3))) << 16));
    }
    // With a shadow record, only an explicit participation (1) takes part in ambient occlusion.
    EXPECT_EQ(block[1536 + 2 * 4 + 3], 0x000000FFu);
    // No record, no usable d and no e: the matrix entries stay as they were.
    block[2048 + 3 * 8] = 0xABCDu;
    ASSERT_TRUE(PackLightEnvShadowData(arrays, 3, point, nullptr, eLightEnvMode_Cpu, LightShadowIndices()));
    EXPECT_EQ(block[2048 + 3 * 8], 0xABCDu);
}

TEST(LightBufferPackingTest, ObjectLightsAtFullPrecision)
{
    std::vector<float> block(120, 0.125f);
    ASSERT_TRUE(PackLightParameters(block.data(), 1, SpotLight(), 2));
    ASSERT_TRUE(PackLightParameters(block.data(), 3, PointLight(), 0));
    const SpotLightValues spot = ComputeSpotLightValues(SpotLight().mLight);
    const auto row = [&](uint32_t at) { return std::vector<float>(block.begin() + at, block.begin() + at + 4); };
    EXPECT_EQ(row(4 + 4), (std::vector<float>{-1.0f, 0.0f, 8.0f, 0.5f}));
    EXPECT_EQ(row(20 + 4), (std::vector<float>{0.0f, 0.0f, 1.0f, spot.mCosOuter}));
    EXPECT_EQ(row(36 + 4), (std::vector<float>{1.0f, spot.mScale, 0.0f, 0.0f}));
    EXPECT_EQ(row(52 + 4), (std::vector<float>{0.125f, 0.125f, 1.0f, 0.125f}));
    EXPECT_EQ(row(68 + 8), (std::vector<float>{0.0f, 1.0f, 0.0f, 0.5f}));
    EXPECT_EQ(row(68 + 12), (std::vector<float>{0.5f, 1.0f, 1.0f, 0.0f}));

    // A point light has no direction and no spot scale; its colour is taken to linear (2.2).
    EXPECT_EQ(row(4 + 12), (std::vector<float>{1.0f, 2.0f, 3.0f, 0.25f}));
    EXPECT_EQ(row(20 + 12), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(row(36 + 12), (std::vector<float>{2.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(row(52 + 12), (std::vector<float>{1.0f, 0.125f, 0.125f, 0.125f}));
    EXPECT_EQ(row(68 + 24), (std::vector<float>{1.0f, 0.0f, std::pow(0.5f, 2.2f), 0.5f}));
    EXPECT_EQ(row(68 + 28), (std::vector<float>{2.0f, 0.5f, 0.5f, 0.5f}));
    // The count, array indices and matrices are the caller's; other lights' rows untouched.
    EXPECT_EQ(row(0), (std::vector<float>{0.125f, 0.125f, 0.125f, 0.125f}));
    EXPECT_EQ(row(4), (std::vector<float>{0.125f, 0.125f, 0.125f, 0.125f}));
    EXPECT_EQ(row(100), (std::vector<float>{0.125f, 0.125f, 0.125f, 0.125f}));
    EXPECT_EQ(row(116), (std::vector<float>{0.125f, 0.125f, 0.125f, 0.125f}));

    EXPECT_FALSE(PackLightParameters(block.data(), 4, PointLight(), 0));
    EXPECT_FALSE(PackLightParameters(block.data(), 0, PointLight(), 4));
}

// A light without a shadow channel (-1) is packed like any other and marks no shadow layer; channels
// below -1 are refused.
TEST(LightBufferPackingTest, ObjectLightWithoutShadowChannelIsPacked)
{
    std::vector<float> block(120, 0.0f);
    ASSERT_TRUE(PackLightParameters(block.data(), 2, PointLight(), -1));
    const auto row = [&](uint32_t at) { return std::vector<float>(block.begin() + at, block.begin() + at + 4); };
    EXPECT_EQ(row(4 + 8), (std::vector<float>{1.0f, 2.0f, 3.0f, 0.25f}));
    EXPECT_EQ(row(52 + 8), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(row(68 + 20), (std::vector<float>{2.0f, 0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(PackLightParameters(block.data(), 0, PointLight(), -2));
}

// Hostile values never crash and give finite words for the fields they do not touch; not-a-number
// colours and strengths become byte 0 and half not-a-number, never a wild write.
TEST(LightBufferPackingTest, HostileValuesStayInTheirEntries)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<uint32_t> block(3072, 0u);
    LightEnvDataArrays arrays;
    ASSERT_TRUE(GetLightEnvDataArrays(arrays, block.data(), "BufferLightEnvData_High"));
    FrameLightRecord light = SpotLight();
    light.mLight.mColor = Color(nan, -1.0f, 1e30f, nan);
    light.mLight.mIntensity = nan;
    light.mLight.mRadius = -3.0f;
    light.mLight.mSpotAngleInner = 3.1415927f;
    light.mLight.mSpotAngleOuter = 3.1415927f;
    ASSERT_TRUE(PackLightEnvData(arrays, 0, light, eLightEnvMode_Gpu, LightPositionQuantisation()));
    // Colour bytes: not-a-number and negative give 0, huge gives 255; opacity 0.5 gives 127.
    EXPECT_EQ(block[1024], 0x7FFF0000u);
    EXPECT_EQ(block[1024 + 2] & 0x7C00u, 0x7C00u);
    // The negative radius of a spot light in mode 0 comes out positive (3) as a half.
    EXPECT_EQ(block[1] >> 16, 0x4200u);
    // Half-turn spot angles: the cosines are finite.
    EXPECT_EQ(block[512 + 3] & 0xFFFFu, FloatToHalf(ComputeSpotLightValues(light.mLight).mCosOuter));
    EXPECT_TRUE(std::isfinite(ComputeSpotLightValues(light.mLight).mCosOuter));
    for (uint32_t i = 4; i < 512; ++i)
        ASSERT_EQ(block[i], 0u);
}
