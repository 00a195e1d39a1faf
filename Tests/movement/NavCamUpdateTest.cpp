// The navigation camera's frame: the dead zone, damping and its clamp, the settle tests, the field
// of view's two dampings, each mode's placement (orbit, look-at, scene position, the literal local
// translation of the look-at mode), locking, the best-framing search, and random key values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "NavCamTestSupport.h"
#include "animation/Animation.h"
#include "animation/AnimationManager.h"
#include "chore/ChoreInstHooks.h"
#include "movement/Mover.h"
#include "resources/ObjCacheMgr.h"
#include "scene/agent/LocationInfo.h"

namespace
{
using navcamtest::NavCamFixture;
using navcamtest::NearVector;

// A transform value that remembers the earliest and latest times it was asked for.
class NavCamProbeValue : public AnimatedValueInterface<Transform>
{
public:
    void ComputeValue(void* pOutput, PlaybackController*, float time, const float* pContribution) override
    {
        mEarliest = std::min(mEarliest, time);
        mLatest = std::max(mLatest, time);
        auto& output = *static_cast<AnimatedValueOutput<Transform>*>(pOutput);
        output.mValue = mValue;
        SetComputedContribution(output, *pContribution);
    }
    Transform mValue;
    float mEarliest = 1e9f;
    float mLatest = -1e9f;
};

class NavCamUpdateTest : public NavCamFixture
{
protected:
    void SetUp() override
    {
        NavCamFixture::SetUp();
        mCam = AddCameraAgent("Cam1", Vector3(0.0f, 0.0f, 0.0f));
        mNavCam = GetAgentNavCam(mCam);
        ASSERT_NE(mNavCam, nullptr);
    }
    void TearDown() override
    {
        mNavCam = nullptr;
        NavCamFixture::TearDown();
    }
    // One update with damping from the first frame.
    void WithoutSnap() { SetKey(mCam, PropertyKeys::NavCamResetOnActivate, false); }
    void Target(const char* name) { SetKey(mCam, PropertyKeys::NavCamTargetAgent, String(name)); }
    // An animation of the object cache with the given values (taken over), under a new name.
    Handle<Animation> CacheAnimation(float length, std::initializer_list<AnimationValueInterfaceBase*> values)
    {
        static int sRun = 0;
        const std::string name = "navcam_update" + std::to_string(++sRun) + ".anm";
        auto* animation = new Animation();
        animation->mLength = length;
        for (AnimationValueInterfaceBase* value : values)
            animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(value));
        const ResourceAddress address(Symbol(name.c_str()), ResourceAddress::eScheme_Locator);
        ObjCacheMgr::Get()->AddObject(address, animation, GetMetaClassDescription<Animation>());
        return Handle<Animation>(address);
    }
    void SetAnimation(const Handle<Animation>& hAnimation)
    {
        AnimOrChore clip;
        clip.SetAnimation(hAnimation);
        SetKey(mCam, PropertyKeys::NavCamAnimation, clip);
    }

    Agent* mCam = nullptr;
    NavCam* mNavCam = nullptr;
};

TEST_F(NavCamUpdateTest, TheDeadZoneDecidesWhetherTheCameraMoves)
{
    WithoutSnap();
    Camera* camera = GetAgentCamera(mCam);
    ASSERT_NE(camera, nullptr);
    const struct
    {
        float x;
        float y;
        bool moves;
    } cases[] = {{0.5f, 0.5f, false}, {0.45f, 0.5f, false}, {0.35f, 0.5f, true},
                 {0.65f, 0.5f, true}, {0.5f, 0.35f, true},  {0.5f, 0.62f, true}};
    for (const auto& c : cases)
    {
        const Vector3 point = camera->LogicalScreenPosToWorldPos(c.x, c.y, 5.0f);
        const Vector3 screen = camera->WorldPosToScreenPos(point);
        ASSERT_NEAR(screen.x, c.x, 1e-3f);
        ASSERT_NEAR(screen.y, c.y, 1e-3f);
        mHero->GetNode()->SetWorldPosition(point - Vector3(0.0f, 0.0f, 0.5f), true);
        Target("Hero");
        SetKey(mCam, PropertyKeys::NavCamTargetAgentNode, String());
        mNavCam->mbTargetResolved = true;
        mNavCam->mpTarget = mHero;
        mNavCam->mbResetPending = false;
        mNavCam->mbMoving = false;
        mNavCam->mpTransformValue->mValue = Transform(Quaternion(), Vector3(9.0f, 9.0f, 9.0f));
        mNavCam->UpdateOne();
        EXPECT_EQ(mNavCam->mpTransformValue->mValue.mTrans != Vector3(9.0f, 9.0f, 9.0f), c.moves) << c.x << ", " << c.y;
    }
}

TEST_F(NavCamUpdateTest, DampingCoversTheFrameShareOfTheWayAndClampsAtOne)
{
    WithoutSnap();
    SetMode(mCam, NavCam::eScenePosition); // no location info: the wanted position is the origin
    const struct
    {
        float timeScale;
        Vector3 placed;
        bool moving;
    } cases[] = {{1.0f, Vector3(0.9f, 0.0f, 0.0f), true}, {20.0f, Vector3(), false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.timeScale);
        mCam->GetNode()->SetWorldPosition(Vector3(1.0f, 0.0f, 0.0f), true);
        mScene->mTimeScale = c.timeScale;
        FrameTimer::Advance(0.02f);
        mNavCam->UpdateOne();
        EXPECT_TRUE(NearVector(Written(mNavCam).mTrans, c.placed));
        EXPECT_EQ(mNavCam->mbMoving, c.moving);
    }
}

TEST_F(NavCamUpdateTest, ASnapPlacesExactlyAndReachesTheNodeAtOnce)
{
    SetMode(mCam, NavCam::eScenePosition);
    mCam->GetNode()->SetWorldPosition(Vector3(1.0f, 0.0f, 0.0f), true);
    mNavCam->mbResetPending = true;
    mNavCam->UpdateOne();
    EXPECT_TRUE(NearVector(Written(mNavCam).mTrans, Vector3()));
    EXPECT_FALSE(mNavCam->mbResetPending);
    // The snap refreshed the camera's animation manager and mover: the node is there already.
    EXPECT_TRUE(NearVector(mCam->GetNode()->mLocalXform.mTrans, Vector3()));
}

TEST_F(NavCamUpdateTest, RotationsOfOppositeSignCountAsSettled)
{
    WithoutSnap();
    SetMode(mCam, NavCam::eScenePosition);
    Quaternion wanted;
    QuaternionFromEuler(wanted, 0.3f, 1.1f, -0.2f);
    LocationInfo info;
    info.mInitialLocalTransform = Transform(wanted, Vector3(2.0f, 0.0f, 0.0f));
    SetKey(mCam, PropertyKeys::SceneLocationInfo, info);
    for (const Quaternion& start : {wanted, -wanted})
    {
        mCam->GetNode()->mLocalXform = Transform(start, Vector3(2.0f, 0.0f, 0.0f));
        mCam->GetNode()->Invalidate(nullptr, true);
        mNavCam->mbMoving = true;
        FrameTimer::Advance(0.02f);
        mNavCam->UpdateOne();
        EXPECT_FALSE(mNavCam->mbMoving) << start.w;
        EXPECT_TRUE(std::isfinite(Written(mNavCam).mRot.w));
    }
}

TEST_F(NavCamUpdateTest, TheFieldOfViewIsDampedTwice)
{
    WithoutSnap();
    auto* fov = new SingleValue<float>(40.0f);
    fov->mName = Symbol("Field of View");
    auto* node = new SingleValue<Transform>(Transform(Quaternion(), Vector3()));
    node->mName = Symbol("absoluteNode");
    SetAnimation(CacheAnimation(2.0f, {node, fov}));
    ASSERT_NE(mNavCam->mpAnimFOVValue, nullptr);
    EXPECT_EQ(mNavCam->mpFOVValue->mContribution, 1.0f);
    SetMode(mCam, NavCam::eAnimation_Time);
    ASSERT_FLOAT_EQ(GetAgentCamera(mCam)->GetFOV() * GetAgentCamera(mCam)->GetFOVScale(), 60.0f);
    // t = 1 x 0.1 x 5 = 0.5: 60 + (40 - 60) x 0.5 = 50, then 60 + (50 - 60) x 0.9 = 51.
    FrameTimer::Advance(0.1f);
    mNavCam->UpdateOne();
    EXPECT_FLOAT_EQ(mNavCam->mpFOVValue->mValue, 51.0f);
    EXPECT_TRUE(mNavCam->mbMoving);
    // Without a navigation value the camera's own field of view is written.
    EXPECT_FLOAT_EQ(NavCam::SampleFOV(nullptr, 60.0f, mNavCam->mpController.Get()), 60.0f);
}

TEST_F(NavCamUpdateTest, AnOrbitFollowsTheTargetExactly)
{
    WithoutSnap();
    SetMode(mCam, NavCam::eOrbit);
    Target("Hero");
    const struct
    {
        Polar offset;
        Vector3 fromTarget;
    } cases[] = {{{5.0f, 0.0f, 0.0f}, Vector3(0.0f, 0.0f, 5.0f)},
                 {{5.0f, 1.5707964f, 0.0f}, Vector3(5.0f, 0.0f, 0.0f)},
                 {{5.0f, 0.0f, 1.5707964f}, Vector3(0.0f, 5.0f, 0.0f)}};
    for (const auto& c : cases)
    {
        SetKey(mCam, PropertyKeys::NavCamOrbitOffset, c.offset);
        for (const Vector3& hero : {Vector3(0.0f, 0.0f, 5.0f), Vector3(3.0f, 0.0f, -2.0f)})
        {
            mHero->GetNode()->SetWorldPosition(hero, true);
            mNavCam->mbResetPending = true;
            FrameTimer::Advance(0.02f);
            mNavCam->UpdateOne();
            EXPECT_TRUE(NearVector(Written(mNavCam).mTrans, hero + c.fromTarget)) << c.offset.mTheta;
        }
    }
}

TEST_F(NavCamUpdateTest, LookAtWithoutATargetTurnsToTheOrigin)
{
    WithoutSnap();
    mScene->mTimeScale = 20.0f; // t = 1: no lag
    mCam->GetNode()->SetWorldPosition(Vector3(5.0f, 0.0f, 0.0f), true);
    mNavCam->UpdateOne();
    const Vector3 facing = RotateVector(Vector3(0.0f, 0.0f, 1.0f), Written(mNavCam).mRot);
    EXPECT_TRUE(NearVector(facing, Vector3(-1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(NearVector(Written(mNavCam).mTrans, Vector3(5.0f, 0.0f, 0.0f)));
    // The look-at left the node as it was.
    EXPECT_EQ(mCam->GetNode()->mLocalXform.mRot, Quaternion());
}

TEST_F(NavCamUpdateTest, LookAtKeepsTheLocalTranslationOfACameraUnderAParent)
{
    Agent* rig = AddAgent("Rig", Vector3(10.0f, 0.0f, 0.0f));
    mCam->GetNode()->SetParent(rig->GetNode(), false, true);
    mCam->GetNode()->mLocalXform.mTrans = Vector3(1.0f, 0.0f, 0.0f);
    mCam->GetNode()->Invalidate(nullptr, true);
    ASSERT_TRUE(NearVector(mCam->GetNode()->GetGlobalPosition(), Vector3(11.0f, 0.0f, 0.0f)));
    mNavCam->UpdateOne();
    // The local translation stands where a world position is wanted, as the stored cameras expect.
    EXPECT_TRUE(NearVector(Written(mNavCam).mTrans, Vector3(1.0f, 0.0f, 0.0f)));
}

TEST_F(NavCamUpdateTest, ALockedCameraWritesNothingAndKeepsItsController)
{
    mNavCam->UpdateOne();
    ASSERT_TRUE(mNavCam->mpController->IsPlaying());
    SetKey(mCam, PropertyKeys::NavCamLocked, true);
    mNavCam->mpTransformValue->mValue = Transform(Quaternion(), Vector3(9.0f, 9.0f, 9.0f));
    mNavCam->mbResetPending = true;
    mNavCam->UpdateOne();
    EXPECT_EQ(Written(mNavCam).mTrans, Vector3(9.0f, 9.0f, 9.0f));
    EXPECT_TRUE(mNavCam->mpController->IsPlaying());
    // Mode eNone stops the controller and writes nothing either.
    SetKey(mCam, PropertyKeys::NavCamLocked, false);
    SetMode(mCam, NavCam::eNone);
    mNavCam->UpdateOne();
    EXPECT_EQ(Written(mNavCam).mTrans, Vector3(9.0f, 9.0f, 9.0f));
    EXPECT_FALSE(mNavCam->mpController->IsPlaying());
}

TEST_F(NavCamUpdateTest, ACameraThatIsNotCurrentStopsAndWaitsForItsSnap)
{
    mNavCam->UpdateOne();
    Agent* other = AddCameraAgent("Cam2", Vector3(0.0f, 0.0f, -3.0f), false);
    ASSERT_EQ(mScene->GetCamera(), GetAgentCamera(other));
    mNavCam->mbResetPending = false;
    mNavCam->UpdateOne();
    EXPECT_FALSE(mNavCam->mpController->IsPlaying());
    EXPECT_TRUE(mNavCam->mbResetPending);
    // Always active: it updates all the same.
    SetKey(mCam, PropertyKeys::NavCamAlwaysActive, true);
    mNavCam->UpdateOne();
    EXPECT_TRUE(mNavCam->mpController->IsPlaying());
}

TEST_F(NavCamUpdateTest, SettleSnapsOrDampsAndResetAllSkipsAFrame)
{
    SetMode(mCam, NavCam::eScenePosition);
    for (bool bResetOnActivate : {true, false})
    {
        SCOPED_TRACE(bResetOnActivate);
        SetKey(mCam, PropertyKeys::NavCamResetOnActivate, bResetOnActivate);
        mCam->GetNode()->SetWorldPosition(Vector3(1.0f, 0.0f, 0.0f), true);
        FrameTimer::Advance(0.02f);
        mNavCam->Settle(true);
        EXPECT_TRUE(NearVector(Written(mNavCam).mTrans, bResetOnActivate ? Vector3() : Vector3(0.9f, 0.0f, 0.0f)));
        // Either way the placement reached the node at once.
        EXPECT_TRUE(NearVector(mCam->GetNode()->mLocalXform.mTrans, Written(mNavCam).mTrans));
    }
    mNavCam->Settle(false);
    EXPECT_FALSE(mNavCam->mbResetPending);
    NavCam::ResetAll();
    EXPECT_TRUE(mNavCam->mbResetPending);
    EXPECT_GE(GetRenderDelayFrames(), 1);
}

TEST_F(NavCamUpdateTest, AChoreThatResetsTheCamerasReachesThemThroughItsSlot)
{
    const auto reset = GetChoreInstHooks().resetNavCams;
    ASSERT_NE(reset, nullptr);
    mNavCam->mbResetPending = false;
    reset();
    EXPECT_TRUE(mNavCam->mbResetPending);
    EXPECT_EQ(GetRenderDelayFrames(), 1);
}

TEST_F(NavCamUpdateTest, TheBestFramingTimeOfAnEmptyAnimationIsTheMaximum)
{
    auto* node = new SingleValue<Transform>(Transform(Quaternion(), Vector3()));
    node->mName = Symbol("absoluteNode");
    SetAnimation(CacheAnimation(0.0f, {node}));
    Target("Hero");
    mNavCam->mpTarget = mHero;
    EXPECT_FLOAT_EQ(mNavCam->FindBestAnimationTime(Vector3(0.0f, 0.0f, 5.0f)), 1000.0f);
    // Without a target nothing is searched.
    mNavCam->mpTarget = nullptr;
    EXPECT_EQ(mNavCam->FindBestAnimationTime(Vector3(0.0f, 0.0f, 5.0f)), 0.0f);
}

TEST_F(NavCamUpdateTest, TheRefinementKeepsItsCrossedBounds)
{
    // A camera that frames the target at every time: the first sample (0) wins, and the next
    // pass starts a step before it, below 0, because the bounds are taken crossed.
    auto* probe = new NavCamProbeValue();
    probe->mName = Symbol("absoluteNode");
    SetAnimation(CacheAnimation(2.0f, {probe}));
    ASSERT_EQ(mNavCam->mpAnimTransformValue, probe);
    mNavCam->mpTarget = mHero;
    EXPECT_FLOAT_EQ(mNavCam->FindBestAnimationTime(Vector3(0.0f, 0.0f, 5.0f)), 0.0f);
    EXPECT_NEAR(probe->mEarliest, -0.1f, 1e-6f);
    EXPECT_LT(probe->mLatest, 2.0f);

    // Behind the camera at every time: the smallest off-axis distance still gives a time.
    probe->mValue = Transform(Quaternion(), Vector3(0.0f, 0.0f, 10.0f));
    mNavCam->mAnimationMinTime = 0.5f;
    EXPECT_FLOAT_EQ(mNavCam->FindBestAnimationTime(Vector3(0.0f, 0.0f, 5.0f)), 0.5f);
}

TEST_F(NavCamUpdateTest, ANearerTimeOutsideTheFrustumDoesNotWinTheFraming)
{
    // Before 1 s the target sits on the axis but far beyond the far clip (distance 0, not framed);
    // from 1 s on it is framed half a unit off the axis. The framed time wins, found to the step.
    class SwitchingPath final : public AnimatedValueInterface<Transform>
    {
    public:
        void ComputeValue(void* pOutput, PlaybackController*, float time, const float* pContribution) override
        {
            auto& output = *static_cast<AnimatedValueOutput<Transform>*>(pOutput);
            output.mValue = time < 1.0f ? Transform(Quaternion(), Vector3(0.0f, 0.0f, 5.0f - 1e5f))
                                        : Transform(Quaternion(), Vector3(0.5f, 0.0f, 0.0f));
            SetComputedContribution(output, *pContribution);
        }
    };
    auto* path = new SwitchingPath();
    path->mName = Symbol("absoluteNode");
    SetAnimation(CacheAnimation(2.0f, {path}));
    ASSERT_EQ(mNavCam->mpAnimTransformValue, path);
    mNavCam->mpTarget = mHero;
    EXPECT_NEAR(mNavCam->FindBestAnimationTime(Vector3(0.0f, 0.0f, 5.0f)), 1.0f, 2e-4f);
}

TEST_F(NavCamUpdateTest, RandomKeyValuesKeepThePlacementFinite)
{
    Target("Hero");
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> number(-1e4f, 1e4f);
    const float specials[] = {NAN, INFINITY, -INFINITY, 0.0f, -0.0f, 1e-30f};
    auto draw = [&]() {
        const uint32_t pick = random() % 8;
        return pick < 6 ? number(random) : specials[random() % 6];
    };
    const Symbol floatKeys[] = {PropertyKeys::NavCamTriggerHorizontalPercentage,
                                PropertyKeys::NavCamTriggerVerticalPercentage,
                                PropertyKeys::NavCamDampen,
                                PropertyKeys::NavCamAnimationTime,
                                PropertyKeys::NavCamAnimationMinTime,
                                PropertyKeys::NavCamAnimationMaxTime,
                                PropertyKeys::NavCamDynamicConversationDistance};
    const Symbol vectorKeys[] = {PropertyKeys::NavCamHomePosition, PropertyKeys::NavCamTargetOffset};
    const Symbol polarKeys[] = {PropertyKeys::NavCamOrbitOffset, PropertyKeys::NavCamOrbitMin,
                                PropertyKeys::NavCamOrbitMax};
    for (int round = 0; round < 300; ++round)
    {
        SetMode(mCam, 2 + static_cast<int32_t>(random() % 7));
        for (const Symbol& key : floatKeys)
            SetKey(mCam, key, draw());
        for (const Symbol& key : vectorKeys)
            SetKey(mCam, key, Vector3(draw(), draw(), draw()));
        for (const Symbol& key : polarKeys)
            SetKey(mCam, key, Polar{draw(), draw(), draw()});
        SetKey(mCam, PropertyKeys::NavCamDynamicConversationReferenceAgent, String(round % 2 ? "Hero" : "Cam1"));
        mNavCam->mbResetPending = (round % 3) == 0;
        FrameTimer::Advance(0.02f);
        mNavCam->UpdateOne();
        const Transform& written = Written(mNavCam);
        ASSERT_TRUE(std::isfinite(written.mTrans.x) && std::isfinite(written.mTrans.y) &&
                    std::isfinite(written.mTrans.z))
            << round << " mode " << mNavCam->mMode.mVal;
        ASSERT_TRUE(std::isfinite(written.mRot.x) && std::isfinite(written.mRot.y) && std::isfinite(written.mRot.z) &&
                    std::isfinite(written.mRot.w))
            << round;
        ASSERT_TRUE(std::isfinite(mNavCam->mpFOVValue->mValue)) << round;
        // The camera stands where it was placed, so the next round starts from a finite node.
        mCam->GetNode()->mLocalXform = written;
        mCam->GetNode()->Invalidate(nullptr, true);
    }
}
} // namespace
