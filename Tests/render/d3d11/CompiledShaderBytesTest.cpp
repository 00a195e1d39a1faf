// The compiled shader bytes of a shader pack: header, vertex input mask, parameter records and the
// bytecode span, the limits that refuse a shader, and the bytecode reaching a recording device.

#include "dxbcasm/TestShaders.h"
#include "platform/d3d11/RecordingDeviceFixture.h"
#include "render/d3d11/CompiledShaderBytes.h"
#include "support/CompiledShaderWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using CompiledShaderWriter::Record;
using CompiledShaderWriter::Shader;

const std::vector<uint8_t> kPackedTestBytecode = {1, 2, 3, 4, 5, 6, 7, 8};

CompiledShaderFault ParsePackedShader(uint32_t stage, const std::vector<uint8_t>& bytes, CompiledShaderBytes& parsed)
{
    return ParseCompiledShaderBytes(stage, bytes.data(), bytes.size(), parsed);
}

CompiledShaderFault ParsePackedWithRecords(const std::vector<Record>& records)
{
    Shader shader;
    shader.records = records;
    shader.bytecode = kPackedTestBytecode;
    CompiledShaderBytes parsed;
    return ParsePackedShader(kShaderStagePixel, CompiledShaderWriter::Write(shader), parsed);
}

TEST(CompiledShaderBytes, ReadsHeaderMaskRecordsAndTheBytecodeSpan)
{
    Shader shader;
    shader.vertex = true;
    shader.vertexInputMask = 0x8000000000000101ull;
    shader.records = {{3, 16, 2, 255, 0}, {50, 0, 7, 3, 0}, {40, 0, 5, 255, 1}};
    shader.bytecode = kPackedTestBytecode;
    std::vector<uint8_t> bytes = CompiledShaderWriter::Write(shader);
    bytes.push_back(0xEE); // past the bytecode: not the shader's

    CompiledShaderBytes parsed;
    ASSERT_EQ(CompiledShaderFault::None, ParsePackedShader(kShaderStageVertex, bytes, parsed));
    EXPECT_EQ(0x8000000000000101ull, parsed.vertexInputMask);
    ASSERT_EQ(3u, parsed.parameterCount);
    EXPECT_EQ(3u, parsed.parameters[0].type);
    EXPECT_EQ(16u, parsed.parameters[0].sizeInWords);
    EXPECT_EQ(2u, parsed.parameters[0].slot);
    EXPECT_EQ(kShaderSlotUnused, parsed.parameters[0].samplerSlot);
    EXPECT_EQ(3u, parsed.parameters[1].samplerSlot);
    EXPECT_EQ(1u, parsed.parameters[2].unorderedAccess);
    EXPECT_EQ(bytes.data() + 8 + 8 + 3 * 7, parsed.bytecode);
    EXPECT_EQ(kPackedTestBytecode.size(), parsed.bytecodeSize);

    // Other stages carry no mask: the same records follow the header directly.
    shader.vertex = false;
    bytes = CompiledShaderWriter::Write(shader);
    for (uint32_t stage : {kShaderStagePixel, kShaderStageGeometry, kShaderStageCompute, 7u})
    {
        ASSERT_EQ(CompiledShaderFault::None, ParsePackedShader(stage, bytes, parsed)) << stage;
        EXPECT_EQ(0u, parsed.vertexInputMask);
        EXPECT_EQ(bytes.data() + 8 + 3 * 7, parsed.bytecode);
    }
}

TEST(CompiledShaderBytes, ParameterCountUpTo122)
{
    const struct
    {
        uint32_t count;
        CompiledShaderFault expected;
    } cases[] = {
        {0, CompiledShaderFault::None},
        {122, CompiledShaderFault::None},
        {123, CompiledShaderFault::TooManyParameters},
        {0xFFFFFFFFu, CompiledShaderFault::TooManyParameters},
    };
    for (const auto& c : cases)
    {
        Shader shader;
        for (uint32_t i = 0; i < c.count && i < 123; ++i)
            shader.records.push_back(Record{uint16_t(43 + i % 79), 0, uint8_t(i % 128), 255, 0});
        shader.countOverride = c.count;
        shader.bytecode = kPackedTestBytecode;
        CompiledShaderBytes parsed;
        EXPECT_EQ(c.expected, ParsePackedShader(kShaderStagePixel, CompiledShaderWriter::Write(shader), parsed))
            << c.count;
        if (c.expected == CompiledShaderFault::None)
        {
            EXPECT_EQ(c.count, parsed.parameterCount);
        }
    }
}

// Records the format refuses, and those Direct3D's limits refuse: a slot past the registers of its
// kind (14 constant buffers, 128 shader resources, 8 unordered-access views, 16 samplers) or a
// uniform block larger than a constant buffer (16,384 words) could never be bound.
TEST(CompiledShaderBytes, RecordsOutsideTheFormatOrTheDeviceLimitsRefuseTheShader)
{
    const struct
    {
        const char* what;
        Record record;
        CompiledShaderFault expected;
    } cases[] = {
        {"uniform of size 0", {0, 0, 0, 255, 0}, CompiledShaderFault::UniformSizeZero},
        {"last uniform type of size 0", {29, 0, 0, 255, 0}, CompiledShaderFault::UniformSizeZero},
        {"texture of size 0", {43, 0, 0, 0, 0}, CompiledShaderFault::None},
        {"last texture type of size 0", {121, 0, 0, 0, 0}, CompiledShaderFault::None},
        {"buffer by view of size 0", {30, 0, 0, 255, 0}, CompiledShaderFault::None},
        {"type 122", {122, 0, 0, 255, 0}, CompiledShaderFault::TypeOutOfRange},
        {"type 65535", {65535, 4, 0, 255, 0}, CompiledShaderFault::TypeOutOfRange},
        {"uniform of 16384 words", {5, 16384, 0, 255, 0}, CompiledShaderFault::None},
        {"uniform of 16385 words", {5, 16385, 0, 255, 0}, CompiledShaderFault::UniformTooLarge},
        {"uniform in constant buffer 13", {5, 4, 13, 255, 0}, CompiledShaderFault::None},
        {"uniform in constant buffer 14", {5, 4, 14, 255, 0}, CompiledShaderFault::SlotOutOfRange},
        {"uniform not used", {5, 4, 255, 255, 0}, CompiledShaderFault::None},
        {"texture in register 127", {60, 0, 127, 255, 0}, CompiledShaderFault::None},
        {"texture in register 128", {60, 0, 128, 255, 0}, CompiledShaderFault::SlotOutOfRange},
        {"buffer in register 128", {35, 0, 128, 255, 0}, CompiledShaderFault::SlotOutOfRange},
        {"unordered access in slot 7", {35, 0, 7, 255, 1}, CompiledShaderFault::None},
        {"unordered access in slot 8", {35, 0, 8, 255, 1}, CompiledShaderFault::SlotOutOfRange},
        {"texture written in slot 8", {60, 0, 8, 255, 1}, CompiledShaderFault::SlotOutOfRange},
        {"sampler 15", {60, 0, 0, 15, 0}, CompiledShaderFault::None},
        {"sampler 16", {60, 0, 0, 16, 0}, CompiledShaderFault::SamplerOutOfRange},
        {"sampler 254", {60, 0, 0, 254, 0}, CompiledShaderFault::SamplerOutOfRange},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, ParsePackedWithRecords({Record{44, 0, 1, 1, 0}, c.record})) << c.what;
        EXPECT_NE(nullptr, DescribeCompiledShaderFault(c.expected));
    }
}

TEST(CompiledShaderBytes, BytesEndingEarlyRefuseTheShader)
{
    Shader shader;
    shader.vertex = true;
    shader.records = {{3, 16, 2, 255, 0}, {50, 0, 7, 3, 0}};
    shader.bytecode = kPackedTestBytecode;
    const std::vector<uint8_t> whole = CompiledShaderWriter::Write(shader);
    CompiledShaderBytes parsed;
    for (size_t length = 0; length < whole.size(); ++length)
    {
        EXPECT_EQ(CompiledShaderFault::Truncated,
                  ParseCompiledShaderBytes(kShaderStageVertex, whole.data(), length, parsed))
            << length;
    }
    EXPECT_EQ(CompiledShaderFault::None, ParsePackedShader(kShaderStageVertex, whole, parsed));

    // A bytecode size beyond the stream, however large.
    for (int64_t size : {int64_t(kPackedTestBytecode.size() + 1), int64_t(0xFFFFFFFFu)})
    {
        shader.bytecodeSizeOverride = size;
        EXPECT_EQ(CompiledShaderFault::Truncated,
                  ParsePackedShader(kShaderStageVertex, CompiledShaderWriter::Write(shader), parsed))
            << size;
    }
    EXPECT_EQ(CompiledShaderFault::Truncated, ParseCompiledShaderBytes(kShaderStagePixel, nullptr, 16, parsed));
}

// The bytecode span of a packed test shader creates its Direct3D shader; the same shader with one
// bytecode byte changed still parses, and the device refuses its bytecode.
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;

HRESULT CreateShaderFromSpan(ID3D11Device1* device, uint32_t stage, const CompiledShaderBytes& parsed)
{
    ID3D11DeviceChild* made = nullptr;
    HRESULT result = E_FAIL;
    const void* code = parsed.bytecode;
    const SIZE_T size = parsed.bytecodeSize;
    if (stage == kShaderStageVertex)
        result = device->CreateVertexShader(code, size, nullptr, reinterpret_cast<ID3D11VertexShader**>(&made));
    else if (stage == kShaderStagePixel)
        result = device->CreatePixelShader(code, size, nullptr, reinterpret_cast<ID3D11PixelShader**>(&made));
    else if (stage == kShaderStageCompute)
        result = device->CreateComputeShader(code, size, nullptr, reinterpret_cast<ID3D11ComputeShader**>(&made));
    else
        result = device->CreateGeometryShader(code, size, nullptr, reinterpret_cast<ID3D11GeometryShader**>(&made));
    if (made)
        made->Release();
    return result;
}

uint32_t PackStageOf(dxbcasm::Stage stage)
{
    switch (stage)
    {
    case dxbcasm::Stage::Vertex: return kShaderStageVertex;
    case dxbcasm::Stage::Pixel: return kShaderStagePixel;
    case dxbcasm::Stage::Geometry: return kShaderStageGeometry;
    case dxbcasm::Stage::Compute: return kShaderStageCompute;
    }
    return kShaderStageGeometry;
}

TEST_F(RecordingDeviceTest, PackedTestShadersReachTheDeviceAndAChangedByteIsRefused)
{
    for (const dxbcasm::TestShaderInfo& info : dxbcasm::kTestShaders)
    {
        const uint32_t stage = PackStageOf(info.stage);
        Shader shader;
        shader.vertex = stage == kShaderStageVertex;
        shader.vertexInputMask = 0x41; // POSITION0 and TEXCOORD0
        shader.records = {{0, 4, 0, 255, 0}, {43, 0, 0, 0, 0}};
        shader.bytecode = dxbcasm::MakeTestShader(info.shader);
        std::vector<uint8_t> bytes = CompiledShaderWriter::Write(shader);
        CompiledShaderBytes parsed;
        ASSERT_EQ(CompiledShaderFault::None, ParsePackedShader(stage, bytes, parsed)) << info.name;
        EXPECT_EQ(S_OK, CreateShaderFromSpan(mDevice.Get(), stage, parsed)) << info.name;

        bytes[bytes.size() - 5] ^= 0x01;
        ASSERT_EQ(CompiledShaderFault::None, ParsePackedShader(stage, bytes, parsed)) << info.name;
        EXPECT_EQ(E_INVALIDARG, CreateShaderFromSpan(mDevice.Get(), stage, parsed)) << info.name;
        ExpectMessages(1);
    }
}
} // namespace
