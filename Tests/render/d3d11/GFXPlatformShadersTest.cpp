// Shader, program and input layout records on the recording device: what a shader pack's compiled
// shader makes, how a program merges its stages' registers, and how a vertex state becomes an input
// layout against a vertex shader's input signature.

#include "../GFXContextFixture.h"
#include "dxbcasm/TestShaders.h"
#include "render/GPUMemoryStats.h"
#include "render/d3d11/CompiledShaderBytes.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformInputLayout.h"
#include "render/d3d11/GFXPlatformInputLayouts.h"
#include "render/d3d11/GFXPlatformProgram.h"
#include "render/d3d11/GFXPlatformShader.h"
#include "render/d3d11/GFXPlatformShaders.h"
#include "support/CompiledShaderWriter.h"

#include <vector>

namespace platform_shader_records_test
{
using CompiledShaderWriter::Record;
using dxbcasm::TestShader;

// Position (kind 0, index 0) and texture coordinate 0 (kind 6): what the pass-through vertex shader
// reads.
constexpr uint64_t kPositionBit = 1ull << 0;
constexpr uint64_t kTexCoordBit = 1ull << 6;
constexpr uint64_t kNormalBit = 1ull << 1;

std::vector<uint8_t> PackShader(TestShader test, bool vertex, uint64_t mask, std::vector<Record> records,
                                int64_t countOverride = -1)
{
    CompiledShaderWriter::Shader shader;
    shader.vertex = vertex;
    shader.vertexInputMask = mask;
    shader.records = std::move(records);
    shader.bytecode = dxbcasm::MakeTestShader(test);
    shader.countOverride = countOverride;
    return CompiledShaderWriter::Write(shader);
}

GFXPlatformShader* Create(uint32_t stage, const std::vector<uint8_t>& bytes)
{
    return CreatePlatformShader(stage, bytes.data(), bytes.size());
}

GFXPlatformShader* CreateTestShader(TestShader test, uint32_t stage, std::vector<Record> records = {},
                                    uint64_t mask = kPositionBit | kTexCoordBit)
{
    return Create(stage, PackShader(test, stage == kShaderStageVertex, mask, std::move(records)));
}

uint64_t CategoryBytes(uint32_t category)
{
    return GetGPUMemoryStats().mCategory[category].load();
}

void ExpectTotalIsSumOfCategories()
{
    const GPUMemoryStats& stats = GetGPUMemoryStats();
    uint64_t sum = 0;
    for (const auto& category : stats.mCategory)
        sum += category.load();
    EXPECT_EQ(stats.mTotal.load(), sum);
}

using GFXPlatformShaderTest = GFXStartedContextFixture;

struct ShaderCase
{
    const char* name;
    std::vector<Record> records;
    int64_t countOverride;
    bool valid;
};

TEST_F(GFXPlatformShaderTest, HeaderAndRecordLimitsDecideWhetherAShaderIsMade)
{
    std::vector<Record> full;
    for (uint16_t type = 0; type < 122; ++type)
        full.push_back({type, uint16_t(type < 30 ? 4 : 0), 255, 255, 0});
    std::vector<Record> tooMany = full;
    tooMany.push_back({43, 0, 255, 255, 0});
    const ShaderCase cases[] = {
        {"no parameters", {}, -1, true},
        {"122 records", full, -1, true},
        {"123 records", tooMany, -1, false},
        {"uniform record of size 0", {{5, 0, 1, 255, 0}}, -1, false},
        {"texture record of size 0", {{43, 0, 0, 0, 0}}, -1, true},
        {"type 122", {{122, 0, 0, 255, 0}}, -1, false},
        {"uniform over 16384 words", {{0, 16385, 0, 255, 0}}, -1, false},
        {"constant buffer slot 14", {{0, 4, 14, 255, 0}}, -1, false},
        {"sampler slot 16", {{50, 0, 0, 16, 0}}, -1, false},
        {"count past the records", {{43, 0, 0, 0, 0}}, 2, false},
    };
    for (const ShaderCase& c : cases)
    {
        GFXPlatformShader* shader = Create(
            kShaderStagePixel, PackShader(TestShader::ConstantColourPixel, false, 0, c.records, c.countOverride));
        EXPECT_EQ(c.valid, shader != nullptr) << c.name;
        if (shader != nullptr)
        {
            EXPECT_NE(nullptr, shader->mpShader) << c.name;
        }
        DeletePlatformShader(shader);
    }
    EXPECT_EQ(0u, CategoryBytes(eGPUMemory_EffectProgram));
}

TEST_F(GFXPlatformShaderTest, RecordsFillTheEntriesOfTheirTypesAndTheRestStayUnused)
{
    GFXPlatformShader* shader = CreateTestShader(TestShader::TexturedPixel, kShaderStagePixel,
                                                 {{3, 20, 2, 255, 0}, {60, 0, 0, 0, 0}, {35, 0, 1, 255, 1}});
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(uint32_t(kShaderStagePixel), shader->mStage);
    const GFXShaderParameterEntry& uniform = shader->mParameters[3];
    EXPECT_EQ(20u, uniform.mSize);
    EXPECT_EQ(2u, uniform.mSlot);
    EXPECT_EQ(kGFXUnusedSlot, uniform.mSamplerSlot);
    EXPECT_EQ(0u, shader->mParameters[60].mSlot);
    EXPECT_EQ(0u, shader->mParameters[60].mSamplerSlot);
    EXPECT_EQ(1u, shader->mParameters[35].mUnorderedAccess);
    for (uint32_t type : {0u, 4u, 43u, 121u})
    {
        EXPECT_EQ(0u, shader->mParameters[type].mSize) << type;
        EXPECT_EQ(kGFXUnusedSlot, shader->mParameters[type].mSlot) << type;
        EXPECT_EQ(kGFXUnusedSlot, shader->mParameters[type].mSamplerSlot) << type;
    }
    // Only vertex shaders keep their bytecode.
    EXPECT_EQ(nullptr, shader->mpBytecode);
    DeletePlatformShader(shader);
}

TEST_F(GFXPlatformShaderTest, EachStageMakesItsDeviceShaderAndCountsItsBytecode)
{
    struct StageCase
    {
        TestShader test;
        uint32_t stage;
        const IID* id;
    };
    const StageCase cases[] = {
        {TestShader::PassThroughVertex, kShaderStageVertex, &IID_ID3D11VertexShader},
        {TestShader::ConstantColourPixel, kShaderStagePixel, &IID_ID3D11PixelShader},
        {TestShader::ThreadGroupCompute, kShaderStageCompute, &IID_ID3D11ComputeShader},
    };
    for (const StageCase& c : cases)
    {
        const uint64_t before = CategoryBytes(eGPUMemory_EffectProgram);
        GFXPlatformShader* shader = CreateTestShader(c.test, c.stage);
        ASSERT_NE(nullptr, shader);
        ASSERT_NE(nullptr, shader->mpShader);
        void* face = nullptr;
        EXPECT_EQ(S_OK, shader->mpShader->QueryInterface(*c.id, &face)) << c.stage;
        if (face != nullptr)
            static_cast<IUnknown*>(face)->Release();
        const size_t bytecodeSize = dxbcasm::MakeTestShader(c.test).size();
        EXPECT_EQ(before + bytecodeSize, CategoryBytes(eGPUMemory_EffectProgram));
        EXPECT_EQ(bytecodeSize, shader->mObject.mMemory.mSize);
        EXPECT_EQ(c.stage == kShaderStageVertex, shader->mpBytecode != nullptr);
        ExpectTotalIsSumOfCategories();
        DeletePlatformShader(shader);
        EXPECT_EQ(before, CategoryBytes(eGPUMemory_EffectProgram));
        ExpectTotalIsSumOfCategories();
    }
}

TEST_F(GFXPlatformShaderTest, ABytecodeWithOneByteChangedIsRefusedByTheDeviceButKeepsItsRecord)
{
    std::vector<uint8_t> bytes = PackShader(TestShader::ConstantColourPixel, false, 0, {{43, 0, 0, 0, 0}});
    bytes.back() ^= 0x01; // inside the checksummed part of the container
    GFXPlatformShader* shader = Create(kShaderStagePixel, bytes);
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(nullptr, shader->mpShader);
    EXPECT_EQ(0u, shader->mParameters[43].mSlot);
    EXPECT_EQ(1u, d3d11rec::Messages().size());
    d3d11rec::ClearMessages();

    // A program made from it leaves that stage empty and binds none of its registers.
    GFXPlatformProgram* program = CreatePlatformProgram(nullptr, shader, nullptr);
    ASSERT_NE(nullptr, program);
    EXPECT_EQ(nullptr, program->mpPixelShader);
    EXPECT_EQ(kGFXUnusedSlot, program->mParameters[43].mPixelSlot);
    DeletePlatformProgram(program);
    DeletePlatformShader(shader);
}

TEST_F(GFXPlatformShaderTest, AProgramMergesItsStagesRegistersPerParameterType)
{
    GFXPlatformShader* vertex =
        CreateTestShader(TestShader::PassThroughVertex, kShaderStageVertex, {{0, 16, 0, 255, 0}, {50, 0, 3, 1, 0}});
    GFXPlatformShader* pixel = CreateTestShader(TestShader::TexturedPixel, kShaderStagePixel,
                                                {{0, 40, 1, 255, 0}, {50, 0, 0, 0, 0}, {36, 0, 2, 255, 1}});
    ASSERT_NE(nullptr, vertex);
    ASSERT_NE(nullptr, pixel);
    GFXPlatformProgram* program = CreatePlatformProgram(vertex, pixel, nullptr);
    ASSERT_NE(nullptr, program);
    EXPECT_EQ(vertex, GetPlatformProgramVertexShader(program));
    EXPECT_NE(nullptr, program->mpVertexShader);
    EXPECT_NE(nullptr, program->mpPixelShader);
    EXPECT_EQ(nullptr, program->mpGeometryShader);

    const GFXProgramParameterEntry& uniform = program->mParameters[0];
    EXPECT_EQ(16u, uniform.mVertexSize);
    EXPECT_EQ(40u, uniform.mPixelSize);
    EXPECT_EQ(0u, uniform.mGeometrySize);
    EXPECT_EQ(0u, uniform.mVertexSlot);
    EXPECT_EQ(1u, uniform.mPixelSlot);
    EXPECT_EQ(kGFXUnusedSlot, uniform.mGeometrySlot);
    const GFXProgramParameterEntry& texture = program->mParameters[50];
    EXPECT_EQ(3u, texture.mVertexSlot);
    EXPECT_EQ(1u, texture.mVertexSamplerSlot);
    EXPECT_EQ(0u, texture.mPixelSlot);
    EXPECT_EQ(0u, texture.mPixelSamplerSlot);
    EXPECT_EQ(kGFXUnusedSlot, texture.mGeometrySamplerSlot);
    EXPECT_EQ(1u, program->mParameters[36].mPixelUnorderedAccess);
    EXPECT_EQ(kGFXUnusedSlot, program->mParameters[36].mVertexSlot);

    // A shader given for a stage it is not of leaves that stage empty.
    GFXPlatformProgram* mismatched = CreatePlatformProgram(pixel, nullptr, vertex);
    ASSERT_NE(nullptr, mismatched);
    EXPECT_EQ(nullptr, mismatched->mpVertexShader);
    EXPECT_EQ(nullptr, mismatched->mpGeometryShader);
    EXPECT_EQ(kGFXUnusedSlot, mismatched->mParameters[0].mVertexSlot);
    EXPECT_EQ(kGFXUnusedSlot, mismatched->mParameters[0].mGeometrySlot);

    DeletePlatformProgram(mismatched);
    DeletePlatformProgram(program);
    // The program does not own its shaders: they are still whole.
    EXPECT_NE(nullptr, vertex->mpShader);
    DeletePlatformShader(pixel);
    DeletePlatformShader(vertex);
    EXPECT_EQ(nullptr, GetPlatformProgramVertexShader(nullptr));
    DeletePlatformProgram(nullptr);
    DeletePlatformShader(nullptr);
}

class GFXPlatformInputLayoutTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        mpVertex = CreateTestShader(TestShader::PassThroughVertex, kShaderStageVertex, {},
                                    kPositionBit | kTexCoordBit | kNormalBit);
        ASSERT_NE(nullptr, mpVertex);
        for (uint32_t i = 0; i < 3; ++i)
        {
            mBuffers[i].mpBuffer = MakeBuffer(256, D3D11_BIND_VERTEX_BUFFER);
            mDesc.mpStreams[i] = &mBuffers[i];
            mDesc.mStrides[i] = 12 + 4 * i;
        }
        mDesc.mpVertexShader = mpVertex;
    }

    void TearDown() override
    {
        for (GFXPlatformBuffer& buffer : mBuffers)
            ReleaseTestObject(buffer.mpBuffer);
        DeletePlatformShader(mpVertex);
        GFXStartedContextFixture::TearDown();
    }

    void AddAttribute(int32_t kind, int32_t format, uint32_t index, uint32_t stream, uint32_t offset)
    {
        GFXPlatformAttributeParams& attribute = mDesc.mAttributes[mDesc.mAttributeCount++];
        attribute.mAttribute = kind;
        attribute.mFormat = format;
        attribute.mAttributeIndex = index;
        attribute.mBufferIndex = stream;
        attribute.mBufferOffset = offset;
    }

    GFXPlatformShader* mpVertex = nullptr;
    GFXPlatformBuffer mBuffers[3];
    GFXInputLayoutDesc mDesc;
};

constexpr int32_t kPosition = 0;
constexpr int32_t kNormal = 1;
constexpr int32_t kColour = 5;
constexpr int32_t kTexCoord = 6;

TEST_F(GFXPlatformInputLayoutTest, StreamsAreRenumberedInOrderOfFirstUse)
{
    AddAttribute(kPosition, eGFXPlatformFormat_F32x4, 0, 0, 0);
    AddAttribute(kTexCoord, eGFXPlatformFormat_F32x2, 0, 2, 8);
    GFXPlatformInputLayout* layout = CreatePlatformInputLayout(mDesc);
    ASSERT_NE(nullptr, layout);
    EXPECT_NE(nullptr, layout->mpLayout);
    ASSERT_EQ(2u, layout->mStreamCount);
    EXPECT_EQ(mBuffers[0].mpBuffer, layout->mStreams[0].mpBuffer);
    EXPECT_EQ(12u, layout->mStreams[0].mStride);
    EXPECT_EQ(mBuffers[2].mpBuffer, layout->mStreams[1].mpBuffer);
    EXPECT_EQ(20u, layout->mStreams[1].mStride);
    EXPECT_EQ(0u, layout->mStreams[1].mOffset);
    EXPECT_EQ(nullptr, layout->mStreams[1].mpPlatformBuffer); // one copy: not kept
    EXPECT_EQ(nullptr, layout->mpIndexBuffer);
    EXPECT_EQ(1u, CreatedCount(d3d11rec::ObjectKind::InputLayout));
    DeletePlatformInputLayout(layout);
}

TEST_F(GFXPlatformInputLayoutTest, AnElementTheShaderDoesNotReadIsLeftOutWithItsStream)
{
    AddAttribute(kColour, eGFXPlatformFormat_UN8x4, 0, 1, 0); // colour: not in the mask
    AddAttribute(kTexCoord, eGFXPlatformFormat_F32x2, 0, 2, 0);
    AddAttribute(kPosition, eGFXPlatformFormat_F32x4, 0, 0, 0);
    mBuffers[2].mCopyCount = 3;
    GFXPlatformInputLayout* layout = CreatePlatformInputLayout(mDesc);
    ASSERT_NE(nullptr, layout);
    ASSERT_EQ(2u, layout->mStreamCount);
    EXPECT_EQ(mBuffers[2].mpBuffer, layout->mStreams[0].mpBuffer);
    EXPECT_EQ(&mBuffers[2], layout->mStreams[0].mpPlatformBuffer); // three copies: kept
    EXPECT_EQ(mBuffers[0].mpBuffer, layout->mStreams[1].mpBuffer);
    DeletePlatformInputLayout(layout);
}

TEST_F(GFXPlatformInputLayoutTest, ASignatureInputMissingFromTheLayoutRefusesIt)
{
    AddAttribute(kPosition, eGFXPlatformFormat_F32x4, 0, 0, 0);
    EXPECT_EQ(nullptr, CreatePlatformInputLayout(mDesc));
    EXPECT_EQ(1u, d3d11rec::Messages().size());
    d3d11rec::ClearMessages();
    EXPECT_EQ(0u, CreatedCount(d3d11rec::ObjectKind::InputLayout));
}

TEST_F(GFXPlatformInputLayoutTest, AnExtraElementIsAccepted)
{
    AddAttribute(kPosition, eGFXPlatformFormat_F32x4, 0, 0, 0);
    AddAttribute(kNormal, eGFXPlatformFormat_F32x3, 0, 1, 0); // in the mask, not in the signature
    AddAttribute(kTexCoord, eGFXPlatformFormat_F32x2, 0, 0, 16);
    GFXPlatformInputLayout* layout = CreatePlatformInputLayout(mDesc);
    ASSERT_NE(nullptr, layout);
    EXPECT_NE(nullptr, layout->mpLayout);
    EXPECT_EQ(2u, layout->mStreamCount);
    DeletePlatformInputLayout(layout);
}

TEST_F(GFXPlatformInputLayoutTest, IndexBufferFormatAndCopiesComeFromTheDescription)
{
    GFXPlatformBuffer index;
    index.mpBuffer = MakeBuffer(64, D3D11_BIND_INDEX_BUFFER);
    index.mCopyCount = 2;
    mDesc.mpIndexBuffer = &index;
    mDesc.mIndexFormat = eGFXPlatformFormat_U16;
    AddAttribute(kPosition, eGFXPlatformFormat_F32x4, 0, 0, 0);
    AddAttribute(kTexCoord, eGFXPlatformFormat_F32x2, 0, 0, 16);
    GFXPlatformInputLayout* layout = CreatePlatformInputLayout(mDesc);
    ASSERT_NE(nullptr, layout);
    EXPECT_EQ(index.mpBuffer, layout->mpIndexBuffer);
    EXPECT_EQ(&index, layout->mpIndexPlatformBuffer);
    EXPECT_EQ(uint32_t(DXGI_FORMAT_R16_UINT), layout->mIndexFormat);
    EXPECT_EQ(1u, layout->mStreamCount);
    DeletePlatformInputLayout(layout);
    ReleaseTestObject(index.mpBuffer);
}

TEST_F(GFXPlatformInputLayoutTest, NoElementReadMakesABindingWithoutLayoutAndAStreamPastTheLimitNone)
{
    AddAttribute(kColour, eGFXPlatformFormat_UN8x4, 0, 0, 0);
    GFXPlatformInputLayout* layout = CreatePlatformInputLayout(mDesc);
    ASSERT_NE(nullptr, layout);
    EXPECT_EQ(nullptr, layout->mpLayout);
    EXPECT_EQ(0u, layout->mStreamCount);
    DeletePlatformInputLayout(layout);

    AddAttribute(kPosition, eGFXPlatformFormat_F32x4, 0, 16, 0);
    EXPECT_EQ(nullptr, CreatePlatformInputLayout(mDesc));
    mDesc.mpVertexShader = nullptr;
    EXPECT_EQ(nullptr, CreatePlatformInputLayout(mDesc));
    EXPECT_EQ(0u, CreatedCount(d3d11rec::ObjectKind::InputLayout));
}
} // namespace platform_shader_records_test
