// The light manager's shadow preparation of the frame lights: stationary channels from the baked
// layers, the stationary map, channels given on demand, the groups' light lists and bits, the
// stencil values of the shadow groups, and the groups' parameter lookup.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "render/LightInternalData.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/light/EnvLightShadowCaches.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightEnvAssignment.h"
#include "scene/light/LightManager.h"
#include "scene/light/SceneLightFrameData.h"

namespace
{
constexpr int32_t kSentinel = 0x5EED;

class LightManagerShadowsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mpData = SceneLightFrameData::Create(mHeap);
        ASSERT_NE(mpData, nullptr);
    }

    // A visible frame light of its own environment light (not registered anywhere).
    FrameLightRecord& AddRecord(int32_t type, int32_t mobility, uint32_t groups, const Vector3& position,
                                float radius = 1.0f)
    {
        mLights.push_back(std::make_unique<EnvironmentLight>());
        EnvironmentLight* light = mLights.back().get();
        light->mData.mType = type;
        light->mData.mMobility = mobility;
        light->mData.mGroupMask = groups;
        light->mData.mPosition = position;
        light->mData.mRadius = radius;
        FrameLightRecord& record = mRecords[mCount];
        record = FrameLightRecord();
        record.mpEnvLight = light;
        record.mLight = light->mData;
        record.mClusterSlot = static_cast<uint32_t>(mCount);
        ++mCount;
        mpData->mpLights = mRecords;
        mpData->mLightCapacity = kCapacity;
        mpData->mVisibleCount = mCount;
        return record;
    }
    EnvironmentLight& LightOf(const FrameLightRecord& record) { return *record.mpEnvLight; }

    void Prepare(int32_t mode = 1, int32_t quality = 0)
    {
        mpData->mMode = mode;
        mpData->mLightQuality = quality;
        FrameLightBuildArgs args;
        args.mpHeap = &mHeap;
        mManager.PrepareLocalLightShadows(*mpData, args);
    }

    static constexpr int32_t kCapacity = 16;
    LinearHeap mHeap{0x10000, -1, eMiscAlloc};
    LightManager mManager{nullptr};
    std::vector<std::unique_ptr<EnvironmentLight>> mLights;
    FrameLightRecord mRecords[kCapacity];
    int32_t mCount = 0;
    SceneLightFrameData* mpData = nullptr;
};

TEST_F(LightManagerShadowsTest, OnlyStationaryIndicesInsideTheMapAreStored)
{
    // The map sits between two guard cells: an index outside it must touch neither.
    int32_t cells[6] = {kSentinel, -1, -1, -1, -1, kSentinel};
    mpData->mpStationaryMap = cells + 1;
    mpData->mStationaryMapSize = 4;
    struct Case
    {
        int32_t mIndex;
        int32_t mMobility;
    };
    const Case cases[] = {{-1, eLightEnvMobility_Stationary},      {0, eLightEnvMobility_Stationary},
                          {3, eLightEnvMobility_Stationary},       {4, eLightEnvMobility_Stationary},
                          {INT_MIN, eLightEnvMobility_Stationary}, {1, eLightEnvMobility_Moveable}};
    for (const Case& c : cases)
        LightOf(AddRecord(eLightEnvType_Point, c.mMobility, 0x1, Vector3(0, 0, 0)))
            .mInternalData.mStationaryLightIndex = c.mIndex;
    Prepare();
    EXPECT_EQ(cells[0], kSentinel);
    EXPECT_EQ(cells[5], kSentinel);
    EXPECT_EQ(mpData->mpStationaryMap[0], 1);
    EXPECT_EQ(mpData->mpStationaryMap[1], -1); // a moveable light has no place in the map
    EXPECT_EQ(mpData->mpStationaryMap[2], -1);
    EXPECT_EQ(mpData->mpStationaryMap[3], 2);
}

TEST_F(LightManagerShadowsTest, BakedLayersZeroToThreeAreChannelsAndOthersGiveNone)
{
    struct Case
    {
        uint32_t mLayer;
        int32_t mMobility;
        int32_t mChannel;
    };
    const Case cases[] = {
        {0, eLightEnvMobility_Stationary, 0},    {3, eLightEnvMobility_Stationary, 3},
        {4, eLightEnvMobility_Stationary, -1},   {0xFFFFFFFFu, eLightEnvMobility_Stationary, -1},
        {200, eLightEnvMobility_Stationary, -1}, {1, eLightEnvMobility_Moveable, -1},
        {0, eLightEnvMobility_Stationary, 0},
    };
    uint32_t groups = 1;
    for (const Case& c : cases)
    {
        FrameLightRecord& record = AddRecord(eLightEnvType_Spot, c.mMobility, groups, Vector3(0, 0, 0));
        // The layer of quality 1 only: the frame's quality picks it.
        LightOf(record).mInternalData.mEntryForQuality[1].mShadowLayer = c.mLayer;
        groups <<= 1;
    }
    Prepare(1, 1);
    for (int32_t i = 0; i < mCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(mRecords[i].mStationaryChannel, cases[i].mChannel);
        ASSERT_EQ(mRecords[i].mpShadowState, &mRecords[i].mShadowState);
        EXPECT_EQ(mRecords[i].mShadowState.mLayer,
                  cases[i].mChannel >= 0 ? cases[i].mChannel : FrameLightShadowState::kNoLayer);
    }
    // Channel 0 chains the last light first; its mask holds both lights' groups.
    EXPECT_EQ(mpData->mChannelFirstLight[0], 6);
    EXPECT_EQ(mRecords[6].mNextInChannel, 0);
    EXPECT_EQ(mpData->mChannelGroupMask[0], 0x1u | 0x40u);
    EXPECT_EQ(mpData->mChannelFirstLight[3], 1);
    EXPECT_EQ(mpData->mChannelFirstLight[1], -1);
    EXPECT_EQ(mpData->mChannelFirstLight[2], -1);
    EXPECT_EQ(mpData->mChannelGroupMask[1] | mpData->mChannelGroupMask[2], 0u);
}

TEST_F(LightManagerShadowsTest, AChannelRefusesASharedGroupOrAnOverlappingLight)
{
    FrameLightRecord& a = AddRecord(eLightEnvType_Point, eLightEnvMobility_Stationary, 0x1, Vector3(0, 0, 0));
    FrameLightRecord& b = AddRecord(eLightEnvType_Point, eLightEnvMobility_Stationary, 0x2, Vector3(10, 0, 0));
    FrameLightRecord& c = AddRecord(eLightEnvType_Point, eLightEnvMobility_Stationary, 0x2, Vector3(1, 0, 0));
    FrameLightRecord& d = AddRecord(eLightEnvType_Point, eLightEnvMobility_Stationary, 0x1, Vector3(30, 0, 0));
    // Channel 0: a (group 0); channel 1: b (group 1, far away); channel 2: c's group but not d's.
    ASSERT_TRUE(LightManager::AssignStationaryChannel(*mpData, 0));
    EXPECT_EQ(a.mStationaryChannel, 0);
    EXPECT_TRUE(LightManager::AssignStationaryChannel(*mpData, 0)); // has one already
    EXPECT_EQ(a.mStationaryChannel, 0);
    // b shares no group with channel 0 and lies beyond a's reach: channel 0 takes it too.
    ASSERT_TRUE(LightManager::AssignStationaryChannel(*mpData, 1));
    EXPECT_EQ(b.mStationaryChannel, 0);
    // c shares group 1 with b on channel 0: channel 1.
    ASSERT_TRUE(LightManager::AssignStationaryChannel(*mpData, 2));
    EXPECT_EQ(c.mStationaryChannel, 1);
    // d is in group 0 (channel 0 refuses) and out of reach of c: channel 1.
    ASSERT_TRUE(LightManager::AssignStationaryChannel(*mpData, 3));
    EXPECT_EQ(d.mStationaryChannel, 1);
    EXPECT_EQ(mpData->mChannelFirstLight[0], 1);
    EXPECT_EQ(b.mNextInChannel, 0);

    // A light overlapping a light of every channel finds none; groups alone are no help.
    for (int32_t channel = 2; channel < 4; ++channel)
    {
        AddRecord(eLightEnvType_Point, eLightEnvMobility_Stationary, 0x4, Vector3(0.5f, 0, 0));
        ASSERT_TRUE(LightManager::AssignStationaryChannel(*mpData, mCount - 1));
        EXPECT_EQ(mRecords[mCount - 1].mStationaryChannel, channel);
    }
    AddRecord(eLightEnvType_Point, eLightEnvMobility_Stationary, 0x8, Vector3(0.5f, 0, 0));
    EXPECT_FALSE(LightManager::AssignStationaryChannel(*mpData, mCount - 1));
    EXPECT_EQ(mRecords[mCount - 1].mStationaryChannel, -1);
    EXPECT_FALSE(LightManager::AssignStationaryChannel(*mpData, mCount));
    EXPECT_FALSE(LightManager::AssignStationaryChannel(*mpData, -1));
}

TEST_F(LightManagerShadowsTest, ACacheSlotFollowsTheShadowAreaAndTellsTheGroupWhenItChanges)
{
    EnvLightShadowCache& shared = EnvLightShadowCache::Get();
    EnvLightShadowCacheSettings settings;
    settings.mFormat = 20;
    settings.mSliceSize = 1024;
    settings.mSliceCount = 4;
    shared.ResetSlots(settings);
    LightEnvAssignment assignment;
    assignment.mGroupIndex = 0;
    mManager.AddAssignment(&assignment);

    struct Case
    {
        int32_t mMode;
        int32_t mType;
        float mRadius;
        int32_t mEdge;
    };
    // Medium quality: sqrt(area) x 32 texels. r = 1: 113 -> level 2; r = 3: 340 -> level 1; r = 10:
    // 1134 -> level 0; a spot of r = 10 and a cone of pi / 4: pi (10 tan(pi / 8))^2 -> 7.3 x 32 = 235
    // -> level 2. Modes 1 and 2 take whole slices.
    const Case cases[] = {{0, eLightEnvType_Point, 1.0f, 244},   {0, eLightEnvType_Point, 3.0f, 504},
                          {0, eLightEnvType_Point, 10.0f, 1024}, {0, eLightEnvType_Spot, 10.0f, 244},
                          {1, eLightEnvType_Point, 1.0f, 1024},  {2, eLightEnvType_Spot, 1.0f, 1024}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mRadius);
        FrameLightRecord& record = AddRecord(c.mType, eLightEnvMobility_Moveable, 0x1, Vector3(0, 0, 0), c.mRadius);
        record.mLight.mShadowQuality = 1;
        record.mLight.mShadowSoftness = 2.0f;
        record.mLight.mSpotAngleOuter = 0.7853982f;
        mpData->mMode = c.mMode;
        EnvLightLocalShadowCache cache;
        cache.mCachedKeys = {1, 2};
        cache.mCachedCount = 2;
        const int32_t told = assignment.mLightChanges;
        ASSERT_EQ(mManager.AssignShadowCacheSlot(*mpData, record, cache), c.mEdge);
        EXPECT_EQ(cache.mSlotEdge, c.mEdge);
        EXPECT_EQ(assignment.mLightChanges, told + 1); // the slot was free
        EXPECT_EQ(cache.mCachedCount, 0);              // drawn again from scratch
        const float area = c.mType == eLightEnvType_Spot ? 3.1415927f * std::pow(c.mRadius * std::tan(0.3926991f), 2.0f)
                                                         : 4.0f * 3.1415927f * c.mRadius * c.mRadius;
        const float softness = c.mMode == 0 ? 2.0f * 0.5f * float(c.mEdge) / std::sqrt(area) : 0.0f;
        EXPECT_NEAR(cache.mSoftnessTexels, softness, 1e-3f);

        // The same slot and softness the next time: nothing to tell, the cached shadow stays.
        cache.mCachedCount = 2;
        EXPECT_EQ(mManager.AssignShadowCacheSlot(*mpData, record, cache), c.mEdge);
        EXPECT_EQ(assignment.mLightChanges, told + 1);
        EXPECT_EQ(cache.mCachedCount, 2);
        // A changed softness tells again.
        if (c.mMode == 0)
        {
            record.mLight.mShadowSoftness = 4.0f;
            mManager.AssignShadowCacheSlot(*mpData, record, cache);
            EXPECT_EQ(assignment.mLightChanges, told + 2);
        }
    }
    mManager.RemoveAssignment(&assignment);
    assignment.mpLightManager = nullptr;
    shared.ResetSlots(EnvLightShadowCacheSettings{});
}

TEST(LightManagerStencilTest, StencilBitsFollowTheShadowGroupCount)
{
    struct Case
    {
        int32_t mGroups;
        int32_t mBits;
    };
    for (const Case& c : {Case{0, 5}, Case{1, 5}, Case{5, 5}, Case{6, 3}, Case{7, 2}, Case{9, 2}, Case{10, 1},
                          Case{16, 1}, Case{17, 0}, Case{30, 0}, Case{31, 0}, Case{100, 0}})
        EXPECT_EQ(LightManager::ShadowStencilBitCount(c.mGroups), c.mBits) << c.mGroups;
    // Below b one bit each, then counted from b up.
    const uint32_t twoBits[] = {1, 2, 4, 8, 12};
    for (int32_t n = 0; n < 5; ++n)
        EXPECT_EQ(LightManager::ShadowStencilValue(n, 2), twoBits[n]) << n;
}

TEST_F(LightManagerShadowsTest, SixShadowGroupsGetStencilValuesOneTwoFourEightSixteenAndTwentyFour)
{
    // One stationary light with a channel in each of the groups 0 to 5, and one without a channel.
    for (int32_t g = 0; g < 6; ++g)
        LightOf(AddRecord(eLightEnvType_Point, eLightEnvMobility_Stationary, 1u << g, Vector3(float(g) * 10, 0, 0)))
            .mInternalData.mEntryForQuality[0]
            .mShadowLayer = static_cast<uint32_t>(g % 4);
    AddRecord(eLightEnvType_Point, eLightEnvMobility_Moveable, 0x3F, Vector3(0, 0, 0));
    Prepare(0, 0);
    EXPECT_EQ(mpData->mStencilBitCount, 3);
    EXPECT_EQ(mpData->mShadowGroupCount, 6);
    const uint32_t values[6] = {1, 2, 4, 8, 16, 24};
    for (int32_t g = 0; g < 6; ++g)
    {
        EXPECT_EQ(mpData->mGroupRecords[g].mStencilIndex, g);
        EXPECT_EQ(mpData->mGroupRecords[g].mStencilValue, values[g]) << g;
    }
    EXPECT_EQ(mpData->mGroupRecords[6].mStencilIndex, -1);
}

TEST_F(LightManagerShadowsTest, GroupsListTheirLightsByKindWithTheirSlotBits)
{
    AddRecord(eLightEnvType_Point, eLightEnvMobility_Moveable, 0x1, Vector3(0, 0, 0));
    FrameLightRecord& spot = AddRecord(eLightEnvType_Spot, eLightEnvMobility_Moveable, 0x3, Vector3(0, 0, 0));
    AddRecord(eLightEnvType_Point, eLightEnvMobility_Moveable, 0x1, Vector3(0, 0, 0)).mLight.mNPRBanding = 0.5f;
    spot.mClusterSlot = 70;
    Prepare();
    const LightEnvGroupRecord& g0 = mpData->mGroupRecords[0];
    EXPECT_EQ(g0.mLightCount[0], 2);
    EXPECT_EQ(g0.mLightCount[1], 1);
    EXPECT_EQ(g0.mTotalLights, 3);
    EXPECT_EQ(g0.mFirstLight[0], 2);
    EXPECT_EQ(mRecords[2].mNextInGroupKind[0], 0);
    EXPECT_EQ(mRecords[0].mNextInGroupKind[0], -1);
    EXPECT_EQ(g0.mFirstLight[1], 1);
    EXPECT_EQ(g0.mLightBits[0], 0x5u);
    EXPECT_EQ(g0.mLightBits[2], 1u << (70 - 64));
    EXPECT_NE(g0.mKeyFlags & LightEnvGroupRecord::kKeyFlagNPR, 0u);
    const LightEnvGroupRecord& g1 = mpData->mGroupRecords[1];
    EXPECT_EQ(g1.mTotalLights, 1);
    EXPECT_EQ(g1.mFirstLight[0], -1);
    EXPECT_EQ(g1.mKeyFlags & LightEnvGroupRecord::kKeyFlagNPR, 0u);
    // No light has a channel: no shadow group, the stencil keeps all five one-bit groups.
    EXPECT_EQ(mpData->mShadowGroupCount, 0);
    EXPECT_EQ(mpData->mStencilBitCount, 5);
}

TEST_F(LightManagerShadowsTest, TilesAndGroupParametersAreFoundInTheFrameTables)
{
    EnvironmentTile* tiles[3] = {nullptr, reinterpret_cast<EnvironmentTile*>(0x1000),
                                 reinterpret_cast<EnvironmentTile*>(0x2000)};
    mpData->mpTiles = tiles;
    mpData->mTileCount = 3;
    mpData->mTileCapacity = 3;
    const EnvironmentTile* stranger = reinterpret_cast<EnvironmentTile*>(0x3000);
    EXPECT_EQ(LightManager::FindTileIndex(*mpData, nullptr), 0);
    EXPECT_EQ(LightManager::FindTileIndex(*mpData, tiles[2]), 2);
    EXPECT_EQ(LightManager::FindTileIndex(*mpData, stranger), -1);

    auto* own = reinterpret_cast<EffectParameterGroup*>(0x10);
    auto* second = reinterpret_cast<EffectParameterGroup*>(0x20);
    EffectParameterGroup* perTile[3 * SceneLightFrameData::kGroupRecordCount] = {};
    perTile[0 * SceneLightFrameData::kGroupRecordCount + 4] = reinterpret_cast<EffectParameterGroup*>(0x30);
    perTile[2 * SceneLightFrameData::kGroupRecordCount + 4] = reinterpret_cast<EffectParameterGroup*>(0x40);
    mpData->mpTileParameters = perTile;
    mpData->mTileParameterCount = 3 * SceneLightFrameData::kGroupRecordCount;
    mpData->mGroupRecords[4].mpParameters = own;
    mpData->mGroupRecords[4].mpSecondParameters = second;
    mpData->mGroupRecords[4].mStencilFlags = 0x50;

    uint32_t flags = 0x2;
    EXPECT_EQ(LightManager::GetGroupParameters(*mpData, flags, tiles[2], 4, false), own);
    EXPECT_EQ(flags, 0x52u);
    flags = 0;
    EXPECT_EQ(LightManager::GetGroupParameters(*mpData, flags, tiles[2], 4, true), perTile[2 * 17 + 4]);
    EXPECT_EQ(LightManager::GetGroupParameters(*mpData, flags, nullptr, 4, true), perTile[4]);
    EXPECT_EQ(LightManager::GetGroupParameters(*mpData, flags, stranger, 4, true), second);
    EXPECT_EQ(LightManager::GetGroupParameters(*mpData, flags, nullptr, 17, true), nullptr);
    EXPECT_EQ(LightManager::GetGroupParameters(*mpData, flags, nullptr, -1, false), nullptr);
}

} // namespace
