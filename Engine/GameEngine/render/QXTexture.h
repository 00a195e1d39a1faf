#pragma once

// The texture resource ("d3dtx"): a device texture (QXTexture_DX11) with the settings materials read
// (type, alpha and colour modes, swizzle, UV transform, toon regions), the table of stored surface
// regions and the stream over their pixel data, which streaming brings onto the device smallest mip
// first. Loaded textures stream; textures the engine builds itself (Create and the builders below)
// hold all their surfaces at once.
//
// Lock, Unlock, the builders that fill surfaces and ReleaseAll use the device's immediate context:
// they run on the render thread or on a thread that holds the device. Streaming state is touched only
// by the thread that owns the device at that moment.

#include "containers/DCArray.h"
#include "core/jobs/CallbackQueues.h"
#include "core/jobs/JobHandle.h"
#include "core/math/Vector2.h"
#include "core/object/Callbacks.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/EnumWrappers.h"
#include "meta/MetaFwd.h"
#include "meta/RenderSwizzleParams.h"
#include "render/QXRenderResource.h"
#include "render/QXTextureRecords.h"
#include "render/d3d11/QXTexture_DX11.h"
#include "render/d3d11/TextureDescription.h"
#include "render/states/SamplerStateBlock.h"

#include <cstdint>

class DataStream;
class MetaStream;
struct DataStreamOp;
void PtrModifyRefCount(DataStream* stream, int delta);

enum TextureType : int32_t
{
    eTxUnknown = 0,
    eTxLightmap_V0 = 1,
    eTxBumpmap = 2,
    eTxNormalMap = 3,
    eTxSubsurfaceScatteringMap_V0 = 6,
    eTxSubsurfaceScatteringMap = 7,
    eTxDetailMap = 8,
    eTxStaticShadowMap = 9,
    eTxLightmapHDR = 10,
    eTxSDFDetailMap = 11,
    eTxEnvMap = 12,
    eTxSpecularColor = 13,
    eTxToonLookup = 14,
    eTxStandard = 15,
    eTxOutlineDiscontinuity = 16,
    eTxLightmapHDRScaled = 17,
    eTxEmissiveMap = 18,
    eTxParticleProperties = 19,
    eTxNormalGlossMap = 22,
    eTxLookup = 23,
    eTxAmbientOcclusion = 24,
    eTxPrefilteredEnvCubeMapHDR = 25,
    eTxBrushLookupMap = 26,
    eTxVector2Map = 27,
    eTxNormalDxDyMap = 28,
    eTxPackedSDFDetailMap = 29,
    eTxSingleChannelSDFDetailMap = 30,
    eTxLightmapDirection = 31,
    eTxLightmapStaticShadows = 32,
    eTxLightStaticShadowMapAtlas = 33,
    eTxLightStaticShadowMap = 34,
    eTxPrefilteredEnvCubeMapHDRScaled = 35,
};

enum TextureAlphaMode : int32_t
{
    eTxAlphaUnkown = -1,
    eTxNoAlpha = 0,
    eTxAlphaTest = 1,
    eTxAlphaBlend = 2,
};

enum TextureColorMode : int32_t
{
    eTxColorUnknown = -1,
    eTxColorFull = 0,
    eTxColorBlack = 1,
    eTxColorGrayscale = 2,
    eTxColorGrayscaleAlpha = 3,
};

class QXTexture : public QXTexture_DX11, public QXRenderResource
{
public:
    struct StreamHeader
    {
        int32_t mRegionCount = 0;
        int32_t mAuxDataCount = 0;
        int32_t mTotalDataSize = 0;
    };

    // One stored surface region of the pixel data.
    struct RegionStreamHeader
    {
        int32_t mFaceIndex = 0;
        int32_t mMipIndex = 0;
        int32_t mMipCount = 1;
        int32_t mDataSize = 0;
        int32_t mPitch = 0;
        int32_t mSlicePitch = 0;
    };

    struct AuxiliaryData
    {
        AuxiliaryData* mpPrev = nullptr;
        AuxiliaryData* mpNext = nullptr;
        Symbol mType;
        BinaryBuffer mData;
    };

    // Results of Serialize beyond the meta operation results: nothing written.
    static constexpr int32_t kSerializeNotWritten = 2;
    static constexpr int32_t kSerializeError = 3;

    QXTexture();
    // Default construction, then CopyFrom.
    QXTexture(const QXTexture& source);
    // Everything released, then CopyFrom: what arrays of textures (a font's pages) need to set and
    // remove elements.
    QXTexture& operator=(const QXTexture& source);
    ~QXTexture() override;

    // Calls the release listeners with (texture, description), then empties the ring.
    void OnReleaseDeviceObjects() override;

    // --- Stored form ------------------------------------------------------------------------------
    // Meta operations 74 and 75 (see the .cpp for the file layout).
    int32_t Serialize(MetaStream& stream);
    int32_t SerializeComplete(MetaStream& stream);

    // --- Textures the engine builds ---------------------------------------------------------------
    // An empty texture with every surface allocated; false for a zero width or height or when the
    // device texture cannot be made.
    bool Create(const QXTextureCreateParams& params);
    bool CreateRenderTarget(uint32_t width, uint32_t height, int32_t format, bool typed);
    void CreateSolidColor(const Color& color);
    // A 64x1 ramp of `bands` flat bands from first to last (bands below 1 count as 1).
    void CreateToonGradient(const Color& first, const Color& last, int32_t bands);
    void CopyFrom(const QXTexture& source) { CopySurfacesFrom(source, -1, UINT32_MAX); }
    // Byte copies of every surface (no pixel conversion), then the material settings.
    void CopySurfacesFrom(const QXTexture& source, int32_t format, uint32_t mipLimit);
    bool ConvertFormat(int32_t format);
    void TakeFrom(QXTexture& other);
    // Back to the empty description: no device texture, no auxiliary data, size 0, format -1.
    void ReleaseAll();

    // Locks one surface; the data pointer or null (the region then empty or unchanged).
    void* Lock(QXTextureLockedRegion& region, const QXTextureLockParams& request);
    void Unlock(QXTextureLockedRegion& region);
    bool IsLocked() const { return mbLocked; }

    bool HasDeviceTexture();
    bool HasStreamData() const;
    bool IsEmpty() const { return mWidth == 0 || mHeight == 0 || mNumMipLevels == 0; }
    int32_t GetArrayFrameIndex(const Symbol& name) const;

    void SetName(const String& name) { mName = name; }
    void SetType(int32_t type) { mType = type; }
    void SetSpecularGlossExponent(float exponent) { mSpecularGlossExponent = exponent; }
    void SetAlphaMode(int32_t mode) { mAlphaMode = mode; }
    int32_t GetAlphaMode() const { return mAlphaMode; }
    void SetColorMode(int32_t mode) { mColorMode = mode; }
    int32_t GetColorMode() const { return mColorMode; }

    // --- Streaming --------------------------------------------------------------------------------
    // Faces x the mip count left after the texture quality drops the largest mips.
    uint32_t GetWantedSurfaceCount() const;
    bool SetWantedSurfaces(uint32_t required, uint32_t requested, bool hurry);
    bool RequestMips(float mips);
    bool RequestOptionalMips(float mips);
    bool RequestAllMips();
    // Starts the read of the next batch of regions; false when the device texture cannot be made or
    // the region table runs out before the goal.
    bool StreamNextRegions();
    // The completion of a batch (callback queue 1, or the thread waiting on the token).
    void OnRegionsLoaded();
    void MakeFullyResident();
    bool IsFullyResident() const;
    bool NeedsStreaming() const;
    void UpdateStreaming();
    void WaitForStreaming();
    bool IsStreaming() const { return mStreamToken.HasRecord(); }
    // The warning that the device refused to make this texture, which is then left out of frames.
    void NoteRefusedByDevice() const;
    // Asks the current frame's update list for every mip; marks the texture used when it queues
    // nothing.
    void RequestResident();
    void SetStreamDeferFrame(int32_t framesAhead);
    bool IsStreamDeferredThisFrame() const;
    void ChangeGlobalListCount(int32_t delta) { mGlobalListCount += delta; }
    void ChangeFrameListCount(int32_t delta) { mFrameListCount += delta; }

    // --- Data -------------------------------------------------------------------------------------
    Callbacks mReleaseListeners;
    bool mbLocked = false;
    int32_t mVersion = 0;
    String mName;
    QXSamplerStateBlock mSamplerState;
    String mImportName;
    float mImportScale = 1.0f;
    ToolProps mToolProps;
    EnumPlatformType mPlatform{};
    int32_t mType = eTxStandard;
    float mSpecularGlossExponent = 8.0f;
    RenderSwizzleParams mSwizzle;
    int32_t mAlphaMode = eTxAlphaUnkown;
    int32_t mColorMode = eTxColorUnknown;
    float mHDRLightmapScale = 6.0f;
    float mToonGradientCutoff = -1.0f;
    Vector2 mUVOffset{0.0f, 0.0f};
    Vector2 mUVScale{1.0f, 1.0f};
    DCArray<QXToonGradientRegion> mToonRegions;
    DCArray<Symbol> mArrayFrameNames;
    // The auxiliary records, an intrusive list.
    int32_t mAuxDataCount = 0;
    AuxiliaryData* mpAuxDataHead = nullptr;
    AuxiliaryData* mpAuxDataTail = nullptr;
    DCArray<RegionStreamHeader> mRegionHeaders;

    // Streaming: the first region of the batch in flight and the first region not yet asked for.
    int32_t mFirstPendingRegion = 0;
    int32_t mNextRegion = 0;
    QXTextureLockedRegion mStreamLock;
    // The streaming lock is held by the batch in flight (a one-region batch read in place).
    bool mbStreamLockHeld = false;
    int32_t mStreamDeferFrame = -1;
    uint64_t mStreamBytesConsumed = 0;
    Ptr<DataStream> mpPixelData;
    CallbackToken mStreamToken;
    JobHandle<DataStreamOp> mStreamJob;
    float mLoadTime = 0.0f;
    int32_t mGlobalListCount = 0;
    int32_t mFrameListCount = 0;

private:
    void DropPixelData();
    void AppendAuxiliaryData(AuxiliaryData* record);
};

// Unlinks and frees every auxiliary record of the texture.
void ClearTextureAuxiliaryData(QXTexture& texture);
const char* GetTextureTypeName(int32_t type);
bool IsColorTextureType(int32_t type);
// The GPU memory category loading assigns to a texture type.
uint32_t GetTextureTypeMemoryCategory(int32_t type);
// r, g, b, a clamped to 0..1, times 255, truncated.
void PackColorRGBA8(const Color& color, uint8_t out[4]);

// The console category of the texture's detail lines (a texture that finished streaming).
inline constexpr const char* kTextureTraceCategory = "Texture";

// --- Process-wide streaming values ------------------------------------------------------------------
// The number of largest mips most textures drop (the device settings set it).
void SetTextureQuality(int32_t quality);
int32_t GetTextureQuality();
// The texture frame number, advanced by the render thread after each rendered frame.
void AdvanceTextureFrame();
int32_t GetTextureFrameNumber();

constexpr const char* MetaTypeNameOf(MetaTypeTag<QXTexture>)
{
    return "QXTexture";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<QXTexture::StreamHeader>)
{
    return "QXTexture::StreamHeader";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<QXTexture::RegionStreamHeader>)
{
    return "QXTexture::RegionStreamHeader";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<QXTexture::AuxiliaryData>)
{
    return "QXTexture::AuxiliaryData";
}
template <>
MetaClassDescription* GetMetaClassDescription<QXTexture>();
template <>
MetaClassDescription* GetMetaClassDescription<QXTexture::StreamHeader>();
template <>
MetaClassDescription* GetMetaClassDescription<QXTexture::RegionStreamHeader>();
template <>
MetaClassDescription* GetMetaClassDescription<QXTexture::AuxiliaryData>();
