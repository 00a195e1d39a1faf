// The light environment's render step: key lights of the groups, ambient light and environments by
// group, the groups' uniform blocks as 256-byte elements of one buffer, their stencil flags and the
// frame's statistics.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/diag/MessageRegistry.h"
#include "core/memory/LinearHeap.h"
#include "core/thread/ThreadContext.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterNames.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/effects/UniformBufferLayouts.h"
#include "scene/light/Environment.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/LightEnvironmentBlock.h"
#include "scene/light/LightManager.h"
#include "scene/light/LightManagerRenderStep.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/light/ShadowFrameRecords.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderObjectInterface.h"

namespace
{
// A render object that answers as a shadow caster with the values it was given.
class CasterObject : public RenderObjectInterface
{
public:
    explicit CasterObject(const ShadowCasterQuery& answer, bool bAnswers = true) : mAnswer(answer), mbAnswers(bAnswers)
    {
    }
    bool PrepareShadowCaster(ShadowCasterQuery& query) override
    {
        ++mPrepared;
        if (!mbAnswers)
            return false;
        const SceneLightFrameData* context = query.mpContext;
        query = mAnswer;
        query.mpContext = context;
        return true;
    }
    ShadowCasterQuery mAnswer;
    bool mbAnswers;
    int32_t mPrepared = 0;
};

ShadowCasterQuery Caster(uint32_t word0, uint32_t word1, bool casts, const Vector3& low, const Vector3& high)
{
    ShadowCasterQuery query;
    query.mFlagWords[0] = word0;
    query.mFlagWords[1] = word1;
    query.mbCastsShadows = casts;
    query.mStaticCounter = 3;
    query.mDynamicCounter = 5;
    query.mIdentity = 0x77;
    query.mGroupMask = 0x5;
    BoundingBox(low, high).GetCorners(query.mCorners);
    return query;
}

constexpr uint32_t kOn = EnvLightData::kStateEnabled | EnvLightData::kStateValid | EnvLightData::kStateEnabledGroup;

class LightEnvironmentRenderStepTest : public testing::Test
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
        for (const std::unique_ptr<EnvironmentLight>& light : mLights)
            mManager.RemoveEnvironmentLight(light.get());
        for (const std::unique_ptr<Environment>& environment : mEnvironments)
            mManager.RemoveEnvironment(environment.get());
        MessageRegistry::Destroy();
    }

    EnvironmentLight& AddLight(int32_t type, uint32_t groups)
    {
        mLights.push_back(std::make_unique<EnvironmentLight>());
        EnvironmentLight& light = *mLights.back();
        light.mData.mType = type;
        light.mData.mMobility = eLightEnvMobility_Moveable;
        light.mData.mGroupMask = groups;
        light.mData.mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
        light.mData.mIntensity = 1.0f;
        light.mData.mDimmer = 1.0f;
        light.mData.mStateBits = kOn;
        light.mpLightManager = &mManager;
        mManager.AddEnvironmentLight(&light);
        return light;
    }
    Environment& AddEnvironment(uint32_t groups, int32_t priority, bool enabled = true)
    {
        mEnvironments.push_back(std::make_unique<Environment>());
        Environment& environment = *mEnvironments.back();
        environment.mGroups = groups;
        environment.mPriority = priority;
        environment.mSwitches = enabled ? Environment::kSwitchEnabled : 0u;
        mManager.AddEnvironment(&environment);
        return environment;
    }
    void Run(int32_t mode)
    {
        mpData->mMode = mode;
        mpData->mLightQuality = mode == 3 ? 2 : mode;
        LightEnvironmentArgs args;
        args.mBuild.mpHeap = &mHeap;
        args.mBuild.mpUpdates = &mUpdates;
        mManager.RenderLightEnvironment(*mpData, args);
    }

    LinearHeap mHeap{0x80000, -1, eMiscAlloc};
    RenderFrameUpdateList mUpdates{&mHeap, nullptr, 2, 0};
    LightManager mManager{nullptr};
    std::vector<std::unique_ptr<EnvironmentLight>> mLights;
    std::vector<std::unique_ptr<Environment>> mEnvironments;
    SceneLightFrameData* mpData = nullptr;
};

TEST(LightEnvElementTest, ElementsAreWholeMultiplesOf256Bytes)
{
    struct Case
    {
        uint32_t mBytes;
        uint32_t mElement;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 256}, Case{64, 256}, Case{256, 256}, Case{257, 512}, Case{608, 768}})
        EXPECT_EQ(LightEnvElementBytes(c.mBytes), c.mElement) << c.mBytes;
}

TEST_F(LightEnvironmentRenderStepTest, EveryGroupGetsItsElementsAt256ByteSteps)
{
    Run(1);
    const int32_t type = FindEffectParameterType("BufferLightEnv");
    ASSERT_GE(type, 0);
    const uint32_t element = LightEnvElementBytes(kUniformBufferRows[type].size * 4);
    EXPECT_EQ(element % 256, 0u);
    // Tile table of entry 0 only: 17 groups x (own, second, one tile) elements.
    ASSERT_NE(mManager.mpLightEnvBuffer, nullptr);
    EXPECT_EQ(mManager.mpLightEnvBuffer->GetSizeInBytes(), (1u * 17 + 34) * element);
    ASSERT_EQ(mpData->mTileParameterCount, 17);
    for (int32_t g = 0; g < SceneLightFrameData::kGroupRecordCount; ++g)
    {
        SCOPED_TRACE(g);
        const LightEnvGroupRecord& group = mpData->mGroupRecords[g];
        ASSERT_NE(group.mpParameters, nullptr);
        ASSERT_NE(group.mpSecondParameters, nullptr);
        EXPECT_NE(group.mpParameters, group.mpSecondParameters);
        EXPECT_NE(mpData->mpTileParameters[g], nullptr);
        uint32_t flags = 0;
        EXPECT_EQ(LightManager::GetGroupParameters(*mpData, flags, nullptr, g, false), group.mpParameters);
        EXPECT_EQ(LightManager::GetGroupParameters(*mpData, flags, nullptr, g, true), mpData->mpTileParameters[g]);
    }
    // A buffer big enough is kept the next frame.
    QXEffectParameterBuffer* buffer = mManager.mpLightEnvBuffer.Get();
    mpData = SceneLightFrameData::Create(mHeap);
    Run(1);
    EXPECT_EQ(mManager.mpLightEnvBuffer.Get(), buffer);
}

TEST_F(LightEnvironmentRenderStepTest, ShadowCastingMeshesBecomeCasterItemsInsideTheSceneBounds)
{
    auto* tile = reinterpret_cast<EnvironmentTile*>(0x4000);
    EnvironmentTile* tiles[4] = {nullptr};
    mpData->mpTiles = tiles;
    mpData->mTileCount = 1;
    mpData->mTileCapacity = 4;
    ShadowCasterQuery still = Caster(0x20001, 0x20003, true, Vector3(-1, 0, 0), Vector3(1, 2, 1));
    still.mpTile = tile;
    CasterObject objects[] = {
        CasterObject(still),
        CasterObject(Caster(0x0, 0x1, true, Vector3(50, 50, 50), Vector3(60, 60, 60))),  // bit 0 not in both
        CasterObject(Caster(0x1, 0x1, false, Vector3(70, 70, 70), Vector3(80, 80, 80))), // casts nothing
        CasterObject(Caster(0x1, 0x1, true, Vector3(0, -3, 0), Vector3(4, 0, 1))),
        CasterObject(ShadowCasterQuery(), false), // no mesh
    };
    RenderObjectEntry entries[5];
    for (int32_t i = 0; i < 5; ++i)
        entries[i].mpObject = &objects[i];
    mpData->mbShadows = 1;
    LightEnvironmentArgs args;
    args.mBuild.mpHeap = &mHeap;
    args.mBuild.mpUpdates = &mUpdates;
    args.mShadow.mpEntries = entries;
    args.mShadow.mEntryCount = 5;
    mpData->mMode = 1;
    mpData->mLightQuality = 1;
    mManager.RenderLightEnvironment(*mpData, args);

    for (const CasterObject& object : objects)
        EXPECT_EQ(object.mPrepared, 1);
    ASSERT_EQ(mpData->mCasterCount, 2);
    const ShadowCasterItem& first = mpData->mpCasters[0];
    EXPECT_EQ(first.mObjectIndex, 0);
    EXPECT_EQ(first.mFlags, 0x20001u);
    EXPECT_EQ(first.mStaticKey, (uint64_t{3} << 28) | 0x77);
    EXPECT_EQ(first.mDynamicKey, (uint64_t{5} << 28) | 0x77);
    EXPECT_EQ(first.mGroupMask, 0x5u);
    EXPECT_EQ(first.mTileIndex, 1); // a static caster in a tile adds the tile
    EXPECT_EQ(mpData->mpTiles[1], tile);
    const ShadowCasterItem& second = mpData->mpCasters[1];
    EXPECT_EQ(second.mObjectIndex, 3);
    EXPECT_EQ(second.mTileIndex, 0);
    EXPECT_FLOAT_EQ(second.mBounds.mMin.y, -3.0f);
    EXPECT_FLOAT_EQ(mpData->mSceneBounds.mMin.x, -1.0f);
    EXPECT_FLOAT_EQ(mpData->mSceneBounds.mMin.y, -3.0f);
    EXPECT_FLOAT_EQ(mpData->mSceneBounds.mMax.x, 4.0f);
    EXPECT_FLOAT_EQ(mpData->mSceneBounds.mMax.y, 2.0f);
    EXPECT_EQ(mpData->mRigShadowCount, 0);

    // Without shadows nothing is asked and no caster is made; the empty bounds become zero.
    mpData = SceneLightFrameData::Create(mHeap);
    mpData->mbShadows = 0;
    mManager.RenderLightEnvironment(*mpData, args);
    EXPECT_EQ(objects[0].mPrepared, 1);
    EXPECT_EQ(mpData->mCasterCount, 0);
    EXPECT_FLOAT_EQ(mpData->mSceneBounds.mMin.x, 0.0f);
    EXPECT_FLOAT_EQ(mpData->mSceneBounds.mMax.x, 0.0f);
}

TEST_F(LightEnvironmentRenderStepTest, AKeyLightsShadowTargetIsBoundWithItsGroupsBlocks)
{
    KeyLightShadowRecord key;
    key.mShadowTarget = 55;
    mpData->mpKeyLights = &key;
    mpData->mKeyLightCount = 1;
    mpData->mGroupRecords[3].mKeyLight = 0;
    mpData->mMode = 1;
    LightEnvironmentArgs args;
    args.mBuild.mpHeap = &mHeap;
    args.mBuild.mpUpdates = &mUpdates;
    mManager.FillLightEnvironmentBlocks(*mpData, args);
    const int32_t sampler = FindEffectParameterType("Sampler_sEVSMShadow1");
    const int32_t environment = FindEffectParameterType("BufferLightEnv");
    ASSERT_GE(sampler, 0);
    for (int32_t g : {3, 4})
    {
        SCOPED_TRACE(g);
        const LightEnvGroupRecord& group = mpData->mGroupRecords[g];
        ASSERT_NE(group.mpParameters, nullptr);
        EXPECT_GE(group.mpParameters->FindIndex(environment), 0);
        EXPECT_EQ(group.mpParameters->FindIndex(sampler) >= 0, g == 3);
        EXPECT_EQ(group.mpSecondParameters->FindIndex(sampler) >= 0, g == 3);
    }
    EXPECT_NE(mpData->mGroupRecords[3].mStencilFlags & LightEnvGroupRecord::kStencilKeyLight, 0u);
}

// The key-lit programs sample the shadow cache whether or not the key light drew a shadow this
// frame (the block tells them when to read it): a key light without one binds the frame's cache; a
// group without a key light, or a frame without a cache, binds nothing.
TEST_F(LightEnvironmentRenderStepTest, AKeyLightWithoutAShadowBindsTheFramesCache)
{
    KeyLightShadowRecord key;
    mpData->mpKeyLights = &key;
    mpData->mKeyLightCount = 1;
    mpData->mGroupRecords[3].mKeyLight = 0;
    mpData->mMode = 0;
    mpData->mShadowCacheTarget = 9;
    LightEnvironmentArgs args;
    args.mBuild.mpHeap = &mHeap;
    args.mBuild.mpUpdates = &mUpdates;
    mManager.FillLightEnvironmentBlocks(*mpData, args);
    const int32_t sampler = FindEffectParameterType("Sampler_sEVSMShadow1");
    ASSERT_GE(sampler, 0);
    ASSERT_NE(mpData->mGroupRecords[3].mpParameters, nullptr);
    EXPECT_GE(mpData->mGroupRecords[3].mpParameters->FindIndex(sampler), 0);
    EXPECT_LT(mpData->mGroupRecords[4].mpParameters->FindIndex(sampler), 0);

    mpData->mShadowCacheTarget = -1;
    mManager.FillLightEnvironmentBlocks(*mpData, args);
    EXPECT_LT(mpData->mGroupRecords[3].mpParameters->FindIndex(sampler), 0);
}

TEST_F(LightEnvironmentRenderStepTest, TheFirstActiveKeyLightOfAGroupWinsAndSetsItsFlags)
{
    EnvironmentLight& off = AddLight(eLightEnvType_DirectionalKey, 0x1);
    off.mData.mStateBits = EnvLightData::kStateEnabled; // not valid: not active
    EnvironmentLight& first = AddLight(eLightEnvType_DirectionalKey, 0x1 | 0x10000);
    first.mData.mNPRBanding = 0.5f;
    AddLight(eLightEnvType_DirectionalKey, 0x1 | 0x2); // group 0 is taken: only group 1
    Run(1);
    ASSERT_EQ(mpData->mKeyLightCount, 2);
    EXPECT_EQ(mpData->mpKeyLights[0].mpLight, &first);
    EXPECT_EQ(mpData->mGroupRecords[0].mKeyLight, 0);
    EXPECT_EQ(mpData->mGroupRecords[16].mKeyLight, 0);
    EXPECT_EQ(mpData->mGroupRecords[1].mKeyLight, 1);
    EXPECT_EQ(mpData->mGroupRecords[2].mKeyLight, -1);
    EXPECT_EQ(mpData->mpKeyLights[0].mGroupMask, 0x10001u);
    EXPECT_EQ(mpData->mpKeyLights[1].mGroupMask, 0x2u);
    // Key light along +z unturned; banding sets the key flag, so group 0 is not "no NPR".
    EXPECT_FLOAT_EQ(mpData->mpKeyLights[0].mDirection.z, 1.0f);
    EXPECT_NE(mpData->mGroupRecords[0].mKeyFlags & LightEnvGroupRecord::kKeyFlagNPR, 0u);
    EXPECT_EQ(mpData->mGroupRecords[0].mStencilFlags,
              LightEnvGroupRecord::kStencilKeyLight); // no frame lights, a lit key light
    EXPECT_EQ(mpData->mGroupRecords[1].mStencilFlags,
              LightEnvGroupRecord::kStencilKeyLight | LightEnvGroupRecord::kStencilNoNPR);
    EXPECT_EQ(mpData->mGroupRecords[2].mStencilFlags, LightEnvGroupRecord::kStencilNoNPR);
    // No shadows in this frame: no group is a shadow group of the key lights.
    EXPECT_EQ(mpData->mShadowGroupMask, 0u);
}

TEST_F(LightEnvironmentRenderStepTest, StencilFlagsAreOnlyModesZeroAndOnes)
{
    AddLight(eLightEnvType_DirectionalKey, 0x1);
    for (int32_t mode : {2, 3})
    {
        mpData = SceneLightFrameData::Create(mHeap);
        Run(mode);
        EXPECT_EQ(mpData->mGroupRecords[0].mStencilFlags, 0u) << mode;
        EXPECT_EQ(mpData->mGroupRecords[0].mKeyLight, 0) << mode;
    }
}

TEST_F(LightEnvironmentRenderStepTest, AmbientLightsAddToTheirGroupsSHSets)
{
    EnvironmentLight& ambient = AddLight(eLightEnvType_Ambient, 0x1 | 0x4);
    ambient.mData.mIntensity = 2.0f;
    ambient.mData.mColor = Color(0.5f, 0.25f, 1.0f, 1.0f);
    EnvironmentLight& directional = AddLight(eLightEnvType_DirectionalAmbient, 0x4);
    directional.mData.mIntensity = 1.0f;
    Run(1);
    Color linear;
    ambient.mData.mColor.LinearCopy(linear);
    EXPECT_FLOAT_EQ(mpData->mGroupRecords[0].mAmbientSH[0], linear.r * 2.0f);
    EXPECT_FLOAT_EQ(mpData->mGroupRecords[0].mAmbientSH[2], linear.b * 2.0f);
    EXPECT_FLOAT_EQ(mpData->mGroupRecords[0].mAmbientSH[4], 0.0f);
    EXPECT_FLOAT_EQ(mpData->mGroupRecords[1].mAmbientSH[0], 0.0f);
    // The directional one adds to group 2's higher coefficients too (it comes from -z).
    float higher = 0.0f;
    for (int32_t i = 4; i < 36; ++i)
        higher += std::fabs(mpData->mGroupRecords[2].mAmbientSH[i]);
    EXPECT_GT(higher, 0.0f);
    EXPECT_GT(mpData->mGroupRecords[2].mAmbientSH[0], linear.r * 2.0f);
}

TEST_F(LightEnvironmentRenderStepTest, AColourBelowZeroAddsNoLightAndNoNaN)
{
    EnvironmentLight& ambient = AddLight(eLightEnvType_Ambient, 0x1);
    ambient.mData.mColor = Color(-0.5f, 0.5f, -1.0f, 1.0f);
    EnvironmentLight& directional = AddLight(eLightEnvType_DirectionalAmbient, 0x1);
    directional.mData.mColor = Color(-2.0f, 0.0f, 0.0f, 1.0f);
    Run(1);
    for (float v : mpData->mGroupRecords[0].mAmbientSH)
        ASSERT_TRUE(std::isfinite(v));
    Color half;
    Color(0.0f, 0.5f, 0.0f, 1.0f).LinearCopy(half);
    EXPECT_FLOAT_EQ(mpData->mGroupRecords[0].mAmbientColor[0], 0.0f);
    EXPECT_FLOAT_EQ(mpData->mGroupRecords[0].mAmbientColor[1], half.g);
    EXPECT_FLOAT_EQ(mpData->mGroupRecords[0].mAmbientColor[2], 0.0f);
}

TEST_F(LightEnvironmentRenderStepTest, EachGroupTakesItsHighestEnvironmentTheEarlierOnATie)
{
    Environment& low = AddEnvironment(0x1 | 0x2, 1);
    Environment& high = AddEnvironment(0x1, 5);
    AddEnvironment(0x1, 5);        // same priority, later: the earlier stays
    AddEnvironment(0x2, 9, false); // not enabled
    Environment& ambient = AddEnvironment(0x10000, -3);
    Run(1);
    EXPECT_EQ(mpData->mGroupRecords[0].mpEnvironment, &high);
    EXPECT_EQ(mpData->mGroupRecords[0].mEnvironmentPriority, 5);
    EXPECT_EQ(mpData->mGroupRecords[1].mpEnvironment, &low);
    EXPECT_EQ(mpData->mGroupRecords[2].mpEnvironment, nullptr);
    EXPECT_EQ(mpData->mGroupRecords[16].mpEnvironment, &ambient);
}

TEST_F(LightEnvironmentRenderStepTest, StatisticsGoIntoTheRingOf32)
{
    const int32_t before = mManager.mFrameStatsIndex;
    Run(1);
    EXPECT_EQ(mManager.mFrameStatsIndex, (before + 1) % LightManager::kFrameStatsCount);
    EXPECT_EQ(mManager.mFrameStats[mManager.mFrameStatsIndex].mLightsDisplayed, mpData->mVisibleCount);
    for (int32_t i = 0; i < LightManager::kFrameStatsCount; ++i)
    {
        mpData = SceneLightFrameData::Create(mHeap);
        Run(1);
    }
    EXPECT_EQ(mManager.mFrameStatsIndex, (before + 1) % LightManager::kFrameStatsCount);
}

} // namespace

namespace
{

// A group's block carries its key light as usable; a group without one has none to use.
TEST(LightEnvGroupBlockTest, AGroupsKeyLightIsTheBlocksUsableKeyLight)
{
    LinearHeap heap(0x10000, -1, eMiscAlloc);
    SceneLightFrameData* data = SceneLightFrameData::Create(heap);
    ASSERT_NE(data, nullptr);
    KeyLightShadowRecord key;
    key.mLight.mIntensity = 1.0f;
    key.mDirection = Vector3(1.0f, 0.0f, 0.0f);
    data->mpKeyLights = &key;
    data->mKeyLightCount = 1;
    LightEnvGroupRecord& lit = data->mGroupRecords[0];
    lit.mKeyLight = 0;
    lit.mKeyFlags = LightEnvGroupRecord::kKeyFlagNPR;
    LightEnvironmentRecord record;
    FillGroupEnvironmentRecord(record, *data, lit);
    EXPECT_EQ(record.mKeyFlags & kLightEnvKeyFlagsUsable, kLightEnvKeyFlagsUsable);
    EXPECT_EQ(record.mKeyDirection, key.mDirection);
    EXPECT_FLOAT_EQ(record.mKeyLight.mIntensity, 1.0f);

    LightEnvironmentRecord unlit;
    FillGroupEnvironmentRecord(unlit, *data, data->mGroupRecords[1]);
    EXPECT_NE(unlit.mKeyFlags & kLightEnvKeyFlagsUsable, kLightEnvKeyFlagsUsable);
}

} // namespace
