#include "render/d3d11/QXTexture_DX11.h"

#include "core/memory/VHAllocator.h"
#include "d3d11/D3D11.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/d3d11/SurfaceFormatTable.h"
#include "render/d3d11/TextureLock.h"
#include "render/d3d11/TextureSizes.h"

#include <utility>

namespace
{

// Sample counts of the multisample settings; 0 (creation fails) for values outside them.
DXGI_SAMPLE_DESC SampleDescOf(int32_t multisample)
{
    switch (multisample)
    {
    case eSurfaceMultisample_None: return {1, 0};
    case eSurfaceMultisample_2x:
    case eSurfaceMultisample_4x:
    case eSurfaceMultisample_8x:
    case eSurfaceMultisample_16x: return {1u << multisample, D3D11_STANDARD_MULTISAMPLE_PATTERN};
    default: return {0, 0};
    }
}

int32_t MultisampleOfCount(uint32_t count)
{
    switch (count)
    {
    case 2: return eSurfaceMultisample_2x;
    case 4: return eSurfaceMultisample_4x;
    case 8: return eSurfaceMultisample_8x;
    case 16: return eSurfaceMultisample_16x;
    default: return eSurfaceMultisample_None;
    }
}

struct UsageFlags
{
    D3D11_USAGE usage = D3D11_USAGE_DEFAULT;
    uint32_t bind = D3D11_BIND_SHADER_RESOURCE;
    uint32_t cpuAccess = 0;
};

UsageFlags UsageFlagsOf(const TextureDescription& texture, ID3D11Device1* device)
{
    UsageFlags flags;
    const int32_t usage = texture.mResourceUsage;
    if (usage == eResourceUsage_System)
    {
        flags.usage = D3D11_USAGE_STAGING;
        flags.bind = 0;
        flags.cpuAccess = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
    }
    else if (usage == eResourceUsage_RenderTarget || usage == eResourceUsage_UnorderedAccessTarget)
    {
        if (IsDepthSurfaceFormat(texture.mSurfaceFormat))
            flags.bind = D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE;
        else
        {
            flags.bind = usage == eResourceUsage_RenderTarget ? D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE
                                                              : D3D11_BIND_SHADER_RESOURCE;
            UINT support = 0;
            const auto viewFormat =
                static_cast<DXGI_FORMAT>(GetSurfaceD3DFormat(texture.mSurfaceFormat, eSurfaceRole_LinearView));
            if (texture.mSurfaceMultisample == eSurfaceMultisample_None &&
                SUCCEEDED(device->CheckFormatSupport(viewFormat, &support)) &&
                (support & D3D11_FORMAT_SUPPORT_TYPED_UNORDERED_ACCESS_VIEW) != 0)
                flags.bind |= D3D11_BIND_UNORDERED_ACCESS;
        }
    }
    return flags;
}

template <class Record>
void ReleaseRecords(DArray<Record>& records)
{
    for (int32_t i = 0; i < records.GetSize(); ++i)
        records[i].mpView->Release();
    records.mSize = 0;
}

template <class Record>
void SwapRecords(DArray<Record>& a, DArray<Record>& b)
{
    std::swap(a.mSize, b.mSize);
    std::swap(a.mCapacity, b.mCapacity);
    std::swap(a.mpStorage, b.mpStorage);
}

} // namespace

QXTexture_DX11::~QXTexture_DX11()
{
    ReleaseD3DTexture();
}

bool QXTexture_DX11::CreateD3DTexture(const QXTextureCreateParams* params, uint32_t skip)
{
    if (mpTexture != nullptr)
    {
        mpTexture->Release();
        mpTexture = nullptr;
    }
    // Until the new texture exists nothing is allocated, and the old texture's bytes are gone.
    mNumMipLevelsAllocated = 0;
    SetAccountedBytes(0);
    mbRefusedByDevice = false;
    GFXPlatformContext_DX11* context = GetGFXPlatformContext();
    if (context == nullptr || context->mpDevice == nullptr)
        return false;
    // From here on only a device out of memory may do better on another try.
    mbRefusedByDevice = true;
    DeviceTextureSize size;
    if (!ComputeDeviceTextureSize(*this, skip, size))
        return false;
    ID3D11Device1* device = context->mpDevice;
    const auto format = static_cast<DXGI_FORMAT>(GetSurfaceD3DFormat(
        mSurfaceFormat, params != nullptr && params->mTyped ? eSurfaceRole_LinearView : eSurfaceRole_Resource));
    const DXGI_SAMPLE_DESC samples = SampleDescOf(mSurfaceMultisample);
    const UsageFlags flags = UsageFlagsOf(*this, device);
    if (format == DXGI_FORMAT_UNKNOWN || samples.Count == 0)
        return false;

    HRESULT result = E_FAIL;
    switch (mTextureLayout)
    {
    case eTextureLayout_2D:
    case eTextureLayout_2DArray:
    case eTextureLayout_Cube:
    case eTextureLayout_CubeArray:
    {
        const bool cube = mTextureLayout == eTextureLayout_Cube || mTextureLayout == eTextureLayout_CubeArray;
        uint32_t arraySize = 1;
        if (mTextureLayout == eTextureLayout_2DArray)
            arraySize = mArraySize;
        else if (cube)
            arraySize = (mTextureLayout == eTextureLayout_Cube ? 1 : mArraySize) * 6;
        const D3D11_TEXTURE2D_DESC desc{
            size.mWidth,     size.mHeight,
            size.mMipLevels, arraySize,
            format,          samples,
            flags.usage,     flags.bind,
            flags.cpuAccess, cube ? static_cast<UINT>(D3D11_RESOURCE_MISC_TEXTURECUBE) : 0u};
        ID3D11Texture2D* texture = nullptr;
        result = device->CreateTexture2D(&desc, nullptr, &texture);
        mpTexture = SUCCEEDED(result) ? texture : nullptr;
        break;
    }
    case eTextureLayout_3D:
    {
        const D3D11_TEXTURE3D_DESC desc{size.mWidth,     size.mHeight,    size.mDepth,
                                        size.mMipLevels, format,          flags.usage,
                                        flags.bind,      flags.cpuAccess, 0};
        ID3D11Texture3D* texture = nullptr;
        result = device->CreateTexture3D(&desc, nullptr, &texture);
        mpTexture = SUCCEEDED(result) ? texture : nullptr;
        break;
    }
    default: return false;
    }
    mbRefusedByDevice = result != E_OUTOFMEMORY && mpTexture == nullptr;
    if (mpTexture == nullptr)
        return false;
    mNumMipLevelsAllocated = size.mMipLevels;
    mBindFlags = flags.bind;
    SetAccountedBytes(ComputeTextureMemorySize(mTextureLayout, mSurfaceFormat, size.mWidth, size.mHeight, size.mDepth,
                                               mArraySize, mNumMipLevelsAllocated));
    return true;
}

bool QXTexture_DX11::CreateFromParams(const QXTextureCreateParams& params)
{
    mSurfaceFormat = params.mSurfaceFormat;
    mResourceUsage = params.mResourceUsage;
    mWidth = params.mWidth;
    mHeight = params.mHeight;
    mDepth = params.mDepth;
    mArraySize = params.mArraySize;
    mNumMipLevels = params.mNumMipLevels != 0 ? params.mNumMipLevels : ComputeMipCount(mSurfaceFormat, mWidth, mHeight);
    mAccessMode = params.mAccessMode;
    mSurfaceGamma = params.mSurfaceGamma;
    mSurfaceMultisample = params.mSurfaceMultisample;
    mTextureLayout = params.mTextureLayout;
    uint32_t category = static_cast<uint32_t>(params.mMemoryCategory);
    if (params.mMemoryCategory == 0)
        category =
            params.mResourceUsage == eResourceUsage_RenderTarget ? eGPUMemory_RenderTarget : eGPUMemory_MiscTexture;
    AccountTextureMemory(*this, category);
    return CreateD3DTexture(&params, 0);
}

bool QXTexture_DX11::EnsureD3DTexture(uint32_t mipCount)
{
    if (mpTexture == nullptr && mipCount <= mNumMipLevels)
        CreateD3DTexture(nullptr, mNumMipLevels - mipCount);
    return mpTexture != nullptr;
}

void QXTexture_DX11::ReleaseViews()
{
    ReleaseRecords(mSRViews);
    ReleaseRecords(mUAViews);
    ReleaseRecords(mRTViews);
    ReleaseRecords(mDSViews);
}

void QXTexture_DX11::ReleaseD3DTexture()
{
    mbRefusedByDevice = false;
    ReleaseViews();
    if (mpTexture != nullptr)
    {
        mpTexture->Release();
        mpTexture = nullptr;
    }
    mNumMipLevelsAllocated = 0;
}

void QXTexture_DX11::SwapD3DTexture(QXTexture_DX11& other)
{
    ReleaseD3DTexture();
    std::swap(mpTexture, other.mpTexture);
    SwapRecords(mSRViews, other.mSRViews);
    SwapRecords(mUAViews, other.mUAViews);
    SwapRecords(mRTViews, other.mRTViews);
    SwapRecords(mDSViews, other.mDSViews);
}

void QXTexture_DX11::SetFromD3DTexture(ID3D11Texture2D* texture)
{
    if (texture != nullptr)
        texture->AddRef();
    if (mpTexture != nullptr)
        mpTexture->Release();
    mpTexture = texture;
    if (texture == nullptr)
        return;
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    mBindFlags = desc.BindFlags;
    mSurfaceFormat = SurfaceFormatFromD3DFormat(desc.Format);
    mSurfaceMultisample = MultisampleOfCount(desc.SampleDesc.Count);
    mWidth = desc.Width;
    mHeight = desc.Height;
    mArraySize = desc.ArraySize;
    mNumMipLevels = mNumMipLevelsAllocated = desc.MipLevels;
    mNumSurfacesRequested = mNumSurfacesRequired = mNumSurfacesLoaded = desc.MipLevels;
    mAccessMode = 2;
    mResourceUsage = eResourceUsage_RenderTarget;
    mTextureLayout = eTextureLayout_2D;
    mSurfaceGamma = eSurfaceGamma_sRGB;
    mDepth = 1;
}

void QXTexture_DX11::SetFromD3DArrayTexture(ID3D11Texture2D* texture, int32_t format, uint32_t width, uint32_t height)
{
    ReleaseD3DTexture();
    if (texture == nullptr)
        return;
    texture->AddRef();
    mpTexture = texture;
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    mArraySize = desc.ArraySize;
    mBindFlags = desc.BindFlags;
    mSurfaceFormat = format;
    mWidth = width;
    mHeight = height;
    mNumMipLevels = mNumMipLevelsAllocated = 1;
    mNumSurfacesRequested = mNumSurfacesRequired = mNumSurfacesLoaded = 1;
    mTextureLayout = eTextureLayout_2DArray;
    mAccessMode = 0;
    mResourceUsage = eResourceUsage_Static;
}

bool QXTexture_DX11::LockMaps(int32_t format) const
{
    return mResourceUsage == eResourceUsage_System && format == mSurfaceFormat;
}

bool QXTexture_DX11::LockRegion(QXTextureLockedRegion& region, const QXTextureLockParams& request)
{
    TextureLockLayout layout;
    if (!ComputeTextureLockLayout(*this, request, region, layout))
        return false;
    const bool allocated = mpTexture != nullptr && layout.mDeviceMip >= 0;
    if (!allocated && (LockMaps(request.mSurfaceFormat) || !request.mSkipResidencyChecks))
    {
        region = QXTextureLockedRegion();
        return false;
    }
    if (LockMaps(request.mSurfaceFormat))
    {
        GFXPlatformContext_DX11* context = GetGFXPlatformContext();
        D3D11_MAPPED_SUBRESOURCE mapped{};
        // A System texture's lock maps the surface itself: the face's subresource of the device mip.
        if (context != nullptr && mMappedSubresource < 0 &&
            SUCCEEDED(context->mpContext->Map(mpTexture, static_cast<UINT>(layout.mSubresource), D3D11_MAP_READ_WRITE,
                                              0, &mapped)))
        {
            mMappedSubresource = layout.mSubresource;
            region.mpData = mapped.pData;
            region.mRowPitch = mapped.RowPitch;
            region.mSlicePitch = mapped.DepthPitch;
        }
        return true;
    }
    if (request.mRead)
        return true;
    region.mRowPitch = layout.mRowPitch;
    region.mSlicePitch = layout.mSlicePitch;
    VHAllocator* allocator = request.mpAllocator != nullptr ? request.mpAllocator : GetDefaultAllocator();
    if (allocator == nullptr)
        return true;
    region.mpData = allocator->Alloc(static_cast<int32_t>(layout.mBufferBytes), 16);
    if (region.mpData != nullptr)
        region.mpAllocator = allocator;
    return true;
}

void QXTexture_DX11::UploadRegion(QXTextureLockedRegion& region)
{
    GFXPlatformContext_DX11* context = GetGFXPlatformContext();
    if (LockMaps(region.mSurfaceFormat))
    {
        if (mMappedSubresource >= 0 && context != nullptr && mpTexture != nullptr)
            context->mpContext->Unmap(mpTexture, static_cast<UINT>(mMappedSubresource));
        mMappedSubresource = -1;
    }
    // Only DEFAULT textures take updates: a System texture in another format is never uploaded.
    else if (region.mUpload && region.mpData != nullptr && context != nullptr && mpTexture != nullptr &&
             mResourceUsage != eResourceUsage_System)
    {
        const int64_t deviceMip = static_cast<int64_t>(region.mMipLevel) - mNumMipLevels + mNumMipLevelsAllocated;
        if (deviceMip >= 0)
        {
            const int64_t subresource = static_cast<int64_t>(region.mFace) * mNumMipLevelsAllocated + deviceMip;
            context->mpContext->UpdateSubresource(mpTexture, static_cast<UINT>(subresource), nullptr, region.mpData,
                                                  region.mRowPitch, region.mSlicePitch);
        }
    }
    if (region.mpAllocator != nullptr && region.mpData != nullptr)
        region.mpAllocator->Free(region.mpData);
    region.mpData = nullptr;
    region.mpAllocator = nullptr;
}

void DeleteOwnedTexture(QXTexture_DX11*& slot)
{
    delete slot;
    slot = nullptr;
}
