#include "render/StaticRenderResources.h"

#include <cmath>
#include <cstring>
#include <new>

#include "address/ResourceAddress.h"
#include "core/memory/MainHeap.h"
#include "core/text/Symbol.h"
#include "os/PagePopulate.h"
#include "render/DynamicDrawData.h"
#include "render/Font.h"
#include "render/LightProjection.h"
#include "render/QXTexture.h"
#include "render/RenderContainers.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/QXTexture_DX11.h"
#include "render/d3d11/SurfaceFormat.h"
#include "render/effects/DefaultTextureBinding.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/materials/GFXPlatformFormat.h"
#include "resources/HandleLock.h"
#include "resources/ObjCacheMgr.h"

namespace
{
constexpr const char* kWhiteTextureAddress = "vhcache:static_white_texture.d3dtx";
constexpr const char* kBlackTextureAddress = "vhcache:static_black_texture.d3dtx";
constexpr const char* kLookupNames[kStaticLookupCount] = {"random_lookup.d3dtx",         "tetrahedral_lookup.d3dtx",
                                                          "smaa_area_lookup.d3dtx",      "smaa_search_lookup.d3dtx",
                                                          "mersenneNoiseTexture0.d3dtx", "mersenneNoiseTexture1.d3dtx",
                                                          "mersenneNoiseTexture2.d3dtx", "mersenneNoiseTexture3.d3dtx"};

// The device reports this capability when it emulates uniform buffers: no static buffer then.
constexpr int32_t kCapabilityEmulatedUniformBuffers = 2;
// Each block of the static buffer starts at a multiple of 64 elements.
constexpr uint32_t kBlockAlignment = 64;

constexpr Color kToonFrom(0.7f, 0.7f, 0.7f, 1.0f);
constexpr Color kToonTo(1.0f, 1.0f, 1.0f, 1.0f);

struct StaticRenderResources
{
    StaticGeometry* mpGeometry[kStaticGeometrySlotCount] = {};
    Ptr<QXGFXBuffer> mpBevelRectIndices;
    Ptr<QXGFXBuffer> mpQuadIndices;
    Ptr<QXGFXBuffer> mpEffectParameters;
    HandleLock<QXTexture> mhWhite;
    HandleLock<QXTexture> mhBlack;
    // The white and black texels on the device.
    QXTexture_DX11* mpWhiteDevice = nullptr;
    QXTexture_DX11* mpBlackDevice = nullptr;
    HandleLock<QXTexture> mhLookups[kStaticLookupCount];
    // The lookups' addresses, parsed once: a lookup that is not there yet is looked for again at
    // every frame's set-up, which must not parse its name every time.
    ResourceAddress mLookupAddresses[kStaticLookupCount];
    HandleLock<Font> mhDefaultFont;
    Font* mpDefaultFont = nullptr;
    Map<int, QXTexture*, std::less<int>> mToonTextures;
    uint32_t mEffectParameterOffsets[kStaticEffectParameterTypeCount] = {};
};

// Kept for the whole process and never destroyed: its handles must not reach the handle table after
// the table has gone at exit. Render teardown has released every member by then.
StaticRenderResources& StaticResources()
{
    static StaticRenderResources* const sResources = new StaticRenderResources();
    return *sResources;
}

ToonRampRequestFn sToonRampRequest = nullptr;

float ClampUnit(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

uint8_t UnitToByte(float v)
{
    return static_cast<uint8_t>(ClampUnit(v) * 255.0f);
}

// The handle at the texture that the object cache holds under `address`, made there first when it
// does not hold one. The texture itself carries no texels yet: only its size is kept by textures.
bool MakeSolidColorTexture(HandleLock<QXTexture>& handle, const char* address)
{
    if (handle.GetObject() != nullptr)
        return true;
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr)
        return false;
    const ResourceAddress where(address);
    HandleBase found = cache->Find(where);
    if (found.GetObject() == nullptr)
    {
        auto* texture = new QXTexture();
        texture->mWidth = 1;
        texture->mHeight = 1;
        found = cache->AddObject(where, texture, GetMetaClassDescription<QXTexture>());
        if (found.GetObject() != texture)
        {
            delete texture;
            return false;
        }
    }
    handle = Handle<QXTexture>(found.GetHandleObjectInfo());
    return handle.GetObject() != nullptr;
}

// A 1 x 1 RGBA8 device texture of one mip level holding the colour.
bool MakeSolidColorDeviceTexture(QXTexture_DX11*& slot, const Color& color)
{
    if (slot != nullptr)
        return true;
    slot = new QXTexture_DX11();
    QXTextureCreateParams params;
    params.mSurfaceFormat = eSurface_RGBA8;
    params.mWidth = 1;
    params.mHeight = 1;
    params.mNumMipLevels = 1;
    QXTextureLockParams request;
    request.mSurfaceFormat = eSurface_RGBA8;
    request.mMipLevel = 0;
    request.mUpload = true;
    QXTextureLockedRegion region;
    if (!slot->CreateFromParams(params) || !slot->LockRegion(region, request) || region.mpData == nullptr)
    {
        DeleteOwnedTexture(slot);
        return false;
    }
    uint8_t texel[4];
    PackSolidColorTexel(texel, color);
    std::memcpy(region.mpData, texel, sizeof(texel));
    slot->UploadRegion(region);
    return true;
}

// One block that the large static uploads use in turn (see CreateStaticTextures): each of them
// would otherwise touch a quarter of a megabyte of fresh pages for its CPU side alone.
class SharedUploadBlock
{
public:
    SharedUploadBlock() = default;
    SharedUploadBlock(const SharedUploadBlock&) = delete;
    SharedUploadBlock& operator=(const SharedUploadBlock&) = delete;
    ~SharedUploadBlock() { MainHeap::Free(mpData); }

    // At least `bytes` bytes, 32-byte aligned as a CPU copy is; the block already held when it is
    // large enough. Null when memory ran out. The caller writes all of them: a new block's fresh
    // pages are made resident in one call instead of one fault trap each as the writes reach them.
    void* Get(size_t bytes)
    {
        if (mpData != nullptr && mSize >= bytes)
            return mpData;
        MainHeap::Free(mpData);
        mpData = MainHeap::Alloc(bytes, kCPUCopyAlignment);
        mSize = mpData != nullptr ? bytes : 0;
        if (mpData != nullptr)
            os::PopulatePagesForWrite(mpData, bytes);
        return mpData;
    }

    // Hands the block over, cut down to the `bytes` it holds for its new owner (kept whole when it
    // cannot be cut).
    void* Release(size_t bytes)
    {
        void* block = mpData;
        mpData = nullptr;
        mSize = 0;
        void* cut = block != nullptr ? MainHeap::Realloc(block, bytes) : nullptr;
        return cut != nullptr ? cut : block;
    }

private:
    static constexpr size_t kCPUCopyAlignment = 32;
    void* mpData = nullptr;
    size_t mSize = 0;
};

// A buffer made on the device from `data` (its count of elements); it keeps no CPU copy.
Ptr<QXGFXBuffer> MakeBufferFrom(QXGFXBuffer* buffer, const void* data)
{
    Ptr<QXGFXBuffer> held(buffer);
    if (buffer == nullptr || buffer->mStride == 0 || buffer->mCount == 0 || !buffer->Upload(buffer->mCount, data))
        return Ptr<QXGFXBuffer>();
    return held;
}

// A buffer of `count` elements filled by `write` through its CPU copy, then made on the device.
template <class Write>
Ptr<QXGFXBuffer> MakeFilledBuffer(QXGFXBuffer* buffer, Write&& write)
{
    Ptr<QXGFXBuffer> held(buffer);
    if (buffer == nullptr)
        return held;
    // Without the platform's vertex formats an index buffer has no element size: its CPU copy would
    // hold nothing that the writer could fill.
    if (buffer->mStride == 0 || buffer->mCount == 0)
        return Ptr<QXGFXBuffer>();
    void* data = buffer->AllocateCPUData();
    if (data == nullptr)
        return Ptr<QXGFXBuffer>();
    write(data);
    if (!buffer->UploadCPUData())
        return Ptr<QXGFXBuffer>();
    return held;
}

Ptr<QXGFXBuffer> MakeIndexBuffer(uint32_t count, void (*write)(uint16_t*))
{
    return MakeFilledBuffer(CreateIndexBuffer(count, eGFXPlatformFormat_U16, eResourceUsage_Static),
                            [write](void* data) { write(static_cast<uint16_t*>(data)); });
}

// The attributes of a slot's vertices in buffer order: kind, format and byte offset, kind -1 ending
// the list. Slots without vertices of their own read their owner's layout.
struct GeometryAttribute
{
    int32_t mKind;
    int32_t mFormat;
    uint32_t mOffset;
};

const GeometryAttribute* GetGeometryAttributes(uint32_t slot)
{
    static constexpr GeometryAttribute kColor[] = {{eGFXPlatformAttribute_Color, eGFXPlatformFormat_UN8x4, 0},
                                                   {-1, 0, 0}};
    static constexpr GeometryAttribute kUV2[] = {{eGFXPlatformAttribute_TexCoord, eGFXPlatformFormat_F32x2, 0},
                                                 {-1, 0, 0}};
    static constexpr GeometryAttribute kPosition2UV2[] = {{eGFXPlatformAttribute_Position, eGFXPlatformFormat_F32x2, 0},
                                                          {eGFXPlatformAttribute_TexCoord, eGFXPlatformFormat_F32x2, 8},
                                                          {-1, 0, 0}};
    static constexpr GeometryAttribute kPosition3UV3[] = {
        {eGFXPlatformAttribute_Position, eGFXPlatformFormat_F32x3, 0},
        {eGFXPlatformAttribute_TexCoord, eGFXPlatformFormat_F32x3, 12},
        {-1, 0, 0}};
    static constexpr GeometryAttribute kPosition3[] = {{eGFXPlatformAttribute_Position, eGFXPlatformFormat_F32x3, 0},
                                                       {-1, 0, 0}};
    static constexpr GeometryAttribute kPosition3Color[] = {
        {eGFXPlatformAttribute_Position, eGFXPlatformFormat_F32x3, 0},
        {eGFXPlatformAttribute_Color, eGFXPlatformFormat_UN8x4, 12},
        {-1, 0, 0}};
    switch (slot)
    {
    case eStaticGeometry_ColorStream:
    case eStaticGeometry_ColorStreamSecond: return kColor;
    case eStaticGeometry_Corners: return kUV2;
    case eStaticGeometry_UnitQuad:
    case eStaticGeometry_CenteredQuad: return kPosition2UV2;
    case eStaticGeometry_FullScreenQuad: return kPosition3UV3;
    case eStaticGeometry_AxisTripod: return kPosition3Color;
    default: return kPosition3;
    }
}

Ptr<QXGFXVertexState> MakeGeometryState(uint32_t slot, QXGFXBuffer* vertices, QXGFXBuffer* indices)
{
    Ptr<QXGFXVertexState> state(new (std::nothrow) QXGFXVertexState);
    if (!state || vertices == nullptr)
        return state;
    state->FindOrAddVertexBuffer(vertices);
    if (indices != nullptr)
        state->FindBuffer(indices);
    for (const GeometryAttribute* attribute = GetGeometryAttributes(slot); attribute->mKind >= 0; ++attribute)
    {
        const int32_t index = state->AddAttribute(attribute->mKind, 0);
        if (index < 0)
            break;
        state->mAttributes[index].mFormat = attribute->mFormat;
        state->mAttributes[index].mBufferIndex = 0;
        state->mAttributes[index].mBufferOffset = attribute->mOffset;
    }
    state->UpdatePlatformLayouts();
    return state;
}

// The slot's geometry; its vertices come from `vertexData` when given (the buffer then keeps no
// CPU copy), else they are written into the buffer's CPU copy.
bool MakeGeometrySlot(StaticRenderResources& r, uint32_t slot, const void* vertexData = nullptr)
{
    if (r.mpGeometry[slot] != nullptr)
        return true;
    const StaticGeometryLayout layout = GetStaticGeometryLayout(slot);
    Ptr<QXGFXBuffer> vertices;
    if (layout.mSharesVertices < kStaticGeometrySlotCount)
    {
        StaticGeometry* owner = r.mpGeometry[layout.mSharesVertices];
        if (owner == nullptr)
            return false;
        vertices = owner->mpVertexBuffer;
    }
    else if (vertexData != nullptr)
    {
        vertices =
            MakeBufferFrom(CreateVertexBuffer(layout.mVertexCount, layout.mStride, eResourceUsage_Static), vertexData);
        if (!vertices)
            return false;
    }
    else
    {
        vertices = MakeFilledBuffer(CreateVertexBuffer(layout.mVertexCount, layout.mStride, eResourceUsage_Static),
                                    [slot](void* data) { WriteStaticGeometryVertices(slot, data); });
        if (!vertices)
            return false;
    }
    Ptr<QXGFXBuffer> indices;
    if (layout.mIndexCount > 0)
    {
        indices =
            MakeFilledBuffer(CreateIndexBuffer(layout.mIndexCount, eGFXPlatformFormat_U16, eResourceUsage_Static),
                             [slot](void* data) { WriteStaticGeometryIndices(slot, static_cast<uint16_t*>(data)); });
        if (!indices)
            return false;
    }
    auto* geometry = new StaticGeometry();
    geometry->mpVertexBuffer = vertices;
    geometry->mpIndexBuffer = indices;
    geometry->mLayout = layout;
    geometry->mpVertexState = MakeGeometryState(slot, vertices.Get(), indices.Get());
    geometry->ModifyRefCount(1);
    r.mpGeometry[slot] = geometry;
    return true;
}

// Both colour stream slots hold the same words: they are written once, into the shared block, and
// each slot's own buffer is made from them. Nothing reads a colour stream's CPU copy, so neither
// keeps one.
bool MakeColorStreams(StaticRenderResources& r, SharedUploadBlock& block)
{
    bool ok = true;
    const void* words = nullptr;
    for (uint32_t slot : {eStaticGeometry_ColorStream, eStaticGeometry_ColorStreamSecond})
    {
        if (r.mpGeometry[slot] != nullptr)
            continue;
        if (words == nullptr)
        {
            const StaticGeometryLayout layout = GetStaticGeometryLayout(slot);
            void* data = block.Get(size_t(layout.mStride) * layout.mVertexCount);
            if (data == nullptr)
                return false;
            WriteStaticGeometryVertices(slot, data);
            words = data;
        }
        ok = MakeGeometrySlot(r, slot, words) && ok;
    }
    return ok;
}

// The quad indices are written into the shared block (whose pages the colour words have touched
// already), the buffer is made from them, and the block stays as the buffer's CPU copy.
Ptr<QXGFXBuffer> MakeQuadIndexBuffer(SharedUploadBlock& block)
{
    Ptr<QXGFXBuffer> buffer(CreateIndexBuffer(kStaticQuadIndexCount, eGFXPlatformFormat_U16, eResourceUsage_Static));
    if (!buffer || buffer->mStride == 0)
        return Ptr<QXGFXBuffer>();
    const size_t bytes = size_t(buffer->mCount) * buffer->mStride;
    void* data = block.Get(bytes);
    if (data == nullptr)
        return Ptr<QXGFXBuffer>();
    WriteQuadIndices(static_cast<uint16_t*>(data));
    if (!buffer->Upload(buffer->mCount, data))
        return Ptr<QXGFXBuffer>();
    buffer->TakeCPUData(block.Release(bytes));
    return buffer;
}

bool MakeEffectParameterBuffer(StaticRenderResources& r)
{
    if (r.mpEffectParameters || RenderDevice::HasCapability(kCapabilityEmulatedUniformBuffers))
        return true;
    // The parameter descriptions are fixed data; the render start comes before the effect system
    // starts, so they are built here (building again writes the same values).
    BuildEffectParameterTables();
    uint32_t total = 0;
    uint32_t offsets[kStaticEffectParameterTypeCount] = {};
    for (int32_t type = 0; type < kStaticEffectParameterTypeCount; ++type)
    {
        offsets[type] = total;
        const EffectParameterDesc* desc = GetEffectParameterDesc(type);
        const uint32_t size = desc != nullptr ? desc->mSize : 0;
        total += (size + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    }
    if (total == 0)
        return true;
    Ptr<QXGFXBuffer> buffer = MakeFilledBuffer(
        CreateGFXBufferWithStride(eGFXBufferUsage_Uniform, total, 4, eResourceUsage_Static), [&](void* data) {
            std::memset(data, 0, size_t(total) * 4);
            for (int32_t type = 0; type < kStaticEffectParameterTypeCount; ++type)
            {
                const EffectParameterDesc* desc = GetEffectParameterDesc(type);
                if (desc != nullptr && desc->mValueType == 0 && desc->mSize > 0 && desc->mDefaultBlock != nullptr)
                    std::memcpy(static_cast<uint32_t*>(data) + offsets[type], desc->mDefaultBlock,
                                size_t(desc->mSize) * 4);
            }
        });
    if (!buffer)
        return false;
    std::memcpy(r.mEffectParameterOffsets, offsets, sizeof(offsets));
    r.mpEffectParameters = buffer;
    return true;
}

template <class T>
void Unlock(HandleLock<T>& handle)
{
    if (!handle.IsNull())
        handle.Clear();
}
} // namespace

const char* GetStaticLookupTextureName(uint32_t lookup)
{
    return lookup < kStaticLookupCount ? kLookupNames[lookup] : nullptr;
}

void SetToonRampRequestHandler(ToonRampRequestFn handler)
{
    sToonRampRequest = handler;
}

bool CreateStaticTextures()
{
    StaticRenderResources& r = StaticResources();
    InitTetrahedralTables();
    bool ok = MakeSolidColorTexture(r.mhWhite, kWhiteTextureAddress);
    ok = MakeSolidColorDeviceTexture(r.mpWhiteDevice, Color(1.0f, 1.0f, 1.0f, 1.0f)) && ok;
    ok = MakeSolidColorTexture(r.mhBlack, kBlackTextureAddress) && ok;
    ok = MakeSolidColorDeviceTexture(r.mpBlackDevice, Color(0.0f, 0.0f, 0.0f, 0.0f)) && ok;
    // The colour streams and the quad indices are the large uploads: one block carries them in turn,
    // so that their CPU side touches its fresh pages once.
    SharedUploadBlock block;
    ok = MakeColorStreams(r, block) && ok;
    if (!r.mpBevelRectIndices)
        r.mpBevelRectIndices = MakeIndexBuffer(kBevelRectIndexCount, &WriteBevelRectIndices);
    if (!r.mpQuadIndices)
        r.mpQuadIndices = MakeQuadIndexBuffer(block);
    ok = ok && r.mpBevelRectIndices && r.mpQuadIndices;
    // Dynamic draws asking for the shared quad indices (particle sprites among them) take this
    // buffer: without it they would draw their four-vertex quads as unindexed triangle lists.
    DynamicDrawData::SetStaticQuadResources(r.mpQuadIndices.Get(), nullptr);
    static constexpr uint32_t kSlotOrder[] = {
        eStaticGeometry_BoxCorners,   eStaticGeometry_WireBox,       eStaticGeometry_SolidBox, eStaticGeometry_Corners,
        eStaticGeometry_WireSphere,   eStaticGeometry_SolidSphere,   eStaticGeometry_ConeGrid, eStaticGeometry_Arrow,
        eStaticGeometry_AxisTripod,   eStaticGeometry_Circle,        eStaticGeometry_Disc,     eStaticGeometry_UnitQuad,
        eStaticGeometry_CenteredQuad, eStaticGeometry_FullScreenQuad};
    for (uint32_t slot : kSlotOrder)
        ok = MakeGeometrySlot(r, slot) && ok;
    ok = MakeEffectParameterBuffer(r) && ok;
    return ok;
}

void ReleaseStaticResourceHandles()
{
    StaticRenderResources& r = StaticResources();
    Unlock(r.mhWhite);
    Unlock(r.mhBlack);
    for (HandleLock<QXTexture>& lookup : r.mhLookups)
        Unlock(lookup);
    Unlock(r.mhDefaultFont);
    r.mpDefaultFont = nullptr;
}

void ReleaseStaticTextures()
{
    StaticRenderResources& r = StaticResources();
    for (StaticGeometry*& geometry : r.mpGeometry)
    {
        if (geometry != nullptr)
            geometry->ModifyRefCount(-1);
        geometry = nullptr;
    }
    DeleteOwnedTexture(r.mpWhiteDevice);
    DeleteOwnedTexture(r.mpBlackDevice);
    DynamicDrawData::SetStaticQuadResources(nullptr, nullptr);
    r.mpBevelRectIndices = Ptr<QXGFXBuffer>();
    r.mpQuadIndices = Ptr<QXGFXBuffer>();
    r.mpEffectParameters = Ptr<QXGFXBuffer>();
    std::memset(r.mEffectParameterOffsets, 0, sizeof(r.mEffectParameterOffsets));
    for (auto& entry : r.mToonTextures)
        delete entry.second;
    r.mToonTextures.clear();
    ReleaseStaticResourceHandles();
}

QXTexture* GetFallbackTexture()
{
    return StaticResources().mhWhite.GetObject();
}

QXTexture* GetStaticBlackTexture()
{
    return StaticResources().mhBlack.GetObject();
}

QXTexture_DX11* GetFallbackDeviceTexture()
{
    return StaticResources().mpWhiteDevice;
}

QXTexture_DX11* GetStaticBlackDeviceTexture()
{
    return StaticResources().mpBlackDevice;
}

QXTexture* GetStaticLookupTexture(uint32_t lookup)
{
    if (lookup >= kStaticLookupCount)
        return nullptr;
    HandleLock<QXTexture>& handle = StaticResources().mhLookups[lookup];
    if (handle.IsNull())
    {
        ResourceAddress& address = StaticResources().mLookupAddresses[lookup];
        if (address.IsEmpty())
            address = ResourceAddress(kLookupNames[lookup]);
        handle = Handle<QXTexture>(address);
    }
    return handle.GetObject();
}

QXTexture* GetRandomLookupTexture()
{
    return GetStaticLookupTexture(eStaticLookup_Random);
}

QXTexture* GetTetrahedralLookupTexture()
{
    return GetStaticLookupTexture(eStaticLookup_Tetrahedral);
}

QXTexture* GetSmaaAreaLookupTexture()
{
    return GetStaticLookupTexture(eStaticLookup_SmaaArea);
}

QXTexture* GetSmaaSearchLookupTexture()
{
    return GetStaticLookupTexture(eStaticLookup_SmaaSearch);
}

void BindPostEffectLookupTextures(DefaultTextureBinding* table, const EffectParameterMask& used)
{
    if (table == nullptr)
        return;
    struct LookupBinding
    {
        int32_t mType;
        uint32_t mLookup;
    };
    constexpr LookupBinding kLookups[] = {
        {82, eStaticLookup_Random}, {80, eStaticLookup_SmaaArea}, {81, eStaticLookup_SmaaSearch}};
    for (const LookupBinding& lookup : kLookups)
    {
        if (!used.Test(static_cast<uint32_t>(lookup.mType)))
            continue;
        QXTexture* texture = GetStaticLookupTexture(lookup.mLookup);
        if (texture == nullptr)
            continue;
        DefaultTextureBinding& entry = table[lookup.mType - kEffectFirstTextureType];
        entry.mBinding = eEffectBinding_Texture;
        entry.mViewParams = 0;
        entry.mValue = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(texture));
    }
}

QXTexture* GetNoiseTexture(int32_t index)
{
    const uint32_t noise = index >= 0 && index <= 2 ? static_cast<uint32_t>(index) : 3u;
    return GetStaticLookupTexture(eStaticLookup_Noise0 + noise);
}

QXTexture* GetToonTexture(RenderFrameUpdateList* pList, int32_t cutoff)
{
    if (cutoff == 0)
        return GetFallbackTexture();
    StaticRenderResources& r = StaticResources();
    auto found = r.mToonTextures.find(cutoff);
    if (found != r.mToonTextures.end())
        return found->second;
    auto* texture = new QXTexture();
    texture->mWidth = 64;
    texture->mHeight = 1;
    r.mToonTextures[cutoff] = texture;
    if (sToonRampRequest != nullptr)
        sToonRampRequest(pList, texture, kToonFrom, kToonTo, cutoff);
    return texture;
}

void LoadDefaultFont()
{
    StaticRenderResources& r = StaticResources();
    r.mhDefaultFont = Handle<Font>::HandleFromName(Symbol("default.font"));
    r.mpDefaultFont = r.mhDefaultFont.GetObject();
}

Font* GetDefaultFont()
{
    return StaticResources().mpDefaultFont;
}

StaticGeometry* GetStaticGeometry(uint32_t slot, uint32_t frame)
{
    StaticGeometry* geometry = slot < kStaticGeometrySlotCount ? StaticResources().mpGeometry[slot] : nullptr;
    if (geometry != nullptr)
        geometry->SetLastUsedFrame(frame);
    return geometry;
}

QXGFXBuffer* GetStaticQuadIndexBuffer()
{
    return StaticResources().mpQuadIndices.Get();
}

QXGFXBuffer* GetStaticBevelRectIndexBuffer()
{
    return StaticResources().mpBevelRectIndices.Get();
}

QXGFXBuffer* GetStaticEffectParameterBuffer()
{
    return StaticResources().mpEffectParameters.Get();
}

uint32_t GetStaticEffectParameterOffset(int32_t type)
{
    return type >= 0 && type < kStaticEffectParameterTypeCount ? StaticResources().mEffectParameterOffsets[type] : 0;
}

uint32_t GetToonTextureCount()
{
    return static_cast<uint32_t>(StaticResources().mToonTextures.size());
}

void ComputeToonRampTexels(uint8_t (&texels)[64 * 4], const Color& from, const Color& to, int32_t bands)
{
    // A ramp has at least one band: fewer would divide by zero.
    const int32_t n = bands < 1 ? 1 : bands;
    const int32_t length = (64 + n - 1) / n;
    const float step = n < 2 ? 1.0f : 1.0f / static_cast<float>(n - 1);
    Color current = from;
    for (int32_t i = 0; i < 64; ++i)
    {
        texels[i * 4 + 0] = UnitToByte(current.r);
        texels[i * 4 + 1] = UnitToByte(current.g);
        texels[i * 4 + 2] = UnitToByte(current.b);
        texels[i * 4 + 3] = UnitToByte(current.a);
        if ((i + 1) % length == 0)
        {
            current.r += (to.r - from.r) * step;
            current.g += (to.g - from.g) * step;
            current.b += (to.b - from.b) * step;
            current.a += (to.a - from.a) * step;
        }
    }
}

float ToonRampCutoff(int32_t bands)
{
    const int32_t n = bands < 1 ? 1 : bands;
    return 1.0f / static_cast<float>(n) + 1.0f / 256.0f;
}

void PackSolidColorTexel(uint8_t (&texel)[4], const Color& color)
{
    texel[0] = UnitToByte(color.r);
    texel[1] = UnitToByte(color.g);
    texel[2] = UnitToByte(color.b);
    texel[3] = UnitToByte(color.a);
}
