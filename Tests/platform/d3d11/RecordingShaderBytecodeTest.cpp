#include "RecordingDeviceFixture.h"
#include "d3d11/DxbcSignatureReader.h"
#include "dxbcasm/DxbcContainer.h"
#include "dxbcasm/DxbcSignature.h"
#include "dxbcasm/TestShaders.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;
using dxbcasm::Stage;

using ShaderBlob = std::vector<uint8_t>;

// Creates a shader of the given stage from a blob and releases it: the device's answer.
HRESULT CreateShaderOfStage(ID3D11Device1* device, Stage stage, const ShaderBlob& blob)
{
    ID3D11DeviceChild* made = nullptr;
    HRESULT result = E_FAIL;
    switch (stage)
    {
    case Stage::Vertex:
        result = device->CreateVertexShader(blob.data(), blob.size(), nullptr,
                                            reinterpret_cast<ID3D11VertexShader**>(&made));
        break;
    case Stage::Pixel:
        result =
            device->CreatePixelShader(blob.data(), blob.size(), nullptr, reinterpret_cast<ID3D11PixelShader**>(&made));
        break;
    case Stage::Geometry:
        result = device->CreateGeometryShader(blob.data(), blob.size(), nullptr,
                                              reinterpret_cast<ID3D11GeometryShader**>(&made));
        break;
    case Stage::Compute:
        result = device->CreateComputeShader(blob.data(), blob.size(), nullptr,
                                             reinterpret_cast<ID3D11ComputeShader**>(&made));
        break;
    }
    if (made)
        made->Release();
    return result;
}

constexpr Stage kShaderStages[] = {Stage::Vertex, Stage::Pixel, Stage::Geometry, Stage::Compute};

// The pass-through vertex shader's program with another input signature chunk.
ShaderBlob VertexShaderWithInputs(uint32_t signatureCode, const ShaderBlob& signature)
{
    dxbcasm::ParsedContainer parsed;
    const ShaderBlob original = dxbcasm::MakeTestShader(dxbcasm::TestShader::PassThroughVertex);
    EXPECT_TRUE(dxbcasm::ReadContainer(original.data(), original.size(), &parsed));
    std::vector<dxbcasm::Chunk> chunks;
    for (const dxbcasm::Chunk& chunk : parsed.chunks)
        chunks.push_back(chunk.fourCC == dxbcasm::kInputSignature ? dxbcasm::Chunk{signatureCode, signature} : chunk);
    return dxbcasm::WriteContainer(chunks);
}

// An ISG1 chunk (32-byte elements: stream, name, index, system value, component type, register,
// masks, minimum precision) naming the given semantics.
ShaderBlob Isg1Signature(const std::vector<std::pair<std::string, uint32_t>>& semantics)
{
    ShaderBlob bytes(8 + 32 * semantics.size(), 0);
    auto put = [&bytes](size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
    put(0, uint32_t(semantics.size()));
    put(4, 8);
    for (size_t i = 0; i < semantics.size(); ++i)
    {
        const size_t at = 8 + 32 * i;
        put(at + 4, uint32_t(bytes.size()));
        bytes.insert(bytes.end(), semantics[i].first.begin(), semantics[i].first.end());
        bytes.push_back(0);
        put(at + 8, semantics[i].second);
        put(at + 16, 3); // float
        put(at + 20, uint32_t(i));
        bytes[at + 24] = 0xF;
        bytes[at + 25] = 0xF;
    }
    bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
    return bytes;
}

D3D11_INPUT_ELEMENT_DESC FloatPairElement(const char* semantic, UINT index, UINT slot = 0)
{
    return D3D11_INPUT_ELEMENT_DESC{semantic, index, DXGI_FORMAT_R32G32_FLOAT, slot, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
}

TEST_F(RecordingDeviceTest, ShadersAreMadeOnlyForTheStageTheirProgramNames)
{
    for (const dxbcasm::TestShaderInfo& info : dxbcasm::kTestShaders)
    {
        const ShaderBlob blob = dxbcasm::MakeTestShader(info.shader);
        for (Stage stage : kShaderStages)
        {
            const bool match = stage == info.stage;
            EXPECT_EQ(match ? S_OK : E_INVALIDARG, CreateShaderOfStage(mDevice.Get(), stage, blob))
                << info.name << " as stage " << uint32_t(stage);
            ExpectMessages(match ? 0 : 1);
        }
    }
    d3d11rec::Counters counters = d3d11rec::GetCounters();
    EXPECT_EQ(2u, counters.created[size_t(d3d11rec::ObjectKind::VertexShader)]);
    EXPECT_EQ(3u, counters.created[size_t(d3d11rec::ObjectKind::PixelShader)]);
    EXPECT_EQ(0u, counters.created[size_t(d3d11rec::ObjectKind::GeometryShader)]);
    EXPECT_EQ(1u, counters.created[size_t(d3d11rec::ObjectKind::ComputeShader)]);
}

// Every changed byte is caught, in the header, the checksum or anything it covers, and the refusal
// creates nothing.
TEST_F(RecordingDeviceTest, ShaderBlobWithAnyByteChangedIsRefused)
{
    const size_t liveBefore = d3d11rec::Census().size();
    for (const dxbcasm::TestShaderInfo& info : dxbcasm::kTestShaders)
    {
        const ShaderBlob good = dxbcasm::MakeTestShader(info.shader);
        for (size_t at = 0; at < good.size(); ++at)
        {
            ShaderBlob changed = good;
            changed[at] ^= 0x10;
            EXPECT_EQ(E_INVALIDARG, CreateShaderOfStage(mDevice.Get(), info.stage, changed))
                << info.name << " byte " << at;
            ExpectMessages(1);
        }
    }
    EXPECT_EQ(liveBefore, d3d11rec::Census().size());
    EXPECT_EQ(0u, d3d11rec::GetCounters().created[size_t(d3d11rec::ObjectKind::PixelShader)]);
}

TEST_F(RecordingDeviceTest, TruncatedShaderBlobsAreRefused)
{
    const ShaderBlob good = dxbcasm::MakeTestShader(dxbcasm::TestShader::TexturedPixel);
    for (size_t length = 0; length < good.size(); ++length)
    {
        Ref<ID3D11PixelShader> shader;
        EXPECT_EQ(E_INVALIDARG, mDevice->CreatePixelShader(good.data(), length, nullptr, shader.Out())) << length;
        EXPECT_FALSE(shader);
        ExpectMessages(1);
    }
    // Cut and with its header and checksum made to agree: the chunk that ran on is still caught.
    ShaderBlob cut = good;
    cut.resize(good.size() - 8);
    const uint32_t size = uint32_t(cut.size());
    std::memcpy(cut.data() + 24, &size, 4);
    uint32_t checksum[4];
    dxbcasm::ComputeChecksum(cut.data(), size, checksum);
    std::memcpy(cut.data() + 4, checksum, 16);
    Ref<ID3D11PixelShader> shader;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreatePixelShader(cut.data(), cut.size(), nullptr, shader.Out()));
    ExpectMessages(1);
    EXPECT_EQ(S_OK, mDevice->CreatePixelShader(good.data(), good.size(), nullptr, shader.Out()));
}

TEST_F(RecordingDeviceTest, ShaderContainerNeedsAReadableProgramAndInputSignature)
{
    const ShaderBlob signature = dxbcasm::WriteSignature({{"POSITION", 0}});
    dxbcasm::TokenStream program(Stage::Pixel, 4, 0);
    program.Emit(dxbcasm::kOpRet, 0, {});
    ShaderBlob overlong = program.Bytes();
    overlong[4] = 9; // nine words claimed, three held

    struct Case
    {
        const char* what;
        ShaderBlob blob;
        HRESULT expected;
    };
    const Case cases[] = {
        {"signatures only", dxbcasm::WriteContainer({{dxbcasm::kInputSignature, signature}}), E_INVALIDARG},
        {"program longer than its chunk", dxbcasm::WriteContainer({{dxbcasm::kShaderModel4, overlong}}), E_INVALIDARG},
        {"program chunk without a version", dxbcasm::WriteContainer({{dxbcasm::kShaderModel4, ShaderBlob(4, 0)}}),
         E_INVALIDARG},
        {"input signature out of its chunk",
         dxbcasm::WriteContainer({{dxbcasm::kInputSignature, ShaderBlob{9, 0, 0, 0, 8, 0, 0, 0}},
                                  {dxbcasm::kShaderModel4, program.Bytes()}}),
         E_INVALIDARG},
        {"program alone", dxbcasm::WriteContainer({{dxbcasm::kShaderModel4, program.Bytes()}}), S_OK},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, CreateShaderOfStage(mDevice.Get(), Stage::Pixel, c.blob)) << c.what;
        ExpectMessages(c.expected == S_OK ? 0 : 1);
    }
}

TEST_F(RecordingDeviceTest, InputLayoutMustFeedEveryInputOfTheSignature)
{
    const ShaderBlob vertex = dxbcasm::MakeTestShader(dxbcasm::TestShader::PassThroughVertex); // POSITION0, TEXCOORD0
    struct Case
    {
        const char* what;
        std::vector<D3D11_INPUT_ELEMENT_DESC> elements;
        HRESULT expected;
    };
    const Case cases[] = {
        {"both", {FloatPairElement("POSITION", 0), FloatPairElement("TEXCOORD", 0, 1)}, S_OK},
        {"names in another case", {FloatPairElement("position", 0), FloatPairElement("TexCoord", 0, 1)}, S_OK},
        {"an extra element",
         {FloatPairElement("POSITION", 0), FloatPairElement("TEXCOORD", 0), FloatPairElement("COLOR", 0)},
         S_OK},
        {"a semantic missing", {FloatPairElement("POSITION", 0)}, E_INVALIDARG},
        {"the index differs", {FloatPairElement("POSITION", 0), FloatPairElement("TEXCOORD", 1)}, E_INVALIDARG},
        {"no elements", {}, E_INVALIDARG},
    };
    for (const Case& c : cases)
    {
        Ref<ID3D11InputLayout> layout;
        EXPECT_EQ(c.expected, mDevice->CreateInputLayout(c.elements.data(), UINT(c.elements.size()), vertex.data(),
                                                         vertex.size(), layout.Out()))
            << c.what;
        EXPECT_EQ(c.expected == S_OK, bool(layout)) << c.what;
        ExpectMessages(c.expected == S_OK ? 0 : 1);
    }
    EXPECT_EQ(3u, d3d11rec::GetCounters().created[size_t(d3d11rec::ObjectKind::InputLayout)]);
}

// A vertex shader reading no input takes any layout: the sample game's programs share one.
TEST_F(RecordingDeviceTest, InputLayoutOfAnyElementsMatchesAVertexShaderWithoutInputs)
{
    const ShaderBlob vertex = dxbcasm::MakeTestShader(dxbcasm::TestShader::EmptyInputVertex);
    ASSERT_EQ(S_OK, CreateShaderOfStage(mDevice.Get(), Stage::Vertex, vertex));
    const std::vector<D3D11_INPUT_ELEMENT_DESC> layouts[] = {
        {FloatPairElement("POSITION", 0)},
        {FloatPairElement("POSITION", 0), FloatPairElement("COLOR", 0, 1)},
        {FloatPairElement("TEXCOORD", 3), FloatPairElement("NORMAL", 0), FloatPairElement("BLENDWEIGHT", 0)},
    };
    for (const std::vector<D3D11_INPUT_ELEMENT_DESC>& elements : layouts)
    {
        Ref<ID3D11InputLayout> layout;
        EXPECT_EQ(S_OK, mDevice->CreateInputLayout(elements.data(), UINT(elements.size()), vertex.data(), vertex.size(),
                                                   layout.Out()))
            << elements.size() << " elements";
        EXPECT_TRUE(bool(layout));
    }
    ExpectMessages(0);
    EXPECT_EQ(3u, d3d11rec::GetCounters().created[size_t(d3d11rec::ObjectKind::InputLayout)]);
}

TEST_F(RecordingDeviceTest, InputLayoutReadsTheSignatureOfTheBlob)
{
    const D3D11_INPUT_ELEMENT_DESC position[] = {FloatPairElement("POSITION", 0)};
    const ShaderBlob positionOnly = dxbcasm::WriteSignature({{"POSITION", 0}});
    ShaderBlob changedByte = VertexShaderWithInputs(dxbcasm::kInputSignature, positionOnly);
    changedByte[changedByte.size() - 1] ^= 1;
    struct Case
    {
        const char* what;
        ShaderBlob blob;
        HRESULT expected;
    };
    const Case cases[] = {
        // A container holding only the input signature, as a signature blob is.
        {"signature alone", dxbcasm::WriteContainer({{dxbcasm::kInputSignature, positionOnly}}), S_OK},
        {"ISG1 signature", VertexShaderWithInputs(dxbc::kInputSignature1, Isg1Signature({{"POSITION", 0}})), S_OK},
        {"ISG1 asking for more", VertexShaderWithInputs(dxbc::kInputSignature1, Isg1Signature({{"NORMAL", 0}})),
         E_INVALIDARG},
        // The input assembler makes vertex and instance ids itself: no element feeds them.
        {"system values",
         VertexShaderWithInputs(dxbcasm::kInputSignature,
                                dxbcasm::WriteSignature({{"POSITION", 0}, {"SV_VertexID", 0, 6, 1, 1, 1, 1}})),
         S_OK},
        {"no input signature", dxbcasm::WriteContainer({{dxbcasm::kOutputSignature, positionOnly}}), E_INVALIDARG},
        {"a changed byte", changedByte, E_INVALIDARG},
    };
    for (const Case& c : cases)
    {
        Ref<ID3D11InputLayout> layout;
        EXPECT_EQ(c.expected, mDevice->CreateInputLayout(position, 1, c.blob.data(), c.blob.size(), layout.Out()))
            << c.what;
        ExpectMessages(c.expected == S_OK ? 0 : 1);
    }
}

// The devices' reader gives the fields of both signature layouts.
TEST(DxbcSignatureReader, ReadsIsg1Elements)
{
    const ShaderBlob chunk = Isg1Signature({{"POSITION", 0}, {"TEXCOORD", 3}});
    dxbc::SignatureView view;
    ASSERT_EQ(
        dxbc::SignatureFault::None,
        dxbc::ReadSignature(dxbc::ChunkView{dxbc::kInputSignature1, chunk.data(), uint32_t(chunk.size())}, &view));
    ASSERT_EQ(2u, view.count);
    const dxbc::SignatureElementView second = view.Element(1);
    EXPECT_STREQ("TEXCOORD", second.semantic);
    EXPECT_EQ(3u, second.semanticIndex);
    EXPECT_EQ(3u, second.componentType);
    EXPECT_EQ(1u, second.reg);
    EXPECT_EQ(0xF, second.mask);
    // Read with the 24-byte layout the same bytes do not fit.
    EXPECT_NE(dxbc::SignatureFault::None,
              dxbc::ReadSignature(dxbc::ChunkView{dxbc::kInputSignature, chunk.data(), 40}, &view));
}
} // namespace

namespace
{
// A container refused for its checksum still reports the chunk count of its header, but offers no
// chunk to look at.
TEST(DxbcContainerReader, ARefusedContainerOffersNoChunks)
{
    ShaderBlob blob = dxbcasm::MakeTestShader(dxbcasm::TestShader::PassThroughVertex);
    blob.back() ^= 1;
    dxbc::ContainerView view;
    ASSERT_EQ(dxbc::ContainerFault::Checksum, dxbc::ReadContainer(blob.data(), blob.size(), &view));
    EXPECT_EQ(3u, view.chunkCount);
    dxbc::ChunkView chunk;
    EXPECT_FALSE(view.Find(dxbc::kInputSignature, &chunk));
    dxbc::ProgramView program;
    EXPECT_FALSE(dxbc::ReadProgram(view, &program));
}
} // namespace
