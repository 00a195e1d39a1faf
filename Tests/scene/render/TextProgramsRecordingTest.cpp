// The sample pack's text programs on the recording device: each pair is made, takes the vertex
// format its draws use (format 1 for the background's shape, 11 for the glyphs, as the dynamic
// vertex presets lay them out) and draws without a validation message.

#include "render/DynamicDrawData.h"
#include "render/GFXContextFixture.h"
#include "render/materials/GFXPlatformFormat.h"

#include "dxbcasm/DxbcText.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> AssembleShader(const char* name)
{
    std::ifstream in(std::filesystem::path(ENGINE_TEST_DXBCASM_SHADERS) / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_TRUE(dxbcasm::AssembleText(text.str(), &blob, &error)) << name << ": " << error;
    return blob;
}

const D3D11_INPUT_ELEMENT_DESC kGlyphElements[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 20, D3D11_INPUT_PER_VERTEX_DATA, 0},
};
const D3D11_INPUT_ELEMENT_DESC kShapeElements[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

class TextProgramsRecordingTest : public GFXStartedContextFixture
{
};
} // namespace

// The elements above are the presets' own: format 1 a 2D position, format 11 a 3D position, page
// coordinates and a byte colour.
TEST_F(TextProgramsRecordingTest, TheElementsAreThoseOfVertexFormatsOneAndEleven)
{
    uint32_t count = 0;
    const GFXPlatformVertexAttributeDesc* shape = DynamicDrawData::GetLayoutPreset(1, count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(shape[0].mFormat, uint32_t(eGFXPlatformFormat_F32x2));
    EXPECT_EQ(shape[0].mAttribute, uint32_t(eGFXPlatformAttribute_Position));
    const GFXPlatformVertexAttributeDesc* glyph = DynamicDrawData::GetLayoutPreset(11, count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(glyph[0].mFormat, uint32_t(eGFXPlatformFormat_F32x3));
    EXPECT_EQ(glyph[0].mAttribute, uint32_t(eGFXPlatformAttribute_Position));
    EXPECT_EQ(glyph[1].mFormat, uint32_t(eGFXPlatformFormat_F32x2));
    EXPECT_EQ(glyph[1].mAttribute, uint32_t(eGFXPlatformAttribute_TexCoord));
    EXPECT_EQ(glyph[2].mFormat, uint32_t(eGFXPlatformFormat_UN8x4));
    EXPECT_EQ(glyph[2].mAttribute, uint32_t(eGFXPlatformAttribute_Color));
}

TEST_F(TextProgramsRecordingTest, EveryPairTakesItsVertexFormatAndDraws)
{
    struct Pair
    {
        const char* vertex;
        const char* pixel;
        bool glyphs;
    };
    const Pair pairs[] = {
        {"scene_simple_vs.asm", "scene_simple_ps.asm", false},
        {"text_vs.asm", "text_texture_ps.asm", true},
        {"text_vs.asm", "text_alpha_only_ps.asm", true},
        {"text_vs.asm", "text_distance_field_ps.asm", true},
    };
    ID3D11Device1* device = mpContext->mpDevice;
    ID3D11DeviceContext1* context = mpContext->mpContext;
    for (const Pair& pair : pairs)
    {
        SCOPED_TRACE(pair.pixel);
        const std::vector<uint8_t> vertex = AssembleShader(pair.vertex);
        const std::vector<uint8_t> pixel = AssembleShader(pair.pixel);
        ID3D11VertexShader* vs = nullptr;
        ID3D11PixelShader* ps = nullptr;
        ID3D11InputLayout* layout = nullptr;
        ASSERT_EQ(device->CreateVertexShader(vertex.data(), vertex.size(), nullptr, &vs), S_OK);
        ASSERT_EQ(device->CreatePixelShader(pixel.data(), pixel.size(), nullptr, &ps), S_OK);
        ASSERT_EQ(device->CreateInputLayout(pair.glyphs ? kGlyphElements : kShapeElements, pair.glyphs ? 3 : 1,
                                            vertex.data(), vertex.size(), &layout),
                  S_OK);
        // The glyph program reads page coordinates and colours, which format 1 does not carry.
        if (pair.glyphs)
        {
            ID3D11InputLayout* shape = nullptr;
            EXPECT_NE(device->CreateInputLayout(kShapeElements, 1, vertex.data(), vertex.size(), &shape), S_OK);
            ReleaseTestObject(shape);
            d3d11rec::ClearMessages();
        }

        const uint32_t stride = pair.glyphs ? 24 : 8;
        ID3D11Buffer* vertices = MakeBuffer(stride * 3, D3D11_BIND_VERTEX_BUFFER);
        ID3D11Buffer* block = MakeBuffer(112, D3D11_BIND_CONSTANT_BUFFER);
        ID3D11Buffer* camera = MakeBuffer(656, D3D11_BIND_CONSTANT_BUFFER);
        ID3D11Buffer* object = MakeBuffer(192, D3D11_BIND_CONSTANT_BUFFER);
        context->VSSetShader(vs, nullptr, 0);
        context->PSSetShader(ps, nullptr, 0);
        context->IASetInputLayout(layout);
        context->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        const UINT offset = 0;
        context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
        ID3D11Buffer* vertexBlocks[] = {camera, object};
        context->VSSetConstantBuffers(0, 2, vertexBlocks);
        context->PSSetConstantBuffers(0, 1, &block);
        context->Draw(3, 0);
        const std::vector<std::string> messages = d3d11rec::Messages();
        EXPECT_TRUE(messages.empty()) << messages.front();
        context->ClearState();
        for (ID3D11Buffer* buffer : {vertices, block, camera, object})
            buffer->Release();
        ReleaseTestObject(layout);
        ReleaseTestObject(ps);
        ReleaseTestObject(vs);
        d3d11rec::ClearMessages();
    }
}
