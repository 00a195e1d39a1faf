// The light manager's frame light list: lights culled against the frame's views, ranked by their
// sort keys, capped per frame, given light slots by mode, and packed into the light table of the
// frame's light quality; the scene's baked light data sizes the stationary map.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "core/diag/MessageRegistry.h"
#include "core/memory/LinearHeap.h"
#include "core/memory/MainHeap.h"
#include "core/thread/ThreadContext.h"
#include "render/LightInternalData.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterTypes.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/FrameLightList.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightBufferPacking.h"
#include "scene/light/LightFrameClustering.h"
#include "scene/light/LightManager.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/render/LightVolumeTests.h"

namespace
{
class FrameLightListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterMainThread();
        BuildEffectParameterTables();
        MessageRegistry::Create();
        mpData = SceneLightFrameData::Create(mHeap);
        ASSERT_NE(mpData, nullptr);
    }
    void TearDown() override
    {
        // Registered by hand, not bound to agents: they leave the manager by hand too.
        for (const std::unique_ptr<EnvironmentLight>& light : mLights)
            mManager.RemoveEnvironmentLight(light.get());
        mLights.clear();
        MessageRegistry::Destroy();
    }

    // One view from the origin along -z: 60 degrees, 16:9, near 0.1, far 100.
    void AddView()
    {
        LightFrameView view;
        view.mProjection.Perspective(1.0471976f, 16.0f / 9.0f, 0.1f, 100.0f);
        view.mViewProjection = view.mView * view.mProjection;
        ComputeFrustumPlanesOf(view.mViewProjection, view.mFrustumPlanes);
        view.mWidth = 640;
        view.mHeight = 360;
        ASSERT_TRUE(mpData->AddView(mHeap, view));
    }

    // A light that shows (enabled, valid, bright enough) registered with the manager.
    EnvironmentLight* AddLight(int32_t type, int32_t mobility, const Vector3& position, float intensity = 1.0f,
                               int32_t priority = 0)
    {
        mLights.push_back(std::make_unique<EnvironmentLight>());
        EnvironmentLight* light = mLights.back().get();
        EnvLightData& data = light->mData;
        data.mType = type;
        data.mMobility = mobility;
        data.mPosition = position;
        data.mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
        data.mIntensity = intensity;
        data.mDimmer = 1.0f;
        data.mRadius = 1.0f;
        data.mPriority = priority;
        data.mSpotAngleInner = 0.5f;
        data.mSpotAngleOuter = 1.0f;
        data.mStateBits = EnvLightData::kStateEnabled | EnvLightData::kStateValid | EnvLightData::kStateEnabledGroup;
        light->mpLightManager = &mManager;
        mManager.AddEnvironmentLight(light);
        return light;
    }

    void Build(int32_t mode, int32_t quality)
    {
        mpData->mMode = mode;
        mpData->mLightQuality = quality;
        FrameLightBuildArgs args;
        args.mpHeap = &mHeap;
        args.mpUpdates = &mUpdates;
        mManager.BuildFrameLights(*mpData, args);
    }

    static std::string Message(const char* key)
    {
        const MessageRegistry::Message* message = MessageRegistry::FindMessage(Symbol(key).GetCRC());
        return message != nullptr ? std::string(message->mpText, size_t(message->mLength)) : std::string();
    }

    LinearHeap mHeap{0x80000, -1, eMiscAlloc};
    RenderFrameUpdateList mUpdates{&mHeap, nullptr, 2, 0};
    LightManager mManager{nullptr};
    std::vector<std::unique_ptr<EnvironmentLight>> mLights;
    SceneLightFrameData* mpData = nullptr;
};

// In front of the view, the i-th of a row.
Vector3 InFront(int32_t i)
{
    return Vector3(float(i % 10) - 4.5f, float(i / 10) * 0.5f - 1.0f, -20.0f);
}

TEST_F(FrameLightListTest, Mode1GivesSpotsTheLowSlotsPointsTheHighOnesAndDropsTheRest)
{
    AddView();
    // Spots outrank the points and each other by brightness, so rank order is known: spot i is the
    // i-th brightest.
    std::vector<EnvironmentLight*> spots;
    for (int32_t i = 0; i < 40; ++i)
        spots.push_back(AddLight(eLightEnvType_Spot, eLightEnvMobility_Stationary, InFront(i), 100.0f - float(i)));
    for (int32_t i = 0; i < 10; ++i)
        AddLight(eLightEnvType_Point, eLightEnvMobility_Stationary, InFront(40 + i), 10.0f - float(i) * 0.5f);
    Build(1, 1);

    ASSERT_EQ(mpData->mVisibleCount, 42);
    EXPECT_EQ(mpData->mHiddenCount, 8);
    for (int32_t i = 0; i < 32; ++i)
    {
        EXPECT_EQ(mpData->mpLights[i].mpEnvLight, spots[size_t(i)]) << i;
        EXPECT_EQ(mpData->mpLights[i].mClusterSlot, uint32_t(i));
    }
    for (int32_t i = 32; i < 42; ++i)
    {
        EXPECT_EQ(mpData->mpLights[i].mLight.mType, eLightEnvType_Point) << i;
        EXPECT_EQ(mpData->mpLights[i].mClusterSlot, uint32_t(i));
    }
    // The dropped spots follow the kept lights, in rank order.
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(mpData->mpLights[42 + i].mpEnvLight, spots[size_t(32 + i)]) << i;
    EXPECT_EQ(Message("EnvLightOverflow2"), "Scene '' failed to assign 8 local lights");
    EXPECT_EQ(Message("EnvLightOverflow"), "");
    // The medium table holds the kept lights at their slots (mode 1 keeps float positions).
    ASSERT_NE(mpData->mpLightTable, nullptr);
    LightEnvDataArrays arrays;
    ASSERT_TRUE(GetLightEnvDataArrays(arrays, mpData->mpLightTable, "BufferLightEnvData_Medium"));
    for (int32_t i = 0; i < 42; ++i)
    {
        float x = 0.0f;
        std::memcpy(&x, &arrays.mpPosition[mpData->mpLights[i].mClusterSlot * 4], 4);
        EXPECT_EQ(x, mpData->mpLights[i].mLight.mPosition.x) << i;
    }
}

TEST_F(FrameLightListTest, Mode0KeepsTheFirst128AndReportsTheOverflow)
{
    AddView();
    for (int32_t i = 0; i < 130; ++i)
        AddLight(eLightEnvType_Point, eLightEnvMobility_Moveable, InFront(i), 1.0f + float(i) * 0.01f);
    Build(0, 0);

    EXPECT_EQ(mpData->mVisibleCount, 128);
    EXPECT_EQ(mpData->mHiddenCount, 2);
    for (int32_t i = 0; i < 128; ++i)
        EXPECT_EQ(mpData->mpLights[i].mClusterSlot, uint32_t(i));
    // The two dimmest are the ones cut.
    EXPECT_EQ(mpData->mpLights[127].mpEnvLight, mLights[2].get());
    EXPECT_EQ(Message("EnvLightOverflow"), "Scene '' has 130 lights visible; only 128 may be displayed per frame");
    EXPECT_NE(mpData->mpLightTable, nullptr);
    EXPECT_NE(mManager.GetLightDataBuffer(), nullptr);
}

TEST_F(FrameLightListTest, FrameLightsFollowTheirSortKeys)
{
    AddView();
    EnvironmentLight* brightStatic = AddLight(eLightEnvType_Point, eLightEnvMobility_Static, InFront(0), 200.0f);
    EnvironmentLight* dimStationary = AddLight(eLightEnvType_Point, eLightEnvMobility_Stationary, InFront(1), 0.1f);
    EnvironmentLight* priorityMoveable = AddLight(eLightEnvType_Spot, eLightEnvMobility_Moveable, InFront(2), 0.05f, 3);
    EnvironmentLight* brightMoveable = AddLight(eLightEnvType_Spot, eLightEnvMobility_Moveable, InFront(3), 50.0f);
    Build(0, 0);

    ASSERT_EQ(mpData->mVisibleCount, 4);
    // Priority before brightness among lights that are not static; any of them before a static light.
    const EnvironmentLight* expected[4] = {priorityMoveable, brightMoveable, dimStationary, brightStatic};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(mpData->mpLights[i].mpEnvLight, expected[i]) << i;
        EXPECT_EQ(mpData->mpLights[i].mSortKey, MakeLightSortKey(expected[i]->mData)) << i;
        if (i > 0)
        {
            EXPECT_GT(mpData->mpLights[i - 1].mSortKey, mpData->mpLights[i].mSortKey) << i;
        }
    }
}

// The built frame links its visible stationary and moveable lights, in rank order, into the chains
// of their groups and names each group's environment light; hidden and static lights join no chain.
TEST_F(FrameLightListTest, VisibleLightsJoinTheChainsOfTheirGroups)
{
    AddView();
    EnvironmentLight* moveable = AddLight(eLightEnvType_Point, eLightEnvMobility_Moveable, InFront(0), 5.0f);
    EnvironmentLight* stationary = AddLight(eLightEnvType_Spot, eLightEnvMobility_Stationary, InFront(1), 4.0f);
    EnvironmentLight* second = AddLight(eLightEnvType_Point, eLightEnvMobility_Moveable, InFront(2), 3.0f);
    EnvironmentLight* staticLight = AddLight(eLightEnvType_Point, eLightEnvMobility_Static, InFront(3), 9.0f);
    EnvironmentLight* behind = AddLight(eLightEnvType_Point, eLightEnvMobility_Moveable, Vector3(0.0f, 0.0f, 20.0f));
    EnvironmentLight* key = AddLight(eLightEnvType_DirectionalKey, eLightEnvMobility_Moveable, Vector3());
    for (EnvironmentLight* light : {moveable, stationary, staticLight, behind})
        light->mData.mGroupMask = 0x1u;
    second->mData.mGroupMask = 0x3u;
    key->mData.mGroupMask = 0x2u;
    Build(0, 0);

    const auto recordOf = [&](const EnvironmentLight* light) {
        for (int32_t i = 0; i < mpData->mVisibleCount; ++i)
            if (mpData->mpLights[i].mpEnvLight == light)
                return i;
        return -1;
    };
    const auto chain = [&](int32_t group, int32_t mobility) {
        std::vector<const EnvironmentLight*> lights;
        for (int32_t i = mpData->mGroups[group].mChainHeads[mobility]; i >= 0;
             i = mpData->mpLights[i].mNextInGroup[group])
            lights.push_back(mpData->mpLights[i].mpEnvLight);
        return lights;
    };
    ASSERT_GE(recordOf(staticLight), 0);
    EXPECT_EQ(recordOf(behind), -1);
    EXPECT_EQ(chain(0, eLightEnvMobility_Moveable), (std::vector<const EnvironmentLight*>{moveable, second}));
    EXPECT_EQ(chain(0, eLightEnvMobility_Stationary), (std::vector<const EnvironmentLight*>{stationary}));
    EXPECT_EQ(mpData->mGroups[0].mChainHeads[eLightEnvMobility_Static], -1);
    EXPECT_EQ(mpData->mGroups[0].mLinkedCount, 3);
    EXPECT_EQ(chain(1, eLightEnvMobility_Moveable), (std::vector<const EnvironmentLight*>{second}));
    EXPECT_EQ(mpData->mGroups[1].mLinkedCount, 1);
    EXPECT_EQ(mpData->mGroups[0].mEnvironmentLightIndex, -1);
    ASSERT_EQ(mpData->mGroups[1].mEnvironmentLightIndex, 0);
    EXPECT_EQ(mpData->mEnvironmentLightCount, 1);
    EXPECT_EQ(mpData->mEnvironmentLights[0].mLight.mType, eLightEnvType_DirectionalKey);
}

TEST_F(FrameLightListTest, ALightOutsideEveryViewKeepsARecordAtTheEndAndIsNotPacked)
{
    AddView();
    AddLight(eLightEnvType_Point, eLightEnvMobility_Stationary, InFront(0));
    EnvironmentLight* behind = AddLight(eLightEnvType_Point, eLightEnvMobility_Stationary, Vector3(0.0f, 0.0f, 30.0f));
    EnvironmentLight* dark = AddLight(eLightEnvType_Point, eLightEnvMobility_Stationary, InFront(1), 0.0f);
    Build(1, 1);

    ASSERT_EQ(mpData->mLightCapacity, 3);
    EXPECT_EQ(mpData->mVisibleCount, 1);
    EXPECT_EQ(mpData->mHiddenCount, 2);
    EXPECT_EQ(mpData->mpLights[0].mViewMask, 1u);
    EXPECT_GT(mpData->mpLights[0].mCoverage, 0.0f);
    EXPECT_LE(mpData->mpLights[0].mCoverage, 1.0f);
    // Hidden lights fill the records from the end backwards, in list order.
    EXPECT_EQ(mpData->mpLights[2].mpEnvLight, behind);
    EXPECT_EQ(mpData->mpLights[1].mpEnvLight, dark);
    EXPECT_EQ(mpData->mpLights[2].mViewMask, 0u);
    // Only the visible light's slot (the first of the point lights') holds a light.
    const uint32_t shown = mpData->mpLights[0].mClusterSlot;
    EXPECT_EQ(shown, 32u);
    LightEnvDataArrays arrays;
    ASSERT_NE(mpData->mpLightTable, nullptr);
    ASSERT_TRUE(GetLightEnvDataArrays(arrays, mpData->mpLightTable, "BufferLightEnvData_Medium"));
    for (uint32_t slot = 0; slot < arrays.mPositionCount; ++slot)
        EXPECT_EQ(arrays.mpColor[slot * 4] != 0u, slot == shown) << slot;
}

TEST_F(FrameLightListTest, WithoutViewsEveryLightIsHidden)
{
    AddLight(eLightEnvType_Point, eLightEnvMobility_Stationary, InFront(0));
    Build(0, 0);
    EXPECT_EQ(mpData->mVisibleCount, 0);
    EXPECT_EQ(mpData->mHiddenCount, 1);
}

TEST_F(FrameLightListTest, TheLowestQualityHasNoLightTable)
{
    AddView();
    AddLight(eLightEnvType_Point, eLightEnvMobility_Stationary, InFront(0));
    Build(0, 0);
    ASSERT_NE(mManager.GetLightDataBuffer(), nullptr);
    mpData->mParameters = DrawParameters();
    Build(2, 2);
    EXPECT_EQ(mManager.GetLightDataBuffer(), nullptr);
    EXPECT_EQ(mpData->mpLightTable, nullptr);
    EXPECT_EQ(mpData->mParameters.mpGroup, nullptr);
    EXPECT_EQ(mpData->mVisibleCount, 1);
}

TEST_F(FrameLightListTest, TheTableIsMadeAnewWhenTheQualityChanges)
{
    AddView();
    AddLight(eLightEnvType_Point, eLightEnvMobility_Stationary, InFront(0));
    Build(0, 0);
    QXEffectParameterBuffer* high = mManager.GetLightDataBuffer();
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->GetSizeInBytes(), 3072u * 4);
    Build(0, 0);
    EXPECT_EQ(mManager.GetLightDataBuffer(), high) << "the same quality keeps its table";
    Build(1, 1);
    ASSERT_NE(mManager.GetLightDataBuffer(), nullptr);
    EXPECT_EQ(mManager.GetLightDataBuffer()->GetSizeInBytes(), 1408u * 4);
}

// A mode whose table layout differs from the light quality's table would write the full table's
// arrays past the end of the medium block: the lights are not packed, and one keyed report says so.
TEST_F(FrameLightListTest, AModePacksOnlyIntoTheTableOfItsOwnLayout)
{
    AddView();
    AddLight(eLightEnvType_Point, eLightEnvMobility_Stationary, InFront(0));
    Build(0, 1);
    EXPECT_EQ(mpData->mVisibleCount, 1);
    EXPECT_EQ(mpData->mpLightTable, nullptr);
    EXPECT_EQ(mUpdates.GetBufferUpdates().GetCount(), 0);
    EXPECT_EQ(Message("EnvLightTableMismatch"),
              "Scene '': light-environment mode 0 cannot fill the light table of quality 1; its lights are not packed");
    Build(1, 1);
    EXPECT_NE(mpData->mpLightTable, nullptr);
}

TEST_F(FrameLightListTest, StaticLightsBakedAwayTakeNoRecord)
{
    AddView();
    AddLight(eLightEnvType_Point, eLightEnvMobility_Static, InFront(0));
    EnvironmentLight* stationary = AddLight(eLightEnvType_Point, eLightEnvMobility_Stationary, InFront(1));
    mpData->mbStaticLightsBaked = 1;
    Build(0, 0);
    EXPECT_EQ(mpData->mLightCapacity, 1);
    ASSERT_EQ(mpData->mVisibleCount, 1);
    EXPECT_EQ(mpData->mpLights[0].mpEnvLight, stationary);
}

TEST_F(FrameLightListTest, TheLightEnvironmentCountsTheShownLightsBySlot)
{
    AddView();
    for (int32_t i = 0; i < 3; ++i)
        AddLight(eLightEnvType_Point, eLightEnvMobility_Stationary, InFront(i));
    AddLight(eLightEnvType_Spot, eLightEnvMobility_Stationary, InFront(3));
    AddLight(eLightEnvType_Point, eLightEnvMobility_Stationary, Vector3(0.0f, 0.0f, 50.0f)); // behind
    Build(1, 1);
    LightEnvironmentRecord record;
    FillFrameLightEnvironment(record, *mpData);
    EXPECT_EQ(record.mLightCount, 4u);
    // The spot in slot 0, the points in 32 to 34.
    EXPECT_EQ(record.mValidLightMask[0], 0x1u);
    EXPECT_EQ(record.mValidLightMask[1], 0x7u);
    EXPECT_EQ(record.mValidLightMask[2], 0u);
    EXPECT_EQ(record.mPositionScale, mpData->mPositionQuantisation.mScale);
    EXPECT_EQ(record.mPositionBias, mpData->mPositionQuantisation.mBias);
}

TEST(FrameLightBoundsTest, PositionsMapIntoTheUnitCube)
{
    FrameLightRecord records[2];
    records[0].mLight.mPosition = Vector3(-2.0f, 1.0f, 5.0f);
    records[1].mLight.mPosition = Vector3(2.0f, 1.0f, 7.0f);
    Vector3 low, high;
    LightPositionQuantisation q;
    ComputeFrameLightBounds(records, 2, low, high, q);
    EXPECT_EQ(low.x, -2.0f);
    EXPECT_EQ(high.x, 2.0f);
    EXPECT_NEAR(high.y - low.y, 1e-6f, 1e-7f) << "a flat axis keeps the least extent";
    EXPECT_FLOAT_EQ(records[0].mLight.mPosition.x * q.mScale.x + q.mBias.x, 0.0f);
    EXPECT_FLOAT_EQ(records[1].mLight.mPosition.z * q.mScale.z + q.mBias.z, 1.0f);
    ComputeFrameLightBounds(nullptr, 0, low, high, q);
    EXPECT_EQ(low, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(high, Vector3(1e-6f, 1e-6f, 1e-6f));
}

// The scene agent's baked light data: its textures and stationary light count; a count that cannot
// name lights (negative once stored unsigned, or beyond what a frame's map holds) leaves no map.
class LightManagerSceneDataTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        RegisterMainThread();
        MessageRegistry::Create();
    }
    void TearDown() override
    {
        scenetest::SceneHolderTest::TearDown();
        MessageRegistry::Destroy();
    }
    Scene* SceneWithCount(const char* name, uint32_t count)
    {
        Scene* scene = mScenes.Make(name);
        Agent* agent = scenetest::SceneHolder::AddAgent(scene, name);
        EXPECT_NE(agent, nullptr);
        if (agent == nullptr)
            return scene;
        QXLightSceneInternalData data;
        data.mStationaryLightCount = count;
        agent->GetAgentProps()->SetKeyValue(Symbol("LightEnv - Internal Data"), data);
        return scene;
    }
};

TEST_F(LightManagerSceneDataTest, TheStationaryCountSizesTheFrameMap)
{
    Scene* scene = SceneWithCount("lights_counted.scene", 5);
    LightManager manager(scene);
    EXPECT_EQ(manager.GetStationaryLightCount(), 5);
    LinearHeap heap(0x10000, -1, eMiscAlloc);
    SceneLightFrameData* data = SceneLightFrameData::Create(heap);
    ASSERT_NE(data, nullptr);
    FrameLightBuildArgs args;
    args.mpHeap = &heap;
    manager.BuildFrameLights(*data, args);
    ASSERT_EQ(data->mStationaryMapSize, 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(data->mpStationaryMap[i], -1);
}

TEST_F(LightManagerSceneDataTest, ACountThatCannotBeLeavesNoStationaryMap)
{
    const uint32_t counts[] = {0xFFFFFFFFu, uint32_t(LightManager::kMaxStationaryLightCount) + 1};
    int32_t n = 0;
    for (uint32_t count : counts)
    {
        const std::string name = "lights_bad" + std::to_string(n++) + ".scene";
        Scene* scene = SceneWithCount(name.c_str(), count);
        LightManager manager(scene);
        EXPECT_EQ(manager.GetStationaryLightCount(), 0) << count;
        LinearHeap heap(0x10000, -1, eMiscAlloc);
        SceneLightFrameData* data = SceneLightFrameData::Create(heap);
        ASSERT_NE(data, nullptr);
        FrameLightBuildArgs args;
        args.mpHeap = &heap;
        manager.BuildFrameLights(*data, args);
        EXPECT_EQ(data->mStationaryMapSize, 0) << count;
        EXPECT_EQ(data->mpStationaryMap, nullptr) << count;
    }
    const MessageRegistry::Message* message = MessageRegistry::FindMessage(Symbol("EnvLightStationaryCount").GetCRC());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(message->mpText, size_t(message->mLength)),
              "Scene 'lights_bad0.scene' has a stationary light count of -1 in its light data; it keeps no stationary "
              "map");
    EXPECT_EQ(MessageRegistry::GetMessageCount(), 1) << "one report";
}

TEST_F(LightManagerSceneDataTest, ASceneWithoutItsAgentKeepsNoBakedData)
{
    Scene* scene = mScenes.Make("lights_none.scene");
    LightManager manager(scene);
    EXPECT_EQ(manager.GetStationaryLightCount(), 0);
}
} // namespace
