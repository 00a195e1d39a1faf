// The sample pack's text programs drawn on the device: the background's plain shape in the simple
// block's colour (vertex format 1), and the glyph quads (vertex format 11: position, page
// coordinates, colour) as page times vertex colour, as the shadow's alpha only, and as a distance
// field's edge through the block's text smoothness.

#include "VulkanDeviceFixture.h"

#include "dxbcasm/DxbcText.h"

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vktest
{
namespace text_programs_test
{
constexpr UINT kWidth = 64;
constexpr UINT kHeight = 8;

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

// Vertex format 11.
struct GlyphVertex
{
    float position[3];
    float uv[2];
    uint8_t colour[4];
};
static_assert(sizeof(GlyphVertex) == 24);

const D3D11_INPUT_ELEMENT_DESC kGlyphElements[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 20, D3D11_INPUT_PER_VERTEX_DATA, 0},
};
// Vertex format 1.
const D3D11_INPUT_ELEMENT_DESC kShapeElements[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

// The page: four texels across, (128, 255, 255) with alphas 0, 128, 255 and 64.
constexpr uint8_t kPageAlpha[4] = {0, 128, 255, 64};
// The vertex colour (255, 128, 0, 255).
constexpr uint8_t kVertexColour[4] = {255, 128, 0, 255};

struct Pixel
{
    int r, g, b, a;
};

class TextProgramsTest : public VulkanDeviceTest
{
protected:
    void SetUp() override
    {
        VulkanDeviceTest::SetUp();
        const D3D11_TEXTURE2D_DESC desc =
            Texture2D(kWidth, kHeight, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0);
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, mTarget.Out()));
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(mTarget.Get(), nullptr, mTargetView.Out()));
        // One quad over the whole target: page u from 0 on the left to 1 on the right.
        GlyphVertex corners[4] = {};
        const float xy[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (int i = 0; i < 4; ++i)
        {
            corners[i] = GlyphVertex{{xy[i][0], xy[i][1], 0.25f}, {xy[i][0] < 0 ? 0.0f : 1.0f, 0.5f}, {}};
            std::memcpy(corners[i].colour, kVertexColour, 4);
        }
        const GlyphVertex glyphs[6] = {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]};
        ASSERT_TRUE(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, glyphs, sizeof(glyphs), mGlyphVertices));
        const float shape[12] = {-1, -1, -1, 1, 1, 1, -1, -1, 1, 1, 1, -1};
        ASSERT_TRUE(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, shape, sizeof(shape), mShapeVertices));
        // The camera block: clip = (x, y, 0.5, 1); the object block: the identity's three columns.
        const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 1};
        const float object[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        ASSERT_TRUE(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, camera, sizeof(camera), mCamera));
        ASSERT_TRUE(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, object, sizeof(object), mObject));
        uint8_t texels[16];
        for (int i = 0; i < 4; ++i)
        {
            texels[i * 4 + 0] = 128;
            texels[i * 4 + 1] = 255;
            texels[i * 4 + 2] = 255;
            texels[i * 4 + 3] = kPageAlpha[i];
        }
        const D3D11_TEXTURE2D_DESC pageDesc =
            Texture2D(4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0);
        const D3D11_SUBRESOURCE_DATA initial{texels, 16, 0};
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&pageDesc, &initial, mPage.Out()));
        ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(mPage.Get(), nullptr, mPageView.Out()));
        D3D11_SAMPLER_DESC sampler{};
        sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
        sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
        sampler.MaxLOD = 1000.0f;
        ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&sampler, mSampler.Out()));
    }

    template <class T>
    bool MakeBuffer(UINT bind, const T* data, uint32_t bytes, Ref<ID3D11Buffer>& buffer)
    {
        const D3D11_BUFFER_DESC desc{bytes, D3D11_USAGE_DEFAULT, bind, 0, 0, 0};
        const D3D11_SUBRESOURCE_DATA initial{data, 0, 0};
        return mDevice->CreateBuffer(&desc, &initial, buffer.Out()) == S_OK;
    }

    // Draws the quad with the programs and a simple block of the colour and text smoothness given;
    // the pixels at the middle of each quarter of the target, left to right.
    std::array<Pixel, 4> Draw(const char* vertexFile, const char* pixelFile, const std::array<float, 4>& colour,
                              float smoothness)
    {
        const bool glyphs = std::strcmp(vertexFile, "text_vs.asm") == 0;
        const std::vector<uint8_t> vertex = AssembleShader(vertexFile);
        const std::vector<uint8_t> pixel = AssembleShader(pixelFile);
        Ref<ID3D11VertexShader> vs;
        Ref<ID3D11PixelShader> ps;
        Ref<ID3D11InputLayout> layout;
        Ref<ID3D11Buffer> simple;
        EXPECT_EQ(S_OK, mDevice->CreateVertexShader(vertex.data(), vertex.size(), nullptr, vs.Out()));
        EXPECT_EQ(S_OK, mDevice->CreatePixelShader(pixel.data(), pixel.size(), nullptr, ps.Out()));
        EXPECT_EQ(S_OK, mDevice->CreateInputLayout(glyphs ? kGlyphElements : kShapeElements, glyphs ? 3 : 1,
                                                   vertex.data(), vertex.size(), layout.Out()));
        // The simple block (28 words): the colour in words 0 to 3, the text smoothness in word 14.
        std::array<float, 28> block{};
        std::memcpy(block.data(), colour.data(), sizeof(colour));
        block[14] = smoothness;
        EXPECT_TRUE(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, block.data(), sizeof(block), simple));
        if (!vs || !ps || !layout || !simple)
            return {};
        const float clear[4] = {0, 0, 0, 0};
        mContext->ClearRenderTargetView(mTargetView.Get(), clear);
        ID3D11RenderTargetView* views[] = {mTargetView.Get()};
        mContext->OMSetRenderTargets(1, views, nullptr);
        const D3D11_VIEWPORT viewport{0, 0, FLOAT(kWidth), FLOAT(kHeight), 0, 1};
        mContext->RSSetViewports(1, &viewport);
        mContext->VSSetShader(vs.Get(), nullptr, 0);
        mContext->PSSetShader(ps.Get(), nullptr, 0);
        mContext->IASetInputLayout(layout.Get());
        mContext->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        ID3D11Buffer* vertices[] = {glyphs ? mGlyphVertices.Get() : mShapeVertices.Get()};
        const UINT stride = glyphs ? sizeof(GlyphVertex) : 8, offset = 0;
        mContext->IASetVertexBuffers(0, 1, vertices, &stride, &offset);
        ID3D11Buffer* vertexBlocks[] = {mCamera.Get(), mObject.Get()};
        mContext->VSSetConstantBuffers(0, 2, vertexBlocks);
        ID3D11Buffer* pixelBlocks[] = {simple.Get()};
        mContext->PSSetConstantBuffers(0, 1, pixelBlocks);
        ID3D11ShaderResourceView* resources[] = {mPageView.Get()};
        mContext->PSSetShaderResources(0, 1, resources);
        ID3D11SamplerState* samplers[] = {mSampler.Get()};
        mContext->PSSetSamplers(0, 1, samplers);
        D3D11_RASTERIZER_DESC rasterizer{};
        rasterizer.FillMode = D3D11_FILL_SOLID;
        rasterizer.CullMode = D3D11_CULL_NONE;
        rasterizer.DepthClipEnable = TRUE;
        Ref<ID3D11RasterizerState> state;
        EXPECT_EQ(S_OK, mDevice->CreateRasterizerState(&rasterizer, state.Out()));
        mContext->RSSetState(state.Get());
        mContext->Draw(6, 0);
        const std::vector<uint8_t> pixels = ReadTexture(mTarget.Get(), 0, kWidth * 4);
        std::array<Pixel, 4> quarters{};
        if (pixels.size() != size_t(kWidth) * kHeight * 4)
            return quarters;
        for (int quarter = 0; quarter < 4; ++quarter)
        {
            const size_t at = (size_t(kHeight / 2) * kWidth + size_t(quarter * kWidth / 4 + kWidth / 8)) * 4;
            quarters[quarter] = {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
        }
        return quarters;
    }

    Ref<ID3D11Texture2D> mTarget;
    Ref<ID3D11RenderTargetView> mTargetView;
    Ref<ID3D11Buffer> mGlyphVertices;
    Ref<ID3D11Buffer> mShapeVertices;
    Ref<ID3D11Buffer> mCamera;
    Ref<ID3D11Buffer> mObject;
    Ref<ID3D11Texture2D> mPage;
    Ref<ID3D11ShaderResourceView> mPageView;
    Ref<ID3D11SamplerState> mSampler;
};

int Byte(float value)
{
    return static_cast<int>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f));
}

::testing::AssertionResult Near(const Pixel& got, const Pixel& want)
{
    if (std::abs(got.r - want.r) > 1 || std::abs(got.g - want.g) > 1 || std::abs(got.b - want.b) > 1 ||
        std::abs(got.a - want.a) > 1)
        return ::testing::AssertionFailure()
               << "(" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ") where (" << want.r << ", "
               << want.g << ", " << want.b << ", " << want.a << ") was wanted";
    return ::testing::AssertionSuccess();
}

// The smooth step of the distance-field program.
float Edge(float distance, float smoothness)
{
    const float width = std::fmax(2.0f * smoothness, 0.00001f);
    const float t = std::fmin(std::fmax((distance - (0.5f - smoothness)) / width, 0.0f), 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

TEST_F(TextProgramsTest, TheBackgroundIsTheSimpleColourEverywhere)
{
    const std::array<Pixel, 4> quarters =
        Draw("scene_simple_vs.asm", "scene_simple_ps.asm", {0.25f, 0.5f, 0.75f, 1.0f}, 0.0f);
    for (int quarter = 0; quarter < 4; ++quarter)
        EXPECT_TRUE(Near(quarters[quarter], {64, 128, 191, 255})) << quarter;
}

TEST_F(TextProgramsTest, GlyphsAreThePageTimesTheVertexColourOrTheShadowsAlphaOnly)
{
    const std::array<float, 4> colour = {1.0f, 1.0f, 1.0f, 0.5f}; // the alpha multiply
    const std::array<Pixel, 4> texture = Draw("text_vs.asm", "text_texture_ps.asm", colour, 0.0f);
    const std::array<Pixel, 4> shadow = Draw("text_vs.asm", "text_alpha_only_ps.asm", colour, 0.0f);
    for (int quarter = 0; quarter < 4; ++quarter)
    {
        const int alpha = Byte(kPageAlpha[quarter] / 255.0f * 0.5f);
        // The page's red 128 times the vertex's 255; its green 255 times the vertex's 128.
        EXPECT_TRUE(Near(texture[quarter], {128, 128, 0, alpha})) << "page times colour, " << quarter;
        // The shadow takes the vertex colour whole and only the page's alpha.
        EXPECT_TRUE(Near(shadow[quarter], {255, 128, 0, alpha})) << "alpha only, " << quarter;
    }
}

TEST_F(TextProgramsTest, DistanceFieldGlyphsSmoothTheirEdgeByTheTextSmoothness)
{
    const std::array<float, 4> colour = {1.0f, 1.0f, 1.0f, 0.5f};
    for (const float smoothness : {0.25f, 0.0f})
    {
        const std::array<Pixel, 4> quarters = Draw("text_vs.asm", "text_distance_field_ps.asm", colour, smoothness);
        for (int quarter = 0; quarter < 4; ++quarter)
        {
            const int alpha = Byte(Edge(kPageAlpha[quarter] / 255.0f, smoothness) * 0.5f);
            EXPECT_TRUE(Near(quarters[quarter], {255, 128, 0, alpha})) << smoothness << ", " << quarter;
        }
    }
}
} // namespace text_programs_test
} // namespace vktest
