#include "VulkanDeviceFixture.h"

#include "dxbcasm/DxbcText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace vktest
{
namespace
{
std::vector<uint8_t> AssembleFile(const char* name)
{
    std::ifstream in(std::filesystem::path(ENGINE_TEST_DXBCASM_SHADERS) / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_TRUE(dxbcasm::AssembleText(text.str(), &blob, &error)) << name << ": " << error;
    return blob;
}

std::vector<uint8_t> AssembleText(const std::string& text)
{
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_TRUE(dxbcasm::AssembleText(text, &blob, &error)) << error;
    return blob;
}

uint8_t Channel8(float value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

using Texel = std::array<uint8_t, 4>;

Texel ColourTexel(const float (&colour)[4])
{
    return {Channel8(colour[0]), Channel8(colour[1]), Channel8(colour[2]), Channel8(colour[3])};
}

// A vertex of the pass-through program: POSITION0 and TEXCOORD0 (a colour), four floats each.
struct Vertex
{
    float position[4];
    float colour[4];
};

const D3D11_INPUT_ELEMENT_DESC kVertexElements[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

class VulkanDrawTest : public VulkanDeviceTest
{
protected:
    // A render target of `width` x `height` RGBA8, bound with a viewport over it and cleared.
    void MakeTarget(UINT width, UINT height, const float (&clear)[4])
    {
        mWidth = width;
        mHeight = height;
        const D3D11_TEXTURE2D_DESC desc =
            Texture2D(width, height, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0);
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, mTarget.Out()));
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(mTarget.Get(), nullptr, mTargetView.Out()));
        mContext->ClearRenderTargetView(mTargetView.Get(), clear);
        ID3D11RenderTargetView* views[] = {mTargetView.Get()};
        mContext->OMSetRenderTargets(1, views, mDepthView.Get());
        const D3D11_VIEWPORT viewport{0, 0, static_cast<FLOAT>(width), static_cast<FLOAT>(height), 0, 1};
        mContext->RSSetViewports(1, &viewport);
    }

    // The pass-through vertex program with its input layout, and a pixel program from a text file.
    void UsePrograms(const char* pixelFile)
    {
        const std::vector<uint8_t> vertex = AssembleFile("passthrough_vs.asm");
        const std::vector<uint8_t> pixel = AssembleFile(pixelFile);
        ASSERT_EQ(S_OK, mDevice->CreateVertexShader(vertex.data(), vertex.size(), nullptr, mVertexShader.Out()));
        ASSERT_EQ(S_OK, mDevice->CreatePixelShader(pixel.data(), pixel.size(), nullptr, mPixelShader.Out()));
        ASSERT_EQ(S_OK, mDevice->CreateInputLayout(kVertexElements, 2, vertex.data(), vertex.size(), mLayout.Out()));
        mContext->VSSetShader(mVertexShader.Get(), nullptr, 0);
        mContext->PSSetShader(mPixelShader.Get(), nullptr, 0);
        mContext->IASetInputLayout(mLayout.Get());
        mContext->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    }

    void SetVertices(const std::vector<Vertex>& vertices)
    {
        const D3D11_BUFFER_DESC desc{static_cast<UINT>(vertices.size() * sizeof(Vertex)),
                                     D3D11_USAGE_DEFAULT,
                                     D3D11_BIND_VERTEX_BUFFER,
                                     0,
                                     0,
                                     0};
        const D3D11_SUBRESOURCE_DATA data{vertices.data(), 0, 0};
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, &data, mVertices.Out()));
        ID3D11Buffer* buffers[] = {mVertices.Get()};
        const UINT stride = sizeof(Vertex);
        const UINT offset = 0;
        mContext->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
    }

    // A DYNAMIC constant buffer holding `colour` as cb0[0], bound to the pixel stage.
    void SetPixelConstant(const float (&colour)[4])
    {
        if (!mConstants)
        {
            const D3D11_BUFFER_DESC desc{
                256, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
            ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, mConstants.Out()));
            ID3D11Buffer* buffers[] = {mConstants.Get()};
            mContext->PSSetConstantBuffers(0, 1, buffers);
        }
        D3D11_MAPPED_SUBRESOURCE mapped{};
        ASSERT_EQ(S_OK, mContext->Map(mConstants.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
        std::memcpy(mapped.pData, colour, sizeof(colour));
        mContext->Unmap(mConstants.Get(), 0);
    }

    void SetRasterizer(D3D11_CULL_MODE cull, D3D11_FILL_MODE fill = D3D11_FILL_SOLID)
    {
        D3D11_RASTERIZER_DESC desc{};
        desc.FillMode = fill;
        desc.CullMode = cull;
        desc.DepthClipEnable = TRUE;
        ASSERT_EQ(S_OK, mDevice->CreateRasterizerState(&desc, mRasterizer.Out()));
        mContext->RSSetState(mRasterizer.Get());
    }

    std::vector<uint8_t> Pixels() { return ReadTexture(mTarget.Get(), 0, mWidth * 4); }

    Texel At(const std::vector<uint8_t>& pixels, UINT x, UINT y) const
    {
        const size_t at = (static_cast<size_t>(y) * mWidth + x) * 4;
        if (at + 4 > pixels.size())
            return {};
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    static bool Near(const Texel& got, const Texel& want, int tolerance)
    {
        for (size_t i = 0; i < 4; ++i)
            if (std::abs(int(got[i]) - int(want[i])) > tolerance)
                return false;
        return true;
    }

    UINT mWidth = 0;
    UINT mHeight = 0;
    Ref<ID3D11Texture2D> mTarget;
    Ref<ID3D11RenderTargetView> mTargetView;
    Ref<ID3D11DepthStencilView> mDepthView;
    Ref<ID3D11VertexShader> mVertexShader;
    Ref<ID3D11PixelShader> mPixelShader;
    Ref<ID3D11InputLayout> mLayout;
    Ref<ID3D11Buffer> mVertices;
    Ref<ID3D11Buffer> mConstants;
    Ref<ID3D11RasterizerState> mRasterizer;
};

::testing::AssertionResult Same(const Texel& got, const Texel& want)
{
    if (got == want)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(got[0]) << ", " << int(got[1]) << ", " << int(got[2]) << ", "
                                         << int(got[3]) << ") where (" << int(want[0]) << ", " << int(want[1]) << ", "
                                         << int(want[2]) << ", " << int(want[3]) << ") was wanted";
}

const float kWhite[4] = {1, 1, 1, 1};
const float kClear[4] = {0.0f, 0.0f, 0.25f, 1.0f};

// A triangle clockwise on the screen: bottom left, top middle, bottom right (y up in clip space).
std::vector<Vertex> ClockwiseTriangle()
{
    return {{{-0.5f, -0.5f, 0.5f, 1}, {1, 1, 1, 1}},
            {{0.0f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}},
            {{0.5f, -0.5f, 0.5f, 1}, {1, 1, 1, 1}}};
}

TEST_F(VulkanDrawTest, TriangleIsTheVertexColourTimesTheConstant)
{
    MakeTarget(256, 256, kClear);
    UsePrograms("colour_cb_ps.asm");
    SetVertices(ClockwiseTriangle());
    const float colour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    SetPixelConstant(colour);
    mContext->Draw(3, 0);
    const std::vector<uint8_t> pixels = Pixels();
    const Texel drawn = ColourTexel(colour);
    const Texel cleared = ColourTexel(kClear);
    EXPECT_TRUE(Near(At(pixels, 128, 128), drawn, 1)) << "centre";
    EXPECT_TRUE(Same(At(pixels, 0, 0), cleared)) << "corner";
    // The left edge crosses the middle row at x = 96: just outside it is untouched, just inside drawn.
    EXPECT_TRUE(Same(At(pixels, 92, 128), cleared)) << "outside the left edge";
    EXPECT_TRUE(Near(At(pixels, 100, 128), drawn, 1)) << "inside the left edge";
    // The apex is up: near the bottom the triangle is wide, near the top it is not.
    EXPECT_TRUE(Near(At(pixels, 70, 190), drawn, 1)) << "wide near the bottom";
    EXPECT_TRUE(Same(At(pixels, 70, 66), cleared)) << "narrow near the top";
}

// A layout made after another is released may take its address; the pipeline drawn with must still
// be the new layout's. The second layout feeds the colour from the position's bytes.
TEST_F(VulkanDrawTest, ALayoutMadeAfterAReleasedOneDrawsWithItsOwnElements)
{
    MakeTarget(256, 256, kClear);
    UsePrograms("colour_cb_ps.asm");
    SetVertices(ClockwiseTriangle());
    SetPixelConstant(kWhite);
    mContext->Draw(3, 0);
    EXPECT_TRUE(Near(At(Pixels(), 128, 160), ColourTexel(kWhite), 1)) << "the first layout's colour";

    const D3D11_INPUT_ELEMENT_DESC colourFromPosition[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    const std::vector<uint8_t> vertex = AssembleFile("passthrough_vs.asm");
    mContext->IASetInputLayout(nullptr);
    const void* released = mLayout.Get();
    mLayout.Reset();
    // The first layout goes once the work that drew with it is over: reading the target waits for it.
    Pixels();
    ASSERT_EQ(S_OK, mDevice->CreateInputLayout(colourFromPosition, 2, vertex.data(), vertex.size(), mLayout.Out()));
    const bool sameAddress = mLayout.Get() == released;
    mContext->IASetInputLayout(mLayout.Get());
    mContext->ClearRenderTargetView(mTargetView.Get(), kClear);
    mContext->Draw(3, 0);
    // At (128, 160) the position is about (0, -0.25, 0.5, 1): no red, no green, half blue.
    const Texel texel = At(Pixels(), 128, 160);
    EXPECT_TRUE(Near(texel, Texel{0, 0, 128, 255}, 2))
        << int(texel[0]) << " " << int(texel[1]) << " " << int(texel[2]) << " " << int(texel[3])
        << (sameAddress ? " (the second layout took the first one's address)" : "");
}

// A second target bound beside one the pixel program writes keeps its contents (and the device
// asks Vulkan to write nothing there, so no undefined values reach it).
TEST_F(VulkanDrawTest, ATargetThePixelProgramDoesNotWriteKeepsItsContents)
{
    MakeTarget(64, 64, kClear);
    const D3D11_TEXTURE2D_DESC desc =
        Texture2D(64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0);
    Ref<ID3D11Texture2D> second;
    Ref<ID3D11RenderTargetView> secondView;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, second.Out()));
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(second.Get(), nullptr, secondView.Out()));
    const float secondClear[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    mContext->ClearRenderTargetView(secondView.Get(), secondClear);
    ID3D11RenderTargetView* views[] = {mTargetView.Get(), secondView.Get()};
    mContext->OMSetRenderTargets(2, views, nullptr);
    UsePrograms("colour_cb_ps.asm");
    SetVertices(ClockwiseTriangle());
    SetPixelConstant(kWhite);
    mContext->Draw(3, 0);
    EXPECT_TRUE(Near(At(Pixels(), 32, 40), ColourTexel(kWhite), 1)) << "the written target";
    const std::vector<uint8_t> kept = ReadTexture(second.Get(), 0, 64 * 4);
    EXPECT_TRUE(Same(At(kept, 32, 40), ColourTexel(secondClear))) << "the target no output writes";
}

TEST_F(VulkanDrawTest, WindingAndCullKeepTheEngineConvention)
{
    struct Case
    {
        bool clockwise;
        D3D11_CULL_MODE cull;
        bool drawn;
    };
    const Case cases[] = {
        {true, D3D11_CULL_BACK, true},   {false, D3D11_CULL_BACK, false}, {true, D3D11_CULL_FRONT, false},
        {false, D3D11_CULL_FRONT, true}, {false, D3D11_CULL_NONE, true},
    };
    for (const Case& c : cases)
    {
        MakeTarget(64, 64, kClear);
        UsePrograms("colour_cb_ps.asm");
        std::vector<Vertex> triangle = ClockwiseTriangle();
        if (!c.clockwise)
            std::swap(triangle[1], triangle[2]);
        SetVertices(triangle);
        SetPixelConstant(kWhite);
        SetRasterizer(c.cull);
        mContext->Draw(3, 0);
        const Texel centre = At(Pixels(), 32, 32);
        EXPECT_TRUE(Same(centre, c.drawn ? ColourTexel(kWhite) : ColourTexel(kClear)))
            << (c.clockwise ? "clockwise" : "counter-clockwise") << " cull " << c.cull;
    }
}

TEST_F(VulkanDrawTest, ADrawWhoseVertexInputsNoLayoutFeedsIsDropped)
{
    MakeTarget(64, 64, kClear);
    UsePrograms("colour_cb_ps.asm");
    SetVertices(ClockwiseTriangle());
    SetPixelConstant(kWhite);
    SetRasterizer(D3D11_CULL_NONE);
    // No input layout: the program's POSITION and COLOR come from nowhere (the teardown holds that
    // the validation layer saw nothing).
    mContext->IASetInputLayout(nullptr);
    mContext->Draw(3, 0);
    EXPECT_TRUE(Same(At(Pixels(), 32, 32), ColourTexel(kClear))) << "dropped";
    // With the layout bound again the same draw is made.
    mContext->IASetInputLayout(mLayout.Get());
    mContext->Draw(3, 0);
    EXPECT_TRUE(Same(At(Pixels(), 32, 32), ColourTexel(kWhite))) << "drawn";
}

TEST_F(VulkanDrawTest, WireframeDrawsOnlyTheEdges)
{
    MakeTarget(256, 256, kClear);
    UsePrograms("colour_cb_ps.asm");
    SetVertices(ClockwiseTriangle());
    SetPixelConstant(kWhite);
    SetRasterizer(D3D11_CULL_NONE, D3D11_FILL_WIREFRAME);
    mContext->Draw(3, 0);
    const std::vector<uint8_t> pixels = Pixels();
    EXPECT_TRUE(Same(At(pixels, 128, 128), ColourTexel(kClear))) << "the inside stays clear";
    // The bottom edge runs along y = 192 (clip -0.5): a line of one pixel on one of its two rows.
    const bool bottomDrawn =
        Same(At(pixels, 128, 191), ColourTexel(kWhite)) || Same(At(pixels, 128, 192), ColourTexel(kWhite));
    EXPECT_TRUE(bottomDrawn) << "the bottom edge";
    EXPECT_TRUE(Same(At(pixels, 128, 180), ColourTexel(kClear))) << "just above the bottom edge";
}

TEST_F(VulkanDrawTest, TextureSampledPerQuadrant)
{
    const std::vector<uint8_t> vertex = AssembleFile("fullscreen_vs.asm");
    const std::vector<uint8_t> pixel = AssembleFile("textured_ps.asm");
    ASSERT_EQ(S_OK, mDevice->CreateVertexShader(vertex.data(), vertex.size(), nullptr, mVertexShader.Out()));
    ASSERT_EQ(S_OK, mDevice->CreatePixelShader(pixel.data(), pixel.size(), nullptr, mPixelShader.Out()));
    // red, green / blue, white
    const Texel texels[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    const D3D11_TEXTURE2D_DESC desc =
        Texture2D(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE, 0);
    const D3D11_SUBRESOURCE_DATA data{texels, 8, 0};
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &data, texture.Out()));
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(texture.Get(), nullptr, view.Out()));
    D3D11_SAMPLER_DESC samplerDesc{};
    samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    samplerDesc.MaxLOD = 1000.0f;
    Ref<ID3D11SamplerState> sampler;
    ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&samplerDesc, sampler.Out()));

    MakeTarget(64, 64, kClear);
    mContext->VSSetShader(mVertexShader.Get(), nullptr, 0);
    mContext->PSSetShader(mPixelShader.Get(), nullptr, 0);
    ID3D11ShaderResourceView* views[] = {view.Get()};
    mContext->PSSetShaderResources(0, 1, views);
    ID3D11SamplerState* samplers[] = {sampler.Get()};
    mContext->PSSetSamplers(0, 1, samplers);
    mContext->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    mContext->Draw(3, 0);
    const std::vector<uint8_t> pixels = Pixels();
    const UINT probes[4][2] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Same(At(pixels, probes[i][0], probes[i][1]), texels[i])) << "quadrant " << i;
}

// A texture drawn into is not sampled at the same time: binding it as the render target unbinds
// its shader-resource view, and binding the view while the texture is the target binds null (each
// with one message of the recorder). Either way the device no longer reads it: a full-screen draw
// into another target, sampling slot 0, is dropped (a program's resource is unbound) and leaves that
// target as cleared. Bound again once the texture is no target, the view reads what was drawn.
TEST_F(VulkanDrawTest, ATextureIsNotSampledWhileItIsTheTarget)
{
    const std::vector<uint8_t> vertex = AssembleFile("fullscreen_vs.asm");
    const std::vector<uint8_t> pixel = AssembleFile("textured_ps.asm");
    ASSERT_EQ(S_OK, mDevice->CreateVertexShader(vertex.data(), vertex.size(), nullptr, mVertexShader.Out()));
    ASSERT_EQ(S_OK, mDevice->CreatePixelShader(pixel.data(), pixel.size(), nullptr, mPixelShader.Out()));
    const D3D11_TEXTURE2D_DESC desc = Texture2D(64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                                D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE, 0);
    Ref<ID3D11Texture2D> drawn;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, drawn.Out()));
    Ref<ID3D11RenderTargetView> drawnTarget;
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(drawn.Get(), nullptr, drawnTarget.Out()));
    Ref<ID3D11ShaderResourceView> drawnRead;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(drawn.Get(), nullptr, drawnRead.Out()));
    D3D11_SAMPLER_DESC samplerDesc{};
    samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    samplerDesc.MaxLOD = 1000.0f;
    Ref<ID3D11SamplerState> sampler;
    ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&samplerDesc, sampler.Out()));
    const float green[4] = {0, 1, 0, 1};

    for (const bool viewFirst : {true, false})
    {
        MakeTarget(32, 32, kClear);
        mContext->VSSetShader(mVertexShader.Get(), nullptr, 0);
        mContext->PSSetShader(mPixelShader.Get(), nullptr, 0);
        ID3D11SamplerState* samplers[] = {sampler.Get()};
        mContext->PSSetSamplers(0, 1, samplers);
        mContext->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        ID3D11ShaderResourceView* read = drawnRead.Get();
        ID3D11RenderTargetView* drawnTargets[] = {drawnTarget.Get()};
        if (viewFirst)
            mContext->PSSetShaderResources(0, 1, &read);
        mContext->OMSetRenderTargets(1, drawnTargets, nullptr);
        mContext->ClearRenderTargetView(drawnTarget.Get(), green);
        if (!viewFirst)
            mContext->PSSetShaderResources(0, 1, &read);
        EXPECT_EQ(1u, d3d11rec::Messages().size()) << (viewFirst ? "view, then target" : "target, then view");
        d3d11rec::ClearMessages();

        ID3D11RenderTargetView* targets[] = {mTargetView.Get()};
        mContext->OMSetRenderTargets(1, targets, nullptr);
        mContext->Draw(3, 0);
        EXPECT_TRUE(Same(At(Pixels(), 16, 16), ColourTexel(kClear)))
            << (viewFirst ? "view, then target" : "target, then view") << ": the draw read the texture";

        mContext->PSSetShaderResources(0, 1, &read);
        mContext->Draw(3, 0);
        EXPECT_TRUE(Same(At(Pixels(), 16, 16), ColourTexel(green))) << "the view bound again reads what was drawn";
        EXPECT_TRUE(d3d11rec::Messages().empty());
        mContext->ClearState();
    }
}

// Two overlapping quads (indexed), the nearer one green: it wins whichever is drawn first.
TEST_F(VulkanDrawTest, DepthLessKeepsTheNearerQuad)
{
    const float green[4] = {0, 1, 0, 1};
    const float red[4] = {1, 0, 0, 1};
    auto quad = [](float left, float right, float depth, const float(&colour)[4]) {
        std::vector<Vertex> vertices;
        for (float y : {1.0f, -1.0f})
            for (float x : {left, right})
                vertices.push_back({{x, y, depth, 1}, {colour[0], colour[1], colour[2], colour[3]}});
        return vertices;
    };
    for (bool nearFirst : {true, false})
    {
        const D3D11_TEXTURE2D_DESC depthDesc =
            Texture2D(64, 64, DXGI_FORMAT_D32_FLOAT, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL, 0);
        Ref<ID3D11Texture2D> depth;
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&depthDesc, nullptr, depth.Out()));
        ASSERT_EQ(S_OK, mDevice->CreateDepthStencilView(depth.Get(), nullptr, mDepthView.Out()));
        mContext->ClearDepthStencilView(mDepthView.Get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
        MakeTarget(64, 64, kClear);
        UsePrograms("colour_cb_ps.asm");
        SetPixelConstant(kWhite);
        SetRasterizer(D3D11_CULL_NONE);
        // The near quad covers the left three quarters, the far one the right three quarters.
        std::vector<Vertex> vertices = quad(-1.0f, 0.5f, 0.2f, green);
        const std::vector<Vertex> far = quad(-0.5f, 1.0f, 0.6f, red);
        vertices.insert(nearFirst ? vertices.end() : vertices.begin(), far.begin(), far.end());
        SetVertices(vertices);
        const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
        const D3D11_BUFFER_DESC indexDesc{sizeof(indices), D3D11_USAGE_DEFAULT, D3D11_BIND_INDEX_BUFFER, 0, 0, 0};
        const D3D11_SUBRESOURCE_DATA indexData{indices, 0, 0};
        Ref<ID3D11Buffer> indexBuffer;
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&indexDesc, &indexData, indexBuffer.Out()));
        mContext->IASetIndexBuffer(indexBuffer.Get(), DXGI_FORMAT_R16_UINT, 0);
        D3D11_DEPTH_STENCIL_DESC depthState{};
        depthState.DepthEnable = TRUE;
        depthState.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
        depthState.DepthFunc = D3D11_COMPARISON_LESS;
        Ref<ID3D11DepthStencilState> state;
        ASSERT_EQ(S_OK, mDevice->CreateDepthStencilState(&depthState, state.Out()));
        mContext->OMSetDepthStencilState(state.Get(), 0);
        mContext->DrawIndexed(6, 0, 0);
        mContext->DrawIndexed(6, 0, 4);
        const std::vector<uint8_t> pixels = Pixels();
        EXPECT_TRUE(Same(At(pixels, 8, 32), ColourTexel(green))) << "left, only the near quad there";
        EXPECT_TRUE(Same(At(pixels, 32, 32), ColourTexel(green))) << "overlap, near first " << nearFirst;
        EXPECT_TRUE(Same(At(pixels, 56, 32), ColourTexel(red))) << "right, only the far quad there";
        mContext->OMSetRenderTargets(0, nullptr, nullptr);
        mDepthView.Reset();
    }
}

TEST_F(VulkanDrawTest, AlphaBlendAtHalfAveragesSourceAndTarget)
{
    const float target[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    const float source[4] = {1.0f, 0.0f, 0.8f, 0.5f};
    MakeTarget(32, 32, target);
    UsePrograms("colour_cb_ps.asm");
    SetVertices(ClockwiseTriangle());
    SetPixelConstant(source);
    D3D11_BLEND_DESC blend{};
    blend.RenderTarget[0] = {TRUE,
                             D3D11_BLEND_SRC_ALPHA,
                             D3D11_BLEND_INV_SRC_ALPHA,
                             D3D11_BLEND_OP_ADD,
                             D3D11_BLEND_ONE,
                             D3D11_BLEND_INV_SRC_ALPHA,
                             D3D11_BLEND_OP_ADD,
                             D3D11_COLOR_WRITE_ENABLE_ALL};
    Ref<ID3D11BlendState> state;
    ASSERT_EQ(S_OK, mDevice->CreateBlendState(&blend, state.Out()));
    mContext->OMSetBlendState(state.Get(), nullptr, 0xffffffffu);
    mContext->Draw(3, 0);
    const Texel got = At(Pixels(), 16, 16);
    const Texel dst = ColourTexel(target);
    const Texel src = ColourTexel(source);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], (src[i] + dst[i]) / 2.0, 1.0) << "channel " << i;
    EXPECT_NEAR(got[3], source[3] * 255 + dst[3] * (1 - source[3]), 1.0);
}

// Three draws into three thirds of the target, the one constant buffer mapped WRITE_DISCARD before each.
TEST_F(VulkanDrawTest, DiscardMapBetweenDrawsGivesEachDrawItsColour)
{
    const float colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0.2f, 0.4f, 0.6f, 1}};
    MakeTarget(96, 32, kClear);
    UsePrograms("colour_cb_ps.asm");
    SetRasterizer(D3D11_CULL_NONE);
    // One triangle over the whole viewport.
    SetVertices(
        {{{-1, -1, 0.5f, 1}, {1, 1, 1, 1}}, {{-1, 3, 0.5f, 1}, {1, 1, 1, 1}}, {{3, -1, 0.5f, 1}, {1, 1, 1, 1}}});
    for (int i = 0; i < 3; ++i)
    {
        const D3D11_VIEWPORT third{32.0f * i, 0, 32, 32, 0, 1};
        mContext->RSSetViewports(1, &third);
        SetPixelConstant(colours[i]);
        mContext->Draw(3, 0);
    }
    const std::vector<uint8_t> pixels = Pixels();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(At(pixels, 32 * i + 16, 16), ColourTexel(colours[i]), 1)) << "draw " << i;
}

// Two draws over the left half of the target with one thing changed between them: the second
// draws with the change. A draw after which nothing changed records only itself, so each change
// must reach the next draw on its own.
TEST_F(VulkanDrawTest, ADrawAfterOneChangeDrawsWithIt)
{
    const float dim[4] = {0.25f, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    const D3D11_VIEWPORT left{0, 0, 32, 32, 0, 1};
    const D3D11_VIEWPORT right{32, 0, 32, 32, 0, 1};
    // The source scaled by the blend factor, added to the target.
    D3D11_BLEND_DESC factorDesc{};
    factorDesc.RenderTarget[0] = {TRUE,
                                  D3D11_BLEND_BLEND_FACTOR,
                                  D3D11_BLEND_ONE,
                                  D3D11_BLEND_OP_ADD,
                                  D3D11_BLEND_ONE,
                                  D3D11_BLEND_ZERO,
                                  D3D11_BLEND_OP_ADD,
                                  D3D11_COLOR_WRITE_ENABLE_ALL};
    Ref<ID3D11BlendState> factorBlend;
    ASSERT_EQ(S_OK, mDevice->CreateBlendState(&factorDesc, factorBlend.Out()));
    // The source added to the target.
    D3D11_BLEND_DESC addDesc = factorDesc;
    addDesc.RenderTarget[0].SrcBlend = D3D11_BLEND_ONE;
    Ref<ID3D11BlendState> addBlend;
    ASSERT_EQ(S_OK, mDevice->CreateBlendState(&addDesc, addBlend.Out()));
    // A second constant buffer holding green.
    std::array<float, 64> greenData{};
    std::copy(std::begin(green), std::end(green), greenData.begin());
    const D3D11_BUFFER_DESC greenBufferDesc{
        sizeof(greenData), D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    const D3D11_SUBRESOURCE_DATA greenInitial{greenData.data(), 0, 0};
    Ref<ID3D11Buffer> greenBuffer;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&greenBufferDesc, &greenInitial, greenBuffer.Out()));
    const float one[4] = {1, 1, 1, 1};
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const Texel cleared = ColourTexel(kClear);
    const Texel drawn = ColourTexel(dim);
    // The first draw replaces the clear, unless blending by the factor adds to it.
    const Texel added = {Channel8(0.5f), 0, 0, 255};
    const Texel halfAdded = {Channel8(0.375f), 0, Channel8(0.25f), 255};
    struct Case
    {
        const char* change;
        std::function<void()> before; // bound before the first draw too
        std::function<void()> between;
        Texel left;
        Texel right;
    };
    const Case cases[] = {
        {"a discard map", nullptr, [&] { SetPixelConstant(green); }, ColourTexel(green), cleared},
        {"the viewport", nullptr, [&] { mContext->RSSetViewports(1, &right); }, drawn, drawn},
        {"the blend state", nullptr, [&] { mContext->OMSetBlendState(addBlend.Get(), nullptr, 0xffffffffu); }, added,
         cleared},
        {"the blend factor", [&] { mContext->OMSetBlendState(factorBlend.Get(), one, 0xffffffffu); },
         [&] { mContext->OMSetBlendState(factorBlend.Get(), half, 0xffffffffu); }, halfAdded, cleared},
        {"the constant buffer bound", nullptr,
         [&] {
             ID3D11Buffer* buffers[] = {greenBuffer.Get()};
             mContext->PSSetConstantBuffers(0, 1, buffers);
         },
         ColourTexel(green), cleared},
    };
    for (const Case& c : cases)
    {
        MakeTarget(64, 32, kClear);
        UsePrograms("colour_cb_ps.asm");
        SetRasterizer(D3D11_CULL_NONE);
        // One triangle over the whole viewport.
        SetVertices(
            {{{-1, -1, 0.5f, 1}, {1, 1, 1, 1}}, {{-1, 3, 0.5f, 1}, {1, 1, 1, 1}}, {{3, -1, 0.5f, 1}, {1, 1, 1, 1}}});
        mContext->RSSetViewports(1, &left);
        mConstants.Reset();
        SetPixelConstant(dim);
        mContext->OMSetBlendState(nullptr, nullptr, 0xffffffffu);
        if (c.before)
            c.before();
        mContext->Draw(3, 0);
        c.between();
        mContext->Draw(3, 0);
        const std::vector<uint8_t> pixels = Pixels();
        EXPECT_TRUE(Near(At(pixels, 16, 16), c.left, 1)) << c.change << ": left";
        EXPECT_TRUE(Near(At(pixels, 48, 16), c.right, 1)) << c.change << ": right";
    }
}

// Two blend states taken in turn within one pass, each draw into its own quarter: each draws with
// its own state, though both pipelines were met a moment before.
TEST_F(VulkanDrawTest, BlendStatesTakenInTurnEachDrawWithTheirOwn)
{
    D3D11_BLEND_DESC hidden{};
    hidden.RenderTarget[0].SrcBlend = D3D11_BLEND_ONE;
    hidden.RenderTarget[0].DestBlend = D3D11_BLEND_ZERO;
    hidden.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
    hidden.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
    hidden.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_ZERO;
    hidden.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
    hidden.RenderTarget[0].RenderTargetWriteMask = 0;
    Ref<ID3D11BlendState> hiding;
    ASSERT_EQ(S_OK, mDevice->CreateBlendState(&hidden, hiding.Out()));
    MakeTarget(128, 32, kClear);
    UsePrograms("colour_cb_ps.asm");
    SetRasterizer(D3D11_CULL_NONE);
    SetVertices(
        {{{-1, -1, 0.5f, 1}, {1, 1, 1, 1}}, {{-1, 3, 0.5f, 1}, {1, 1, 1, 1}}, {{3, -1, 0.5f, 1}, {1, 1, 1, 1}}});
    SetPixelConstant(kWhite);
    for (int i = 0; i < 4; ++i)
    {
        mContext->OMSetBlendState(i % 2 ? hiding.Get() : nullptr, nullptr, 0xffffffffu);
        const D3D11_VIEWPORT quarter{32.0f * i, 0, 32, 32, 0, 1};
        mContext->RSSetViewports(1, &quarter);
        mContext->Draw(3, 0);
    }
    const std::vector<uint8_t> pixels = Pixels();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Same(At(pixels, 32 * i + 16, 16), ColourTexel(i % 2 ? kClear : kWhite))) << "quarter " << i;
}

// An indexed draw right after a plain one, nothing changed between: the indexed one binds its
// index buffer (the plain one had no need of it) and draws the triangle its indices name.
TEST_F(VulkanDrawTest, AnIndexedDrawAfterAPlainOneBindsItsIndices)
{
    MakeTarget(64, 32, kClear);
    UsePrograms("colour_cb_ps.asm");
    SetRasterizer(D3D11_CULL_NONE);
    // A triangle over the left quarter's centre, then one over the right quarter's.
    SetVertices({{{-1, -1, 0.5f, 1}, {1, 1, 1, 1}},
                 {{-1, 3, 0.5f, 1}, {1, 1, 1, 1}},
                 {{0, -1, 0.5f, 1}, {1, 1, 1, 1}},
                 {{1, -1, 0.5f, 1}, {1, 1, 1, 1}},
                 {{1, 3, 0.5f, 1}, {1, 1, 1, 1}},
                 {{0, -1, 0.5f, 1}, {1, 1, 1, 1}}});
    SetPixelConstant(kWhite);
    const uint16_t indices[] = {3, 4, 5};
    const D3D11_BUFFER_DESC indexDesc{sizeof(indices), D3D11_USAGE_DEFAULT, D3D11_BIND_INDEX_BUFFER, 0, 0, 0};
    const D3D11_SUBRESOURCE_DATA indexData{indices, 0, 0};
    Ref<ID3D11Buffer> indexBuffer;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&indexDesc, &indexData, indexBuffer.Out()));
    mContext->IASetIndexBuffer(indexBuffer.Get(), DXGI_FORMAT_R16_UINT, 0);
    mContext->Draw(3, 0);
    mContext->DrawIndexed(3, 0, 0);
    const std::vector<uint8_t> pixels = Pixels();
    EXPECT_TRUE(Same(At(pixels, 16, 16), ColourTexel(kWhite))) << "the plain draw";
    EXPECT_TRUE(Same(At(pixels, 48, 16), ColourTexel(kWhite))) << "the indexed draw";
}

// A constant buffer bound by first constant and count: the draw reads the range bound.
TEST_F(VulkanDrawTest, ConstantBufferRangeBindsSelectTheConstants)
{
    const float colours[2][4] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    std::array<float, 128> data{}; // 32 constants: the first at 0, the second at 16
    std::copy(std::begin(colours[0]), std::end(colours[0]), data.begin());
    std::copy(std::begin(colours[1]), std::end(colours[1]), data.begin() + 64);
    const D3D11_BUFFER_DESC desc{sizeof(data), D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    const D3D11_SUBRESOURCE_DATA initial{data.data(), 0, 0};
    Ref<ID3D11Buffer> buffer;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, &initial, buffer.Out()));
    for (UINT pick : {1u, 0u})
    {
        MakeTarget(32, 32, kClear);
        UsePrograms("colour_cb_ps.asm");
        SetVertices(ClockwiseTriangle());
        ID3D11Buffer* buffers[] = {buffer.Get()};
        const UINT first = 16 * pick;
        const UINT count = 16;
        mContext->PSSetConstantBuffers1(0, 1, buffers, &first, &count);
        mContext->Draw(3, 0);
        EXPECT_TRUE(Same(At(Pixels(), 16, 16), ColourTexel(colours[pick]))) << "constants from " << first;
    }
}

TEST_F(VulkanDrawTest, ComputeWritesThreeTimesTheIndex)
{
    const std::vector<uint8_t> compute = AssembleFile("times_three_cs.asm");
    Ref<ID3D11ComputeShader> shader;
    ASSERT_EQ(S_OK, mDevice->CreateComputeShader(compute.data(), compute.size(), nullptr, shader.Out()));
    const D3D11_BUFFER_DESC desc{256 * 4, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, 0, 0};
    Ref<ID3D11Buffer> buffer;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, buffer.Out()));
    D3D11_UNORDERED_ACCESS_VIEW_DESC viewDesc{};
    viewDesc.Format = DXGI_FORMAT_R32_UINT;
    viewDesc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    viewDesc.Buffer = {0, 256, 0};
    Ref<ID3D11UnorderedAccessView> view;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(buffer.Get(), &viewDesc, view.Out()));

    // A UAV clear first: every entry the value.
    const UINT seven[4] = {7, 7, 7, 7};
    mContext->ClearUnorderedAccessViewUint(view.Get(), seven);
    std::vector<uint8_t> bytes = ReadBuffer(buffer.Get(), 256 * 4);
    ASSERT_EQ(256u * 4, bytes.size());
    std::vector<uint32_t> words(256);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    EXPECT_EQ(256, std::count(words.begin(), words.end(), 7u));

    mContext->CSSetShader(shader.Get(), nullptr, 0);
    ID3D11UnorderedAccessView* views[] = {view.Get()};
    mContext->CSSetUnorderedAccessViews(0, 1, views, nullptr);
    mContext->Dispatch(4, 1, 1);
    bytes = ReadBuffer(buffer.Get(), 256 * 4);
    ASSERT_EQ(256u * 4, bytes.size());
    std::memcpy(words.data(), bytes.data(), bytes.size());
    for (uint32_t i = 0; i < 256; ++i)
        EXPECT_EQ(3 * i, words[i]) << "entry " << i;
}

// Shaders translate when created; a blob that does not is refused with one line naming the fault,
// and nothing is made.
TEST_F(VulkanDrawTest, ShadersTranslateAtCreationOrAreRefused)
{
    const std::vector<uint8_t> vertex = AssembleFile("passthrough_vs.asm");
    const std::vector<uint8_t> pixel = AssembleFile("constant_ps.asm");
    // Loads from a typed UAV need the view's format in the program: the bytecode has none.
    const std::vector<uint8_t> typedLoad = AssembleText(R"(cs_5_0
dcl_uav_typed_buffer (uint,uint,uint,uint) u0
dcl_input vThreadID.x
dcl_temps 1
dcl_thread_group 64, 1, 1
ld_uav_typed r0.xyzw, vThreadID.xxxx, u0.xyzw
store_uav_typed u0.xyzw, vThreadID.xxxx, r0.xyzw
ret
)");
    Ref<ID3D11VertexShader> vs;
    EXPECT_EQ(S_OK, mDevice->CreateVertexShader(vertex.data(), vertex.size(), nullptr, vs.Out()));
    Ref<ID3D11PixelShader> ps;
    EXPECT_EQ(S_OK, mDevice->CreatePixelShader(pixel.data(), pixel.size(), nullptr, ps.Out()));
    Ref<ID3D11PixelShader> again;
    EXPECT_EQ(S_OK, mDevice->CreatePixelShader(pixel.data(), pixel.size(), nullptr, again.Out()));
    // One flipped byte of the container's checksum: refused, nothing made.
    std::vector<uint8_t> flipped = pixel;
    flipped[4] ^= 0x01;
    Ref<ID3D11PixelShader> refusedPixel;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreatePixelShader(flipped.data(), flipped.size(), nullptr, refusedPixel.Out()));
    EXPECT_FALSE(refusedPixel);
    d3d11rec::ClearMessages();

    testing::internal::CaptureStderr();
    Ref<ID3D11ComputeShader> cs;
    const HRESULT refused = mDevice->CreateComputeShader(typedLoad.data(), typedLoad.size(), nullptr, cs.Out());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(E_INVALIDARG, refused);
    EXPECT_FALSE(cs);
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_NE(std::string::npos, said.find("typed UAV u0")) << said;
    d3d11rec::ClearMessages();
}

// An input layout resolves through the vertex program's signature: elements the program does not
// read are allowed; an input no element feeds, or an instance step rate above one, is refused.
TEST_F(VulkanDrawTest, InputLayoutsResolveThroughTheSignature)
{
    const std::vector<uint8_t> vertex = AssembleFile("passthrough_vs.asm");
    const D3D11_INPUT_ELEMENT_DESC normal{"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 1, 0, D3D11_INPUT_PER_VERTEX_DATA,
                                          0};
    D3D11_INPUT_ELEMENT_DESC stepped = kVertexElements[1];
    stepped.InputSlot = 1;
    stepped.AlignedByteOffset = 0;
    stepped.InputSlotClass = D3D11_INPUT_PER_INSTANCE_DATA;
    stepped.InstanceDataStepRate = 2;
    struct Case
    {
        const char* name;
        std::vector<D3D11_INPUT_ELEMENT_DESC> elements;
        HRESULT result;
    };
    const Case cases[] = {
        {"an extra element", {kVertexElements[0], kVertexElements[1], normal}, S_OK},
        {"TEXCOORD0 per instance",
         {kVertexElements[0], {stepped.SemanticName, 0, stepped.Format, 1, 0, D3D11_INPUT_PER_INSTANCE_DATA, 1}},
         S_OK},
        {"TEXCOORD0 unfed", {kVertexElements[0]}, E_INVALIDARG},
        {"a step rate of two", {kVertexElements[0], stepped}, E_INVALIDARG},
    };
    for (const Case& c : cases)
    {
        Ref<ID3D11InputLayout> layout;
        testing::internal::CaptureStderr();
        const HRESULT result = mDevice->CreateInputLayout(c.elements.data(), static_cast<UINT>(c.elements.size()),
                                                          vertex.data(), vertex.size(), layout.Out());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.result, result) << c.name;
        EXPECT_EQ(c.result == S_OK, static_cast<bool>(layout)) << c.name;
    }
    d3d11rec::ClearMessages();
}
} // namespace
} // namespace vktest
