// The light-environment assignment: registration with the light manager, invalidation by changed
// lights, the per-frame choice of at most four lights, change detection, and the two buffer layouts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "mesh/QXLightEnvGroupInstance.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterTypes.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightManager.h"
#include "scene/light/SHLighting.h"
#include "scene/light/SceneLightFrameData.h"

namespace
{
constexpr int32_t kGroup = 1;

// A frame with hand-made light records, linked into the groups' chains the way the light manager
// links them each frame.
class LightEnvAssignmentTest : public ::testing::Test
{
protected:
    LightEnvAssignmentTest()
    {
        BuildEffectParameterTables();
        mQuery.mSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f);
    }
    ~LightEnvAssignmentTest() override { mManager.Shutdown(); }

    // A point light of group kGroup whose range holds the origin.
    FrameLightRecord& AddLight(int32_t priority, int32_t type = eLightEnvType_Point,
                               int32_t mobility = eLightEnvMobility_Moveable)
    {
        mEnvLights.push_back(std::make_unique<EnvironmentLight>());
        FrameLightRecord record;
        record.mpEnvLight = mEnvLights.back().get();
        EnvLightData& light = record.mLight;
        light.mType = type;
        light.mMobility = mobility;
        light.mPriority = priority;
        light.mGroupMask = 1u << kGroup;
        light.mRadius = 8.0f;
        light.mColor = Color(1.0f, 0.5f, 0.25f, 1.0f);
        light.mIntensity = 2.0f;
        light.mDimmer = 1.0f;
        light.mIntensityDiffuse = 1.0f;
        light.mIntensitySpecular = 0.5f;
        light.mOpacity = 1.0f;
        light.mDistanceFalloff = 1.0f;
        light.mPosition = Vector3(2.0f, 0.0f, 0.0f);
        if (type == eLightEnvType_Spot)
        {
            // At +z looking down -z onto the origin.
            light.mPosition = Vector3(0.0f, 0.0f, 2.0f);
            light.mRotation = Quaternion(0.0f, 1.0f, 0.0f, 0.0f);
            light.mSpotAngleInner = 0.5f;
            light.mSpotAngleOuter = 1.0f;
        }
        mRecords.push_back(record);
        return mRecords.back();
    }

    // Publishes the records as the frame's visible lights and links the group chains.
    SceneLightFrameData& Frame(int32_t mode)
    {
        mFrame.mQualityLevel = mode;
        mFrame.mpLights = mRecords.data();
        mFrame.mLightCapacity = int32_t(mRecords.size());
        mFrame.mVisibleCount = int32_t(mRecords.size());
        mFrame.mpTiles = mTiles;
        mManager.LinkGroupLights(mFrame);
        return mFrame;
    }

    std::unique_ptr<RenderFrameUpdateList> NewUpdates(int32_t frameNumber)
    {
        return std::make_unique<RenderFrameUpdateList>(&mHeap, nullptr, frameNumber, 0);
    }

    int32_t PriorityOfSlot(const QXLightEnvGroupInstance& assignment, int32_t slot) const
    {
        for (const FrameLightRecord& record : mRecords)
            if (record.mpEnvLight == assignment.mSlots[slot].mpLight)
                return record.mLight.mPriority;
        return -1000;
    }

    static const float* LastBlock(const RenderFrameUpdateList& updates)
    {
        const RenderFrameUpdateList::BufferUpdate* update = updates.GetBufferUpdates().GetTail();
        return update != nullptr ? static_cast<const float*>(update->mpData) : nullptr;
    }

    LinearHeap mHeap{0x40000, -1, eMiscAlloc};
    LightManager mManager{nullptr};
    std::vector<std::unique_ptr<EnvironmentLight>> mEnvLights;
    std::vector<FrameLightRecord> mRecords = [] {
        std::vector<FrameLightRecord> records;
        records.reserve(16);
        return records;
    }();
    EnvironmentTile* mTiles[4] = {};
    SceneLightFrameData mFrame;
    LightEnvObjectQuery mQuery;
};

TEST_F(LightEnvAssignmentTest, RegisterLinksAtTheHeadAndClearUnlinks)
{
    QXLightEnvGroupInstance a, b, c;
    a.Register(mManager, 2);
    b.Register(mManager, 2);
    c.Register(mManager, 2);
    EXPECT_EQ(a.mGroup, 2);
    EXPECT_NE(a.mState & QXLightEnvGroupInstance::kStateDirty, 0u);
    ASSERT_EQ(mManager.GetAssignmentHead(2), &c);
    EXPECT_EQ(c.mpNext, &b);
    EXPECT_EQ(b.mpNext, &a);
    EXPECT_EQ(a.mpPrev, &b);

    // Clearing empties the slots and leaves the list; the buffer reference stays.
    b.mSlots[0].mpLight = reinterpret_cast<EnvironmentLight*>(&a);
    b.mSlots[0].mShadowChannel = 1;
    b.mCount = 1;
    b.EnsureBuffer(3);
    QXEffectParameterBuffer* buffer = b.mpBuffer.Get();
    b.Clear(mManager);
    EXPECT_EQ(b.mGroup, QXLightEnvGroupInstance::kGroupNone);
    EXPECT_EQ(b.mCount, 0u);
    EXPECT_EQ(b.mSlots[0].mpLight, nullptr);
    EXPECT_EQ(b.mSlots[0].mShadowChannel, -1);
    EXPECT_EQ(b.mpBuffer.Get(), buffer);
    EXPECT_EQ(c.mpNext, &a);
    EXPECT_EQ(a.mpPrev, &c);
    EXPECT_EQ(b.mpNext, nullptr);

    // Clearing an unregistered record touches no list.
    b.Clear(mManager);
    EXPECT_EQ(mManager.GetAssignmentHead(2), &c);

    // Other groups keep their own lists; shutting the manager down clears every record.
    QXLightEnvGroupInstance d;
    d.Register(mManager, 5);
    EXPECT_EQ(mManager.GetAssignmentHead(5), &d);
    mManager.Shutdown();
    for (QXLightEnvGroupInstance* record : {&a, &c, &d})
    {
        EXPECT_EQ(record->mGroup, QXLightEnvGroupInstance::kGroupNone);
        EXPECT_EQ(record->mpNext, nullptr);
        EXPECT_EQ(record->mpPrev, nullptr);
    }
    for (int32_t group = 0; group < LightManager::kGroupCount; ++group)
        EXPECT_EQ(mManager.GetAssignmentHead(group), nullptr);
}

TEST_F(LightEnvAssignmentTest, ResetEmptiesAndKeepsTheRegistration)
{
    QXLightEnvGroupInstance a;
    a.Register(mManager, 0);
    a.mState = 0;
    a.mSlots[0].mpLight = reinterpret_cast<EnvironmentLight*>(&a);
    a.mCount = 1;
    a.Reset();
    EXPECT_EQ(a.mCount, 0u);
    EXPECT_EQ(a.mSlots[0].mpLight, nullptr);
    EXPECT_EQ(a.mState & QXLightEnvGroupInstance::kStateDirty, QXLightEnvGroupInstance::kStateDirty);
    EXPECT_EQ(a.mGroup, 0);
    EXPECT_EQ(mManager.GetAssignmentHead(0), &a);
    // The manager's list must not outlive the record: the fixture shuts the manager down after it.
    a.Clear(mManager);
}

TEST_F(LightEnvAssignmentTest, ChangedLightsEmptyOnlyTheRecordsTheyConcern)
{
    EnvironmentLight held;
    EnvironmentLight other;
    struct Case
    {
        int32_t mType;
        bool mbHeld; // the changed light is the one the record holds
        bool mbEmptied;
    };
    const Case cases[] = {
        {eLightEnvType_Point, true, true},
        {eLightEnvType_Point, false, false},
        {eLightEnvType_Spot, true, true},
        {eLightEnvType_Spot, false, false},
        {eLightEnvType_DirectionalKey, false, true},
        {eLightEnvType_Ambient, false, true},
        {eLightEnvType_DirectionalAmbient, false, true},
        {7, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mType);
        held.mData.mType = c.mType;
        other.mData.mType = c.mType;
        QXLightEnvGroupInstance a;
        a.mSlots[0] = {&held, 2};
        a.mCount = 1;
        a.OnLightChanged(c.mbHeld ? &held : &other);
        EXPECT_EQ(a.mCount, c.mbEmptied ? 0u : 1u);
        EXPECT_EQ(a.mSlots[0].mpLight, c.mbEmptied ? nullptr : &held);
        EXPECT_EQ(a.mState, c.mbEmptied ? QXLightEnvGroupInstance::kStateDirty : 0u);
    }
}

TEST_F(LightEnvAssignmentTest, TheManagerTellsTheAssignmentsOfTheLightsGroups)
{
    EnvironmentLight key;
    key.mData.mType = eLightEnvType_DirectionalKey;
    key.mData.mGroupMask = 0x5u; // groups 0 and 2
    QXLightEnvGroupInstance inGroup0, inGroup1, inGroup2;
    inGroup0.Register(mManager, 0);
    inGroup1.Register(mManager, 1);
    inGroup2.Register(mManager, 2);
    for (QXLightEnvGroupInstance* a : {&inGroup0, &inGroup1, &inGroup2})
    {
        a->mState = 0;
        a->mSlots[0].mpLight = &key;
        a->mCount = 1;
    }
    mManager.OnEnvironmentLightChanged(&key);
    EXPECT_EQ(inGroup0.mCount, 0u);
    EXPECT_EQ(inGroup1.mCount, 1u);
    EXPECT_EQ(inGroup2.mCount, 0u);
    EXPECT_EQ(inGroup1.mState, 0u);
    EXPECT_EQ(inGroup2.mState, QXLightEnvGroupInstance::kStateDirty);
    for (QXLightEnvGroupInstance* a : {&inGroup0, &inGroup1, &inGroup2})
        a->Clear(mManager);
}

TEST_F(LightEnvAssignmentTest, UnregisteredRecordIsLeftAlone)
{
    AddLight(1);
    SceneLightFrameData& frame = Frame(3);
    auto updates = NewUpdates(1);
    QXLightEnvGroupInstance a;
    a.mFlags = 0xABu;
    a.Update(frame, *updates, mQuery);
    EXPECT_EQ(a.mFlags, 0xABu);
    EXPECT_EQ(a.mCount, 0u);
    EXPECT_EQ(a.mpBuffer.Get(), nullptr);
    EXPECT_EQ(updates->GetBufferUpdates().GetCount(), 0);
}

TEST_F(LightEnvAssignmentTest, TheFourHighestPrioritiesAreKeptAndAnUnchangedChoiceOnlyStampsTheBuffer)
{
    // Stationary and moveable chains both feed the choice; a static light never does.
    for (int32_t priority : {3, 1, 5})
        AddLight(priority, eLightEnvType_Point, eLightEnvMobility_Moveable);
    for (int32_t priority : {2, 4})
        AddLight(priority, eLightEnvType_Point, eLightEnvMobility_Stationary);
    AddLight(9, eLightEnvType_Point, eLightEnvMobility_Static);
    SceneLightFrameData& frame = Frame(3);
    EXPECT_EQ(frame.mGroups[kGroup].mLinkedCount, 5);

    QXLightEnvGroupInstance a;
    a.Register(mManager, kGroup);
    auto first = NewUpdates(1);
    a.Update(frame, *first, mQuery);
    ASSERT_EQ(a.mCount, 4u);
    for (int32_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(PriorityOfSlot(a, slot), 5 - slot);
    EXPECT_EQ(a.mState & QXLightEnvGroupInstance::kStateDirty, 0u);
    ASSERT_NE(a.mpBuffer.Get(), nullptr);
    EXPECT_EQ(a.mpBuffer->mSize, QXLightEnvGroupInstance::kForwardBufferFloats);
    EXPECT_EQ(first->GetBufferUpdates().GetCount(), 1);
    EXPECT_EQ(first->GetBufferUpdates().GetHead()->mSize, QXLightEnvGroupInstance::kForwardBufferFloats * 4);
    EXPECT_EQ(a.mFlags, QXLightEnvGroupInstance::kFlagHasLights);

    // The same lights with the same channels: nothing written, the buffer only marked used.
    auto second = NewUpdates(2);
    a.Update(frame, *second, mQuery);
    EXPECT_EQ(second->GetBufferUpdates().GetCount(), 0);
    EXPECT_EQ(a.mpBuffer->GetLastUsedFrame(), 2u);
    EXPECT_EQ(a.mCount, 4u);

    // A new shadow channel of a kept light, or the dirty bit, rewrites it.
    mRecords[2].mStationaryChannel = 1; // the priority-5 light
    auto third = NewUpdates(3);
    a.Update(frame, *third, mQuery);
    EXPECT_EQ(third->GetBufferUpdates().GetCount(), 1);
    EXPECT_EQ(a.mSlots[0].mShadowChannel, 1);
    a.Reset();
    auto fourth = NewUpdates(4);
    a.Update(frame, *fourth, mQuery);
    EXPECT_EQ(fourth->GetBufferUpdates().GetCount(), 1);
    EXPECT_EQ(a.mCount, 4u);
    a.Clear(mManager);
}

TEST_F(LightEnvAssignmentTest, LightsOutOfReachAreNotCandidates)
{
    FrameLightRecord& far = AddLight(7);
    far.mLight.mPosition = Vector3(20.0f, 0.0f, 0.0f);
    FrameLightRecord& spotAway = AddLight(6, eLightEnvType_Spot);
    spotAway.mLight.mRotation = Quaternion(); // looks along +z, away from the object
    AddLight(1);
    SceneLightFrameData& frame = Frame(3);
    QXLightEnvGroupInstance a;
    a.Register(mManager, kGroup);
    auto updates = NewUpdates(1);
    a.Update(frame, *updates, mQuery);
    ASSERT_EQ(a.mCount, 1u);
    EXPECT_EQ(PriorityOfSlot(a, 0), 1);
    EXPECT_EQ(a.mSlots[1].mpLight, nullptr);
    a.Clear(mManager);
}

TEST_F(LightEnvAssignmentTest, TheTileFilterKeepsOnlyTheOwnersTile)
{
    auto* tileA = reinterpret_cast<EnvironmentTile*>(uintptr_t(0x1000));
    auto* tileB = reinterpret_cast<EnvironmentTile*>(uintptr_t(0x2000));
    auto* tileC = reinterpret_cast<EnvironmentTile*>(uintptr_t(0x3000));
    mTiles[1] = tileA;
    mTiles[2] = tileB;
    mFrame.mTileCount = 3;
    AddLight(3).mTileIndex = 1;
    AddLight(2).mTileIndex = 2;
    AddLight(1).mTileIndex = 0;
    SceneLightFrameData& frame = Frame(3);
    struct Case
    {
        EnvironmentTile* mpTile;
        bool mbFilter;
        std::vector<int32_t> mPriorities;
    };
    const Case cases[] = {
        {tileA, true, {3}}, {tileB, true, {2}}, {nullptr, true, {1}}, {tileC, true, {}}, {tileA, false, {3, 2, 1}},
    };
    for (const Case& c : cases)
    {
        QXLightEnvGroupInstance a;
        a.Register(mManager, kGroup);
        mQuery.mpEnvironmentTile = c.mpTile;
        mQuery.mbFilterByTile = c.mbFilter;
        auto updates = NewUpdates(1);
        a.Update(frame, *updates, mQuery);
        std::vector<int32_t> priorities;
        for (uint32_t slot = 0; slot < a.mCount; ++slot)
            priorities.push_back(PriorityOfSlot(a, int32_t(slot)));
        EXPECT_EQ(priorities, c.mPriorities);
        a.Clear(mManager);
    }
    // A table with no entry beyond "no tile" finds no tile either.
    mFrame.mTileCount = 1;
    QXLightEnvGroupInstance a;
    a.Register(mManager, kGroup);
    mQuery.mpEnvironmentTile = tileA;
    mQuery.mbFilterByTile = true;
    auto updates = NewUpdates(1);
    a.Update(frame, *updates, mQuery);
    EXPECT_EQ(a.mCount, 0u);
    a.Clear(mManager);
}

TEST_F(LightEnvAssignmentTest, ModeTwoPutsTheShadowingLightFirstAndPointLightsBeforeCones)
{
    static const FrameLightShadowState kUsable{4, FrameLightShadowState::kFlagUsable};
    AddLight(3, eLightEnvType_Spot);                        // A: no shadow
    FrameLightRecord& b = AddLight(2, eLightEnvType_Point); // B: a usable shadow
    b.mpShadowState = &kUsable;
    b.mLight.mMobility = eLightEnvMobility_Stationary;
    b.mStaticShadowMapIndex = 6;
    b.mDynamicShadowIndex = -1;
    b.mStationaryChannel = 2;
    for (int32_t face = 0; face < 4; ++face)
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
                b.mShadowMatrices[face].m[row][column] = float(face * 100 + row * 10 + column);
    AddLight(1, eLightEnvType_Spot); // C
    SceneLightFrameData& frame = Frame(2);

    QXLightEnvGroupInstance a;
    a.Register(mManager, kGroup);
    auto updates = NewUpdates(1);
    a.Update(frame, *updates, mQuery);
    ASSERT_EQ(a.mCount, 3u);
    EXPECT_EQ(PriorityOfSlot(a, 0), 2);
    EXPECT_EQ(PriorityOfSlot(a, 1), 3);
    EXPECT_EQ(PriorityOfSlot(a, 2), 1);
    EXPECT_EQ(a.mFlags, QXLightEnvGroupInstance::kFlagShadowFirst | QXLightEnvGroupInstance::kFlagShadowNotSpot |
                            QXLightEnvGroupInstance::kFlagHasLights);
    ASSERT_NE(a.mpBuffer.Get(), nullptr);
    EXPECT_EQ(a.mpBuffer->mSize, 120u);

    const float* block = LastBlock(*updates);
    ASSERT_NE(block, nullptr);
    uint32_t counts[4];
    std::memcpy(counts, block, sizeof(counts));
    EXPECT_EQ(counts[0], 1u); // counting from slot 1, the first cone light
    EXPECT_EQ(counts[1], 3u);
    EXPECT_EQ(counts[2], 0u);
    EXPECT_EQ(counts[3], 0u);
    // Slot 0 holds B at its position and its shadow channel's component.
    EXPECT_EQ(block[4], 2.0f);
    EXPECT_EQ(block[52 + 2], 1.0f);
    EXPECT_EQ(std::vector<float>(block + 100, block + 104), (std::vector<float>{4.0f, 6.0f, -1.0f, 0.0f}));
    // A point light's rows hold the third element of each row of its k-th matrix.
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t lane = 0; lane < 4; ++lane)
            EXPECT_EQ(block[104 + k * 4 + lane], b.mShadowMatrices[k].m[lane][2]);
    // Spot A, without a shadow channel, still lands in slot 1.
    EXPECT_EQ(block[4 + 4 + 2], 2.0f);
    EXPECT_EQ(std::vector<float>(block + 52 + 4, block + 56 + 4), (std::vector<float>(4, 0.0f)));
    a.Clear(mManager);
}

TEST_F(LightEnvAssignmentTest, ModeTwoWithoutShadowSortsPointLightsFirstAndTransposesASpotShadow)
{
    AddLight(5, eLightEnvType_Spot);
    AddLight(4, eLightEnvType_Point);
    AddLight(3, eLightEnvType_Spot);
    AddLight(2, eLightEnvType_Point);
    SceneLightFrameData& frame = Frame(2);
    QXLightEnvGroupInstance a;
    a.Register(mManager, kGroup);
    auto updates = NewUpdates(1);
    a.Update(frame, *updates, mQuery);
    ASSERT_EQ(a.mCount, 4u);
    const int32_t expected[] = {4, 2, 5, 3};
    for (int32_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(PriorityOfSlot(a, slot), expected[slot]);
    EXPECT_EQ(a.mFlags, QXLightEnvGroupInstance::kFlagHasLights);
    const float* block = LastBlock(*updates);
    ASSERT_NE(block, nullptr);
    uint32_t counts[2];
    std::memcpy(counts, block, sizeof(counts));
    EXPECT_EQ(counts[0], 2u);
    EXPECT_EQ(counts[1], 4u);
    EXPECT_EQ(std::vector<float>(block + 100, block + 120), (std::vector<float>(20, 0.0f)));

    // A spot light with a dynamic shadow shadows; its matrix goes in transposed.
    mRecords.clear();
    mEnvLights.clear();
    FrameLightRecord& spot = AddLight(1, eLightEnvType_Spot);
    spot.mDynamicShadowIndex = 3;
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            spot.mShadowMatrices[0].m[row][column] = float(row * 4 + column);
    SceneLightFrameData& again = Frame(2);
    QXLightEnvGroupInstance s;
    s.Register(mManager, kGroup);
    auto more = NewUpdates(2);
    s.Update(again, *more, mQuery);
    EXPECT_EQ(s.mFlags, QXLightEnvGroupInstance::kFlagShadowFirst | QXLightEnvGroupInstance::kFlagHasLights);
    const float* spotBlock = LastBlock(*more);
    ASSERT_NE(spotBlock, nullptr);
    EXPECT_EQ(std::vector<float>(spotBlock + 100, spotBlock + 104), (std::vector<float>{-1.0f, -1.0f, 3.0f, 0.0f}));
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t lane = 0; lane < 4; ++lane)
            EXPECT_EQ(spotBlock[104 + row * 4 + lane], spot.mShadowMatrices[0].m[lane][row]);
    a.Clear(mManager);
    s.Clear(mManager);
}

TEST_F(LightEnvAssignmentTest, NoLightsGiveTheAmbientSetAlone)
{
    AddLight(1).mLight.mPosition = Vector3(50.0f, 0.0f, 0.0f);
    SceneLightFrameData& frame = Frame(3);
    for (int i = 0; i < kSHFloatCount; ++i)
        frame.mGroups[kGroup].mAmbientSH[i] = 0.01f * float(i + 1);
    QXLightEnvGroupInstance a;
    a.Register(mManager, kGroup);
    auto updates = NewUpdates(1);
    a.Update(frame, *updates, mQuery);
    EXPECT_EQ(a.mCount, 0u);
    EXPECT_EQ(a.mFlags, QXLightEnvGroupInstance::kFlagUnlit);
    const float* block = LastBlock(*updates);
    ASSERT_NE(block, nullptr);
    const float* vertex = block + QXLightEnvGroupInstance::kForwardVertexOffset;
    for (int i = 0; i < kSHFloatCount; ++i)
        EXPECT_EQ(vertex[i], frame.mGroups[kGroup].mAmbientSH[i]) << i;
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(vertex[13 * 4 + k],
                        0.3f * vertex[k * 4] + 0.59f * vertex[k * 4 + 1] + 0.11f * vertex[k * 4 + 2]);
    // Nothing chosen: the forward block is empty, the shadow sets too.
    EXPECT_EQ(std::vector<float>(block, block + 128), std::vector<float>(128, 0.0f));
    EXPECT_EQ(std::vector<float>(vertex + 36, vertex + 52), std::vector<float>(16, 0.0f));
    a.Clear(mManager);
}

TEST_F(LightEnvAssignmentTest, ForwardBlockOfAPointAndASpotLight)
{
    FrameLightRecord& point = AddLight(2, eLightEnvType_Point);
    point.mLight.mWrap = 1.0f;
    point.mLight.mNPRBanding = 0.5f;
    point.mLight.mNPRBandThresholds = Vector3(0.1f, 0.2f, 0.3f);
    FrameLightRecord& spot = AddLight(1, eLightEnvType_Spot);
    spot.mStationaryChannel = 2;
    spot.mLight.mOpacity = 3.0f;
    SceneLightFrameData& frame = Frame(3);
    QXLightEnvGroupInstance a;
    a.Register(mManager, kGroup);
    auto updates = NewUpdates(1);
    a.Update(frame, *updates, mQuery);
    ASSERT_EQ(a.mCount, 2u);
    const float* block = LastBlock(*updates);
    ASSERT_NE(block, nullptr);
    const auto lane = [&](int32_t row, int32_t l) { return block[row * 4 + l]; };

    const EnvLightData& p = point.mLight;
    Color linear;
    p.mColor.LinearCopy(linear);
    EXPECT_EQ(lane(0, 0), 2.0f);
    EXPECT_EQ(lane(3, 0), 1.0f / 8.0f);
    EXPECT_EQ(lane(4, 0), 1.0f);
    EXPECT_FLOAT_EQ(lane(5, 0), linear.r * 2.0f);
    EXPECT_FLOAT_EQ(lane(6, 0), linear.g * 2.0f);
    EXPECT_FLOAT_EQ(lane(9, 0), linear.g * 2.0f * 0.5f);
    EXPECT_EQ(lane(11, 0), 0.0f);
    EXPECT_EQ(lane(14, 0), -1.0f);
    EXPECT_EQ(lane(15, 0), 1.0f);
    EXPECT_EQ(lane(16, 0), 0.5f);
    EXPECT_EQ(lane(17, 0), 0.5f);
    EXPECT_EQ(lane(18, 0), 1.0f);
    EXPECT_EQ(lane(19, 0), 0.5f);
    EXPECT_EQ(lane(22, 0), 0.3f);
    for (int32_t row = 23; row < 27; ++row)
        EXPECT_EQ(lane(row, 0), 0.0f);

    const SpotLightValues values = ComputeSpotLightValues(spot.mLight);
    EXPECT_EQ(lane(2, 1), 2.0f);
    EXPECT_EQ(lane(13, 1), values.mDirection.z);
    EXPECT_EQ(lane(14, 1), values.mCosOuter);
    EXPECT_EQ(lane(15, 1), values.mScale);
    EXPECT_EQ(lane(18, 1), 1.0f); // opacity 3 clamped
    EXPECT_EQ(lane(25, 1), 1.0f); // shadow channel 2
    EXPECT_EQ(lane(23, 1) + lane(24, 1) + lane(26, 1), 0.0f);
    for (int32_t row = 27; row < 32; ++row)
        for (int32_t l = 0; l < 4; ++l)
            EXPECT_EQ(lane(row, l), 0.0f);

    // The vertex SH from the two lights, each weighed by its attenuation at the sphere.
    const float xPoint = (2.0f + 0.5f) / 8.0f;
    const float aPoint = std::pow(1.0f - xPoint, 1.0f);
    const float qSpot = std::clamp((1.0f - values.mCosOuter) * values.mScale, 0.0f, 1.0f);
    const float aSpot = std::pow(1.0f - xPoint, 1.0f) * qSpot * qSpot;
    float expected[kSHFloatCount] = {};
    float total[kSHCoefficientCount] = {};
    float channel2[kSHCoefficientCount] = {};
    const float d = 2.0f * 1.0f * 1.0f; // intensity x dimmer x diffuse
    const float pointColor[4] = {linear.r * d * aPoint, linear.g * d * aPoint, linear.b * d * aPoint, d * aPoint};
    const float spotColor[4] = {linear.r * d * aSpot, linear.g * d * aSpot, linear.b * d * aSpot, d * aSpot};
    AddDirectionalLightToSH(expected, Vector3(1.0f, 0.0f, 0.0f), pointColor, 1.0f);
    AddDirectionalLightToSH(expected, Vector3(0.0f, 0.0f, 1.0f), spotColor, 0.0f);
    EvaluateSHBasis(total, Vector3(1.0f, 0.0f, 0.0f), aPoint, 1.0f);
    EvaluateSHBasis(total, Vector3(0.0f, 0.0f, 1.0f), aSpot, 0.0f);
    EvaluateSHBasis(channel2, Vector3(0.0f, 0.0f, 1.0f), aSpot, 0.0f);
    const float* vertex = block + QXLightEnvGroupInstance::kForwardVertexOffset;
    for (int i = 0; i < kSHFloatCount; ++i)
        EXPECT_NEAR(vertex[i], expected[i], 1e-6f) << i;
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(vertex[13 * 4 + k], total[k], 1e-6f) << k;
        EXPECT_NEAR(vertex[(9 + k) * 4 + 2], channel2[k], 1e-6f) << k;
        EXPECT_EQ(vertex[(9 + k) * 4 + 0], 0.0f);
    }
    // The dominant specular light lies between the two directions, no w.
    EXPECT_GT(vertex[14 * 4 + 0], 0.0f);
    EXPECT_GT(vertex[14 * 4 + 2], 0.0f);
    EXPECT_EQ(vertex[14 * 4 + 3], 0.0f);
    EXPECT_GT(vertex[15 * 4 + 0], 0.0f);
    EXPECT_EQ(vertex[15 * 4 + 3], 0.0f);
    EXPECT_EQ(a.mFlags, QXLightEnvGroupInstance::kFlagHasLights);
    a.Clear(mManager);
}

TEST_F(LightEnvAssignmentTest, TheGroupsEnvironmentLightIsFoldedIn)
{
    EnvironmentLight key;
    key.mData.mType = eLightEnvType_DirectionalKey;
    key.mData.mGroupMask = 1u << kGroup;
    key.mData.mStateBits = EnvLightData::kStateEnabled | EnvLightData::kStateValid | EnvLightData::kStateEnabledGroup;
    key.mData.mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    key.mData.mIntensity = 2.0f;
    key.mData.mIntensityDiffuse = 0.5f;
    key.mData.mWrap = 0.5f;
    mManager.AddEnvironmentLight(&key);
    SceneLightFrameData& frame = Frame(3);
    EXPECT_EQ(frame.mGroups[kGroup].mEnvironmentLightIndex, 0);
    EXPECT_EQ(frame.mGroups[0].mEnvironmentLightIndex, -1);
    frame.mEnvironmentLights[0].mbShadow = 1;

    QXLightEnvGroupInstance a;
    a.Register(mManager, kGroup);
    auto updates = NewUpdates(1);
    a.Update(frame, *updates, mQuery);
    // No opacity or banding on the key light: still unlit by those values.
    EXPECT_EQ(a.mFlags, QXLightEnvGroupInstance::kFlagEnvironmentLight | QXLightEnvGroupInstance::kFlagUnlit);
    const float* block = LastBlock(*updates);
    ASSERT_NE(block, nullptr);
    // Shining along +z (unturned), it arrives from -z.
    float expected[kSHFloatCount] = {};
    const float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    AddDirectionalLightToSH(expected, Vector3(0.0f, 0.0f, -1.0f), color, 0.5f);
    float channel0[kSHCoefficientCount] = {};
    EvaluateSHBasis(channel0, Vector3(0.0f, 0.0f, -1.0f), 1.0f, 0.5f);
    const float* vertex = block + QXLightEnvGroupInstance::kForwardVertexOffset;
    for (int i = 0; i < kSHFloatCount; ++i)
        EXPECT_FLOAT_EQ(vertex[i], expected[i]) << i;
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(vertex[(9 + k) * 4 + 0], channel0[k]) << k;

    key.mData.mOpacity = 0.5f;
    SceneLightFrameData& lit = Frame(3);
    a.Reset();
    auto more = NewUpdates(2);
    a.Update(lit, *more, mQuery);
    EXPECT_EQ(a.mFlags, QXLightEnvGroupInstance::kFlagEnvironmentLight);
    a.Clear(mManager);
    mManager.RemoveEnvironmentLight(&key);
}

TEST_F(LightEnvAssignmentTest, BuffersFollowTheModeAndBindIntoTheMaterial)
{
    EffectParameterMask mask;
    for (uint32_t type : {17u, 18u, 19u})
        mask.Set(type);
    struct Binding
    {
        int32_t mType;
        bool mbBound;
        uint64_t mOffset;
    };
    struct Case
    {
        int32_t mMode;
        uint32_t mWords;
        Binding mBindings[3];
    };
    const Case cases[] = {
        {3, 192, {{17, false, 0}, {18, true, 0}, {19, true, 128}}},
        {2, 120, {{17, true, 0}, {18, false, 0}, {19, false, 0}}},
        {0, 120, {{17, true, 0}, {18, false, 0}, {19, false, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mMode);
        EffectParameterGroup fresh;
        ASSERT_TRUE(fresh.Init(mHeap, mask));
        QXLightEnvGroupInstance a;
        a.BindToMaterial(fresh, c.mMode);
        ASSERT_NE(a.mpBuffer.Get(), nullptr);
        EXPECT_EQ(a.mpBuffer->mSize, c.mWords);
        EXPECT_EQ(a.mpBuffer->mUsage, uint32_t(eEffectParameterBufferUsage_Direct));
        for (const Binding& b : c.mBindings)
        {
            const int32_t index = fresh.FindIndex(b.mType);
            ASSERT_GE(index, 0);
            EXPECT_EQ(fresh.GetBinding(index), b.mbBound ? eEffectBinding_BufferRange : eEffectBinding_None) << b.mType;
            if (b.mbBound)
            {
                EXPECT_EQ(GetSlotPointer<QXEffectParameterBuffer>(fresh.GetSlot(index), 0), a.mpBuffer.Get());
                EXPECT_EQ(GetSlotField(fresh.GetSlot(index), 1), b.mOffset);
            }
        }
    }

    // The buffer is kept while the size fits, and made anew when the mode asks for another size.
    QXLightEnvGroupInstance a;
    a.EnsureBuffer(3);
    QXEffectParameterBuffer* forward = a.mpBuffer.Get();
    a.EnsureBuffer(3);
    EXPECT_EQ(a.mpBuffer.Get(), forward);
    a.EnsureBuffer(2);
    EXPECT_NE(a.mpBuffer.Get(), forward);
    EXPECT_EQ(a.mpBuffer->mSize, 120u);
    QXEffectParameterBuffer* list = a.mpBuffer.Get();
    a.EnsureBuffer(1);
    EXPECT_EQ(a.mpBuffer.Get(), list);
}

TEST_F(LightEnvAssignmentTest, TheFrameLinksVisibleLightsByGroupAndMobility)
{
    AddLight(1, eLightEnvType_Point, eLightEnvMobility_Moveable).mLight.mGroupMask = 0x3u;
    AddLight(2, eLightEnvType_Point, eLightEnvMobility_Static).mLight.mGroupMask = 0x3u;
    AddLight(3, eLightEnvType_Spot, eLightEnvMobility_Stationary).mLight.mGroupMask = 0x2u;
    AddLight(4, eLightEnvType_Point, eLightEnvMobility_Moveable).mLight.mGroupMask = 0x2u;
    SceneLightFrameData& frame = Frame(3);
    EXPECT_EQ(frame.mGroups[0].mLinkedCount, 1);
    EXPECT_EQ(frame.mGroups[0].mChainHeads[eLightEnvMobility_Moveable], 0);
    EXPECT_EQ(frame.mGroups[0].mChainHeads[eLightEnvMobility_Stationary], -1);
    EXPECT_EQ(frame.mGroups[1].mLinkedCount, 3);
    EXPECT_EQ(frame.mGroups[1].mChainHeads[eLightEnvMobility_Static], -1);
    EXPECT_EQ(frame.mGroups[1].mChainHeads[eLightEnvMobility_Stationary], 2);
    EXPECT_EQ(frame.mGroups[1].mChainHeads[eLightEnvMobility_Moveable], 0);
    EXPECT_EQ(mRecords[0].mNextInGroup[1], 3);
    EXPECT_EQ(mRecords[3].mNextInGroup[1], -1);
    EXPECT_EQ(mRecords[2].mNextInGroup[1], -1);
    EXPECT_EQ(frame.mGroups[2].mLinkedCount, 0);
    // Records beyond the visible ones are hidden: they join no chain.
    mFrame.mVisibleCount = 1;
    mManager.LinkGroupLights(mFrame);
    EXPECT_EQ(mFrame.mGroups[1].mLinkedCount, 1);
    EXPECT_EQ(mFrame.mGroups[1].mChainHeads[eLightEnvMobility_Stationary], -1);
}
} // namespace
