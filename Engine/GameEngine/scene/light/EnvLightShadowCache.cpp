#include "scene/light/EnvLightShadowCache.h"

#include <algorithm>

#include "core/diag/Diagnostics.h"
#include "render/QXRenderResource.h"
#include "render/QXTexture.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderTargetDesc.h"
#include "render/RenderTargetPool.h"
#include "render/d3d11/SurfaceFormat.h"

namespace
{
constexpr int32_t kCellsPerSlice = 16;

EnvLightShadowCacheStats gStats[EnvLightShadowCache::kStatsRingSize];
int32_t gStatsIndex = 0;

bool SameSettings(const EnvLightShadowCacheSettings& a, const EnvLightShadowCacheSettings& b)
{
    return a.mFormat == b.mFormat && a.mSliceSize == b.mSliceSize && a.mSliceCount == b.mSliceCount &&
           a.mbFlag == b.mbFlag;
}

// The c x c block of cells in the top-left corner of the 4 x 4 grid (cell (x, y) is bit x + 4y).
uint16_t BlockPattern(int32_t c)
{
    uint16_t row = static_cast<uint16_t>((1u << c) - 1u);
    uint16_t pattern = 0;
    for (int32_t y = 0; y < c; ++y)
        pattern = static_cast<uint16_t>(pattern | (row << (4 * y)));
    return pattern;
}

int32_t CellCountOfLevel(int32_t level)
{
    const int32_t c = 1 << (2 - level);
    return c * c;
}
} // namespace

EnvLightShadowCache& EnvLightShadowCache::Get()
{
    static EnvLightShadowCache cache;
    return cache;
}

int32_t EnvLightShadowCache::ChooseLevel(int32_t requestedEdge) const
{
    if (SlotEdge(2) >= requestedEdge)
        return 2;
    if (SlotEdge(1) >= requestedEdge)
        return 1;
    return 0;
}

int32_t EnvLightShadowCache::SlotEdge(int32_t level) const
{
    if (level < 0 || level > 2)
        return 0;
    const int32_t across = 1 << level;
    return (mSettings.mSliceSize - (across - 1) * kGutter) / across;
}

void EnvLightShadowCache::ResetSlots(const EnvLightShadowCacheSettings& settings)
{
    while (mpLeastRecent != nullptr)
        FreeSlot(*mpLeastRecent);
    mSettings = settings;
    mTargetDesc = MakeTargetDesc();
    mSliceLimit =
        settings.mFormat != -1 && settings.mSliceSize > 0 ? std::clamp(settings.mSliceCount, 0, kMaxSlices) : 0;
}

void EnvLightShadowCache::Link(ShadowCacheSlot& slot)
{
    slot.mpPrev = mpMostRecent;
    slot.mpNext = nullptr;
    if (mpMostRecent != nullptr)
        mpMostRecent->mpNext = &slot;
    else
        mpLeastRecent = &slot;
    mpMostRecent = &slot;
}

void EnvLightShadowCache::Unlink(ShadowCacheSlot& slot)
{
    if (slot.mpPrev != nullptr)
        slot.mpPrev->mpNext = slot.mpNext;
    else if (mpLeastRecent == &slot)
        mpLeastRecent = slot.mpNext;
    if (slot.mpNext != nullptr)
        slot.mpNext->mpPrev = slot.mpPrev;
    else if (mpMostRecent == &slot)
        mpMostRecent = slot.mpPrev;
    slot.mpPrev = nullptr;
    slot.mpNext = nullptr;
}

void EnvLightShadowCache::Take(ShadowCacheSlot& slot, int32_t slice, uint16_t mask, int32_t level)
{
    slot.mSliceIndex = static_cast<uint8_t>(slice);
    slot.mCellMask = mask;
    slot.mLevel = static_cast<uint8_t>(level);
    mSliceMasks[slice] = static_cast<uint16_t>(mSliceMasks[slice] | mask);
    mUsedCells += slot.CellCount();
    ++mLevelCounts[level];
    slot.mLastUsedFrame = mFrame;
    Link(slot);
}

bool EnvLightShadowCache::TryPlace(ShadowCacheSlot& slot, int32_t level, int32_t edge)
{
    const int32_t c = 1 << (2 - level);
    const int32_t across = 1 << level;
    const uint16_t pattern = BlockPattern(c);
    const float sliceSize = static_cast<float>(mSettings.mSliceSize);
    const int32_t slices = mSliceLimit;
    for (int32_t slice = 0; slice < slices; ++slice)
    {
        if (mSliceMasks[slice] == 0xFFFF)
            continue;
        for (int32_t j = 0; j < across; ++j)
            for (int32_t k = 0; k < across; ++k)
            {
                const uint16_t mask = static_cast<uint16_t>(pattern << (k * c + 4 * j * c));
                if ((mSliceMasks[slice] & mask) != 0)
                    continue;
                slot.mSize = static_cast<float>(edge) / sliceSize;
                slot.mU = static_cast<float>(k * (edge + kGutter)) / sliceSize;
                slot.mV = static_cast<float>(j * (edge + kGutter)) / sliceSize;
                Take(slot, slice, mask, level);
                return true;
            }
    }
    return false;
}

int32_t EnvLightShadowCache::AllocateSlot(ShadowCacheSlot& slot, int32_t level)
{
    if (level < 0 || level > 2)
        return 0;
    const int32_t edge = SlotEdge(level);
    if (!slot.IsFree())
    {
        if (slot.mLevel == level)
        {
            Touch(slot);
            return edge;
        }
        FreeSlot(slot);
    }
    if (mSliceLimit == 0 || edge <= 0)
        return 0;
    const int32_t cells = CellCountOfLevel(level);
    while (!TryPlace(slot, level, edge))
    {
        // Every eviction frees at least one slot, so this ends once only current-frame slots are left.
        if (EvictLeastRecent(cells, 2 * cells) < cells)
            return 0;
    }
    return edge;
}

bool EnvLightShadowCache::AllocateSlice(ShadowCacheSlot& slot, int32_t slice)
{
    if (slice < 0 || slice >= mSliceLimit)
        return false;
    if (!slot.IsFree() && slot.mSliceIndex == slice && slot.mLevel == 0)
    {
        Touch(slot);
        return true;
    }
    FreeSlot(slot);
    if (mSliceMasks[slice] != 0)
    {
        // Refuse before freeing anything, so that a refused request leaves the slice as it was.
        for (const ShadowCacheSlot* other = mpLeastRecent; other != nullptr; other = other->mpNext)
            if (other->mSliceIndex == slice && other->mLastUsedFrame == mFrame)
                return false;
        for (ShadowCacheSlot* other = mpLeastRecent; other != nullptr;)
        {
            ShadowCacheSlot* next = other->mpNext;
            if (other->mSliceIndex == slice)
                FreeSlot(*other);
            other = next;
        }
    }
    slot.mSize = 1.0f;
    slot.mU = 0.0f;
    slot.mV = 0.0f;
    Take(slot, slice, 0xFFFF, 0);
    return true;
}

void EnvLightShadowCache::FreeSlot(ShadowCacheSlot& slot)
{
    if (slot.IsFree())
        return;
    if (slot.mSliceIndex < kMaxSlices)
        mSliceMasks[slot.mSliceIndex] = static_cast<uint16_t>(mSliceMasks[slot.mSliceIndex] & ~slot.mCellMask);
    mUsedCells -= slot.CellCount();
    if (slot.mLevel <= 2)
        --mLevelCounts[slot.mLevel];
    Unlink(slot);
    slot.mCellMask = 0;
    slot.mSliceIndex = ShadowCacheSlot::kNoSlice;
    slot.mLevel = 0;
}

void EnvLightShadowCache::Touch(ShadowCacheSlot& slot)
{
    slot.mLastUsedFrame = mFrame;
    if (slot.IsFree() || mpMostRecent == &slot)
        return;
    Unlink(slot);
    Link(slot);
}

int32_t EnvLightShadowCache::EvictLeastRecent(int32_t minimum, int32_t maximum)
{
    // Count first, free after: slots stay where they are when too few can be had.
    int32_t taken = 0;
    ShadowCacheSlot* end = mpLeastRecent;
    while (end != nullptr && taken < maximum && end->mLastUsedFrame != mFrame)
    {
        taken += end->CellCount();
        end = end->mpNext;
    }
    if (taken < minimum || taken == 0)
        return 0;
    while (mpLeastRecent != end)
        FreeSlot(*mpLeastRecent);
    return taken;
}

void EnvLightShadowCache::RecordStats()
{
    gStatsIndex = (gStatsIndex + 1) % kStatsRingSize;
    EnvLightShadowCacheStats& record = gStats[gStatsIndex];
    record.mUsedFraction = static_cast<float>(mUsedCells) / 256.0f;
    for (int32_t level = 0; level < 3; ++level)
        record.mLevelCounts[level] = mLevelCounts[level];
}

const EnvLightShadowCacheStats& EnvLightShadowCache::GetStats(int32_t index)
{
    return gStats[((index % kStatsRingSize) + kStatsRingSize) % kStatsRingSize];
}

int32_t EnvLightShadowCache::GetStatsIndex()
{
    return gStatsIndex;
}

int32_t EnvLightShadowCache::Update(const EnvLightShadowCacheSettings& settings, RenderFrameTargets& targets,
                                    RenderFrameUpdateList* updates)
{
    ++mFrame;
    if (!SameSettings(settings, mSettings))
    {
        Release();
        ResetSlots(settings);
        if (mSliceLimit > 0)
        {
            QXTexture* texture = new QXTexture();
            if (RenderTargetPool::CreateTexture(*texture, mTargetDesc))
                mpTexture = texture;
            else
            {
                EngineLog(LogLevel::Ordinary, "Render",
                          "EnvLight Shadow Cache: no texture of %d slices of %d texels, format %d\n",
                          settings.mSliceCount, settings.mSliceSize, settings.mFormat);
                QXRenderResource::Release(texture);
                mSliceLimit = 0; // no texture, no slots
            }
        }
    }
    if (mpTexture == nullptr)
        return -1;
    const int32_t id = targets.AddTextureTarget(updates, mpTexture, mTargetDesc);
    if (id >= 0)
        targets.SetLiteralTargetName(id, "EnvLight Shadow Cache");
    return id;
}

RenderTargetDesc EnvLightShadowCache::MakeTargetDesc() const
{
    RenderTargetDesc desc;
    desc.mKind = mSettings.mbFlag ? 5 : 1;
    desc.mWidth = mSettings.mSliceSize;
    desc.mHeight = mSettings.mSliceSize;
    desc.mArraySize = std::clamp(mSettings.mSliceCount, 1, kMaxSlices);
    desc.mMipCount = 1;
    desc.mUsage = mSettings.mFormat;
    desc.mTextureLayout = eTextureLayout_2DArray;
    desc.mResourceUsage = eResourceUsage_RenderTarget;
    return desc;
}

void EnvLightShadowCache::Release()
{
    QXRenderResource::Release(mpTexture);
    mpTexture = nullptr;
    // Without its texture the cache is no cache: the next update makes it again.
    ResetSlots(EnvLightShadowCacheSettings{});
}

uint16_t EnvLightShadowCache::GetSliceMask(int32_t slice) const
{
    return slice >= 0 && slice < kMaxSlices ? mSliceMasks[slice] : 0;
}

int32_t EnvLightShadowCache::GetLevelCount(int32_t level) const
{
    return level >= 0 && level < 3 ? mLevelCounts[level] : 0;
}

int32_t UpdateEnvLightShadowCache(const EnvLightShadowCacheSettings& settings, RenderFrameTargets& targets,
                                  RenderFrameUpdateList* updates)
{
    return EnvLightShadowCache::Get().Update(settings, targets, updates);
}

void ReleaseEnvLightShadowCache()
{
    EnvLightShadowCache::Get().Release();
}
