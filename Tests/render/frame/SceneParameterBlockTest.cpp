// The scene block of every scene draw: each member read back by its name in the buffer layouts, the
// guarded reciprocals (an empty fog range, an atlas of no texels, equal level points, a zero level
// intensity), the tetrahedral face columns, the fixed line offsets and the words left to the caller.

#include "render/LightProjection.h"
#include "render/effects/UniformBufferLayouts.h"
#include "render/frame/SceneParameterBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int32_t kBufferSceneType = 1;
constexpr float kSentinel = -77.25f;

class SceneParameterBlockTest : public ::testing::Test
{
protected:
    void SetUp() override { InitTetrahedralTables(); }

    static SceneShaderParams Params()
    {
        SceneShaderParams params;
        params.mFogColor = Color(0.1f, 0.2f, 0.3f, 0.4f);
        params.mColorPlaneColor = Color(0.5f, 0.6f, 0.7f, 0.8f);
        params.mShadowColor[0] = 0.25f;
        params.mShadowColor[1] = 0.5f;
        params.mShadowColor[2] = 0.75f;
        params.mShadowMomentDepthBias[0] = 2.0f;
        params.mShadowMomentDepthBias[1] = 4.0f;
        params.mShadowLightBleedReduction = 0.3f;
        params.mShadowCinMomentDepthBias[0] = 8.0f;
        params.mShadowCinMomentDepthBias[1] = 16.0f;
        params.mShadowCinLightBleedReduction = 0.6f;
        params.mShadowAtlasResolution = 4096;
        params.mFogStart = 10.0f;
        params.mFogEnd = 50.0f;
        params.mbHDR = true;
        params.mNPRLineFalloff = 25.0f;
        params.mNPRLineBias = 12.5f;
        params.mNPRLineAlphaFalloff = 20.0f;
        params.mNPRLineAlphaBias = 12.0f;
        params.mGlobalLevelWhite = 0.75f;
        params.mGlobalLevelBlack = 0.25f;
        params.mGlobalLevelIntensity = 2.0f;
        params.mAmbientHBAOColor[0] = 9.0f;
        params.mHBAOLuminanceScale = 9.0f;
        params.mMaterialSceneTime = 42.5f;
        return params;
    }

    static std::vector<float> Fill(const SceneShaderParams& params)
    {
        std::vector<float> block(kBufferSceneFloats, kSentinel);
        FillSceneParameterBuffer(block.data(), params);
        return block;
    }

    static const float* Member(const std::vector<float>& block, const char* name)
    {
        const UniformMemberRow* row = FindUniformMemberRow(kBufferSceneType, name);
        EXPECT_NE(row, nullptr) << name;
        return row != nullptr ? &block[row->offset] : &block[0];
    }
};

TEST_F(SceneParameterBlockTest, MembersComeFromTheSceneValues)
{
    const std::vector<float> block = Fill(Params());
    const float* plane = Member(block, "sColorPlaneColor");
    EXPECT_EQ(std::vector<float>(plane, plane + 4), (std::vector<float>{0.5f, 0.6f, 0.7f, 0.8f}));
    const float* fog = Member(block, "sFogColor");
    EXPECT_EQ(std::vector<float>(fog, fog + 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    const float* shadow = Member(block, "sShadowColor");
    EXPECT_EQ(std::vector<float>(shadow, shadow + 3), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(*Member(block, "sBrushMipBias"), -1.0f);
    EXPECT_EQ(Member(block, "sFogParams")[0], 10.0f);
    EXPECT_FLOAT_EQ(Member(block, "sFogParams")[1], 1.0f / 40.0f);
    EXPECT_FLOAT_EQ(*Member(block, "sShadowLightBleedReduction"), 0.3f);
    EXPECT_FLOAT_EQ(*Member(block, "sShadowCinLightBleedReduction"), 0.6f);
    EXPECT_FLOAT_EQ(Member(block, "sShadowMomentDepthBias")[0], 0.002f);
    EXPECT_FLOAT_EQ(Member(block, "sShadowMomentDepthBias")[1], 0.004f);
    EXPECT_FLOAT_EQ(Member(block, "sShadowCinMomentDepthBias")[0], 0.008f);
    EXPECT_FLOAT_EQ(Member(block, "sShadowCinMomentDepthBias")[1], 0.016f);
    EXPECT_EQ(*Member(block, "sShadowAtlasResolution"), 4096.0f);
    EXPECT_EQ(*Member(block, "sShadowAtlasInvResolution"), 0.000244140625f);
    EXPECT_EQ(*Member(block, "sHDRRange"), 6.0f);
    EXPECT_FLOAT_EQ(*Member(block, "sGlobalLevelScalar"), 2.0f);
    EXPECT_FLOAT_EQ(*Member(block, "sGlobalLevelAdder"), -0.5f);
    EXPECT_FLOAT_EQ(*Member(block, "sGlobalLevelIntensity"), 0.5f);
    EXPECT_EQ(*Member(block, "sNPRLineAlphaFalloff"), 20.0f);
    EXPECT_EQ(*Member(block, "sNPRLineAlphaBias"), 12.0f);
    EXPECT_EQ(*Member(block, "sNPRLineFalloff"), 25.0f);
    EXPECT_EQ(*Member(block, "sNPRLineBias"), 12.5f);
    EXPECT_EQ(*Member(block, "sMaterialSceneTime"), 42.5f);

    SceneShaderParams ldr = Params();
    ldr.mbHDR = false;
    EXPECT_EQ(*Member(Fill(ldr), "sHDRRange"), 1.0f);
}

TEST_F(SceneParameterBlockTest, LineOffsetsAreFixed)
{
    const float* offsets = Member(Fill(SceneShaderParams{}), "sLineSamplingOffsets");
    const std::vector<float> expected{0.1430704f,      -0.136388198f, -0.843199909f, -0.229383305f,
                                      0.449227601f,    0.662612677f,  0.851355016f,  -0.0548139401f,
                                      -0.00163015304f, -0.864457607f, -0.185045302f, 0.665271878f,
                                      -0.362174898f,   0.0918911025f, 0.52451992f,   -0.486054689f};
    EXPECT_EQ(std::vector<float>(offsets, offsets + 16), expected);
}

TEST_F(SceneParameterBlockTest, TetrahedralRowsAreColumnsZeroOneAndThreeOfEachFace)
{
    const std::vector<float> block = Fill(SceneShaderParams{});
    const float* rows = Member(block, "sTetrahedralMatrices");
    for (uint32_t face = 0; face < 4; ++face)
    {
        const Matrix4& matrix = GetTetrahedralMatrix(face);
        const int columns[3] = {0, 1, 3};
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(rows[(face * 3 + r) * 4 + i], matrix.m[i][columns[r]]) << face << " " << r << " " << i;
    }
    // The faces differ: a table not filled would give four equal (identity) faces.
    EXPECT_NE(std::vector<float>(rows, rows + 12), std::vector<float>(rows + 12, rows + 24));
}

TEST_F(SceneParameterBlockTest, GuardedReciprocals)
{
    struct Case
    {
        const char* what;
        float fogStart, fogEnd;
        float white, black, intensity;
        uint32_t atlas;
        float fogScale, levelScalar, levelIntensity, invAtlas;
    };
    const Case cases[] = {
        {"fog end = start", 5.0f, 5.0f, 1.0f, 0.0f, 1.0f, 1024, 1000000.0f, 1.0f, 1.0f, 1.0f / 1024.0f},
        {"fog end before start", 8.0f, 5.0f, 1.0f, 0.0f, 1.0f, 1024, 1000000.0f, 1.0f, 1.0f, 1.0f / 1024.0f},
        {"intensity 0", 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1024, 1.0f, 1.0f, 100.0f, 1.0f / 1024.0f},
        {"white = black", 0.0f, 1.0f, 0.5f, 0.5f, 1.0f, 1024, 1.0f, 1000000.0f, 1.0f, 1.0f / 1024.0f},
        {"atlas of no texels", 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0, 1.0f, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SceneShaderParams params;
        params.mFogStart = c.fogStart;
        params.mFogEnd = c.fogEnd;
        params.mGlobalLevelWhite = c.white;
        params.mGlobalLevelBlack = c.black;
        params.mGlobalLevelIntensity = c.intensity;
        params.mShadowAtlasResolution = c.atlas;
        const std::vector<float> block = Fill(params);
        EXPECT_FLOAT_EQ(Member(block, "sFogParams")[1], c.fogScale) << c.what;
        EXPECT_FLOAT_EQ(*Member(block, "sGlobalLevelScalar"), c.levelScalar) << c.what;
        EXPECT_FLOAT_EQ(*Member(block, "sGlobalLevelAdder"), -c.black * c.levelScalar) << c.what;
        EXPECT_FLOAT_EQ(*Member(block, "sGlobalLevelIntensity"), c.levelIntensity) << c.what;
        EXPECT_EQ(*Member(block, "sShadowAtlasResolution"), static_cast<float>(c.atlas)) << c.what;
        EXPECT_FLOAT_EQ(*Member(block, "sShadowAtlasInvResolution"), c.invAtlas) << c.what;
        for (float word : block)
            EXPECT_TRUE(std::isfinite(word)) << c.what;
    }
}

TEST_F(SceneParameterBlockTest, WordsWithoutMemberKeepTheCallersValues)
{
    const std::vector<float> block = Fill(Params());
    for (uint32_t word : {70u, 71u, 96u, 97u, 98u, 99u, 101u, 102u, 103u})
        EXPECT_EQ(block[word], kSentinel) << word;
    EXPECT_EQ(Member(block, "sAmbientHBAOColor")[0], kSentinel) << "the HBAO colour is not this fill's";
}
} // namespace
