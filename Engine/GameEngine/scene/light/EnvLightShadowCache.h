#pragma once

// The environment-light shadow cache: one array texture of square slices, each a 4 x 4 grid of
// cells that holds one slot (level 0), four (level 1) or sixteen (level 2), handed out to the
// lights' shadow maps and taken back least recently used first. One for the process; main thread
// only, not locked.

#include <cstdint>

#include "render/RenderTargetDesc.h"
#include "scene/light/EnvLightShadowCaches.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/light/ShadowMapSlots.h"

class QXTexture;
class RenderFrameTargets;
class RenderFrameUpdateList;
struct RenderTargetDesc;

// One frame's record of the cache's use: used cells / 256 and the slots per level.
struct EnvLightShadowCacheStats
{
    float mUsedFraction = 0.0f;
    int32_t mLevelCounts[3] = {0, 0, 0};
};

class EnvLightShadowCache final : public ShadowSlotSource
{
public:
    static constexpr int32_t kMaxSlices = 32;
    static constexpr int32_t kGutter = 16; // texels between the slots of a slice
    static constexpr int32_t kStatsRingSize = 32;

    // The process's cache.
    static EnvLightShadowCache& Get();

    // The level whose slot is the smallest that still holds the requested edge: 2, else 1, else 0.
    int32_t ChooseLevel(int32_t requestedEdge) const;
    // (slice size - (2^L - 1) x 16) / 2^L texels.
    int32_t SlotEdge(int32_t level) const override;
    // The slot's place at the level, or 0 when none can be had without evicting a slot used in the
    // current frame.
    int32_t AllocateSlot(ShadowCacheSlot& slot, int32_t level) override;
    // The whole slice for the slot; false when a slot used in the current frame holds part of it.
    bool AllocateSlice(ShadowCacheSlot& slot, int32_t slice) override;
    void FreeSlot(ShadowCacheSlot& slot) override;
    void Touch(ShadowCacheSlot& slot);
    // Cells freed from the least-recent end, between minimum and maximum; 0 (and nothing freed) when
    // fewer than minimum could be taken from slots of earlier frames.
    int32_t EvictLeastRecent(int32_t minimum, int32_t maximum);
    // Appends used cells / 256 and the three level counts to the ring of 32 records.
    void RecordStats();
    // A record of the ring (taken modulo its size), and the index of the latest one.
    static const EnvLightShadowCacheStats& GetStats(int32_t index);
    static int32_t GetStatsIndex();

    // Frees every slot and stores the settings, their slices (at most kMaxSlices) open to slots; the
    // texture stays as it is. Update calls it on changed settings, before it makes the texture.
    void ResetSlots(const EnvLightShadowCacheSettings& settings);

    // Advances the frame counter; on changed settings frees every slot and makes the texture again;
    // adds it to the frame as "EnvLight Shadow Cache" and returns its target id, -1 without one.
    int32_t Update(const EnvLightShadowCacheSettings& settings, RenderFrameTargets& targets,
                   RenderFrameUpdateList* updates);
    // Lets go of the texture and frees every slot (renderer shutdown); the next update starts over.
    void Release();

    const EnvLightShadowCacheSettings& GetSettings() const { return mSettings; }
    QXTexture* GetTexture() const { return mpTexture; }
    int32_t GetFrame() const { return mFrame; }
    uint16_t GetSliceMask(int32_t slice) const;
    int32_t GetLevelCount(int32_t level) const;
    int32_t GetUsedCells() const { return mUsedCells; }

private:
    void Link(ShadowCacheSlot& slot);
    void Unlink(ShadowCacheSlot& slot);
    void Take(ShadowCacheSlot& slot, int32_t slice, uint16_t mask, int32_t level);
    bool TryPlace(ShadowCacheSlot& slot, int32_t level, int32_t edge);
    RenderTargetDesc MakeTargetDesc() const;

    EnvLightShadowCacheSettings mSettings;
    // The texture's target as the settings describe it, made when they change (every frame adds it).
    RenderTargetDesc mTargetDesc = MakeTargetDesc();
    int32_t mSliceLimit = 0; // slices slots may take: 0 without a cache
    QXTexture* mpTexture = nullptr;
    ShadowCacheSlot* mpLeastRecent = nullptr; // the slot list, least recently used first
    ShadowCacheSlot* mpMostRecent = nullptr;
    int32_t mFrame = 0;
    uint16_t mSliceMasks[kMaxSlices] = {};
    int32_t mLevelCounts[3] = {0, 0, 0};
    int32_t mUsedCells = 0;
};

// The render frame's calls: once a frame before the scenes' light environments, and at shutdown.
int32_t UpdateEnvLightShadowCache(const EnvLightShadowCacheSettings& settings, RenderFrameTargets& targets,
                                  RenderFrameUpdateList* updates);
void ReleaseEnvLightShadowCache();
