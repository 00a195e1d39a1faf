#include "RecordingDeviceFixture.h"
#include "dxbcasm/TestShaders.h"

#include <vector>

namespace
{
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;

TEST_F(RecordingDeviceTest, DescriptorsOutOfRangeCreateNothing)
{
    struct Case
    {
        const char* name;
        D3D11_BUFFER_DESC desc;
    };
    const UINT write = D3D11_CPU_ACCESS_WRITE;
    const Case buffers[] = {
        {"empty", {0, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0}},
        {"unknown usage", {16, static_cast<D3D11_USAGE>(9), D3D11_BIND_VERTEX_BUFFER, 0, 0, 0}},
        {"default with CPU access", {16, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, write, 0, 0}},
        {"dynamic without CPU write", {16, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0}},
        {"dynamic unordered access", {16, D3D11_USAGE_DYNAMIC, D3D11_BIND_UNORDERED_ACCESS, write, 0, 0}},
        {"staging with bind flags", {16, D3D11_USAGE_STAGING, D3D11_BIND_VERTEX_BUFFER, write, 0, 0}},
        {"immutable without data", {16, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0}},
        {"structured with bad stride",
         {16, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 6}},
        {"unknown bind flag", {16, D3D11_USAGE_DEFAULT, 0x100, 0, 0, 0}},
    };
    for (const Case& c : buffers)
    {
        ID3D11Buffer* buffer = reinterpret_cast<ID3D11Buffer*>(1);
        EXPECT_EQ(E_INVALIDARG, mDevice->CreateBuffer(&c.desc, nullptr, &buffer)) << c.name;
        EXPECT_EQ(nullptr, buffer) << c.name;
        ExpectMessages(1);
    }
    EXPECT_EQ(1u, d3d11rec::Census().size());

    D3D11_SAMPLER_DESC sampler{static_cast<D3D11_FILTER>(0x2),
                               D3D11_TEXTURE_ADDRESS_WRAP,
                               D3D11_TEXTURE_ADDRESS_WRAP,
                               D3D11_TEXTURE_ADDRESS_WRAP,
                               0.0f,
                               1,
                               D3D11_COMPARISON_NEVER,
                               {},
                               0.0f,
                               1.0f};
    Ref<ID3D11SamplerState> state;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateSamplerState(&sampler, state.Out()));
    ExpectMessages(1);
    D3D11_RASTERIZER_DESC raster{
        static_cast<D3D11_FILL_MODE>(1), D3D11_CULL_BACK, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
    Ref<ID3D11RasterizerState> rasterState;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateRasterizerState(&raster, rasterState.Out()));
    ExpectMessages(1);
    D3D11_QUERY_DESC query{static_cast<D3D11_QUERY>(40), 0};
    Ref<ID3D11Query> made;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateQuery(&query, made.Out()));
    ExpectMessages(1);
    EXPECT_EQ(1u, d3d11rec::Census().size());
}

TEST_F(RecordingDeviceTest, TypedViewsStayWithinTheResourceFamily)
{
    D3D11_TEXTURE2D_DESC desc = Texture2D(8, 8, DXGI_FORMAT_R8G8B8A8_TYPELESS, D3D11_USAGE_DEFAULT,
                                          D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET, 0);
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, texture.Out()));
    struct Case
    {
        DXGI_FORMAT format;
        bool valid;
    };
    for (const Case& c : {Case{DXGI_FORMAT_R8G8B8A8_UNORM, true}, Case{DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, true},
                          Case{DXGI_FORMAT_R8G8B8A8_TYPELESS, false}, Case{DXGI_FORMAT_B8G8R8A8_UNORM, false},
                          Case{DXGI_FORMAT_R32_FLOAT, false}})
    {
        D3D11_SHADER_RESOURCE_VIEW_DESC view{};
        view.Format = c.format;
        view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
        view.Texture2D = {0, 1};
        Ref<ID3D11ShaderResourceView> made;
        EXPECT_EQ(c.valid ? S_OK : E_INVALIDARG, mDevice->CreateShaderResourceView(texture.Get(), &view, made.Out()))
            << c.format;
        ExpectMessages(c.valid ? 0 : 1);
    }
    D3D11_SHADER_RESOURCE_VIEW_DESC pastMips{};
    pastMips.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    pastMips.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    pastMips.Texture2D = {0, 2};
    Ref<ID3D11ShaderResourceView> made;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateShaderResourceView(texture.Get(), &pastMips, made.Out()));
    ExpectMessages(1);
}

TEST_F(RecordingDeviceTest, ViewsKeepTheirResourceAlive)
{
    D3D11_TEXTURE2D_DESC desc =
        Texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0);
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, texture.Out()));
    Ref<ID3D11RenderTargetView> view;
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(texture.Get(), nullptr, view.Out()));
    texture.Reset();
    EXPECT_EQ(3u, d3d11rec::Census().size());
    Ref<ID3D11Resource> resource;
    view->GetResource(resource.Out());
    D3D11_RESOURCE_DIMENSION dimension{};
    resource->GetType(&dimension);
    EXPECT_EQ(D3D11_RESOURCE_DIMENSION_TEXTURE2D, dimension);
}

TEST_F(RecordingDeviceTest, RawBufferViewsAreR32TypelessOverRawBuffers)
{
    Ref<ID3D11Buffer> raw =
        MakeBuffer(40, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS);
    D3D11_SHADER_RESOURCE_VIEW_DESC view{};
    view.Format = DXGI_FORMAT_R32_TYPELESS;
    view.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
    view.BufferEx = {0, 10, D3D11_BUFFEREX_SRV_FLAG_RAW};
    Ref<ID3D11ShaderResourceView> made;
    EXPECT_EQ(S_OK, mDevice->CreateShaderResourceView(raw.Get(), &view, made.Out()));
    view.BufferEx.NumElements = 11;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateShaderResourceView(raw.Get(), &view, made.Out()));
    ExpectMessages(1);
}

TEST_F(RecordingDeviceTest, InputLayoutElementsNeedVertexFormats)
{
    const std::vector<uint8_t> vertex = dxbcasm::MakeTestShader(dxbcasm::TestShader::PassThroughVertex);
    const uint8_t* blob = vertex.data();
    D3D11_INPUT_ELEMENT_DESC good[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R16G16_FLOAT, 1, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    Ref<ID3D11InputLayout> layout;
    EXPECT_EQ(S_OK, mDevice->CreateInputLayout(good, 2, blob, vertex.size(), layout.Out()));
    D3D11_INPUT_ELEMENT_DESC bad[] = {{"POSITION", 0, DXGI_FORMAT_BC1_UNORM, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0}};
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateInputLayout(bad, 1, blob, vertex.size(), layout.Out()));
    ExpectMessages(1);
    Ref<ID3D11VertexShader> shader;
    EXPECT_EQ(S_OK, mDevice->CreateVertexShader(blob, vertex.size(), nullptr, shader.Out()));
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateVertexShader(blob, 0, nullptr, shader.Out()));
    ExpectMessages(1);
}
} // namespace

namespace
{
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;

TEST_F(RecordingDeviceTest, DepthViewsNeedADepthFormatOfTheFamily)
{
    D3D11_TEXTURE2D_DESC desc = Texture2D(8, 8, DXGI_FORMAT_R24G8_TYPELESS, D3D11_USAGE_DEFAULT,
                                          D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE, 0);
    Ref<ID3D11Texture2D> depth;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, depth.Out()));
    struct Case
    {
        DXGI_FORMAT format;
        bool valid;
    };
    for (const Case& c : {Case{DXGI_FORMAT_D24_UNORM_S8_UINT, true}, Case{DXGI_FORMAT_R24_UNORM_X8_TYPELESS, false},
                          Case{DXGI_FORMAT_D32_FLOAT, false}})
    {
        D3D11_DEPTH_STENCIL_VIEW_DESC view{};
        view.Format = c.format;
        view.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
        Ref<ID3D11DepthStencilView> made;
        EXPECT_EQ(c.valid ? S_OK : E_INVALIDARG, mDevice->CreateDepthStencilView(depth.Get(), &view, made.Out()))
            << c.format;
        ExpectMessages(c.valid ? 0 : 1);
    }
    D3D11_SHADER_RESOURCE_VIEW_DESC readDepth{};
    readDepth.Format = DXGI_FORMAT_R24_UNORM_X8_TYPELESS;
    readDepth.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    readDepth.Texture2D = {0, 1};
    Ref<ID3D11ShaderResourceView> view;
    EXPECT_EQ(S_OK, mDevice->CreateShaderResourceView(depth.Get(), &readDepth, view.Out()));

    D3D11_TEXTURE2D_DESC typedDepth = Texture2D(8, 8, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_USAGE_DEFAULT,
                                                D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE, 0);
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateTexture2D(&typedDepth, nullptr, depth.Out()))
        << "a typed depth format cannot be read by shaders";
    ExpectMessages(1);
}

TEST_F(RecordingDeviceTest, VolumeTexturesKeepEveryDepthSliceAndViewSlicesInRange)
{
    D3D11_TEXTURE3D_DESC desc{4,
                              4,
                              4,
                              0,
                              DXGI_FORMAT_R16_FLOAT,
                              D3D11_USAGE_DEFAULT,
                              D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS,
                              0,
                              0};
    Ref<ID3D11Texture3D> volume;
    ASSERT_EQ(S_OK, mDevice->CreateTexture3D(&desc, nullptr, volume.Out()));
    EXPECT_EQ(4u * 4 * 4 * 2, d3d11rec::ReadBack(volume.Get(), 0).size());
    EXPECT_EQ(2u * 2 * 2 * 2, d3d11rec::ReadBack(volume.Get(), 1).size());
    EXPECT_EQ(2u, d3d11rec::ReadBack(volume.Get(), 2).size());
    D3D11_UNORDERED_ACCESS_VIEW_DESC view{};
    view.Format = DXGI_FORMAT_R16_FLOAT;
    view.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE3D;
    view.Texture3D = {1, 0, 2};
    Ref<ID3D11UnorderedAccessView> made;
    EXPECT_EQ(S_OK, mDevice->CreateUnorderedAccessView(volume.Get(), &view, made.Out()));
    view.Texture3D = {1, 1, 2};
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateUnorderedAccessView(volume.Get(), &view, made.Out()));
    ExpectMessages(1);
}
} // namespace
