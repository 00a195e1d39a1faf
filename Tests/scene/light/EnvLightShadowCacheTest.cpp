// The environment-light shadow cache: slot edges and levels, slots placed in the cells of the
// slices, eviction of the least recently used slots, whole slices, and the texture the frame gets.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "render/QXTexture.h"
#include "render/RenderFrameTargets.h"
#include "render/frame/FrameGraphFixture.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/light/EnvLightShadowCaches.h"

namespace
{

EnvLightShadowCacheSettings Settings(int32_t sliceSize, int32_t sliceCount, int32_t format = 20, bool flag = false)
{
    EnvLightShadowCacheSettings settings;
    settings.mFormat = format;
    settings.mSliceSize = sliceSize;
    settings.mSliceCount = sliceCount;
    settings.mbFlag = flag;
    return settings;
}

// A cache of its own, its slices open to slots without a texture; NextFrame advances its frame
// counter as the frame's update does (the settings unchanged, so nothing is freed).
class ShadowCacheSlots : public ::testing::Test
{
protected:
    void Open(int32_t sliceSize, int32_t sliceCount)
    {
        mSettings = Settings(sliceSize, sliceCount);
        mCache.ResetSlots(mSettings);
    }
    void NextFrame() { EXPECT_EQ(mCache.Update(mSettings, mTargets, nullptr), -1); }
    // Walks the slot list both ways: each link's reverse matches, and the cells add up.
    void ExpectListConsistent(int32_t expectedSlots)
    {
        int32_t slots = 0;
        int32_t cells = 0;
        uint16_t masks[EnvLightShadowCache::kMaxSlices] = {};
        for (ShadowCacheSlot& slot : mSlots)
        {
            if (slot.IsFree())
                continue;
            {
                ++slots;
                cells += slot.CellCount();
                EXPECT_EQ(masks[slot.mSliceIndex] & slot.mCellMask, 0) << "two slots share a cell";
                masks[slot.mSliceIndex] = static_cast<uint16_t>(masks[slot.mSliceIndex] | slot.mCellMask);
                if (slot.mpNext != nullptr)
                {
                    EXPECT_EQ(slot.mpNext->mpPrev, &slot);
                }
            }
        }
        EXPECT_EQ(slots, expectedSlots);
        EXPECT_EQ(cells, mCache.GetUsedCells());
        for (int32_t s = 0; s < EnvLightShadowCache::kMaxSlices; ++s)
            EXPECT_EQ(masks[s], mCache.GetSliceMask(s)) << "slice " << s;
    }

    EnvLightShadowCacheSettings mSettings;
    EnvLightShadowCache mCache;
    LinearHeap mHeap{0x4000, -1, eMiscAlloc};
    RenderFrameTargets mTargets{mHeap};
    std::vector<ShadowCacheSlot> mSlots = std::vector<ShadowCacheSlot>(80);
};

TEST_F(ShadowCacheSlots, SlotEdgesAndLevelsFollowTheSliceSize)
{
    struct Case
    {
        int32_t mSliceSize;
        int32_t mEdges[3];
    };
    for (const Case& c : {Case{1024, {1024, 504, 244}}, Case{800, {800, 392, 188}}})
    {
        Open(c.mSliceSize, 4);
        for (int32_t level = 0; level < 3; ++level)
            EXPECT_EQ(mCache.SlotEdge(level), c.mEdges[level]) << c.mSliceSize << " level " << level;
    }
    Open(1024, 4);
    struct Request
    {
        int32_t mEdge;
        int32_t mLevel;
    };
    for (const Request& r : {Request{300, 1}, Request{200, 2}, Request{600, 0}, Request{244, 2}, Request{245, 1},
                             Request{504, 1}, Request{505, 0}, Request{5000, 0}, Request{0, 2}})
        EXPECT_EQ(mCache.ChooseLevel(r.mEdge), r.mLevel) << r.mEdge;
}

TEST_F(ShadowCacheSlots, SixteenSmallSlotsFillASliceAndTheNextGoesToTheNextSlice)
{
    Open(1024, 2);
    for (int32_t i = 0; i < 16; ++i)
    {
        ASSERT_EQ(mCache.AllocateSlot(mSlots[i], 2), 244);
        EXPECT_EQ(mSlots[i].mSliceIndex, 0);
        // Rows outer: slot i sits in row i / 4, column i % 4, each 244 + 16 texels on.
        EXPECT_FLOAT_EQ(mSlots[i].mU, (i % 4) * 260.0f / 1024.0f);
        EXPECT_FLOAT_EQ(mSlots[i].mV, (i / 4) * 260.0f / 1024.0f);
        EXPECT_FLOAT_EQ(mSlots[i].mSize, 244.0f / 1024.0f);
        EXPECT_EQ(mSlots[i].mCellMask, 1u << i);
    }
    EXPECT_EQ(mCache.GetSliceMask(0), 0xFFFF);
    ASSERT_EQ(mCache.AllocateSlot(mSlots[16], 2), 244);
    EXPECT_EQ(mSlots[16].mSliceIndex, 1);
    EXPECT_EQ(mSlots[16].mCellMask, 0x1);
    EXPECT_EQ(mCache.GetLevelCount(2), 17);
    EXPECT_EQ(mCache.GetUsedCells(), 17);
    ExpectListConsistent(17);
}

TEST_F(ShadowCacheSlots, QuarterSlotsTakeTwoByTwoCellBlocks)
{
    Open(1024, 1);
    const uint16_t masks[4] = {0x0033, 0x00CC, 0x3300, 0xCC00};
    for (int32_t i = 0; i < 4; ++i)
    {
        ASSERT_EQ(mCache.AllocateSlot(mSlots[i], 1), 504);
        EXPECT_EQ(mSlots[i].mCellMask, masks[i]);
        EXPECT_FLOAT_EQ(mSlots[i].mU, (i % 2) * 520.0f / 1024.0f);
        EXPECT_FLOAT_EQ(mSlots[i].mV, (i / 2) * 520.0f / 1024.0f);
    }
    EXPECT_EQ(mCache.GetUsedCells(), 16);
    // A small slot finds no cell free, and every slot is this frame's: nothing is taken from them.
    EXPECT_EQ(mCache.AllocateSlot(mSlots[4], 2), 0);
    EXPECT_TRUE(mSlots[4].IsFree());
    ExpectListConsistent(4);
}

TEST_F(ShadowCacheSlots, AFullCacheOfThisFramesSlotsRefusesAndEvictsNothing)
{
    Open(1024, 2);
    for (int32_t i = 0; i < 32; ++i)
        ASSERT_EQ(mCache.AllocateSlot(mSlots[i], 2), 244);
    const uint16_t before[2] = {mCache.GetSliceMask(0), mCache.GetSliceMask(1)};
    EXPECT_EQ(mCache.AllocateSlot(mSlots[40], 1), 0);
    EXPECT_EQ(mCache.AllocateSlot(mSlots[41], 0), 0);
    EXPECT_EQ(mCache.EvictLeastRecent(1, 4), 0);
    EXPECT_EQ(mCache.GetSliceMask(0), before[0]);
    EXPECT_EQ(mCache.GetSliceMask(1), before[1]);
    EXPECT_EQ(mCache.GetUsedCells(), 32);
    ExpectListConsistent(32);
}

TEST_F(ShadowCacheSlots, AQuarterRequestEvictsTheLeastRecentSlotsOfEarlierFrames)
{
    Open(1024, 1);
    for (int32_t i = 0; i < 16; ++i)
        ASSERT_EQ(mCache.AllocateSlot(mSlots[i], 2), 244);
    NextFrame();
    // Touched slots move to the most-recent end and are this frame's: the eviction starts behind them.
    mCache.Touch(mSlots[0]);
    mCache.Touch(mSlots[1]);
    ASSERT_EQ(mCache.AllocateSlot(mSlots[20], 1), 504);
    // Least recent first were slots 2 to 9: between 4 and 8 cells were taken, all 8 of them.
    for (int32_t i = 2; i < 10; ++i)
        EXPECT_TRUE(mSlots[i].IsFree()) << i;
    for (int32_t i : {0, 1, 10, 11, 12, 13, 14, 15})
        EXPECT_FALSE(mSlots[i].IsFree()) << i;
    // Cells 2, 3, 6, 7 form the first free 2 x 2 block, row by row.
    EXPECT_EQ(mSlots[20].mCellMask, 0x00CC);
    EXPECT_EQ(mCache.GetLevelCount(1), 1);
    EXPECT_EQ(mCache.GetLevelCount(2), 8);
    ExpectListConsistent(9);
}

TEST_F(ShadowCacheSlots, EvictionBelowTheMinimumPutsEverythingBack)
{
    Open(1024, 1);
    for (int32_t i = 0; i < 16; ++i)
        ASSERT_EQ(mCache.AllocateSlot(mSlots[i], 2), 244);
    NextFrame();
    for (int32_t i = 2; i < 16; ++i)
        mCache.Touch(mSlots[i]);
    // Two cells of earlier frames can be had, four are asked for.
    EXPECT_EQ(mCache.EvictLeastRecent(4, 8), 0);
    EXPECT_EQ(mCache.GetUsedCells(), 16);
    EXPECT_EQ(mCache.AllocateSlot(mSlots[20], 1), 0);
    ExpectListConsistent(16);
    // The order survived: the two old slots are still the least recent ones.
    EXPECT_EQ(mCache.EvictLeastRecent(1, 8), 2);
    EXPECT_TRUE(mSlots[0].IsFree());
    EXPECT_TRUE(mSlots[1].IsFree());
    ExpectListConsistent(14);
}

TEST_F(ShadowCacheSlots, AnotherLevelFreesTheOldCellsAndTheSameLevelKeepsThePlace)
{
    Open(1024, 1);
    ASSERT_EQ(mCache.AllocateSlot(mSlots[0], 2), 244);
    ASSERT_EQ(mCache.AllocateSlot(mSlots[1], 2), 244);
    NextFrame();
    const uint16_t mask = mSlots[1].mCellMask;
    EXPECT_EQ(mCache.AllocateSlot(mSlots[1], 2), 244);
    EXPECT_EQ(mSlots[1].mCellMask, mask);
    EXPECT_EQ(mSlots[1].mLastUsedFrame, mCache.GetFrame());
    EXPECT_EQ(mCache.AllocateSlot(mSlots[0], 1), 504);
    EXPECT_EQ(mSlots[0].mLevel, 1);
    EXPECT_EQ(mCache.GetLevelCount(2), 1);
    EXPECT_EQ(mCache.GetUsedCells(), 5);
    ExpectListConsistent(2);
    mCache.FreeSlot(mSlots[0]);
    EXPECT_EQ(mSlots[0].PackedState(), 0xFF0000u);
    EXPECT_EQ(mSlots[0].CellCount(), 0);
    mCache.FreeSlot(mSlots[0]); // a free slot stays free, nothing counted twice
    EXPECT_EQ(mCache.GetUsedCells(), 1);
    EXPECT_EQ(mCache.GetLevelCount(1), 0);
    ExpectListConsistent(1);
}

TEST_F(ShadowCacheSlots, AWholeSliceFreesOlderSlotsButNotThisFramesOnes)
{
    Open(1024, 2);
    ASSERT_EQ(mCache.AllocateSlot(mSlots[0], 2), 244);
    ASSERT_EQ(mCache.AllocateSlot(mSlots[1], 1), 504);
    // Slice 0 holds a slot of this frame: refused, and nothing was freed.
    EXPECT_FALSE(mCache.AllocateSlice(mSlots[5], 0));
    EXPECT_FALSE(mSlots[0].IsFree());
    EXPECT_FALSE(mSlots[1].IsFree());
    EXPECT_TRUE(mSlots[5].IsFree());
    NextFrame();
    ASSERT_TRUE(mCache.AllocateSlice(mSlots[5], 0));
    EXPECT_TRUE(mSlots[0].IsFree());
    EXPECT_TRUE(mSlots[1].IsFree());
    EXPECT_EQ(mSlots[5].mCellMask, 0xFFFF);
    EXPECT_FLOAT_EQ(mSlots[5].mSize, 1.0f);
    EXPECT_EQ(mCache.GetLevelCount(0), 1);
    EXPECT_EQ(mCache.GetUsedCells(), 16);
    // Asked again for the same slice, it keeps it; another slice moves it; no slice 2 exists.
    EXPECT_TRUE(mCache.AllocateSlice(mSlots[5], 0));
    EXPECT_TRUE(mCache.AllocateSlice(mSlots[5], 1));
    EXPECT_EQ(mCache.GetSliceMask(0), 0);
    EXPECT_EQ(mCache.GetSliceMask(1), 0xFFFF);
    EXPECT_FALSE(mCache.AllocateSlice(mSlots[6], 2));
    EXPECT_FALSE(mCache.AllocateSlice(mSlots[6], -1));
    ExpectListConsistent(1);
}

TEST_F(ShadowCacheSlots, NoCacheGivesNoSlots)
{
    mCache.ResetSlots(EnvLightShadowCacheSettings{});
    EXPECT_EQ(mCache.AllocateSlot(mSlots[0], 2), 0);
    EXPECT_EQ(mCache.AllocateSlot(mSlots[0], 0), 0);
    EXPECT_FALSE(mCache.AllocateSlice(mSlots[0], 0));
    EXPECT_TRUE(mSlots[0].IsFree());
    EXPECT_EQ(mCache.AllocateSlot(mSlots[0], 3), 0);
}

TEST_F(ShadowCacheSlots, StatsRingTakesUsedCellsAndLevelCounts)
{
    Open(1024, 4);
    ASSERT_EQ(mCache.AllocateSlot(mSlots[0], 0), 1024);
    ASSERT_EQ(mCache.AllocateSlot(mSlots[1], 1), 504);
    ASSERT_EQ(mCache.AllocateSlot(mSlots[2], 2), 244);
    const int32_t before = EnvLightShadowCache::GetStatsIndex();
    mCache.RecordStats();
    const int32_t index = EnvLightShadowCache::GetStatsIndex();
    EXPECT_EQ(index, (before + 1) % EnvLightShadowCache::kStatsRingSize);
    const EnvLightShadowCacheStats& record = EnvLightShadowCache::GetStats(index);
    EXPECT_FLOAT_EQ(record.mUsedFraction, 21.0f / 256.0f);
    EXPECT_EQ(record.mLevelCounts[0], 1);
    EXPECT_EQ(record.mLevelCounts[1], 1);
    EXPECT_EQ(record.mLevelCounts[2], 1);
    for (int32_t i = 0; i < EnvLightShadowCache::kStatsRingSize; ++i)
        mCache.RecordStats();
    EXPECT_EQ(EnvLightShadowCache::GetStatsIndex(), index);
}

TEST_F(ShadowCacheSlots, ALightsShadowCacheGivesItsSlotBackWhenItGoes)
{
    EnvLightShadowCache& shared = EnvLightShadowCache::Get();
    shared.ResetSlots(Settings(1024, 1));
    {
        auto local = std::make_unique<EnvLightLocalShadowCache>();
        auto cascades = std::make_unique<EnvLightCascadeShadowCache>();
        ASSERT_EQ(shared.AllocateSlot(local->mSlot, 1), 504);
        ASSERT_EQ(shared.AllocateSlot(cascades->mCascadeSlots[0], 2), 244);
        ASSERT_EQ(shared.AllocateSlot(cascades->mCascadeSlots[3], 2), 244);
        EXPECT_EQ(shared.GetUsedCells(), 6);
    }
    EXPECT_EQ(shared.GetUsedCells(), 0);
    EXPECT_EQ(shared.GetSliceMask(0), 0);
    // The list is empty again: a new slot is the only one, and eviction finds nothing else.
    ShadowCacheSlot slot;
    ASSERT_EQ(shared.AllocateSlot(slot, 0), 1024);
    shared.FreeSlot(slot);
    shared.ResetSlots(EnvLightShadowCacheSettings{});
}

// The cache's texture as the frame gets it.
class ShadowCacheTexture : public FrameGraphFixture
{
protected:
    void TearDown() override
    {
        mCache.Release();
        FrameGraphFixture::TearDown();
    }
    EnvLightShadowCache mCache;
};

TEST_F(ShadowCacheTexture, TheTextureIsMadeFromTheSettingsAndKeptWhileTheyHold)
{
    struct Case
    {
        bool mbFlag;
        int32_t mKind;
    };
    for (const Case& c : {Case{true, 5}, Case{false, 1}})
    {
        SCOPED_TRACE(c.mbFlag);
        const EnvLightShadowCacheSettings settings = Settings(64, 3, 20, c.mbFlag);
        const int32_t frame = mCache.GetFrame();
        const int32_t id = mCache.Update(settings, mTargets, nullptr);
        ASSERT_GE(id, RenderFrameTargets::kBuiltInCount);
        EXPECT_EQ(mCache.GetFrame(), frame + 1);
        const RenderFrameTargets::Node* node = mTargets.FindTarget(id);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->mpName, "EnvLight Shadow Cache");
        EXPECT_EQ(node->mpTexture, mCache.GetTexture());
        EXPECT_EQ(node->mDesc.mKind, c.mKind);
        EXPECT_EQ(node->mDesc.mWidth, 64);
        EXPECT_EQ(node->mDesc.mHeight, 64);
        EXPECT_EQ(node->mDesc.mArraySize, 3);
        EXPECT_EQ(node->mDesc.mUsage, 20);
        ASSERT_NE(mCache.GetTexture(), nullptr);
        EXPECT_EQ(mCache.GetTexture()->mArraySize, 3u);
        EXPECT_EQ(mCache.GetTexture()->mWidth, 64u);

        // Unchanged settings: the same texture, and the slots stay.
        ShadowCacheSlot slot;
        ASSERT_EQ(mCache.AllocateSlot(slot, 1), (64 - 16) / 2);
        QXTexture* texture = mCache.GetTexture();
        const int32_t again = mCache.Update(settings, mTargets, nullptr);
        EXPECT_NE(again, id);
        EXPECT_EQ(mCache.GetTexture(), texture);
        EXPECT_FALSE(slot.IsFree());

        // Changed settings free every slot.
        EXPECT_GE(mCache.Update(Settings(64, 2, 20, c.mbFlag), mTargets, nullptr), 0);
        EXPECT_TRUE(slot.IsFree());
        EXPECT_EQ(mCache.GetUsedCells(), 0);
        EXPECT_EQ(mCache.GetSettings().mSliceCount, 2);
    }
}

// Each frame's target describes the settings in force that frame: a change between frames (or a
// release and new settings) reaches the next frame's target and texture, unchanged ones keep both.
TEST_F(ShadowCacheTexture, EachFramesTargetFollowsTheSettingsOfThatFrame)
{
    struct Case
    {
        EnvLightShadowCacheSettings mSettings;
        bool mbReleaseFirst;
        int32_t mKind;
    };
    const Case cases[] = {
        {Settings(64, 3, 20, false), false, 1}, {Settings(64, 3, 20, false), false, 1},
        {Settings(128, 2, 21, true), false, 5}, {Settings(128, 2, 21, true), false, 5},
        {Settings(32, 1, 20, false), true, 1},  {Settings(32, 40, 20, false), false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mSettings.mSliceSize * 100 + c.mSettings.mSliceCount);
        if (c.mbReleaseFirst)
            mCache.Release();
        LinearHeap heap{0x1000, -1, eMiscAlloc}; // each frame's own targets
        RenderFrameTargets targets(heap);
        const int32_t id = mCache.Update(c.mSettings, targets, nullptr);
        ASSERT_GE(id, RenderFrameTargets::kBuiltInCount);
        const RenderFrameTargets::Node* node = targets.FindTarget(id);
        ASSERT_NE(node, nullptr);
        const int32_t slices = std::min(c.mSettings.mSliceCount, EnvLightShadowCache::kMaxSlices);
        EXPECT_EQ(node->mDesc.mKind, c.mKind);
        EXPECT_EQ(node->mDesc.mWidth, c.mSettings.mSliceSize);
        EXPECT_EQ(node->mDesc.mHeight, c.mSettings.mSliceSize);
        EXPECT_EQ(node->mDesc.mArraySize, slices);
        EXPECT_EQ(node->mDesc.mMipCount, 1);
        EXPECT_EQ(node->mDesc.mUsage, c.mSettings.mFormat);
        ASSERT_NE(mCache.GetTexture(), nullptr);
        EXPECT_EQ(node->mpTexture, mCache.GetTexture());
        EXPECT_EQ(mCache.GetTexture()->mWidth, static_cast<uint32_t>(c.mSettings.mSliceSize));
        EXPECT_EQ(mCache.GetTexture()->mArraySize, static_cast<uint32_t>(slices));
    }
}

TEST_F(ShadowCacheTexture, NoCacheSettingsAndReleaseLeaveNoTexture)
{
    ASSERT_GE(mCache.Update(Settings(64, 2), mTargets, nullptr), 0);
    ShadowCacheSlot slot;
    ASSERT_GT(mCache.AllocateSlot(slot, 2), 0);
    const int32_t next = mTargets.GetNextID();
    EXPECT_EQ(mCache.Update(EnvLightShadowCacheSettings{}, mTargets, nullptr), -1);
    EXPECT_EQ(mCache.GetTexture(), nullptr);
    EXPECT_TRUE(slot.IsFree());
    EXPECT_EQ(mTargets.GetNextID(), next);
    EXPECT_EQ(mCache.AllocateSlot(slot, 2), 0);

    ASSERT_GE(mCache.Update(Settings(64, 2), mTargets, nullptr), 0);
    ASSERT_GT(mCache.AllocateSlot(slot, 2), 0);
    mCache.Release();
    EXPECT_EQ(mCache.GetTexture(), nullptr);
    EXPECT_TRUE(slot.IsFree());
    // After a release the same settings make the texture again.
    EXPECT_GE(mCache.Update(Settings(64, 2), mTargets, nullptr), 0);
    EXPECT_NE(mCache.GetTexture(), nullptr);
}

} // namespace
