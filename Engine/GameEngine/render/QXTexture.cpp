#include "render/QXTexture.h"

#include "core/memory/MainHeap.h"
#include "core/memory/VHAllocator.h"
#include "core/thread/ThreadContext.h"
#include "render/GPUMemoryRecord.h"
#include "render/RenderThread.h"
#include "render/TextureRequestHooks.h"
#include "render/d3d11/SurfaceFormat.h"
#include "render/d3d11/TextureSizes.h"
#include "streams/DataStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
TextureRequestHooks gTextureRequestHooks;

struct TextureTypeRow
{
    const char* mpName;
    uint32_t mCategory;
};

constexpr TextureTypeRow kTextureTypes[] = {
    {"Unknown", 10},
    {"LightMapV0", 5},
    {"BumpMap", 4},
    {"NormalMap", 4},
    {"UNUSED0", 10},
    {"UNUSED1", 10},
    {"SubsurfaceScatteringMapV0", 10},
    {"SubsurfaceScatteringMap", 10},
    {"DetailMap", 6},
    {"StaticShadowMap", 5},
    {"LightmapHDR", 5},
    {"SharpDetailMap", 6},
    {"EnvMap", 10},
    {"SpecularColorMap", 10},
    {"ToonLookupMap", 10},
    {"DiffuseColorMap", 3},
    {"OutlineMap", 10},
    {"LightmapHDRScaled", 5},
    {"EmissiveMap", 10},
    {"ParticleProperties", 9},
    {"BrushNormalMap", 4},
    {"UNUSED2", 10},
    {"NormalGlossMap", 4},
    {"LookupMap", 10},
    {"AmbientOcclusionMap", 7},
    {"PrefilteredEnvCubeMapHDR", 10},
    {"BrushLookupMap", 10},
    {"Vector2Map", 10},
    {"NormalDxDyMap", 10},
    {"PackedSDFMap", 6},
    {"SingleChannelSDFMap", 6},
    {"LightmapDirection", 5},
    {"LightmapStaticShadows", 5},
    {"LightStaticShadowMapAtlas", 5},
    {"LightStaticShadowMap", 5},
    {"PrefilteredEnvCubeMapHDRScaled", 10},
};
constexpr int32_t kTextureTypeCount = static_cast<int32_t>(sizeof(kTextureTypes) / sizeof(kTextureTypes[0]));

uint8_t PackChannel(float value)
{
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint8_t>(static_cast<int32_t>(clamped * 255.0));
}

// Takes the device on a thread that may not use it.
void TakeDeviceUnlessUsable()
{
    if (!RenderThread::CanUseDevice() && gTextureRequestHooks.lockDevice != nullptr)
        gTextureRequestHooks.lockDevice();
}

// Bytes of one row of blocks.
uint32_t RowBytesOf(const QXTextureLockedRegion& region)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(region.mBitsPerBlock) * region.mBlocksPerRow + 7) / 8);
}

QXTextureCreateParams SingleMipRGBA8(uint16_t width)
{
    QXTextureCreateParams params;
    params.mTextureLayout = eTextureLayout_2D;
    params.mSurfaceFormat = eSurface_RGBA8;
    params.mSurfaceGamma = eSurfaceGamma_Linear;
    params.mResourceUsage = eResourceUsage_Static;
    params.mWidth = width;
    params.mHeight = 1;
    params.mNumMipLevels = 1;
    return params;
}
} // namespace

void SetTextureRequestHooks(const TextureRequestHooks& hooks)
{
    gTextureRequestHooks = hooks;
}

const TextureRequestHooks& GetTextureRequestHooks()
{
    return gTextureRequestHooks;
}

const char* GetTextureTypeName(int32_t type)
{
    return type >= 0 && type < kTextureTypeCount ? kTextureTypes[type].mpName : "InvalidMap";
}

bool IsColorTextureType(int32_t type)
{
    return type == eTxDetailMap || type == eTxEnvMap || type == eTxSpecularColor || type == eTxToonLookup ||
           type == eTxStandard || type == eTxEmissiveMap;
}

uint32_t GetTextureTypeMemoryCategory(int32_t type)
{
    return type >= 0 && type < kTextureTypeCount ? kTextureTypes[type].mCategory : eGPUMemory_MiscTexture;
}

void PackColorRGBA8(const Color& color, uint8_t out[4])
{
    out[0] = PackChannel(color.r);
    out[1] = PackChannel(color.g);
    out[2] = PackChannel(color.b);
    out[3] = PackChannel(color.a);
}

// --- Life ------------------------------------------------------------------------------------------

QXTexture::QXTexture()
{
    mPlatform.mVal = 2; // ePlatform_PC
}

QXTexture::QXTexture(const QXTexture& source) : QXTexture()
{
    CopyFrom(source);
}

QXTexture& QXTexture::operator=(const QXTexture& source)
{
    if (this != &source)
    {
        ReleaseAll();
        CopyFrom(source);
    }
    return *this;
}

QXTexture::~QXTexture()
{
    if (mGlobalListCount > 0 && gTextureRequestHooks.removeGlobalTextureRequests != nullptr)
        gTextureRequestHooks.removeGlobalTextureRequests(this);
    ReleaseAll();
    mStreamToken.Reset();
    mStreamJob = JobHandle<DataStreamOp>();
    mpPixelData = nullptr;
}

void QXTexture::OnReleaseDeviceObjects()
{
    mReleaseListeners.Call(this, GetMetaClassDescription<QXTexture>());
    mReleaseListeners.Clear();
}

void QXTexture::DropPixelData()
{
    mpPixelData = nullptr;
}

void QXTexture::AppendAuxiliaryData(AuxiliaryData* record)
{
    record->mpPrev = mpAuxDataTail;
    record->mpNext = nullptr;
    if (mpAuxDataTail != nullptr)
        mpAuxDataTail->mpNext = record;
    else
        mpAuxDataHead = record;
    mpAuxDataTail = record;
    ++mAuxDataCount;
}

void ClearTextureAuxiliaryData(QXTexture& texture)
{
    QXTexture::AuxiliaryData* record = texture.mpAuxDataHead;
    while (record != nullptr)
    {
        QXTexture::AuxiliaryData* next = record->mpNext;
        delete record;
        record = next;
    }
    texture.mpAuxDataHead = texture.mpAuxDataTail = nullptr;
    texture.mAuxDataCount = 0;
}

void QXTexture::ReleaseAll()
{
    if (!RenderThread::CanUseDevice())
    {
        mReleaseListeners.Call(this, GetMetaClassDescription<QXTexture>());
        mReleaseListeners.Clear();
        if (gTextureRequestHooks.lockDevice != nullptr)
            gTextureRequestHooks.lockDevice();
    }
    CallbackQueues* queues = GetCallbackQueues();
    while (mStreamToken.HasRecord())
    {
        if (queues == nullptr)
        {
            mStreamToken.Reset();
            break;
        }
        queues->CancelIfPending(mStreamToken, 1);
    }
    ReleaseD3DTexture();
    ClearTextureAuxiliaryData(*this);
    mArrayFrameNames.ClearElements();
    mWidth = mHeight = mNumMipLevels = 0;
    mType = eTxUnknown;
    mSwizzle = RenderSwizzleParams();
    mSurfaceFormat = eSurface_Unknown;
}

// --- Building --------------------------------------------------------------------------------------

bool QXTexture::Create(const QXTextureCreateParams& params)
{
    if (params.mWidth == 0 || params.mHeight == 0)
        return false;
    QXTextureCreateParams actual = params;
    const uint32_t full = ComputeMipCount(params.mSurfaceFormat, params.mWidth, params.mHeight);
    actual.mNumMipLevels =
        static_cast<uint16_t>(params.mNumMipLevels == 0 ? full : std::min<uint32_t>(full, params.mNumMipLevels));
    ReleaseD3DTexture();
    uint32_t category = static_cast<uint32_t>(params.mMemoryCategory);
    if (params.mMemoryCategory == 0)
        category =
            params.mResourceUsage == eResourceUsage_RenderTarget ? eGPUMemory_RenderTarget : eGPUMemory_MiscTexture;
    AccountTextureMemory(*this, category);
    actual.mMemoryCategory = static_cast<int32_t>(category);
    if (!CreateFromParams(actual))
        return false;
    mNumSurfacesLoaded = mNumSurfacesRequested = mNumSurfacesRequired = GetFaceCount() * mNumMipLevels;
    mNumMipLevelsAllocated = mNumMipLevels;
    if (mResourceUsage == eResourceUsage_System)
        SetFlags(eFlag_NotGPUTracked);
    return true;
}

bool QXTexture::CreateRenderTarget(uint32_t width, uint32_t height, int32_t format, bool typed)
{
    QXTextureCreateParams params;
    params.mTextureLayout = eTextureLayout_2D;
    params.mSurfaceFormat = format;
    params.mSurfaceGamma = eSurfaceGamma_Linear;
    params.mSurfaceMultisample = eSurfaceMultisample_None;
    params.mResourceUsage = eResourceUsage_RenderTarget;
    params.mAccessMode = 1;
    params.mWidth = static_cast<uint16_t>(std::min<uint32_t>(width, UINT16_MAX));
    params.mHeight = static_cast<uint16_t>(std::min<uint32_t>(height, UINT16_MAX));
    params.mNumMipLevels = 1;
    params.mTyped = typed;
    return Create(params);
}

void QXTexture::CreateSolidColor(const Color& color)
{
    Create(SingleMipRGBA8(1));
    QXTextureLockedRegion region;
    QXTextureLockParams request;
    request.mUpload = true;
    if (void* data = Lock(region, request))
        PackColorRGBA8(color, static_cast<uint8_t*>(data));
    Unlock(region);
    mAlphaMode = eTxNoAlpha;
    mColorMode = eTxColorFull;
}

void QXTexture::CreateToonGradient(const Color& first, const Color& last, int32_t bands)
{
    // A ramp has at least one band: no division by zero and no empty band width.
    bands = std::max(bands, 1);
    Create(SingleMipRGBA8(64));
    QXTextureLockedRegion region;
    QXTextureLockParams request;
    request.mUpload = true;
    if (uint8_t* texels = static_cast<uint8_t*>(Lock(region, request)))
    {
        Color step(last.r - first.r, last.g - first.g, last.b - first.b, last.a - first.a);
        if (bands > 1)
        {
            const float scale = 1.0f / static_cast<float>(bands - 1);
            step = Color(step.r * scale, step.g * scale, step.b * scale, step.a * scale);
        }
        const int32_t width = static_cast<int32_t>(std::ceil(1.0f / static_cast<float>(bands) * 64.0f));
        Color current = first;
        for (int32_t i = 0; i < 64; ++i)
        {
            PackColorRGBA8(current, texels + 4 * i);
            if ((i + 1) % width == 0)
                current = Color(current.r + step.r, current.g + step.g, current.b + step.b, current.a + step.a);
        }
    }
    Unlock(region);
    mType = eTxToonLookup;
    mAlphaMode = eTxNoAlpha;
    mColorMode = eTxColorFull;
    mToonGradientCutoff = 1.0f / static_cast<float>(bands) + 0.00390625f;
}

void QXTexture::CopySurfacesFrom(const QXTexture& constSource, int32_t format, uint32_t mipLimit)
{
    // Locking the source's surfaces changes only its lock state.
    QXTexture& source = const_cast<QXTexture&>(constSource);
    if (format == eSurface_Unknown)
        format = source.mSurfaceFormat;
    QXTextureCreateParams params;
    params.mTextureLayout = source.mTextureLayout;
    params.mSurfaceFormat = format;
    params.mSurfaceGamma = source.mSurfaceGamma;
    params.mResourceUsage = source.mResourceUsage;
    params.mWidth = static_cast<uint16_t>(std::min<uint32_t>(source.mWidth, UINT16_MAX));
    params.mHeight = static_cast<uint16_t>(std::min<uint32_t>(source.mHeight, UINT16_MAX));
    params.mDepth = static_cast<uint16_t>(std::min<uint32_t>(source.mDepth, UINT16_MAX));
    params.mArraySize = static_cast<uint16_t>(std::min<uint32_t>(source.mArraySize, UINT16_MAX));
    params.mNumMipLevels =
        static_cast<uint16_t>(std::min<uint32_t>(std::min(mipLimit, source.mNumMipLevels), UINT16_MAX));
    Create(params);

    const bool alphaLuminancePair = (source.mSurfaceFormat == eSurface_L8 && format == eSurface_A8) ||
                                    (source.mSurfaceFormat == eSurface_A8 && format == eSurface_L8);
    const uint32_t faces = GetFaceCount();
    for (uint32_t face = 0; face < faces; ++face)
    {
        for (uint32_t mip = 0; mip < mNumMipLevels; ++mip)
        {
            QXTextureLockParams readRequest;
            readRequest.mSurfaceFormat = alphaLuminancePair ? source.mSurfaceFormat : format;
            readRequest.mMipLevel = static_cast<int32_t>(mip);
            readRequest.mFace = static_cast<int32_t>(face);
            readRequest.mRead = true;
            QXTextureLockParams writeRequest = readRequest;
            writeRequest.mSurfaceFormat = eSurface_Unknown;
            writeRequest.mRead = false;
            writeRequest.mUpload = true;
            QXTextureLockedRegion from;
            QXTextureLockedRegion to;
            const uint8_t* src = static_cast<const uint8_t*>(source.Lock(from, readRequest));
            uint8_t* dst = static_cast<uint8_t*>(Lock(to, writeRequest));
            if (src != nullptr && dst != nullptr)
            {
                const uint32_t rowBytes = RowBytesOf(to);
                const uint32_t fromRowPitch = from.mRowPitch != 0 ? from.mRowPitch : RowBytesOf(from);
                const uint32_t fromSlicePitch =
                    from.mSlicePitch != 0 ? from.mSlicePitch : fromRowPitch * from.mBlockRows;
                const uint32_t rows = std::min(to.mBlockRows, from.mBlockRows);
                const uint32_t slices = std::min(to.mDepth, from.mDepth);
                const uint32_t bytes = std::min(rowBytes, fromRowPitch);
                for (uint32_t slice = 0; slice < slices; ++slice)
                    for (uint32_t row = 0; row < rows; ++row)
                        std::memcpy(dst + static_cast<uint64_t>(slice) * to.mSlicePitch +
                                        static_cast<uint64_t>(row) * to.mRowPitch,
                                    src + static_cast<uint64_t>(slice) * fromSlicePitch +
                                        static_cast<uint64_t>(row) * fromRowPitch,
                                    bytes);
            }
            source.Unlock(from);
            Unlock(to);
        }
    }
    mName = source.mName;
    mType = source.mType;
    mSwizzle = source.mSwizzle;
    mSpecularGlossExponent = source.mSpecularGlossExponent;
    mHDRLightmapScale = source.mHDRLightmapScale;
    mAlphaMode = source.mAlphaMode;
    mColorMode = source.mColorMode;
    mSamplerState = source.mSamplerState;
}

bool QXTexture::ConvertFormat(int32_t format)
{
    if (format != mSurfaceFormat)
    {
        QXTexture converted;
        converted.CopySurfacesFrom(*this, format, UINT32_MAX);
        TakeFrom(converted);
    }
    return true;
}

void QXTexture::TakeFrom(QXTexture& other)
{
    SwapD3DTexture(other);
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mDepth = other.mDepth;
    mArraySize = other.mArraySize;
    mNumMipLevels = other.mNumMipLevels;
    mResourceUsage = other.mResourceUsage;
    mTextureLayout = other.mTextureLayout;
    mSurfaceFormat = other.mSurfaceFormat;
    mSurfaceGamma = other.mSurfaceGamma;
    mSurfaceMultisample = other.mSurfaceMultisample;
    mNumMipLevelsAllocated = other.mNumMipLevelsAllocated;
    mNumSurfacesRequested = other.mNumSurfacesRequested;
    mNumSurfacesRequired = other.mNumSurfacesRequired;
    mNumSurfacesLoaded = other.mNumSurfacesLoaded;
    // The device texture's bytes go with it.
    SetAccountedBytes(other.mGPUMemory.mSize);
    other.SetAccountedBytes(0);
    DropPixelData();
    mStreamBytesConsumed = 0;
    if ((other.GetFlags() & eFlag_NotGPUTracked) != 0)
        SetFlags(eFlag_NotGPUTracked);
    else
        ClearFlags(eFlag_NotGPUTracked);
    other.ReleaseAll();
}

// --- Locks -----------------------------------------------------------------------------------------

void* QXTexture::Lock(QXTextureLockedRegion& region, const QXTextureLockParams& request)
{
    bool madeResident = false;
    if (!request.mSkipResidencyChecks)
    {
        const bool renderThread = GetThreadIndex() == eThreadIndex_Render;
        if (request.mRead && HasStreamData() && mNumSurfacesLoaded != GetWantedSurfaceCount())
        {
            if (renderThread)
                RequestAllMips();
            else
            {
                MakeFullyResident();
                madeResident = true;
            }
        }
        if (renderThread)
            WaitForStreaming();
        const int64_t wanted = static_cast<int64_t>(mNumMipLevels) - request.mMipLevel;
        if (wanted > static_cast<int64_t>(mNumMipLevelsAllocated))
        {
            region = QXTextureLockedRegion();
            return nullptr;
        }
    }
    QXTextureLockParams resolved = request;
    if (resolved.mpAllocator == nullptr)
        resolved.mpAllocator = GetDefaultAllocator();
    if (resolved.mSurfaceFormat == eSurface_Unknown)
        resolved.mSurfaceFormat = mSurfaceFormat;
    if (IsMainThread() && !madeResident)
        TakeDeviceUnlessUsable();
    if (mbLocked)
        return nullptr;
    if (!LockRegion(region, resolved))
        return nullptr;
    if (region.mSlicePitch == 0)
        region.mSlicePitch = region.mBlockRows * region.mRowPitch;
    mbLocked = true;
    return region.mpData;
}

void QXTexture::Unlock(QXTextureLockedRegion& region)
{
    if (!mbLocked)
        return;
    UploadRegion(region);
    region = QXTextureLockedRegion();
    mbLocked = false;
}

// --- Queries ---------------------------------------------------------------------------------------

bool QXTexture::HasDeviceTexture()
{
    MakeFullyResident();
    return HasD3DTexture();
}

bool QXTexture::HasStreamData() const
{
    return mpPixelData && mRegionHeaders.GetSize() > 0;
}

int32_t QXTexture::GetArrayFrameIndex(const Symbol& name) const
{
    for (int32_t i = 0; i < mArrayFrameNames.GetSize(); ++i)
        if (mArrayFrameNames[i] == name)
            return i;
    return -1;
}

// --- Byte blocks -----------------------------------------------------------------------------------

bool BinaryBuffer::CopyFrom(const BinaryBuffer& other)
{
    return Assign(other.mDataSize, other.mpData, 8);
}

void BinaryBuffer::Clear()
{
    if (mpData != nullptr)
        MainHeapFree(mpData);
    mpData = nullptr;
    mDataSize = 0;
}

bool BinaryBuffer::Assign(uint32_t size, const void* bytes, uint32_t alignment)
{
    Clear();
    if (size == 0)
        return true;
    mpData = MainHeapAlloc(size, AllocParams{-1, std::max<uint64_t>(alignment, 1)});
    if (mpData == nullptr)
        return false;
    mDataSize = size;
    if (bytes != nullptr)
        std::memcpy(mpData, bytes, size);
    else
        std::memset(mpData, 0, size);
    return true;
}

void BinaryBuffer::Swap(BinaryBuffer& other)
{
    std::swap(mpData, other.mpData);
    std::swap(mDataSize, other.mDataSize);
}

void BinaryBuffer::Fill(uint8_t value)
{
    if (mpData != nullptr)
        std::memset(mpData, value, mDataSize);
}
