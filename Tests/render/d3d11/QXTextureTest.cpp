#include "render/d3d11/QXTexture_DX11.h"

#include "core/memory/VHAllocator.h"
#include "render/GFXContextFixture.h"
#include "render/GFXPlatform.h"
#include "render/d3d11/SurfaceFormatTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

class QXTextureTest : public GFXStartedContextFixture
{
protected:
    static QXTextureCreateParams Params(int32_t layout, int32_t format, uint16_t width, uint16_t height,
                                        int32_t usage = eResourceUsage_Static)
    {
        QXTextureCreateParams params;
        params.mTextureLayout = layout;
        params.mSurfaceFormat = format;
        params.mWidth = width;
        params.mHeight = height;
        params.mResourceUsage = usage;
        params.mSurfaceGamma = eSurfaceGamma_Linear;
        return params;
    }

    static uint64_t TotalBytes() { return GetGPUMemoryStats().mTotal.load(); }
    static uint64_t CategoryBytes(uint32_t category) { return GetGPUMemoryStats().mCategory[category].load(); }

    static D3D11_TEXTURE2D_DESC Desc2D(const QXTexture_DX11& texture)
    {
        D3D11_TEXTURE2D_DESC desc{};
        static_cast<ID3D11Texture2D*>(texture.GetD3DTexture())->GetDesc(&desc);
        return desc;
    }

    ID3D11Device1* Device() const { return mpContext->mpDevice; }
};

TEST_F(QXTextureTest, CreatesTheWholeChainAndCountsItsMemory)
{
    {
        QXTexture_DX11 texture;
        ASSERT_TRUE(texture.CreateFromParams(Params(eTextureLayout_2D, eSurface_RGBA8, 16, 16)));
        EXPECT_TRUE(texture.HasD3DTexture());
        EXPECT_EQ(texture.mNumMipLevels, 5u);
        EXPECT_EQ(texture.mNumMipLevelsAllocated, 5u);
        EXPECT_EQ(texture.GetBindFlags(), static_cast<uint32_t>(D3D11_BIND_SHADER_RESOURCE));
        const D3D11_TEXTURE2D_DESC desc = Desc2D(texture);
        EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_TYPELESS);
        EXPECT_EQ(desc.MipLevels, 5u);
        EXPECT_EQ(desc.Usage, D3D11_USAGE_DEFAULT);
        EXPECT_EQ(texture.mGPUMemory.mCategory, static_cast<uint32_t>(eGPUMemory_MiscTexture));
        EXPECT_EQ(TotalBytes(), 1364u);
        EXPECT_EQ(CategoryBytes(eGPUMemory_MiscTexture), 1364u);

        // Moving it to another category keeps the total.
        AccountTextureMemory(texture, eGPUMemory_DiffuseTexture);
        EXPECT_EQ(CategoryBytes(eGPUMemory_MiscTexture), 0u);
        EXPECT_EQ(CategoryBytes(eGPUMemory_DiffuseTexture), 1364u);
        EXPECT_EQ(TotalBytes(), 1364u);
    }
    EXPECT_EQ(TotalBytes(), 0u);
}

TEST_F(QXTextureTest, SkippedMipsKeepWholeBlocks)
{
    QXTexture_DX11 texture;
    texture.mSurfaceFormat = eSurface_DXT1;
    texture.mWidth = 4;
    texture.mHeight = 4;
    texture.mNumMipLevels = 3;
    ASSERT_TRUE(texture.CreateD3DTexture(nullptr, 2));
    const D3D11_TEXTURE2D_DESC desc = Desc2D(texture);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Height, 4u);
    EXPECT_EQ(desc.MipLevels, 1u);
    EXPECT_EQ(texture.mNumMipLevelsAllocated, 1u);
    EXPECT_EQ(texture.mGPUMemory.mSize, 8u);
    EXPECT_EQ(TotalBytes(), 8u);

    // Re-created whole, the counted bytes follow.
    ASSERT_TRUE(texture.CreateD3DTexture(nullptr, 0));
    EXPECT_EQ(texture.mNumMipLevelsAllocated, 3u);
    EXPECT_EQ(TotalBytes(), 24u);
}

TEST_F(QXTextureTest, CreationFailuresLeaveNoTexture)
{
    struct Case
    {
        const char* what;
        QXTextureCreateParams params;
    };
    QXTextureCreateParams bc7 = Params(eTextureLayout_2D, eSurface_BC7, 16, 16);
    QXTextureCreateParams layout = Params(7, eSurface_RGBA8, 16, 16);
    QXTextureCreateParams samples = Params(eTextureLayout_2D, eSurface_RGBA8, 16, 16, eResourceUsage_RenderTarget);
    samples.mSurfaceMultisample = 9;
    const Case cases[] = {{"BC7", bc7}, {"layout 7", layout}, {"multisample 9", samples}};
    for (const Case& c : cases)
    {
        QXTexture_DX11 texture;
        EXPECT_FALSE(texture.CreateFromParams(c.params)) << c.what;
        EXPECT_FALSE(texture.HasD3DTexture()) << c.what;
        EXPECT_EQ(TotalBytes(), 0u) << c.what;
    }
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::Texture2D), 0u);

    // A device refusal of a re-creation: the old texture and its bytes are gone too.
    QXTexture_DX11 refused;
    ASSERT_TRUE(refused.CreateFromParams(Params(eTextureLayout_2D, eSurface_RGBA8, 16, 16)));
    EXPECT_EQ(TotalBytes(), 1364u);
    d3d11rec::FailNthCreation(d3d11rec::ObjectKind::Texture2D, 1);
    EXPECT_FALSE(refused.CreateD3DTexture(nullptr, 0));
    EXPECT_FALSE(refused.HasD3DTexture());
    EXPECT_EQ(refused.mNumMipLevelsAllocated, 0u);
    EXPECT_EQ(TotalBytes(), 0u);
}

TEST_F(QXTextureTest, ShaderViewsAreMadeOnceAndClampedToAllocatedMips)
{
    QXTexture_DX11 texture;
    QXTextureCreateParams params = Params(eTextureLayout_2D, eSurface_RGBA8, 64, 64);
    texture.CreateFromParams(params);
    texture.ReleaseD3DTexture();
    ASSERT_TRUE(texture.EnsureD3DTexture(3));
    EXPECT_EQ(texture.mNumMipLevelsAllocated, 3u);

    QXTextureViewParams key;
    key.mFirstMip = 0;
    key.mMipCount = 255;
    ID3D11ShaderResourceView* view = texture.GetShaderResourceView(Device(), key, true);
    ASSERT_NE(view, nullptr);
    D3D11_SHADER_RESOURCE_VIEW_DESC desc{};
    view->GetDesc(&desc);
    EXPECT_EQ(desc.ViewDimension, D3D11_SRV_DIMENSION_TEXTURE2D);
    EXPECT_EQ(desc.Texture2D.MostDetailedMip, 0u);
    EXPECT_EQ(desc.Texture2D.MipLevels, 3u);
    EXPECT_EQ(texture.GetShaderResourceView(Device(), key, true), view);
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::ShaderResourceView), 1u);

    // No render-target or depth bind flags: no view and no device call.
    EXPECT_EQ(texture.GetRenderTargetView(Device(), 0, 0, false), nullptr);
    EXPECT_EQ(texture.GetDepthStencilView(Device(), 0, 0), nullptr);
    EXPECT_EQ(texture.GetUnorderedAccessView(Device(), key), nullptr);
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::RenderTargetView), 0u);
}

TEST_F(QXTextureTest, SRGBViewsOnlyForFormatsWithAVariant)
{
    struct Case
    {
        int32_t format;
        int32_t gamma;
        DXGI_FORMAT expected;
    };
    const Case cases[] = {
        {eSurface_RGBA8, eSurfaceGamma_sRGB, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
        {eSurface_RGBA8, eSurfaceGamma_Linear, DXGI_FORMAT_R8G8B8A8_UNORM},
        {eSurface_DXT1, eSurfaceGamma_sRGB, DXGI_FORMAT_BC1_UNORM_SRGB},
        {eSurface_DXT5A, eSurfaceGamma_sRGB, DXGI_FORMAT_BC4_UNORM},
    };
    for (const Case& c : cases)
    {
        QXTexture_DX11 texture;
        QXTextureCreateParams params = Params(eTextureLayout_2D, c.format, 16, 16);
        params.mSurfaceGamma = c.gamma;
        ASSERT_TRUE(texture.CreateFromParams(params));
        ID3D11ShaderResourceView* view = texture.GetShaderResourceView(Device(), QXTextureViewParams(), true);
        ASSERT_NE(view, nullptr) << c.format;
        D3D11_SHADER_RESOURCE_VIEW_DESC desc{};
        view->GetDesc(&desc);
        EXPECT_EQ(desc.Format, c.expected) << c.format << " gamma " << c.gamma;
    }
}

TEST_F(QXTextureTest, DepthStencilTargetsAndTheirStencilPlane)
{
    QXTexture_DX11 texture;
    ASSERT_TRUE(texture.CreateFromParams(
        Params(eTextureLayout_2D, eSurface_DepthStencil32, 32, 32, eResourceUsage_RenderTarget)));
    EXPECT_EQ(texture.GetBindFlags(), static_cast<uint32_t>(D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE));
    EXPECT_EQ(texture.mGPUMemory.mCategory, static_cast<uint32_t>(eGPUMemory_RenderTarget));
    QXTextureViewParams key;
    D3D11_SHADER_RESOURCE_VIEW_DESC desc{};
    texture.GetShaderResourceView(Device(), key, false)->GetDesc(&desc);
    EXPECT_EQ(desc.Format, DXGI_FORMAT_R24_UNORM_X8_TYPELESS);
    key.mFlags = QXTextureViewParams::eFlag_AlternateFormat;
    texture.GetShaderResourceView(Device(), key, false)->GetDesc(&desc);
    EXPECT_EQ(desc.Format, DXGI_FORMAT_X24_TYPELESS_G8_UINT);
    ID3D11DepthStencilView* depth = texture.GetDepthStencilView(Device(), 0, 0);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(texture.GetDepthStencilView(Device(), 0, 0), depth);
    D3D11_DEPTH_STENCIL_VIEW_DESC depthDesc{};
    depth->GetDesc(&depthDesc);
    EXPECT_EQ(depthDesc.Format, DXGI_FORMAT_D24_UNORM_S8_UINT);

    // 32-bit float depth with 8-bit stencil: one typeless texture serves the depth view and both
    // shader views.
    QXTexture_DX11 floatDepth;
    ASSERT_TRUE(floatDepth.CreateFromParams(
        Params(eTextureLayout_2D, eSurface_Depth32F_Stencil8, 32, 32, eResourceUsage_RenderTarget)));
    EXPECT_EQ(Desc2D(floatDepth).Format, DXGI_FORMAT_R32G8X24_TYPELESS);
    EXPECT_NE(floatDepth.GetDepthStencilView(Device(), 0, 0), nullptr);
    EXPECT_NE(floatDepth.GetShaderResourceView(Device(), QXTextureViewParams(), false), nullptr);
    EXPECT_NE(floatDepth.GetShaderResourceView(Device(), key, false), nullptr);
}

TEST_F(QXTextureTest, RenderTargetViewsPerMipAndSlice)
{
    QXTexture_DX11 texture;
    QXTextureCreateParams params = Params(eTextureLayout_Cube, eSurface_RGBA8, 32, 32, eResourceUsage_RenderTarget);
    params.mSurfaceGamma = eSurfaceGamma_sRGB;
    ASSERT_TRUE(texture.CreateFromParams(params));
    EXPECT_NE(texture.GetBindFlags() & D3D11_BIND_RENDER_TARGET, 0u);
    ID3D11RenderTargetView* face3 = texture.GetRenderTargetView(Device(), 1, 3, true);
    ASSERT_NE(face3, nullptr);
    D3D11_RENDER_TARGET_VIEW_DESC desc{};
    face3->GetDesc(&desc);
    EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
    EXPECT_EQ(desc.ViewDimension, D3D11_RTV_DIMENSION_TEXTURE2DARRAY);
    EXPECT_EQ(desc.Texture2DArray.MipSlice, 1u);
    EXPECT_EQ(desc.Texture2DArray.FirstArraySlice, 3u);
    EXPECT_EQ(desc.Texture2DArray.ArraySize, 1u);
    EXPECT_EQ(texture.GetRenderTargetView(Device(), 1, 3, true), face3);
    EXPECT_NE(texture.GetRenderTargetView(Device(), 1, 3, false), face3);
    EXPECT_EQ(texture.mRTViews.GetSize(), 2);

    // Releasing the device texture drops every view.
    texture.ReleaseD3DTexture();
    EXPECT_EQ(texture.mRTViews.GetSize(), 0);
    EXPECT_EQ(texture.mNumMipLevelsAllocated, 0u);
}

TEST_F(QXTextureTest, SwapTakesTheOtherTexturesDeviceObjects)
{
    QXTexture_DX11 a;
    QXTexture_DX11 b;
    ASSERT_TRUE(a.CreateFromParams(Params(eTextureLayout_2D, eSurface_RGBA8, 8, 8)));
    ASSERT_TRUE(b.CreateFromParams(Params(eTextureLayout_2D, eSurface_RGBA8, 16, 16)));
    ID3D11Resource* bTexture = b.GetD3DTexture();
    ID3D11ShaderResourceView* bView = b.GetShaderResourceView(Device(), QXTextureViewParams(), false);
    a.SwapD3DTexture(b);
    EXPECT_EQ(a.GetD3DTexture(), bTexture);
    EXPECT_FALSE(b.HasD3DTexture());
    ASSERT_EQ(a.mSRViews.GetSize(), 1);
    EXPECT_EQ(a.mSRViews[0].mpView, bView);
    EXPECT_EQ(b.mSRViews.GetSize(), 0);
}

TEST_F(QXTextureTest, LockedSurfaceIsUploadedWhenTheLockEnds)
{
    QXTexture_DX11 texture;
    ASSERT_TRUE(texture.CreateFromParams(Params(eTextureLayout_2D, eSurface_RGBA8, 8, 4)));
    QXTextureLockParams request;
    request.mSurfaceFormat = eSurface_RGBA8;
    request.mMipLevel = 1;
    request.mUpload = true;
    QXTextureLockedRegion region;
    ASSERT_TRUE(texture.LockRegion(region, request));
    ASSERT_NE(region.mpData, nullptr);
    EXPECT_EQ(region.mpAllocator, GetDefaultAllocator());
    EXPECT_EQ(region.mRowPitch, 16u);
    EXPECT_EQ(region.mSlicePitch, 32u);
    std::vector<uint8_t> bytes(32);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    std::memcpy(region.mpData, bytes.data(), bytes.size());
    texture.UploadRegion(region);
    EXPECT_EQ(region.mpData, nullptr);
    EXPECT_EQ(d3d11rec::ReadBack(texture.GetD3DTexture(), 1), bytes);

    // Refused requests: a mip outside the chain's 32 levels, and a level that is not allocated.
    request.mMipLevel = 32;
    EXPECT_FALSE(texture.LockRegion(region, request));
    texture.ReleaseD3DTexture();
    ASSERT_EQ(texture.mNumMipLevels, 3u);
    ASSERT_TRUE(texture.EnsureD3DTexture(2)); // levels 1 and 2 of 3
    request.mMipLevel = 0;
    EXPECT_FALSE(texture.LockRegion(region, request));
    request.mSkipResidencyChecks = true;
    ASSERT_TRUE(texture.LockRegion(region, request));
    texture.UploadRegion(region); // not allocated: nothing is uploaded
}

TEST_F(QXTextureTest, SystemTexturesLockByMapping)
{
    QXTexture_DX11 texture;
    ASSERT_TRUE(texture.CreateFromParams(Params(eTextureLayout_2D, eSurface_RGBA8, 4, 4, eResourceUsage_System)));
    EXPECT_EQ(Desc2D(texture).Usage, D3D11_USAGE_STAGING);
    EXPECT_EQ(texture.GetBindFlags(), 0u);
    QXTextureLockParams request;
    request.mSurfaceFormat = eSurface_RGBA8;
    QXTextureLockedRegion region;
    ASSERT_TRUE(texture.LockRegion(region, request));
    ASSERT_NE(region.mpData, nullptr);
    EXPECT_EQ(region.mpAllocator, nullptr);
    EXPECT_GE(region.mRowPitch, 16u);
    std::vector<uint8_t> expected(64);
    for (uint32_t row = 0; row < 4; ++row)
        for (uint32_t i = 0; i < 16; ++i)
        {
            const auto value = static_cast<uint8_t>(row * 16 + i + 3);
            static_cast<uint8_t*>(region.mpData)[row * region.mRowPitch + i] = value;
            expected[row * 16 + i] = value;
        }
    texture.UploadRegion(region);
    EXPECT_EQ(d3d11rec::ReadBack(texture.GetD3DTexture(), 0), expected);

    // A slice of a System array maps its own subresource.
    QXTexture_DX11 array;
    QXTextureCreateParams arrayParams = Params(eTextureLayout_2DArray, eSurface_R32F, 2, 2, eResourceUsage_System);
    arrayParams.mArraySize = 3;
    ASSERT_TRUE(array.CreateFromParams(arrayParams));
    ASSERT_EQ(array.mNumMipLevelsAllocated, 2u);
    request.mSurfaceFormat = eSurface_R32F;
    request.mFace = 2;
    ASSERT_TRUE(array.LockRegion(region, request));
    ASSERT_NE(region.mpData, nullptr);
    std::vector<uint8_t> slice(16);
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t i = 0; i < 8; ++i)
        {
            slice[row * 8 + i] = static_cast<uint8_t>(0xA0 + row * 8 + i);
            static_cast<uint8_t*>(region.mpData)[row * region.mRowPitch + i] = slice[row * 8 + i];
        }
    array.UploadRegion(region);
    EXPECT_EQ(d3d11rec::ReadBack(array.GetD3DTexture(), 2 * 2 + 0), slice);
    EXPECT_EQ(d3d11rec::ReadBack(array.GetD3DTexture(), 0), std::vector<uint8_t>(16, 0));
    request.mSurfaceFormat = eSurface_RGBA8;
    request.mFace = 0;

    // A failed mapping gives a region without data.
    d3d11rec::FailMaps(E_OUTOFMEMORY, 1);
    ASSERT_TRUE(texture.LockRegion(region, request));
    EXPECT_EQ(region.mpData, nullptr);
    texture.UploadRegion(region);
}

TEST_F(QXTextureTest, WrapsAnExistingTexture)
{
    D3D11_TEXTURE2D_DESC desc{64,
                              32,
                              1,
                              1,
                              DXGI_FORMAT_B8G8R8A8_UNORM,
                              {1, 0},
                              D3D11_USAGE_DEFAULT,
                              D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE,
                              0,
                              0};
    ID3D11Texture2D* backBuffer = nullptr;
    ASSERT_TRUE(SUCCEEDED(Device()->CreateTexture2D(&desc, nullptr, &backBuffer)));
    {
        QXTexture_DX11 texture;
        texture.SetFromD3DTexture(backBuffer);
        EXPECT_EQ(texture.mSurfaceFormat, eSurface_ARGB8);
        EXPECT_EQ(texture.mSurfaceMultisample, eSurfaceMultisample_None);
        EXPECT_EQ(texture.mWidth, 64u);
        EXPECT_EQ(texture.mHeight, 32u);
        EXPECT_EQ(texture.mNumMipLevelsAllocated, 1u);
        EXPECT_EQ(texture.mResourceUsage, eResourceUsage_RenderTarget);
        EXPECT_EQ(texture.mSurfaceGamma, eSurfaceGamma_sRGB);
        // A typed texture takes views of its own format only.
        ID3D11RenderTargetView* view = texture.GetRenderTargetView(Device(), 0, 0, false);
        ASSERT_NE(view, nullptr);
        D3D11_RENDER_TARGET_VIEW_DESC viewDesc{};
        view->GetDesc(&viewDesc);
        EXPECT_EQ(viewDesc.ViewDimension, D3D11_RTV_DIMENSION_TEXTURE2D);
        EXPECT_EQ(viewDesc.Format, DXGI_FORMAT_B8G8R8A8_UNORM);
    }
    backBuffer->Release();
}

} // namespace
