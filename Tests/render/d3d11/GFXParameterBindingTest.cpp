// Programs and effect parameters bound through the platform context on the recording device: which
// shaders reach the device when programs and compute shaders alternate, per-draw uniform blocks in
// pooled buffers of their size bucket, uniform buffer ranges of a buffer's current copy, and buffer
// views.

#include "../GFXContextFixture.h"
#include "dxbcasm/TestShaders.h"
#include "render/d3d11/CompiledShaderBytes.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformProgram.h"
#include "render/d3d11/GFXPlatformShader.h"
#include "render/d3d11/GFXPlatformShaders.h"
#include "support/CompiledShaderWriter.h"

#include <array>
#include <vector>

namespace parameter_binding_test
{
using CompiledShaderWriter::Record;
using dxbcasm::TestShader;
using Calls = std::vector<std::string>;

constexpr uint32_t kUniformType = 3;
constexpr uint32_t kBufferType = 35;

GFXPlatformShader* MakeShader(TestShader test, uint32_t stage, std::vector<Record> records)
{
    CompiledShaderWriter::Shader shader;
    shader.vertex = stage == kShaderStageVertex;
    shader.vertexInputMask = 0x41;
    shader.records = std::move(records);
    shader.bytecode = dxbcasm::MakeTestShader(test);
    const std::vector<uint8_t> bytes = CompiledShaderWriter::Write(shader);
    return CreatePlatformShader(stage, bytes.data(), bytes.size());
}

class GFXParameterBindingTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        // The uniform block: 20 words in the vertex stage (slot 0), 100 in the pixel stage (slot 1).
        mpVertex = MakeShader(TestShader::PassThroughVertex, kShaderStageVertex, {{kUniformType, 20, 0, 255, 0}});
        mpPixel = MakeShader(TestShader::ConstantBufferPixel, kShaderStagePixel,
                             {{kUniformType, 100, 1, 255, 0}, {kBufferType, 0, 2, 255, 0}});
        mpCompute = MakeShader(TestShader::ThreadGroupCompute, kShaderStageCompute, {{kUniformType, 8, 4, 255, 0}});
        ASSERT_TRUE(mpVertex && mpPixel && mpCompute);
        mpProgram = CreatePlatformProgram(mpVertex, mpPixel, nullptr);
        ASSERT_NE(nullptr, mpProgram);
    }

    void TearDown() override
    {
        if (mpContext != nullptr)
            mpContext->FinishFrame(); // unbinds every shader before the records go
        DeletePlatformProgram(mpProgram);
        DeletePlatformShader(mpCompute);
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
    GFXPlatformShader* mpCompute = nullptr;
    GFXPlatformProgram* mpProgram = nullptr;
};

TEST_F(GFXParameterBindingTest, ProgramsAndComputeShadersBindOnlyWhatChanges)
{
    d3d11rec::CallCursor cursor;
    mpContext->SetProgram(mpProgram);
    EXPECT_EQ((Calls{"VSSetShader", "PSSetShader"}), CallNames(cursor)); // no geometry shader: none bound
    mpContext->SetProgram(mpProgram);
    EXPECT_TRUE(CallNames(cursor).empty());

    mpContext->SetComputeProgram(mpCompute);
    EXPECT_EQ((Calls{"VSSetShader", "PSSetShader", "GSSetShader", "CSSetShader"}), CallNames(cursor));
    EXPECT_EQ(nullptr, mpContext->mpCurrentProgram);
    EXPECT_EQ(mpCompute->mpShader, Bound().shaders[d3d11rec::kComputeStage]);

    mpContext->SetProgram(mpProgram);
    EXPECT_EQ((Calls{"CSSetShader", "VSSetShader", "PSSetShader"}), CallNames(cursor));
    const d3d11rec::ContextSnapshot bound = Bound();
    EXPECT_EQ(nullptr, bound.shaders[d3d11rec::kComputeStage]);
    EXPECT_EQ(mpVertex->mpShader, bound.shaders[d3d11rec::kVertexStage]);
    EXPECT_EQ(mpPixel->mpShader, bound.shaders[d3d11rec::kPixelStage]);

    // A shader of another stage is no compute shader.
    mpContext->SetComputeProgram(mpPixel);
    EXPECT_EQ(nullptr, mpContext->mpCurrentComputeShader);
    mpContext->SetProgram(nullptr);
    EXPECT_EQ(nullptr, Bound().shaders[d3d11rec::kPixelStage]);
}

// Clearing the device context's state (a swap chain resize does) leaves nothing bound; once the
// caches forget too, the same program binds its shaders again instead of counting as bound.
TEST_F(GFXParameterBindingTest, AfterAResetTheSameProgramBindsItsShadersAgain)
{
    mpContext->SetProgram(mpProgram);
    mpContext->Reset();
    EXPECT_EQ(nullptr, Bound().shaders[d3d11rec::kVertexStage]);
    EXPECT_EQ(nullptr, mpContext->mpCurrentProgram);
    d3d11rec::CallCursor cursor;
    mpContext->SetProgram(mpProgram);
    EXPECT_EQ((Calls{"VSSetShader", "PSSetShader"}), CallNames(cursor));
    const d3d11rec::ContextSnapshot bound = Bound();
    EXPECT_EQ(mpVertex->mpShader, bound.shaders[d3d11rec::kVertexStage]);
    EXPECT_EQ(mpPixel->mpShader, bound.shaders[d3d11rec::kPixelStage]);
}

TEST_F(GFXParameterBindingTest, UniformDataGoesToAPooledBufferOfItsSizeBucket)
{
    struct BucketCase
    {
        uint16_t words;
        uint32_t bucket;
        uint32_t bytes;
    };
    const BucketCase cases[] = {{5, 0, 256}, {64, 0, 256}, {65, 1, 512}, {16384, 255, 65536}};
    for (const BucketCase& c : cases)
    {
        GFXPlatformShader* shader =
            MakeShader(TestShader::ConstantBufferPixel, kShaderStagePixel, {{kUniformType, c.words, 0, 255, 0}});
        GFXPlatformProgram* program = CreatePlatformProgram(nullptr, shader, nullptr);
        mpContext->SetProgram(program);
        std::vector<uint32_t> data(c.words);
        for (uint32_t i = 0; i < c.words; ++i)
            data[i] = 0xA0000000u + i;
        mpContext->SetUniformData(kUniformType, data.data(), (c.words + 3) / 4);

        GFXUniformBufferNode* node = mpContext->mUniformBufferLists[kGFXUniformBufferBuckets + c.bucket].mpFirst;
        ASSERT_NE(nullptr, node) << c.words;
        D3D11_BUFFER_DESC desc{};
        node->mpBuffer->GetDesc(&desc);
        EXPECT_EQ(c.bytes, desc.ByteWidth) << c.words;
        EXPECT_EQ(D3D11_USAGE_DYNAMIC, desc.Usage);
        EXPECT_EQ(uint32_t(D3D11_BIND_CONSTANT_BUFFER), desc.BindFlags);
        const std::vector<uint8_t> stored = d3d11rec::ReadBack(node->mpBuffer, 0);
        ASSERT_GE(stored.size(), size_t(c.words) * 4);
        EXPECT_EQ(0, std::memcmp(stored.data(), data.data(), size_t(c.words) * 4)) << c.words;
        EXPECT_EQ(node->mpBuffer, Bound().constantBuffers[d3d11rec::kPixelStage][0]);

        mpContext->FinishFrame();
        DeletePlatformProgram(program);
        DeletePlatformShader(shader);
    }
}

TEST_F(GFXParameterBindingTest, UniformDataUploadsWhatTheBlockHoldsAndBindsItInEveryStageUsingIt)
{
    mpContext->SetProgram(mpProgram);
    std::array<uint32_t, 100> data{};
    for (uint32_t i = 0; i < data.size(); ++i)
        data[i] = i + 1;
    const uint32_t before = CreatedCount(d3d11rec::ObjectKind::Buffer);
    mpContext->SetUniformData(kUniformType, data.data(), 2); // two constants: eight words given
    GFXUniformBufferNode* node = mpContext->mUniformBufferLists[kGFXUniformBufferBuckets + 1].mpFirst;
    ASSERT_NE(nullptr, node); // 100 words: the 512-byte bucket
    const std::vector<uint8_t> stored = d3d11rec::ReadBack(node->mpBuffer, 0);
    ASSERT_EQ(512u, stored.size());
    EXPECT_EQ(0, std::memcmp(stored.data(), data.data(), 32));
    EXPECT_NE(0, std::memcmp(stored.data() + 32, data.data() + 8, 4)); // past the constants given: not copied
    const d3d11rec::ContextSnapshot bound = Bound();
    EXPECT_EQ(node->mpBuffer, bound.constantBuffers[d3d11rec::kVertexStage][0]);
    EXPECT_EQ(node->mpBuffer, bound.constantBuffers[d3d11rec::kPixelStage][1]);
    EXPECT_EQ(nullptr, bound.constantBuffers[d3d11rec::kGeometryStage][0]);

    // The next frame takes the same buffer again; a parameter no stage uses makes nothing.
    mpContext->FinishFrame();
    mpContext->SetProgram(mpProgram);
    mpContext->SetUniformData(kUniformType, data.data(), 25);
    mpContext->SetUniformData(kUniformType + 1, data.data(), 25);
    mpContext->SetUniformData(kGFXParameterTypeCount, data.data(), 25);
    EXPECT_EQ(before + 1, CreatedCount(d3d11rec::ObjectKind::Buffer));
}

TEST_F(GFXParameterBindingTest, AFailedUniformBufferCreationUploadsAndBindsNothing)
{
    mpContext->SetProgram(mpProgram);
    d3d11rec::FailNthCreation(d3d11rec::ObjectKind::Buffer, 1);
    const uint32_t data[20] = {};
    d3d11rec::CallCursor cursor;
    mpContext->SetUniformData(kUniformType, data, 5);
    EXPECT_EQ((Calls{"CreateBuffer"}), CallNames(cursor));
    EXPECT_EQ(nullptr, mpContext->mUniformBufferLists[kGFXUniformBufferBuckets + 1].mpFirst);
}

TEST_F(GFXParameterBindingTest, UniformBufferRangesStartAtTheCurrentCopyInSixteenConstantSteps)
{
    mpContext->SetProgram(mpProgram);
    GFXPlatformBuffer buffer;
    buffer.mpBuffer = MakeBuffer(2048, D3D11_BIND_CONSTANT_BUFFER);
    buffer.mBytesPerCopy = 1024;
    buffer.mCopyIndex = 1;
    buffer.mCopyCount = 2;
    d3d11rec::CallCursor cursor;
    mpContext->SetUniformBufferRange(kUniformType, &buffer, 64, 100);
    const std::vector<d3d11rec::CallRecord> calls = cursor.Take();
    ASSERT_EQ(2u, calls.size());
    // First constant: 1024 / 16 x copy 1 + 64 words / 4. Counts: the vertex block's 5 constants and
    // the pixel block's 25, each rounded up to 16.
    EXPECT_EQ(std::string("VSSetConstantBuffers1"), calls[0].name);
    EXPECT_EQ(0u, calls[0].arguments[0]);
    EXPECT_EQ(80u, calls[0].arguments[3]);
    EXPECT_EQ(16u, calls[0].arguments[4]);
    EXPECT_EQ(std::string("PSSetConstantBuffers1"), calls[1].name);
    EXPECT_EQ(1u, calls[1].arguments[0]);
    EXPECT_EQ(80u, calls[1].arguments[3]);
    EXPECT_EQ(32u, calls[1].arguments[4]);
    EXPECT_EQ(buffer.mpBuffer, Bound().constantBuffers[d3d11rec::kPixelStage][1]);

    // Fewer constants given than the block holds: the given count, rounded up.
    mpContext->SetUniformBufferRange(kUniformType, &buffer, 0, 3);
    const std::vector<d3d11rec::CallRecord> fewer = cursor.Take();
    ASSERT_EQ(2u, fewer.size());
    EXPECT_EQ(64u, fewer[1].arguments[3]);
    EXPECT_EQ(16u, fewer[1].arguments[4]);
    mpContext->FinishFrame();
    ReleaseTestObject(buffer.mpBuffer);
}

TEST_F(GFXParameterBindingTest, BufferResourcesBindTheViewsOfTheCurrentCopy)
{
    mpContext->SetProgram(mpProgram);
    ID3D11Buffer* first = nullptr;
    ID3D11Buffer* second = nullptr;
    GFXPlatformBuffer buffer;
    buffer.mpShaderResourceView[0] = MakeBufferView(first);
    buffer.mpShaderResourceView[1] = MakeBufferView(second);
    buffer.mCopyCount = 2;
    buffer.mCopyIndex = 1;
    mpContext->SetBufferResource(kBufferType, &buffer);
    EXPECT_EQ(buffer.mpShaderResourceView[1], Bound().shaderResources[d3d11rec::kPixelStage][2]);
    mpContext->SetBufferResource(kBufferType, nullptr);
    EXPECT_EQ(nullptr, Bound().shaderResources[d3d11rec::kPixelStage][2]);
    mpContext->FinishFrame();
    for (ID3D11ShaderResourceView*& view : buffer.mpShaderResourceView)
        ReleaseTestObject(view);
    ReleaseTestObject(first);
    ReleaseTestObject(second);
}
} // namespace parameter_binding_test
