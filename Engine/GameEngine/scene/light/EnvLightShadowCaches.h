#pragma once

// The shadow caches an environment light owns (at most one at a time, made on demand by the shadow
// code): a point or spot light with shadows keeps a local shadow cache, a directional key light with
// shadows a cascade shadow cache. Each holds the place of its shadow map in the shared shadow-map
// atlas (a ShadowCacheSlot, free until the shadow code gives it cells) and what the cached map was
// drawn from. Main thread only.

#include <cstdint>
#include <vector>

#include "core/math/Matrix4.h"

class QXRenderResource;

// A light's place in one slice of the shadow-map atlas. A free slot has mask 0, slice 255 and
// level 0 (its packed word reads 0xFF0000).
struct ShadowCacheSlot
{
    static constexpr uint8_t kNoSlice = 255;

    ShadowCacheSlot* mpPrev = nullptr;
    ShadowCacheSlot* mpNext = nullptr;
    float mU = 0.0f; // offset of the slot in its slice, 0 to 1
    float mV = 0.0f;
    float mSize = 0.0f; // slot edge / slice edge
    int32_t mLastUsedFrame = 0;
    uint16_t mCellMask = 0;
    uint8_t mSliceIndex = kNoSlice;
    uint8_t mLevel = 0; // 0 a whole slice, 1 a quarter, 2 a sixteenth

    bool IsFree() const { return mSliceIndex == kNoSlice; }
    // Cells of the slice's 4 x 4 grid the slot covers: 0 when free, else (2^(2 - level))^2.
    int32_t CellCount() const
    {
        if (IsFree() || mLevel > 2)
            return 0;
        const int32_t across = 1 << (2 - mLevel);
        return across * across;
    }
    // Mask, slice and level as one word: 0xFF0000 for a free slot.
    uint32_t PackedState() const
    {
        return static_cast<uint32_t>(mCellMask) | (static_cast<uint32_t>(mSliceIndex) << 16) |
               (static_cast<uint32_t>(mLevel) << 24);
    }
};

class EnvLightShadowCacheBase
{
public:
    enum Kind : int32_t
    {
        eKind_Local = 0,
        eKind_Cascade = 1,
    };

    explicit EnvLightShadowCacheBase(Kind kind) : mKind(kind) {}
    EnvLightShadowCacheBase(const EnvLightShadowCacheBase&) = delete;
    EnvLightShadowCacheBase& operator=(const EnvLightShadowCacheBase&) = delete;
    virtual ~EnvLightShadowCacheBase() = default;

    Kind GetKind() const { return mKind; }

private:
    Kind mKind;
};

class EnvLightLocalShadowCache final : public EnvLightShadowCacheBase
{
public:
    EnvLightLocalShadowCache() : EnvLightShadowCacheBase(eKind_Local) {}
    // Gives the slot's cells back to the shared cache and releases the shadow texture (deferred, as
    // every render resource).
    ~EnvLightLocalShadowCache() override;

    // Always empties this frame's keys and count; a full reset also empties the cached ones and
    // releases the shadow texture, so that the shadow is drawn again from scratch.
    void Reset(bool bFull);

    // The casters met this frame, and those the cached shadow map was drawn with.
    std::vector<uint64_t> mFrameKeys;
    int32_t mFrameCount = 0;
    std::vector<uint64_t> mCachedKeys;
    int32_t mCachedCount = 0;
    ShadowCacheSlot mSlot;
    // What the slot was last given: its edge and the light's softness in texels of it; whether the
    // light's shadow applied last frame, and whether it is in use this frame.
    int32_t mSlotEdge = 0;
    float mSoftnessTexels = 0.0f;
    bool mbShadowApplied = false;
    bool mbInUse = false;
    // Owned; null until the shadow code makes one.
    QXRenderResource* mpShadowTexture = nullptr;

    // What the shadow maps were last drawn with: the keys of the static and the dynamic casters
    // (with their view bits; sorted once a map is done), the flags of those casters ORed, and the
    // frames the dynamic map has gone without a redraw. A full reset empties them too.
    std::vector<uint64_t> mStaticKeys;
    std::vector<uint64_t> mDynamicKeys;
    uint32_t mStaticFlags = 0;
    uint32_t mDynamicFlags = 0;
    int32_t mSkippedFrames = 0;
    // The static map outlives the frame in mpShadowTexture (else it is drawn into a frame target).
    bool mbKeepsStaticMap = false;

    // Whether the sorted list holds the key.
    static bool HasKey(const std::vector<uint64_t>& keys, uint64_t key);
    // Searches of the cached keys (the first list) and this frame's (the second), both ascending.
    bool HasFirstId(uint64_t id) const { return HasKey(mCachedKeys, id); }
    bool HasSecondId(uint64_t id) const { return HasKey(mFrameKeys, id); }
};

class EnvLightCascadeShadowCache final : public EnvLightShadowCacheBase
{
public:
    static constexpr int32_t kCascadeCount = 4;

    EnvLightCascadeShadowCache() : EnvLightShadowCacheBase(eKind_Cascade) {}
    // Gives the cascades' cells back to the shared cache.
    ~EnvLightCascadeShadowCache() override;

    ShadowCacheSlot mCascadeSlots[kCascadeCount];
    Matrix4 mCascadeMatrices[kCascadeCount]; // identity until the shadow code fits the cascades
};
