// The frame's rig shadow records: in light-environment mode 0 each cinematic rig with a shadow light
// that a caster uses gets one record, with its casters linked newest first and their bounds merged;
// finding a rig's shadow among them answers only with a record whose map was drawn this frame.

#include <gtest/gtest.h>

#include "../SceneTestSupport.h"
#include "core/geometry/BoundingBox.h"
#include "core/memory/LinearHeap.h"
#include "scene/light/CinematicLight.h"
#include "scene/light/CinematicLightRig.h"
#include "scene/light/LightManager.h"
#include "scene/light/LightManagerRenderStep.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/light/ShadowFrameRecords.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderObjectInterface.h"

namespace
{

TEST(ShadowFrameRecordsTest, OnlyTheRigsDrawnRecordAnswers)
{
    CinematicLightRig drawn;
    CinematicLightRig undrawn;
    CinematicLightRig absent;
    RigShadowRecord records[2];
    records[0].mpRig = &undrawn; // its map was not drawn: target -1
    records[1].mpRig = &drawn;
    records[1].mShadowTarget = 7;
    EXPECT_EQ(FindDrawnRigShadow(records, 2, &drawn), &records[1]);
    EXPECT_EQ(FindDrawnRigShadow(records, 2, &undrawn), nullptr);
    EXPECT_EQ(FindDrawnRigShadow(records, 2, &absent), nullptr);
    EXPECT_EQ(FindDrawnRigShadow(records, 1, &drawn), nullptr) << "the count bounds the search";
    EXPECT_EQ(FindDrawnRigShadow(nullptr, 2, &drawn), nullptr);
    EXPECT_EQ(FindDrawnRigShadow(records, 2, nullptr), nullptr);
}

// A render object answering as a caster of the frame's shadows with a rig.
class RigCaster : public RenderObjectInterface
{
public:
    RigCaster(CinematicLightRig* rig, bool casts, uint32_t flags, const Vector3& low, const Vector3& high)
        : mpRig(rig), mbCasts(casts), mFlags(flags), mBox(low, high)
    {
    }
    bool PrepareShadowCaster(ShadowCasterQuery& query) override
    {
        query.mFlagWords[0] = mFlags;
        query.mFlagWords[1] = 1;
        query.mbCastsShadows = mbCasts;
        query.mGroupMask = 1;
        query.mpRig = mpRig;
        mBox.GetCorners(query.mCorners);
        return true;
    }
    CinematicLightRig* mpRig;
    bool mbCasts;
    uint32_t mFlags;
    BoundingBox mBox;
};

class RigShadowRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Scene* scene = mScenes.Make("rig_records.scene");
        mLight.mpAgent = scenetest::SceneHolder::AddAgent(scene, "RigKey");
        for (CinematicLightRig* rig : {&mShadowed, &mPlain})
        {
            rig->mpLightManager = &mManager;
            mManager.AddCinematicLightRig(rig);
            rig->mLightAgentNames[CinematicLightRig::eSlot_Key] = Symbol("RigKey");
            rig->mpLights[CinematicLightRig::eSlot_Key] = &mLight;
        }
        mShadowed.mSwitches = CinematicLightRig::eSwitch_ShadowsEnabled;
        ASSERT_EQ(mShadowed.GetShadowLight(), &mLight);
        ASSERT_EQ(mPlain.GetShadowLight(), nullptr) << "shadows off: no shadow light";
    }
    void Gather(int32_t mode, RigCaster* casters, int32_t count)
    {
        mpData = SceneLightFrameData::Create(mHeap);
        ASSERT_NE(mpData, nullptr);
        mpData->mMode = mode;
        mpData->mbShadows = 1;
        for (int32_t i = 0; i < count; ++i)
            mEntries[i].mpObject = &casters[i];
        LightEnvironmentArgs args;
        args.mShadow.mpEntries = mEntries;
        args.mShadow.mEntryCount = count;
        GatherShadowCasterItems(*mpData, args, mHeap);
    }

    scenetest::SceneHolder mScenes;
    CinematicLight mLight;
    LightManager mManager{nullptr};
    CinematicLightRig mShadowed;
    CinematicLightRig mPlain;
    LinearHeap mHeap{0x20000, -1, eMiscAlloc};
    RenderObjectEntry mEntries[5];
    SceneLightFrameData* mpData = nullptr;
};

TEST_F(RigShadowRecordsTest, ModeZeroGivesEachShadowedRigOneRecordOfItsCasters)
{
    RigCaster casters[] = {
        RigCaster(&mShadowed, true, 1, Vector3(0, 0, 0), Vector3(1, 1, 1)),
        RigCaster(&mPlain, true, 1, Vector3(5, 5, 5), Vector3(6, 6, 6)),          // its rig casts no shadow
        RigCaster(&mShadowed, false, 1, Vector3(-3, 0, 0), Vector3(-2, 2, 1)),    // lit by the rig only
        RigCaster(&mShadowed, true, 0, Vector3(40, 40, 40), Vector3(50, 50, 50)), // takes no part
    };
    Gather(0, casters, 4);
    ASSERT_EQ(mpData->mCasterCount, 3);
    ASSERT_EQ(mpData->mRigShadowCount, 1);
    const RigShadowRecord& record = mpData->mpRigShadows[0];
    EXPECT_EQ(record.mpRig, &mShadowed);
    EXPECT_EQ(record.mpShadowLight, &mLight);
    EXPECT_EQ(record.mCasterCount, 2);
    EXPECT_EQ(record.mShadowTarget, -1);
    // Newest first: the third object's item (2), then the first's (0).
    ASSERT_EQ(record.mFirstCaster, 2);
    EXPECT_EQ(mpData->mpCasters[2].mObjectIndex, 2);
    EXPECT_EQ(mpData->mpCasters[2].mNextInRig, 0);
    EXPECT_EQ(mpData->mpCasters[0].mNextInRig, -1);
    EXPECT_EQ(mpData->mpCasters[1].mNextInRig, -1) << "a rig without a shadow links nothing";
    EXPECT_EQ(mpData->mpCasters[2].mGroupMask, 0u) << "lit by its rig, it casts for no group";
    EXPECT_FLOAT_EQ(record.mBounds.mMin.x, -3.0f);
    EXPECT_FLOAT_EQ(record.mBounds.mMax.x, 1.0f);
    EXPECT_FLOAT_EQ(record.mBounds.mMax.y, 2.0f);

    // The record answers once its map is drawn.
    EXPECT_EQ(FindDrawnRigShadow(mpData->mpRigShadows, mpData->mRigShadowCount, &mShadowed), nullptr);
    mpData->mpRigShadows[0].mShadowTarget = 9;
    EXPECT_EQ(FindDrawnRigShadow(mpData->mpRigShadows, mpData->mRigShadowCount, &mShadowed), &record);
    EXPECT_EQ(FindDrawnRigShadow(mpData->mpRigShadows, mpData->mRigShadowCount, &mPlain), nullptr);
}

TEST_F(RigShadowRecordsTest, OtherModesKeepNoRigRecords)
{
    RigCaster casters[] = {
        RigCaster(&mShadowed, true, 1, Vector3(0, 0, 0), Vector3(1, 1, 1)),
        RigCaster(&mShadowed, false, 1, Vector3(-3, 0, 0), Vector3(-2, 2, 1)),
    };
    for (int32_t mode : {1, 2, 3})
    {
        SCOPED_TRACE(mode);
        Gather(mode, casters, 2);
        EXPECT_EQ(mpData->mRigShadowCount, 0);
        ASSERT_EQ(mpData->mCasterCount, 1) << "the rig-lit object casts nothing here";
        EXPECT_EQ(mpData->mpCasters[0].mNextInRig, -1);
    }
}
} // namespace
