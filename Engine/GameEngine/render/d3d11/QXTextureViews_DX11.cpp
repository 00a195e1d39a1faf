// The views of a texture: made on first request with the formats of the texture's surface format,
// cached with their keys, released with the device texture.

#include "d3d11/D3D11.h"
#include "render/d3d11/QXTexture_DX11.h"
#include "render/d3d11/SurfaceFormatTable.h"

#include <algorithm>

namespace
{

DXGI_FORMAT FormatOf(int32_t surfaceFormat, SurfaceFormatRole role)
{
    return static_cast<DXGI_FORMAT>(GetSurfaceD3DFormat(surfaceFormat, role));
}

// The alternate view format when the key asks for it and it differs, else the given shader format.
DXGI_FORMAT ShaderViewFormat(int32_t surfaceFormat, const QXTextureViewParams& key, SurfaceFormatRole role)
{
    const DXGI_FORMAT alternate = FormatOf(surfaceFormat, eSurfaceRole_AlternateView);
    if ((key.mFlags & QXTextureViewParams::eFlag_AlternateFormat) != 0 &&
        alternate != FormatOf(surfaceFormat, eSurfaceRole_LinearView))
        return alternate;
    return FormatOf(surfaceFormat, role);
}

bool UsesSRGB(const TextureDescription& texture, bool allowSRGB)
{
    return allowSRGB && texture.mSurfaceGamma == eSurfaceGamma_sRGB && HasSRGBVariant(texture.mSurfaceFormat);
}

} // namespace

ID3D11ShaderResourceView* QXTexture_DX11::GetShaderResourceView(ID3D11Device1* device, const QXTextureViewParams& key,
                                                                bool allowSRGB)
{
    if ((mBindFlags & D3D11_BIND_SHADER_RESOURCE) == 0 || mpTexture == nullptr || device == nullptr)
        return nullptr;
    const bool srgb = (key.mFlags & QXTextureViewParams::eFlag_NoSRGB) == 0 && UsesSRGB(*this, allowSRGB);
    for (int32_t i = 0; i < mSRViews.GetSize(); ++i)
        if (mSRViews[i].mKey == key && mSRViews[i].mSRGB == static_cast<uint32_t>(srgb))
            return mSRViews[i].mpView;
    return MakeShaderResourceView(device, key, srgb);
}

[[gnu::noinline]] ID3D11ShaderResourceView*
QXTexture_DX11::MakeShaderResourceView(ID3D11Device1* device, const QXTextureViewParams& key, bool srgb)
{
    const uint32_t mipLevels = std::min<uint32_t>(key.mMipCount, mNumMipLevelsAllocated);
    const uint32_t firstMip = std::min<uint32_t>(key.mFirstMip, mipLevels);

    D3D11_SHADER_RESOURCE_VIEW_DESC desc{};
    desc.Format = ShaderViewFormat(mSurfaceFormat, key, srgb ? eSurfaceRole_sRGBView : eSurfaceRole_LinearView);
    const bool multisampled = mSurfaceMultisample != eSurfaceMultisample_None;
    switch (mTextureLayout)
    {
    case eTextureLayout_Cube:
        desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBE;
        desc.TextureCube = {firstMip, mipLevels};
        break;
    case eTextureLayout_CubeArray:
        desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBEARRAY;
        desc.TextureCubeArray = {firstMip, mipLevels, static_cast<UINT>(key.mFirstSlice) * 6, key.mSliceCount};
        break;
    case eTextureLayout_3D:
        desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE3D;
        desc.Texture3D = {firstMip, mipLevels};
        break;
    case eTextureLayout_2DArray:
        if (multisampled)
        {
            desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DMSARRAY;
            desc.Texture2DMSArray = {key.mFirstSlice, key.mSliceCount};
        }
        else
        {
            desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
            desc.Texture2DArray = {firstMip, mipLevels, key.mFirstSlice, key.mSliceCount};
        }
        break;
    default:
        if (multisampled)
            desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DMS;
        else
        {
            desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
            desc.Texture2D = {firstMip, mipLevels};
        }
        break;
    }
    ID3D11ShaderResourceView* view = nullptr;
    if (FAILED(device->CreateShaderResourceView(mpTexture, &desc, &view)) || view == nullptr)
        return nullptr;
    if (!mSRViews.Push({view, key, static_cast<uint32_t>(srgb)}))
    {
        view->Release();
        return nullptr;
    }
    return view;
}

ID3D11UnorderedAccessView* QXTexture_DX11::GetUnorderedAccessView(ID3D11Device1* device, const QXTextureViewParams& key)
{
    if ((mBindFlags & D3D11_BIND_UNORDERED_ACCESS) == 0 || mpTexture == nullptr || device == nullptr)
        return nullptr;
    for (int32_t i = 0; i < mUAViews.GetSize(); ++i)
        if (mUAViews[i].mKey == key)
            return mUAViews[i].mpView;

    D3D11_UNORDERED_ACCESS_VIEW_DESC desc{};
    desc.Format = ShaderViewFormat(mSurfaceFormat, key, eSurfaceRole_LinearView);
    switch (mTextureLayout)
    {
    case eTextureLayout_3D:
        desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE3D;
        desc.Texture3D = {key.mFirstMip, key.mFirstSlice, key.mSliceCount};
        break;
    case eTextureLayout_Cube:
    case eTextureLayout_2DArray:
    case eTextureLayout_CubeArray:
        desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2DARRAY;
        desc.Texture2DArray = {key.mFirstMip, key.mFirstSlice, key.mSliceCount};
        break;
    default:
        desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2D;
        desc.Texture2D = {key.mFirstMip};
        break;
    }
    ID3D11UnorderedAccessView* view = nullptr;
    if (FAILED(device->CreateUnorderedAccessView(mpTexture, &desc, &view)) || view == nullptr)
        return nullptr;
    if (!mUAViews.Push({view, key}))
    {
        view->Release();
        return nullptr;
    }
    return view;
}

ID3D11RenderTargetView* QXTexture_DX11::GetRenderTargetView(ID3D11Device1* device, uint32_t mip, uint32_t slice,
                                                            bool allowSRGB)
{
    if ((mBindFlags & D3D11_BIND_RENDER_TARGET) == 0 || mpTexture == nullptr || device == nullptr)
        return nullptr;
    const bool srgb = UsesSRGB(*this, allowSRGB);
    for (int32_t i = 0; i < mRTViews.GetSize(); ++i)
        if (mRTViews[i].mMip == mip && mRTViews[i].mSlice == slice && mRTViews[i].mSRGB == static_cast<uint32_t>(srgb))
            return mRTViews[i].mpView;

    D3D11_RENDER_TARGET_VIEW_DESC desc{};
    desc.Format = FormatOf(mSurfaceFormat, srgb ? eSurfaceRole_sRGBTarget : eSurfaceRole_LinearTarget);
    const bool multisampled = mSurfaceMultisample != eSurfaceMultisample_None;
    switch (mTextureLayout)
    {
    case eTextureLayout_2D:
        if (multisampled)
            desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DMS;
        else
        {
            desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
            desc.Texture2D = {mip};
        }
        break;
    case eTextureLayout_2DArray:
    case eTextureLayout_Cube:
    case eTextureLayout_CubeArray:
        if (multisampled && mTextureLayout == eTextureLayout_2DArray)
        {
            desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY;
            desc.Texture2DMSArray = {slice, 1};
        }
        else
        {
            desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
            desc.Texture2DArray = {mip, slice, 1};
        }
        break;
    default:
        // 3D targets have no view of their own here: the device refuses an unknown dimension.
        desc.ViewDimension = D3D11_RTV_DIMENSION_UNKNOWN;
        break;
    }
    ID3D11RenderTargetView* view = nullptr;
    if (desc.ViewDimension == D3D11_RTV_DIMENSION_UNKNOWN ||
        FAILED(device->CreateRenderTargetView(mpTexture, &desc, &view)) || view == nullptr)
        return nullptr;
    if (!mRTViews.Push({view, mip, slice, static_cast<uint32_t>(srgb)}))
    {
        view->Release();
        return nullptr;
    }
    return view;
}

ID3D11DepthStencilView* QXTexture_DX11::GetDepthStencilView(ID3D11Device1* device, uint32_t mip, uint32_t slice)
{
    if ((mBindFlags & D3D11_BIND_DEPTH_STENCIL) == 0 || mpTexture == nullptr || device == nullptr)
        return nullptr;
    for (int32_t i = 0; i < mDSViews.GetSize(); ++i)
        if (mDSViews[i].mMip == mip && mDSViews[i].mSlice == slice)
            return mDSViews[i].mpView;

    D3D11_DEPTH_STENCIL_VIEW_DESC desc{};
    desc.Format = FormatOf(mSurfaceFormat, eSurfaceRole_LinearTarget);
    desc.Flags = 0;
    const bool multisampled = mSurfaceMultisample != eSurfaceMultisample_None;
    switch (mTextureLayout)
    {
    case eTextureLayout_2D:
        if (multisampled)
            desc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DMS;
        else
        {
            desc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
            desc.Texture2D = {mip};
        }
        break;
    case eTextureLayout_2DArray:
    case eTextureLayout_Cube:
    case eTextureLayout_CubeArray:
        if (multisampled && mTextureLayout == eTextureLayout_2DArray)
        {
            desc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY;
            desc.Texture2DMSArray = {slice, 1};
        }
        else
        {
            desc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DARRAY;
            desc.Texture2DArray = {mip, slice, 1};
        }
        break;
    default: desc.ViewDimension = D3D11_DSV_DIMENSION_UNKNOWN; break;
    }
    ID3D11DepthStencilView* view = nullptr;
    if (desc.ViewDimension == D3D11_DSV_DIMENSION_UNKNOWN ||
        FAILED(device->CreateDepthStencilView(mpTexture, &desc, &view)) || view == nullptr)
        return nullptr;
    if (!mDSViews.Push({view, mip, slice}))
    {
        view->Release();
        return nullptr;
    }
    return view;
}
