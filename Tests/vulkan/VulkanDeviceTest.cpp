#include "VulkanDeviceFixture.h"

#include "d3d11/DeviceChoice.h"
#include "image/PngFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace vktest
{
namespace
{
// The 8-bit UNORM value a float colour channel stores.
uint8_t Unorm8(float value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

bool EveryPixelIs(const std::vector<uint8_t>& bytes, const std::array<uint8_t, 4>& texel)
{
    if (bytes.empty() || bytes.size() % 4 != 0)
        return false;
    for (size_t i = 0; i < bytes.size(); i += 4)
        if (!std::equal(texel.begin(), texel.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i)))
            return false;
    return true;
}

TEST_F(VulkanDeviceTest, AdapterAnswersComeFromTheSoftwareDevice)
{
    IDXGIDevice* dxgi = nullptr;
    ASSERT_EQ(S_OK, mDevice->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgi)));
    IDXGIAdapter* adapter = nullptr;
    ASSERT_EQ(S_OK, dxgi->GetAdapter(&adapter));
    IDXGIAdapter1* adapter1 = nullptr;
    ASSERT_EQ(S_OK, adapter->QueryInterface(IID_IDXGIAdapter1, reinterpret_cast<void**>(&adapter1)));
    DXGI_ADAPTER_DESC1 desc{};
    ASSERT_EQ(S_OK, adapter1->GetDesc1(&desc));
    adapter1->Release();
    adapter->Release();
    dxgi->Release();
    // Mesa's software rasteriser names itself llvmpipe and counts as a CPU device.
    const std::u16string name(desc.Description);
    EXPECT_EQ(0u, name.find(u"llvmpipe"));
    EXPECT_EQ(static_cast<UINT>(DXGI_ADAPTER_FLAG_SOFTWARE), desc.Flags);
    EXPECT_EQ(0u, desc.DedicatedVideoMemory);
    EXPECT_GT(desc.SharedSystemMemory, 0u);
    EXPECT_EQ(D3D_FEATURE_LEVEL_11_1, mDevice->GetFeatureLevel());

    UINT support = 0;
    ASSERT_EQ(S_OK, mDevice->CheckFormatSupport(DXGI_FORMAT_R8G8B8A8_UNORM, &support));
    EXPECT_NE(0u, support & D3D11_FORMAT_SUPPORT_RENDER_TARGET);
    EXPECT_NE(0u, support & D3D11_FORMAT_SUPPORT_BLENDABLE);
    ASSERT_EQ(S_OK, mDevice->CheckFormatSupport(DXGI_FORMAT_D32_FLOAT, &support));
    EXPECT_NE(0u, support & D3D11_FORMAT_SUPPORT_DEPTH_STENCIL);
    EXPECT_EQ(0u, support & D3D11_FORMAT_SUPPORT_RENDER_TARGET);
    EXPECT_EQ(E_FAIL, mDevice->CheckFormatSupport(DXGI_FORMAT_UNKNOWN, &support));
    D3D11_FEATURE_DATA_D3D11_OPTIONS options{};
    ASSERT_EQ(S_OK, mDevice->CheckFeatureSupport(D3D11_FEATURE_D3D11_OPTIONS, &options, sizeof(options)));
    EXPECT_TRUE(options.ConstantBufferOffsetting);
    EXPECT_TRUE(options.MapNoOverwriteOnDynamicConstantBuffer);
}

TEST_F(VulkanDeviceTest, ClearedTargetReadsBackAsTheClearColour)
{
    const float colours[][4] = {{0.2f, 0.4f, 0.6f, 1.0f}, {1.0f, 0.0f, 0.5f, 0.25f}, {-1.0f, 2.0f, 0.0f, 0.0f}};
    const D3D11_TEXTURE2D_DESC desc =
        Texture2D(64, 32, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0);
    Ref<ID3D11Texture2D> target;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, target.Out()));
    Ref<ID3D11RenderTargetView> view;
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(target.Get(), nullptr, view.Out()));
    for (const auto& colour : colours)
    {
        mContext->ClearRenderTargetView(view.Get(), colour);
        const std::array<uint8_t, 4> expected{Unorm8(colour[0]), Unorm8(colour[1]), Unorm8(colour[2]),
                                              Unorm8(colour[3])};
        EXPECT_TRUE(EveryPixelIs(ReadTexture(target.Get(), 0, 64 * 4), expected))
            << colour[0] << " " << colour[1] << " " << colour[2] << " " << colour[3];
    }
}

} // namespace

void VulkanDeviceTest::ExpectSrgbClearEncoded(ID3D11Device1* device, ID3D11DeviceContext1* context)
{
    // The sRGB transfer function, written out here: linear 0.2 encodes as 0.4845 (124 of 255),
    // 0.5 as 0.7354 (188); alpha is never encoded.
    auto encoded = [](float linear) {
        const double value = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
        return static_cast<uint8_t>(std::lround(value * 255.0));
    };
    const D3D11_TEXTURE2D_DESC desc =
        Texture2D(8, 8, DXGI_FORMAT_R8G8B8A8_TYPELESS, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0);
    Ref<ID3D11Texture2D> target;
    ASSERT_EQ(S_OK, device->CreateTexture2D(&desc, nullptr, target.Out()));
    D3D11_RENDER_TARGET_VIEW_DESC viewDesc{};
    viewDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    viewDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
    Ref<ID3D11RenderTargetView> view;
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(target.Get(), &viewDesc, view.Out()));
    const float colour[4] = {0.2f, 0.5f, 1.0f, 0.5f};
    context->ClearRenderTargetView(view.Get(), colour);
    const std::array<uint8_t, 4> expected{encoded(0.2f), encoded(0.5f), 255, Unorm8(0.5f)};
    const std::vector<uint8_t> read = ReadTexture(target.Get(), 0, 8 * 4, device, context);
    ASSERT_EQ(8u * 8u * 4u, read.size());
    for (size_t i = 0; i < read.size(); ++i)
        ASSERT_LE(std::abs(int(read[i]) - int(expected[i % 4])), 1) << "byte " << i;
}

namespace
{
TEST_F(VulkanDeviceTest, ClearThroughAnSrgbViewStoresTheEncodedColour)
{
    ExpectSrgbClearEncoded(mDevice, mContext);
    // The recording device keeps the same bytes.
    ASSERT_TRUE(UseTestRenderDevice("recording"));
    Ref<ID3D11Device1> recording;
    Ref<ID3D11DeviceContext1> recordingContext;
    const HRESULT made = MakeDevice(recording.Out(), recordingContext.Out());
    ASSERT_TRUE(UseTestRenderDevice("vulkan"));
    ASSERT_EQ(S_OK, made);
    ExpectSrgbClearEncoded(recording.Get(), recordingContext.Get());
}

TEST_F(VulkanDeviceTest, SrgbViewsOfAStorageTextureLeaveOutTheStoreTheirFormatCannotDo)
{
    // sRGB formats cannot be stored to: views in them of a texture that is also an unordered-access
    // target are made without that use, while a UNORM view keeps it. The layer has nothing to say
    // (the fixture checks), and the sRGB target still encodes what it is cleared to.
    const D3D11_TEXTURE2D_DESC desc =
        Texture2D(8, 8, DXGI_FORMAT_R8G8B8A8_TYPELESS, D3D11_USAGE_DEFAULT,
                  D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS, 0);
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, texture.Out()));
    D3D11_RENDER_TARGET_VIEW_DESC targetDesc{};
    targetDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    targetDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
    Ref<ID3D11RenderTargetView> target;
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(texture.Get(), &targetDesc, target.Out()));
    D3D11_SHADER_RESOURCE_VIEW_DESC resourceDesc{};
    resourceDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    resourceDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    resourceDesc.Texture2D.MipLevels = 1;
    Ref<ID3D11ShaderResourceView> resource;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(texture.Get(), &resourceDesc, resource.Out()));
    D3D11_UNORDERED_ACCESS_VIEW_DESC storeDesc{};
    storeDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    storeDesc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2D;
    Ref<ID3D11UnorderedAccessView> store;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(texture.Get(), &storeDesc, store.Out()));
    const float colour[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    mContext->ClearRenderTargetView(target.Get(), colour);
    const std::vector<uint8_t> read = ReadTexture(texture.Get(), 0, 8 * 4, mDevice, mContext);
    ASSERT_EQ(8u * 8u * 4u, read.size());
    // Linear 0.5 encodes as 0.7354, 188 of 255.
    EXPECT_NEAR(read[0], 188, 1);
    EXPECT_EQ(read[3], 255);
}

TEST_F(VulkanDeviceTest, ClearReachesOnlyTheViewedMip)
{
    const D3D11_TEXTURE2D_DESC desc =
        Texture2D(16, 16, DXGI_FORMAT_B8G8R8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 3);
    Ref<ID3D11Texture2D> target;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, target.Out()));
    Ref<ID3D11RenderTargetView> mips[3];
    for (UINT mip = 0; mip < 3; ++mip)
    {
        D3D11_RENDER_TARGET_VIEW_DESC view{};
        view.Format = desc.Format;
        view.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
        view.Texture2D.MipSlice = mip;
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(target.Get(), &view, mips[mip].Out()));
        const float colour[4] = {0.2f * static_cast<float>(mip + 1), 0.0f, 1.0f, 1.0f};
        mContext->ClearRenderTargetView(mips[mip].Get(), colour);
    }
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    mContext->ClearRenderTargetView(mips[1].Get(), red);
    // B8G8R8A8: blue first in memory.
    EXPECT_TRUE(EveryPixelIs(ReadTexture(target.Get(), 0, 16 * 4), {255, 0, Unorm8(0.2f), 255}));
    EXPECT_TRUE(EveryPixelIs(ReadTexture(target.Get(), 1, 8 * 4), {0, 0, 255, 255}));
    EXPECT_TRUE(EveryPixelIs(ReadTexture(target.Get(), 2, 4 * 4), {255, 0, Unorm8(0.6f), 255}));
}

TEST_F(VulkanDeviceTest, DepthClearReadsBackThroughATypelessTexture)
{
    const D3D11_TEXTURE2D_DESC desc =
        Texture2D(8, 8, DXGI_FORMAT_R32_TYPELESS, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL, 0);
    Ref<ID3D11Texture2D> depth;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, depth.Out()));
    D3D11_DEPTH_STENCIL_VIEW_DESC viewDesc{};
    viewDesc.Format = DXGI_FORMAT_D32_FLOAT;
    viewDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    Ref<ID3D11DepthStencilView> view;
    ASSERT_EQ(S_OK, mDevice->CreateDepthStencilView(depth.Get(), &viewDesc, view.Out()));
    for (float value : {0.25f, 1.0f})
    {
        mContext->ClearDepthStencilView(view.Get(), D3D11_CLEAR_DEPTH, value, 0);
        D3D11_TEXTURE2D_DESC readable = desc;
        readable.Format = DXGI_FORMAT_R32_FLOAT;
        readable.Usage = D3D11_USAGE_STAGING;
        readable.BindFlags = 0;
        readable.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        Ref<ID3D11Texture2D> staging;
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&readable, nullptr, staging.Out()));
        mContext->CopyResource(staging.Get(), depth.Get());
        D3D11_MAPPED_SUBRESOURCE mapped{};
        ASSERT_EQ(S_OK, mContext->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped));
        for (UINT row = 0; row < 8; ++row)
            for (UINT column = 0; column < 8; ++column)
            {
                float stored = 0.0f;
                std::memcpy(&stored,
                            static_cast<const uint8_t*>(mapped.pData) + row * mapped.RowPitch + column * sizeof(float),
                            sizeof(float));
                ASSERT_EQ(value, stored) << row << "," << column;
            }
        mContext->Unmap(staging.Get(), 0);
    }
}

TEST_F(VulkanDeviceTest, UpdatedBoxAndCopiedRegionLandWhereAsked)
{
    constexpr UINT kSide = 16;
    std::vector<uint8_t> initial(kSide * kSide * 4);
    for (size_t i = 0; i < initial.size(); ++i)
        initial[i] = static_cast<uint8_t>(i * 7);
    D3D11_SUBRESOURCE_DATA data{initial.data(), kSide * 4, 0};
    const D3D11_TEXTURE2D_DESC desc =
        Texture2D(kSide, kSide, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0);
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &data, texture.Out()));
    EXPECT_EQ(initial, ReadTexture(texture.Get(), 0, kSide * 4));

    // A box of 8 x 4 texels from rows 100 bytes apart.
    const D3D11_BOX box{4, 2, 0, 12, 6, 1};
    std::vector<uint8_t> rows(100 * 4, 0);
    for (UINT row = 0; row < 4; ++row)
        for (UINT byte = 0; byte < 8 * 4; ++byte)
            rows[row * 100 + byte] = static_cast<uint8_t>(200 + row + byte);
    mContext->UpdateSubresource(texture.Get(), 0, &box, rows.data(), 100, 0);
    std::vector<uint8_t> expected = initial;
    for (UINT row = 0; row < 4; ++row)
        std::memcpy(expected.data() + ((2 + row) * kSide + 4) * 4, rows.data() + row * 100, 8 * 4);
    EXPECT_EQ(expected, ReadTexture(texture.Get(), 0, kSide * 4));

    // That box copied to (0, 10) of a second texture holding the initial bytes.
    Ref<ID3D11Texture2D> second;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &data, second.Out()));
    mContext->CopySubresourceRegion(second.Get(), 0, 0, 10, 0, texture.Get(), 0, &box);
    std::vector<uint8_t> copied = initial;
    for (UINT row = 0; row < 4; ++row)
        std::memcpy(copied.data() + ((10 + row) * kSide) * 4, rows.data() + row * 100, 8 * 4);
    EXPECT_EQ(copied, ReadTexture(second.Get(), 0, kSide * 4));
}

TEST_F(VulkanDeviceTest, BlockCompressedMipsPassThroughWhole)
{
    // BC1: 8 bytes per 4 x 4 block. Mips of 16, 8, 4, 2 and 1 texels: 4, 2, 1, 1 and 1 blocks a row.
    D3D11_TEXTURE2D_DESC desc =
        Texture2D(16, 16, DXGI_FORMAT_BC1_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 5);
    std::vector<std::vector<uint8_t>> mips;
    std::vector<D3D11_SUBRESOURCE_DATA> data;
    for (UINT mip = 0; mip < 5; ++mip)
    {
        const UINT blocks = std::max(1u, (16u >> mip) / 4);
        std::vector<uint8_t> bytes(blocks * blocks * 8);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(mip * 50 + i);
        mips.push_back(std::move(bytes));
    }
    for (UINT mip = 0; mip < 5; ++mip)
        data.push_back({mips[mip].data(), std::max(1u, (16u >> mip) / 4) * 8, 0});
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, data.data(), texture.Out()));
    for (UINT mip = 0; mip < 5; ++mip)
    {
        const UINT blocks = std::max(1u, (16u >> mip) / 4);
        // ReadTexture reads texel rows; a block row holds four of them, so read the block rows here.
        D3D11_TEXTURE2D_DESC stagingDesc = desc;
        stagingDesc.Usage = D3D11_USAGE_STAGING;
        stagingDesc.BindFlags = 0;
        stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        Ref<ID3D11Texture2D> staging;
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&stagingDesc, nullptr, staging.Out()));
        mContext->CopySubresourceRegion(staging.Get(), mip, 0, 0, 0, texture.Get(), mip, nullptr);
        D3D11_MAPPED_SUBRESOURCE mapped{};
        ASSERT_EQ(S_OK, mContext->Map(staging.Get(), mip, D3D11_MAP_READ, 0, &mapped));
        std::vector<uint8_t> read;
        for (UINT row = 0; row < blocks; ++row)
        {
            const uint8_t* start = static_cast<const uint8_t*>(mapped.pData) + row * mapped.RowPitch;
            read.insert(read.end(), start, start + blocks * 8);
        }
        mContext->Unmap(staging.Get(), mip);
        EXPECT_EQ(mips[mip], read) << "mip " << mip;
    }
}

TEST_F(VulkanDeviceTest, ArraySlicesAreUpdatedAndClearedApart)
{
    // Three slices of two mips: subresource = slice * 2 + mip.
    D3D11_TEXTURE2D_DESC desc = Texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                          D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET, 0, 2);
    desc.ArraySize = 3;
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, texture.Out()));
    D3D11_RENDER_TARGET_VIEW_DESC viewDesc{};
    viewDesc.Format = desc.Format;
    viewDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
    viewDesc.Texture2DArray.MipSlice = 0;
    viewDesc.Texture2DArray.FirstArraySlice = 0;
    viewDesc.Texture2DArray.ArraySize = 3;
    Ref<ID3D11RenderTargetView> all;
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(texture.Get(), &viewDesc, all.Out()));
    viewDesc.Texture2DArray.FirstArraySlice = 2;
    viewDesc.Texture2DArray.ArraySize = 1;
    Ref<ID3D11RenderTargetView> last;
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(texture.Get(), &viewDesc, last.Out()));
    const float grey[4] = {0.2f, 0.2f, 0.2f, 0.2f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    mContext->ClearRenderTargetView(all.Get(), grey);
    mContext->ClearRenderTargetView(last.Get(), white);
    std::vector<uint8_t> update(2 * 2 * 4);
    for (size_t i = 0; i < update.size(); ++i)
        update[i] = static_cast<uint8_t>(i + 1);
    mContext->UpdateSubresource(texture.Get(), 1 * 2 + 1, nullptr, update.data(), 2 * 4, 0);

    const uint8_t g = Unorm8(0.2f);
    for (UINT slice = 0; slice < 3; ++slice)
    {
        const std::array<uint8_t, 4> top =
            slice == 2 ? std::array<uint8_t, 4>{255, 255, 255, 255} : std::array<uint8_t, 4>{g, g, g, g};
        EXPECT_TRUE(EveryPixelIs(ReadTexture(texture.Get(), slice * 2, 4 * 4), top)) << "slice " << slice;
    }
    EXPECT_EQ(update, ReadTexture(texture.Get(), 1 * 2 + 1, 2 * 4));
}

TEST_F(VulkanDeviceTest, BufferUpdateAndCopyRoundTrip)
{
    std::vector<uint8_t> initial(256);
    for (size_t i = 0; i < initial.size(); ++i)
        initial[i] = static_cast<uint8_t>(255 - i);
    D3D11_BUFFER_DESC desc{256, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    D3D11_SUBRESOURCE_DATA data{initial.data(), 0, 0};
    Ref<ID3D11Buffer> buffer;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, &data, buffer.Out()));
    EXPECT_EQ(initial, ReadBuffer(buffer.Get(), 256));

    const uint8_t bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const D3D11_BOX box{20, 0, 0, 32, 1, 1};
    mContext->UpdateSubresource(buffer.Get(), 0, &box, bytes, 0, 0);
    std::vector<uint8_t> expected = initial;
    std::copy(std::begin(bytes), std::end(bytes), expected.begin() + 20);
    EXPECT_EQ(expected, ReadBuffer(buffer.Get(), 256));

    Ref<ID3D11Buffer> second;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, &data, second.Out()));
    const D3D11_BOX source{16, 0, 0, 40, 1, 1};
    mContext->CopySubresourceRegion(second.Get(), 0, 200, 0, 0, buffer.Get(), 0, &source);
    std::vector<uint8_t> copied = initial;
    std::copy(expected.begin() + 16, expected.begin() + 40, copied.begin() + 200);
    EXPECT_EQ(copied, ReadBuffer(second.Get(), 256));
}

TEST_F(VulkanDeviceTest, EachDiscardMapOfAConstantBufferHandsOutANewOffset)
{
    D3D11_BUFFER_DESC desc{64, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
    Ref<ID3D11Buffer> constants;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, constants.Out()));
    std::set<uint64_t> offsets;
    for (uint8_t draw = 1; draw <= 3; ++draw)
    {
        D3D11_MAPPED_SUBRESOURCE mapped{};
        ASSERT_EQ(S_OK, mContext->Map(constants.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
        std::memset(mapped.pData, draw, 64);
        mContext->Unmap(constants.Get(), 0);
        uint64_t offset = 0;
        ASSERT_TRUE(vkdev::CurrentDynamicOffset(constants.Get(), offset));
        // Dynamic uniform offsets keep the device's alignment, which is at most 256.
        EXPECT_EQ(0u, offset % 256);
        offsets.insert(offset);
        // What a copy reads is what this map wrote, not an earlier slice.
        EXPECT_EQ(std::vector<uint8_t>(64, draw), ReadBuffer(constants.Get(), 64)) << int(draw);
    }
    EXPECT_EQ(3u, offsets.size());
    // A no-overwrite map stays where the last discard went.
    uint64_t before = 0;
    ASSERT_TRUE(vkdev::CurrentDynamicOffset(constants.Get(), before));
    D3D11_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(S_OK, mContext->Map(constants.Get(), 0, D3D11_MAP_WRITE_NO_OVERWRITE, 0, &mapped));
    mContext->Unmap(constants.Get(), 0);
    uint64_t after = 0;
    ASSERT_TRUE(vkdev::CurrentDynamicOffset(constants.Get(), after));
    EXPECT_EQ(before, after);
}

TEST_F(VulkanDeviceTest, DiscardMapsGoRoundTheRingWithoutLosingWrites)
{
    D3D11_BUFFER_DESC desc{16, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
    Ref<ID3D11Buffer> constants;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, constants.Out()));
    D3D11_BUFFER_DESC copyDesc{16 * 200, D3D11_USAGE_DEFAULT, 0, 0, 0, 0};
    Ref<ID3D11Buffer> gathered;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&copyDesc, nullptr, gathered.Out()));
    // More maps than slices, each copied out by recorded work before the next.
    std::vector<uint8_t> expected(16 * 200);
    for (UINT i = 0; i < 200; ++i)
    {
        D3D11_MAPPED_SUBRESOURCE mapped{};
        ASSERT_EQ(S_OK, mContext->Map(constants.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
        std::memset(mapped.pData, static_cast<int>(i), 16);
        std::memset(expected.data() + i * 16, static_cast<int>(i), 16);
        mContext->Unmap(constants.Get(), 0);
        mContext->CopySubresourceRegion(gathered.Get(), 0, i * 16, 0, 0, constants.Get(), 0, nullptr);
    }
    EXPECT_EQ(expected, ReadBuffer(gathered.Get(), 16 * 200));
}

TEST_F(VulkanDeviceTest, DiscardMapsOfABufferReadThroughViewsStayInPlaceAndLoseNoWrite)
{
    D3D11_BUFFER_DESC desc{
        64, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_SHADER_RESOURCE, D3D11_CPU_ACCESS_WRITE, 0, 0};
    Ref<ID3D11Buffer> buffer;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, buffer.Out()));
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc{};
    viewDesc.Format = DXGI_FORMAT_R32_UINT;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
    viewDesc.Buffer = D3D11_BUFFER_SRV{{0}, {16}};
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(buffer.Get(), &viewDesc, view.Out()));
    D3D11_BUFFER_DESC copyDesc{64 * 5, D3D11_USAGE_DEFAULT, 0, 0, 0, 0};
    Ref<ID3D11Buffer> gathered;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&copyDesc, nullptr, gathered.Out()));
    std::vector<uint8_t> expected(64 * 5);
    for (UINT i = 0; i < 5; ++i)
    {
        D3D11_MAPPED_SUBRESOURCE mapped{};
        ASSERT_EQ(S_OK, mContext->Map(buffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
        std::memset(mapped.pData, static_cast<int>(i + 1), 64);
        std::memset(expected.data() + i * 64, static_cast<int>(i + 1), 64);
        mContext->Unmap(buffer.Get(), 0);
        uint64_t offset = 1;
        ASSERT_TRUE(vkdev::CurrentDynamicOffset(buffer.Get(), offset));
        EXPECT_EQ(0u, offset) << "the place the view names, at map " << i;
        mContext->CopySubresourceRegion(gathered.Get(), 0, i * 64, 0, 0, buffer.Get(), 0, nullptr);
    }
    EXPECT_EQ(expected, ReadBuffer(gathered.Get(), 64 * 5));
}

TEST_F(VulkanDeviceTest, StagingReadWaitsForTheFrameAndDoNotWaitSaysStillDrawing)
{
    const D3D11_TEXTURE2D_DESC desc =
        Texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0);
    Ref<ID3D11Texture2D> target;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, target.Out()));
    Ref<ID3D11RenderTargetView> view;
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(target.Get(), nullptr, view.Out()));
    D3D11_TEXTURE2D_DESC stagingDesc = desc;
    stagingDesc.Usage = D3D11_USAGE_STAGING;
    stagingDesc.BindFlags = 0;
    stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    Ref<ID3D11Texture2D> staging;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&stagingDesc, nullptr, staging.Out()));
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    mContext->ClearRenderTargetView(view.Get(), green);
    mContext->CopyResource(staging.Get(), target.Get());
    // Nothing was submitted yet: the copy cannot have run.
    D3D11_MAPPED_SUBRESOURCE mapped{};
    EXPECT_EQ(DXGI_ERROR_WAS_STILL_DRAWING,
              mContext->Map(staging.Get(), 0, D3D11_MAP_READ, D3D11_MAP_FLAG_DO_NOT_WAIT, &mapped));
    ASSERT_EQ(S_OK, mContext->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped));
    std::vector<uint8_t> row(static_cast<const uint8_t*>(mapped.pData), static_cast<const uint8_t*>(mapped.pData) + 16);
    mContext->Unmap(staging.Get(), 0);
    EXPECT_TRUE(EveryPixelIs(row, {0, 255, 0, 255}));
}

TEST_F(VulkanDeviceTest, EventQueryCompletesWithItsSubmission)
{
    D3D11_QUERY_DESC desc{D3D11_QUERY_EVENT, 0};
    Ref<ID3D11Query> query;
    ASSERT_EQ(S_OK, mDevice->CreateQuery(&desc, query.Out()));
    const D3D11_TEXTURE2D_DESC textureDesc =
        Texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0);
    Ref<ID3D11Texture2D> target;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&textureDesc, nullptr, target.Out()));
    Ref<ID3D11RenderTargetView> view;
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(target.Get(), nullptr, view.Out()));
    const float colour[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    mContext->ClearRenderTargetView(view.Get(), colour);
    mContext->End(query.Get());
    BOOL done = FALSE;
    // Not flushed: the work never reached the GPU.
    EXPECT_EQ(S_FALSE, mContext->GetData(query.Get(), &done, sizeof(done), D3D11_ASYNC_GETDATA_DONOTFLUSH));
    HRESULT result = S_FALSE;
    for (int poll = 0; poll < 1000000 && result == S_FALSE; ++poll)
        result = mContext->GetData(query.Get(), &done, sizeof(done), 0);
    EXPECT_EQ(S_OK, result);
    EXPECT_EQ(TRUE, done);
    // A size that fits no query is the recorder's to refuse, before the device sees it.
    EXPECT_EQ(E_INVALIDARG, mContext->GetData(query.Get(), &done, 3, 0));
    EXPECT_EQ(1u, d3d11rec::Messages().size());
    d3d11rec::ClearMessages();
}

// A headless swap chain of 40 x 24 over a device, through its adapter's factory, and a view of its
// back buffer.
void MakeSwapChain(ID3D11Device1* device, Ref<IDXGISwapChain1>& swapChain, Ref<ID3D11RenderTargetView>& view)
{
    IDXGIDevice* dxgi = nullptr;
    ASSERT_EQ(S_OK, device->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgi)));
    IDXGIAdapter* adapter = nullptr;
    ASSERT_EQ(S_OK, dxgi->GetAdapter(&adapter));
    dxgi->Release();
    IDXGIFactory2* factory = nullptr;
    ASSERT_EQ(S_OK, adapter->GetParent(IID_IDXGIFactory2, reinterpret_cast<void**>(&factory)));
    adapter->Release();
    DXGI_SWAP_CHAIN_DESC1 desc{};
    desc.Width = 40;
    desc.Height = 24;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 2;
    const HRESULT made = factory->CreateSwapChainForHwnd(device, 1, &desc, nullptr, nullptr, swapChain.Out());
    factory->Release();
    ASSERT_EQ(S_OK, made);
    Ref<ID3D11Texture2D> backBuffer;
    ASSERT_EQ(S_OK, swapChain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(backBuffer.Out())));
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(backBuffer.Get(), nullptr, view.Out()));
}

// The colour type byte of a PNG file's header (2 RGB, 6 RGBA); -1 when the file is too short.
int PngColourType(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    char header[26] = {};
    return in.read(header, sizeof(header)) ? static_cast<unsigned char>(header[25]) : -1;
}

// Clears and presents twice, the second present dumped: the picture is the second clear's colour as
// a screen shows it, an RGB file whatever alpha the clear left (0 here, as the engine's background).
void ExpectSecondPresentDumped(ID3D11Device1* device, ID3D11DeviceContext1* context, const char* name)
{
    Ref<IDXGISwapChain1> swapChain;
    Ref<ID3D11RenderTargetView> view;
    MakeSwapChain(device, swapChain, view);
    ASSERT_TRUE(swapChain && view);
    const std::string file =
        (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name + ".png")).string();
    d3d11choice::ClearFrameDumps();
    d3d11choice::FrameDump dump;
    ASSERT_TRUE(d3d11choice::ParseFrameDump("2:" + file, dump));
    d3d11choice::AddFrameDump(dump);
    const float first[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float second[4] = {0.2f, 0.4f, 0.6f, 0.0f};
    context->ClearRenderTargetView(view.Get(), first);
    ASSERT_EQ(S_OK, swapChain->Present(0, 0));
    EXPECT_FALSE(std::filesystem::exists(file));
    context->ClearRenderTargetView(view.Get(), second);
    ASSERT_EQ(S_OK, swapChain->Present(0, 0));
    d3d11choice::ClearFrameDumps();

    image::RgbaImage picture;
    std::string error;
    ASSERT_TRUE(image::ReadPngFile(file, picture, error)) << error;
    EXPECT_EQ(40u, picture.width);
    EXPECT_EQ(24u, picture.height);
    EXPECT_TRUE(EveryPixelIs(picture.pixels, {Unorm8(0.2f), Unorm8(0.4f), Unorm8(0.6f), 255}));
    EXPECT_EQ(2, PngColourType(file));
    std::filesystem::remove(file);
}

TEST_F(VulkanDeviceTest, FrameDumpWritesTheBackBufferOfTheAskedPresent)
{
    ExpectSecondPresentDumped(mDevice, mContext, "vulkan_frame");
}

TEST_F(VulkanDeviceTest, RecordingDeviceDumpsItsClearsToo)
{
    ASSERT_TRUE(UseTestRenderDevice("recording"));
    {
        Ref<ID3D11Device1> recording;
        Ref<ID3D11DeviceContext1> recordingContext;
        ASSERT_EQ(S_OK, MakeDevice(recording.Out(), recordingContext.Out()));
        ExpectSecondPresentDumped(recording.Get(), recordingContext.Get(), "recording_frame");
    }
    ASSERT_TRUE(UseTestRenderDevice("vulkan"));
}

TEST(FrameDumpOption, ReadsPresentAndFile)
{
    struct Case
    {
        const char* text;
        bool accepted;
        uint32_t present;
        const char* file;
    };
    const Case cases[] = {
        {"30:road.png", true, 30, "road.png"},
        {"1:a:b.png", true, 1, "a:b.png"},
        {"0:x.png", false, 0, ""},
        {":x.png", false, 0, ""},
        {"3:", false, 0, ""},
        {"x:y", false, 0, ""},
        {"-1:y.png", false, 0, ""},
        {"12", false, 0, ""},
        {"99999999999:y", false, 0, ""},
    };
    for (const Case& c : cases)
    {
        d3d11choice::FrameDump dump;
        EXPECT_EQ(c.accepted, d3d11choice::ParseFrameDump(c.text, dump)) << c.text;
        if (c.accepted)
        {
            EXPECT_EQ(c.present, dump.present) << c.text;
            EXPECT_EQ(c.file, dump.file) << c.text;
        }
    }
}
} // namespace
} // namespace vktest

namespace vktest
{
// A texture made without data reads back as zeros in every subresource, as on the recording device,
// even where a texture released just before left its bytes in the memory it may be given.
TEST_F(VulkanDeviceTest, TexturesMadeWithoutDataStartAsZeros)
{
    struct Case
    {
        DXGI_FORMAT format;
        UINT bind;
        UINT mips;
        UINT bytesPerBlock; // of a 4 x 4 block when compressed, else of a texel
        bool compressed;
    };
    const Case cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE, 3, 4, false},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE, 1, 4, false},
        {DXGI_FORMAT_R32_FLOAT, D3D11_BIND_UNORDERED_ACCESS, 2, 4, false},
        {DXGI_FORMAT_BC1_UNORM, D3D11_BIND_SHADER_RESOURCE, 3, 8, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " bind " << c.bind);
        const D3D11_TEXTURE2D_DESC desc = Texture2D(32, 32, c.format, D3D11_USAGE_DEFAULT, c.bind, 0, c.mips);
        {
            // A texture of the same size filled with a pattern, released before the one under test.
            std::vector<uint8_t> pattern(32 * 32 * 4, 0xab);
            std::vector<D3D11_SUBRESOURCE_DATA> data(c.mips, {pattern.data(), 32 * 4, 0});
            Ref<ID3D11Texture2D> earlier;
            ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, data.data(), earlier.Out()));
            mContext->Flush();
        }
        Ref<ID3D11Texture2D> texture;
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, texture.Out()));
        for (UINT mip = 0; mip < c.mips; ++mip)
        {
            const UINT edge = 32u >> mip;
            const UINT rows = c.compressed ? std::max(1u, edge / 4) : edge;
            const UINT rowBytes = (c.compressed ? std::max(1u, edge / 4) : edge) * c.bytesPerBlock;
            D3D11_TEXTURE2D_DESC stagingDesc = desc;
            stagingDesc.Usage = D3D11_USAGE_STAGING;
            stagingDesc.BindFlags = 0;
            stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
            Ref<ID3D11Texture2D> staging;
            ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&stagingDesc, nullptr, staging.Out()));
            mContext->CopySubresourceRegion(staging.Get(), mip, 0, 0, 0, texture.Get(), mip, nullptr);
            D3D11_MAPPED_SUBRESOURCE mapped{};
            ASSERT_EQ(S_OK, mContext->Map(staging.Get(), mip, D3D11_MAP_READ, 0, &mapped));
            size_t nonZero = 0;
            for (UINT row = 0; row < rows; ++row)
            {
                const uint8_t* start = static_cast<const uint8_t*>(mapped.pData) + row * mapped.RowPitch;
                nonZero +=
                    static_cast<size_t>(std::count_if(start, start + rowBytes, [](uint8_t b) { return b != 0; }));
            }
            mContext->Unmap(staging.Get(), mip);
            EXPECT_EQ(nonZero, 0u) << "mip " << mip;
        }
    }
}
} // namespace vktest
