// Textures bound through the platform context on the recording device: the sampler state each
// sampling stage gets (the sampler word with the parameter type's filter mode), the views in every
// stage using the parameter, and unbinding.

#include "../GFXContextFixture.h"
#include "dxbcasm/TestShaders.h"
#include "render/QXTexture.h"
#include "render/d3d11/CompiledShaderBytes.h"
#include "render/d3d11/GFXPlatformShaders.h"
#include "render/d3d11/GFXStateObjectDescs.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/states/SamplerStateBlock.h"
#include "support/CompiledShaderWriter.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using CompiledShaderWriter::Record;

constexpr uint32_t kAnisotropicType = 43; // Sampler_sDiffuseMap: filter mode 1
constexpr uint32_t kTrilinearType = 44;   // Sampler_sStaticShadowMap: filter mode 0
constexpr uint32_t kNoSamplerType = 46;   // read without a sampler register

GFXPlatformShader* MakeTextureShader(dxbcasm::TestShader test, uint32_t stage, std::vector<Record> records)
{
    CompiledShaderWriter::Shader shader;
    shader.vertex = stage == kShaderStageVertex;
    shader.vertexInputMask = 0x41;
    shader.records = std::move(records);
    shader.bytecode = dxbcasm::MakeTestShader(test);
    const std::vector<uint8_t> bytes = CompiledShaderWriter::Write(shader);
    return CreatePlatformShader(stage, bytes.data(), bytes.size());
}

class GFXTextureBindingTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        BuildEffectParameterTables();
        // The anisotropic type is read in both stages, sampled in the pixel stage only.
        mpVertex = MakeTextureShader(dxbcasm::TestShader::PassThroughVertex, kShaderStageVertex,
                                     {{kAnisotropicType, 0, 4, 255, 0}});
        mpPixel = MakeTextureShader(
            dxbcasm::TestShader::TexturedPixel, kShaderStagePixel,
            {{kAnisotropicType, 0, 0, 0, 0}, {kTrilinearType, 0, 1, 1, 0}, {kNoSamplerType, 0, 2, 255, 0}});
        ASSERT_TRUE(mpVertex != nullptr && mpPixel != nullptr);
        mpProgram = CreatePlatformProgram(mpVertex, mpPixel, nullptr);
        ASSERT_NE(mpProgram, nullptr);
        mpContext->SetProgram(mpProgram);
        mpTexture = std::make_unique<QXTexture>();
        QXTextureCreateParams params;
        params.mSurfaceFormat = eSurface_RGBA8;
        params.mSurfaceGamma = eSurfaceGamma_Linear;
        params.mWidth = 4;
        params.mHeight = 4;
        params.mNumMipLevels = 1;
        ASSERT_TRUE(mpTexture->Create(params));
        mView.mMipCount = 1;
    }

    void TearDown() override
    {
        if (mpContext != nullptr)
            mpContext->FinishFrame();
        mpTexture.reset();
        DeletePlatformProgram(mpProgram);
        DeletePlatformShader(mpPixel);
        DeletePlatformShader(mpVertex);
        GFXStartedContextFixture::TearDown();
    }

    d3d11rec::ContextSnapshot Bound() const
    {
        d3d11rec::ContextSnapshot snapshot;
        EXPECT_TRUE(d3d11rec::Snapshot(mpContext->mpContext, snapshot));
        return snapshot;
    }

    GFXPlatformShader* mpVertex = nullptr;
    GFXPlatformShader* mpPixel = nullptr;
    GFXPlatformProgram* mpProgram = nullptr;
    std::unique_ptr<QXTexture> mpTexture;
    QXTextureViewParams mView;
};

struct SamplerCase
{
    const char* name;
    uint32_t type;
    uint32_t word;
    uint32_t key; // the sampler key the pixel stage's state was made for
    uint32_t samplerSlot;
};

TEST_F(GFXTextureBindingTest, SamplersCarryTheTypesFilterModeWhenTheWordFilters)
{
    const uint32_t pointWord = QXSamplerStateBlock::SetField(kDefaultSamplerState, eSSField_Filtered, 0);
    const SamplerCase cases[] = {
        {"anisotropic type", kAnisotropicType, kDefaultSamplerState,
         kDefaultSamplerState | (1u << kSamplerKeyFilterModeShift), 0},
        {"trilinear type", kTrilinearType, kDefaultSamplerState, kDefaultSamplerState, 1},
        {"a point word takes no filter mode", kAnisotropicType, pointWord, pointWord, 0},
    };
    for (const SamplerCase& c : cases)
    {
        mpContext->BindTexture(c.type, mpTexture.get(), c.word, mView);
        ID3D11SamplerState* expected = mpContext->GetSamplerState(c.key);
        ASSERT_NE(expected, nullptr) << c.name;
        EXPECT_EQ(Bound().samplers[d3d11rec::kPixelStage][c.samplerSlot], expected) << c.name;
    }
    D3D11_SAMPLER_DESC desc{};
    mpContext->GetSamplerState(kDefaultSamplerState | (1u << kSamplerKeyFilterModeShift))->GetDesc(&desc);
    EXPECT_EQ(desc.Filter, D3D11_FILTER_ANISOTROPIC);
}

TEST_F(GFXTextureBindingTest, ViewsGoToEveryStageUsingTheTypeAndSamplersOnlyWhereItIsSampled)
{
    d3d11rec::CallCursor cursor;
    mpContext->BindTexture(kAnisotropicType, mpTexture.get(), kDefaultSamplerState, mView);
    const d3d11rec::ContextSnapshot bound = Bound();
    ID3D11ShaderResourceView* view = bound.shaderResources[d3d11rec::kPixelStage][0];
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(bound.shaderResources[d3d11rec::kVertexStage][4], view);
    EXPECT_EQ(bound.samplers[d3d11rec::kVertexStage][0], nullptr);
    const std::vector<std::string> calls = CallNames(cursor);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PSSetSamplers"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "VSSetSamplers"), 0);

    // Without a sampler register: the view only. Without a texture: the views go.
    mpContext->BindTexture(kNoSamplerType, mpTexture.get(), kDefaultSamplerState, mView);
    EXPECT_EQ(Bound().shaderResources[d3d11rec::kPixelStage][2], view);
    const std::vector<std::string> noSampler = CallNames(cursor);
    EXPECT_EQ(noSampler, (std::vector<std::string>{"PSSetShaderResources"}));
    mpContext->BindTexture(kAnisotropicType, nullptr, kDefaultSamplerState, mView);
    EXPECT_EQ(Bound().shaderResources[d3d11rec::kPixelStage][0], nullptr);
    EXPECT_EQ(Bound().shaderResources[d3d11rec::kVertexStage][4], nullptr);

    // A type past the table binds nothing.
    mpContext->BindTexture(kGFXParameterTypeCount, mpTexture.get(), kDefaultSamplerState, mView);
    mpContext->BindTexture(kAnisotropicType, mpTexture.get(), kDefaultSamplerState, mView);
    cursor.Take();
    mpContext->BindTexture(kGFXParameterTypeCount, nullptr, kDefaultSamplerState, mView);
    EXPECT_TRUE(CallNames(cursor).empty());
}

} // namespace
