#include "animation/CompressedPathBlockingValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "KeyframedTrackBuilder.h"
#include "animation/AnimationRoutingHooks.h"
#include "core/object/FunctionBase.h"
#include "core/object/Ptr.h"
#include "core/thread/FrameTimer.h"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "scene/SceneTestSupport.h"

namespace
{

constexpr float kPi = 3.14159265358979f;

Quaternion YawQuaternion(float radians)
{
    return Quaternion(0.0f, std::sin(radians * 0.5f), 0.0f, std::cos(radians * 0.5f));
}

// The turn about the up axis of a rotation that has no other component.
float YawOf(const Quaternion& q)
{
    EXPECT_NEAR(q.x, 0.0f, 1e-5f);
    EXPECT_NEAR(q.z, 0.0f, 1e-5f);
    return 2.0f * std::atan2(q.y, q.w);
}

// What the hooked mover answers for the walker: its rotation, or no mover at all.
struct PathTestMover
{
    bool present = true;
    Quaternion rotation;
};
PathTestMover gPathTestMover;

bool PathTestMoverRotation(Agent*, Quaternion& rotation)
{
    if (!gPathTestMover.present)
        return false;
    rotation = gPathTestMover.rotation;
    return true;
}

CompressedPathInfoKey FocusOn(const char* agent, float damping)
{
    CompressedPathInfoKey key;
    key.mFocusAgentName = Symbol(agent);
    key.mfDampingFactor = damping;
    return key;
}

// A walker at the origin and a target agent at (10, 0, 0) in the bottom scene, the walker's mover
// hooked, and a value driving the walker along a path that heads down +x (a quarter turn) from
// (0, 0, 0) at time 0 to (0, 0, 2) at time 2.
class PathBlockingValueTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        mScene = mScenes.Make("path_blocking.scene");
        mScene->InsertIntoOpenScenes();
        ASSERT_EQ(Scene::GetBottomScene(), mScene);
        mWalker = scenetest::SceneHolder::AddAgent(mScene, "Walker");
        mTarget = scenetest::SceneHolder::AddAgent(mScene, "Target");
        ASSERT_NE(mWalker, nullptr);
        ASSERT_NE(mTarget, nullptr);
        mTarget->GetNode()->SetWorldPosition(Vector3(10.0f, 0.0f, 0.0f));

        mSavedHooks = GetAnimationRoutingHooks().mover;
        GetAnimationRoutingHooks().mover.rotation = &PathTestMoverRotation;
        gPathTestMover = PathTestMover();
        mSavedDelta = FrameTimer::GetFrameDelta();

        mValue.mAgentName = Symbol("Walker");
        const Quaternion alongX = YawQuaternion(0.5f * kPi);
        FillTrack<Transform>(mValue, {{0.0f, Transform(alongX, Vector3(0, 0, 0)), eTangentKnot},
                                      {2.0f, Transform(alongX, Vector3(0, 0, 2)), eTangentKnot}});
    }
    void TearDown() override
    {
        GetAnimationRoutingHooks().mover = mSavedHooks;
        FrameTimer::Advance(mSavedDelta);
        mScenes = scenetest::SceneHolder();
        SceneHolderTest::TearDown();
    }

    // The value's result at a time from a record marked so that an untouched one shows.
    AnimatedValueOutput<Transform> Evaluate(float time, float contribution = 1.0f)
    {
        AnimatedValueOutput<Transform> output;
        output.mValue = Transform(Quaternion(9, 9, 9, 9), Vector3(9, 9, 9));
        output.mTransContribution = -5.0f;
        output.mRotContribution = -5.0f;
        mValue.Compute(output, nullptr, time, contribution);
        return output;
    }

    Scene* mScene = nullptr;
    Agent* mWalker = nullptr;
    Agent* mTarget = nullptr;
    AnimationRoutingMoverHooks mSavedHooks;
    float mSavedDelta = 0.0f;
    CompressedPathBlockingValue mValue;
};

// The walker starts facing +z (the mover's identity) and the path heads down +x: the turn covers
// frame delta x 12.5 of the quarter turn, all of it from a delta of 0.08 on.
TEST_F(PathBlockingValueTest, EmptyFocusTrackTurnsTowardThePathByTheDampedStep)
{
    struct Case
    {
        float delta;
        float step;
    };
    for (const Case& c : {Case{0.04f, 0.5f}, Case{0.02f, 0.25f}, Case{0.1f, 1.0f}, Case{0.0f, 0.0f}})
    {
        SCOPED_TRACE(c.delta);
        FrameTimer::Advance(c.delta);
        const AnimatedValueOutput<Transform> output = Evaluate(1.0f, 0.75f);
        EXPECT_NEAR(YawOf(output.mValue.mRot), c.step * 0.5f * kPi, 1e-5f);
        EXPECT_NEAR(output.mValue.mTrans.z, 1.0f, 1e-6f);
        EXPECT_NEAR(output.mValue.mTrans.x, 0.0f, 1e-6f);
        EXPECT_EQ(output.mTransContribution, 0.75f);
        EXPECT_EQ(output.mRotContribution, 0.75f);
    }
}

TEST_F(PathBlockingValueTest, TurnStartsFromTheMoversRotation)
{
    FrameTimer::Advance(0.04f);
    gPathTestMover.rotation = YawQuaternion(-0.5f * kPi);
    // Half of the way from -90 to +90 degrees.
    EXPECT_NEAR(YawOf(Evaluate(1.0f).mValue.mRot), 0.0f, 1e-5f);
}

TEST_F(PathBlockingValueTest, PathPositionIsCarriedIntoTheWalkersParentSpace)
{
    FrameTimer::Advance(0.1f);
    Node* walkerNode = mWalker->GetNode();
    walkerNode->mLocalXform.mTrans = Vector3(1.0f, 0.0f, 0.0f);
    walkerNode->Invalidate();
    // A node without parent: its local placement is its global one, and the path position stays.
    EXPECT_NEAR(Evaluate(1.0f).mValue.mTrans.z, 1.0f, 1e-6f);
    EXPECT_NEAR(Evaluate(1.0f).mValue.mTrans.x, 0.0f, 1e-6f);
}

// Each row leaves the output record exactly as the caller prepared it.
struct PathBlockingSpoil
{
    const char* what;
    void (*spoil)(CompressedPathBlockingValue& value, Scene& scene);
};

class PathBlockingValueWritesNothing : public PathBlockingValueTest,
                                       public ::testing::WithParamInterface<PathBlockingSpoil>
{
};

TEST_P(PathBlockingValueWritesNothing, OutputStaysAsPrepared)
{
    FrameTimer::Advance(0.04f);
    GetParam().spoil(mValue, *mScene);
    const AnimatedValueOutput<Transform> output = Evaluate(1.0f);
    EXPECT_EQ(output.mValue, Transform(Quaternion(9, 9, 9, 9), Vector3(9, 9, 9)));
    EXPECT_EQ(output.mTransContribution, -5.0f);
    EXPECT_EQ(output.mRotContribution, -5.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathBlockingValueWritesNothing,
    ::testing::Values(
        PathBlockingSpoil{"no path keys", [](CompressedPathBlockingValue& v, Scene&) { v.mSamples.ClearElements(); }},
        PathBlockingSpoil{"agent not in the scene",
                          [](CompressedPathBlockingValue& v, Scene&) { v.mAgentName = Symbol("Nobody"); }},
        PathBlockingSpoil{"no bottom scene", [](CompressedPathBlockingValue&, Scene& s) { s.RemoveFromOpenScenes(); }},
        PathBlockingSpoil{"no mover", [](CompressedPathBlockingValue&, Scene&) { gPathTestMover.present = false; }},
        PathBlockingSpoil{"no mover hook", [](CompressedPathBlockingValue&,
                                              Scene&) { GetAnimationRoutingHooks().mover.rotation = nullptr; }}),
    [](const ::testing::TestParamInfo<PathBlockingSpoil>& info) { return "Case" + std::to_string(info.index); });

TEST_F(PathBlockingValueTest, FocusKeysChooseFacingAndDamping)
{
    // Key 1 faces the target (+x, 90 degrees), key 2 looks along the path's heading turned to -z
    // by facing a missing agent (so along the forward axis it is given), key 3 faces the target.
    FillTrack<CompressedPathInfoKey>(mValue.mCompressedPathInfoKeys, {{1.0f, FocusOn("Target", 4.0f), eTangentKnot},
                                                                      {2.0f, FocusOn("Missing", 6.0f), eTangentKnot},
                                                                      {3.0f, FocusOn("Target", 8.0f), eTangentKnot}});
    const Vector3 origin(0.0f, 0.0f, 0.0f);
    const Vector3 forward(0.0f, 0.0f, 1.0f);
    struct Case
    {
        float time;
        float yaw;
        float damping;
    };
    const Case cases[] = {
        {0.0f, 0.5f * kPi, 4.0f},  // before the first key: the first key
        {1.0f, 0.5f * kPi, 4.0f},  // at the first key
        {1.5f, 0.25f * kPi, 4.0f}, // halfway from facing the target to facing along +z
        {2.0f, 0.0f, 6.0f},        // the missing agent: along the given forward axis
        {3.0f, 0.5f * kPi, 8.0f},  // at the last key
        {7.0f, 0.5f * kPi, 8.0f},  // after the last key: the last key
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        float damping = -1.0f;
        const Quaternion facing = mValue.Facing(c.time, origin, forward, damping);
        EXPECT_NEAR(YawOf(facing), c.yaw, 1e-5f);
        EXPECT_EQ(damping, c.damping);
    }
    float untouched = -1.0f;
    mValue.mCompressedPathInfoKeys.mSamples.ClearElements();
    EXPECT_NEAR(YawOf(mValue.Facing(1.0f, origin, Vector3(1, 0, 0), untouched)), 0.5f * kPi, 1e-5f);
    EXPECT_EQ(untouched, -1.0f);
}

// Between two keys whose facings agree, the first key answers as it is: even a stepped second key
// would not change it, and the damping is the first key's.
TEST_F(PathBlockingValueTest, KeysFacingAlikeGiveTheFirstKeysFacing)
{
    CompressedPathInfoKey offset = FocusOn("Target", 5.0f);
    offset.mFocusAgentOffset = Vector3(0.0f, 0.0f, 0.001f);
    FillTrack<CompressedPathInfoKey>(mValue.mCompressedPathInfoKeys,
                                     {{0.0f, FocusOn("Target", 3.0f), eTangentKnot}, {1.0f, offset, eTangentStepped}});
    float damping = 0.0f;
    const Quaternion facing = mValue.Facing(0.5f, Vector3(), Vector3(0, 0, 1), damping);
    float firstDamping = 0.0f;
    const Quaternion first = mValue.Facing(0.0f, Vector3(), Vector3(0, 0, 1), firstDamping);
    EXPECT_EQ(facing, first);
    EXPECT_EQ(damping, 3.0f);
}

TEST_F(PathBlockingValueTest, FocusOffsetTurnsWithTheFocusAgent)
{
    // The target turned a quarter about up: an offset of (0, 0, -10) in its space points to +x, so
    // the focus is (20, 0, 0) and seen from (10, 0, 10) lies at 45 degrees between +x and -z.
    Node* target = mTarget->GetNode();
    target->mLocalXform.mRot = YawQuaternion(-0.5f * kPi);
    target->Invalidate();
    CompressedPathInfoKey key = FocusOn("Target", 2.0f);
    key.mFocusAgentOffset = Vector3(0.0f, 0.0f, -10.0f);
    FillTrack<CompressedPathInfoKey>(mValue.mCompressedPathInfoKeys, {{0.0f, key, eTangentKnot}});
    float damping = 0.0f;
    const Quaternion facing = mValue.Facing(0.0f, Vector3(10.0f, 0.0f, 10.0f), Vector3(0, 0, 1), damping);
    EXPECT_NEAR(std::fabs(YawOf(facing)), 0.75f * kPi, 1e-4f);
    const Vector3 looked = RotateVector(Vector3(0, 0, 1), facing);
    EXPECT_NEAR(looked.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(looked.z, -std::sqrt(0.5f), 1e-5f);
}

TEST_F(PathBlockingValueTest, HeldControllerTimeReplacesTheTimeArgument)
{
    FrameTimer::Advance(0.1f);
    Ptr<PlaybackController> chore(PlaybackController::New());
    Ptr<PlaybackController> resource(PlaybackController::New());
    resource->SetParent(chore);
    mValue.AttachToController(resource.Get());
    chore->mEffectiveTime = 1.5f;
    EXPECT_NEAR(Evaluate(0.25f).mValue.mTrans.z, 1.5f, 1e-6f);
    resource->Complete();
    EXPECT_NEAR(Evaluate(0.25f).mValue.mTrans.z, 0.25f, 1e-6f);
}

TEST_F(PathBlockingValueTest, CloneIsAPlainPathTrack)
{
    CompressedPathBlockingValue* value = &mValue;
    FillTrack<CompressedPathInfoKey>(mValue.mCompressedPathInfoKeys, {{0.0f, FocusOn("Target", 1.0f), eTangentKnot}});
    std::unique_ptr<KeyframedValue<Transform>> clone(value->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetMetaClassDescription(), GetMetaClassDescription<KeyframedValue<Transform>>());
    EXPECT_EQ(clone->GetNumKeys(), 2);
    const AnimatedValueOutput<Transform> output = SampleTrack<Transform>(*clone, 1.0f);
    EXPECT_NEAR(YawOf(output.mValue.mRot), 0.5f * kPi, 1e-5f);
    EXPECT_NEAR(output.mValue.mTrans.z, 1.0f, 1e-6f);
}

TEST_F(PathBlockingValueTest, CopyKeepsTracksAndNameButHoldsNoController)
{
    Ptr<PlaybackController> chore(PlaybackController::New());
    Ptr<PlaybackController> resource(PlaybackController::New());
    resource->SetParent(chore);
    FillTrack<CompressedPathInfoKey>(mValue.mCompressedPathInfoKeys, {{0.0f, FocusOn("Target", 1.0f), eTangentKnot}});
    mValue.AttachToController(resource.Get());
    const CompressedPathBlockingValue copy(mValue);
    EXPECT_EQ(copy.GetNumKeys(), 2);
    EXPECT_EQ(copy.mCompressedPathInfoKeys.GetNumKeys(), 1);
    EXPECT_EQ(copy.mAgentName, Symbol("Walker"));
    EXPECT_EQ(copy.GetHeldController().Get(), nullptr);
    EXPECT_EQ(mValue.GetHeldController().Get(), chore.Get());
    resource->Complete();
}

TEST(PathBlockingValueDescription, ListsBaseFocusTrackAndAgentName)
{
    MetaClassDescription* d = GetMetaClassDescription<CompressedPathBlockingValue>();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetName().c_str(), "CompressedPathBlockingValue");
    std::string members;
    for (MetaMemberDescription* m = d->mpFirstMember; m != nullptr; m = m->mpNextMember)
        members += std::string(m->mpName) + ";";
    EXPECT_EQ(members, "Baseclass_KeyframedValue<Transform>;mCompressedPathInfoKeys;mAgentName;");
    CompressedPathBlockingValue value;
    EXPECT_EQ(value.GetMetaClassDescription(), d);
}

// The hold on the controller: the parent of the controller it is attached to, counted, released
// when that controller completes or the next attachment replaces it.
class PathBlockingControllerHoldTest : public ::testing::Test
{
protected:
    Ptr<PlaybackController> Make() { return Ptr<PlaybackController>(PlaybackController::New()); }
    CompressedPathBlockingValue mValue;
};

TEST_F(PathBlockingControllerHoldTest, HoldsTheParentCountedAndHooksTheControllersStop)
{
    Ptr<PlaybackController> chore = Make();
    Ptr<PlaybackController> resource = Make();
    resource->SetParent(chore);
    const int32_t choreCount = chore->GetRefCount();
    const int stops = resource->GetStoppedCallbacks().Count();
    const int parentStops = chore->GetStoppedCallbacks().Count();

    mValue.SetChoreController(resource.Get());
    EXPECT_EQ(mValue.GetHeldController().Get(), chore.Get());
    EXPECT_EQ(chore->GetRefCount(), choreCount + 1);
    EXPECT_EQ(resource->GetStoppedCallbacks().Count(), stops + 1);
    EXPECT_EQ(chore->GetStoppedCallbacks().Count(), parentStops);

    resource->Complete();
    EXPECT_EQ(mValue.GetHeldController().Get(), nullptr);
    EXPECT_EQ(chore->GetRefCount(), choreCount);
    EXPECT_EQ(resource->GetStoppedCallbacks().Count(), stops);
}

TEST_F(PathBlockingControllerHoldTest, ControllerWithoutParentReleasesWhatWasHeld)
{
    Ptr<PlaybackController> chore = Make();
    Ptr<PlaybackController> resource = Make();
    Ptr<PlaybackController> orphan = Make();
    resource->SetParent(chore);
    const int32_t choreCount = chore->GetRefCount();
    mValue.AttachToController(resource.Get());
    mValue.AttachToController(orphan.Get());
    EXPECT_EQ(mValue.GetHeldController().Get(), nullptr);
    EXPECT_EQ(chore->GetRefCount(), choreCount);
    EXPECT_EQ(orphan->GetStoppedCallbacks().Count(), 1);

    // The first attachment's delegate still runs when its controller completes, and finds nothing
    // to release; each delegate takes itself away.
    resource->Complete();
    EXPECT_EQ(resource->GetStoppedCallbacks().Count(), 0);
    orphan->Complete();
    EXPECT_EQ(orphan->GetStoppedCallbacks().Count(), 0);
    EXPECT_EQ(mValue.GetHeldController().Get(), nullptr);
}

TEST_F(PathBlockingControllerHoldTest, EveryAttachmentHooksOnceMore)
{
    Ptr<PlaybackController> chore = Make();
    Ptr<PlaybackController> resource = Make();
    resource->SetParent(chore);
    mValue.AttachToController(resource.Get());
    mValue.AttachToController(resource.Get());
    EXPECT_EQ(resource->GetStoppedCallbacks().Count(), 2);
    EXPECT_EQ(mValue.GetHeldController().Get(), chore.Get());
    resource->Complete();
    EXPECT_EQ(resource->GetStoppedCallbacks().Count(), 0);
    EXPECT_EQ(mValue.GetHeldController().Get(), nullptr);
}

TEST_F(PathBlockingControllerHoldTest, DelegateOfAnotherOwnerIsTheComplexKind)
{
    int owner = 0;
    std::unique_ptr<FunctionBase> own(mValue.MakeCallback());
    std::unique_ptr<FunctionBase> owned(mValue.MakeCallback(&owner));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(own->GetObject(), &mValue);
    EXPECT_EQ(owned->GetObject(), &owner);
    using Optimized = MethodOptimizedImpl<CompressedPathBlockingValue, PlaybackController*>;
    using Complex = MethodComplexImpl<CompressedPathBlockingValue, PlaybackController*>;
    EXPECT_NE(dynamic_cast<Optimized*>(own.get()), nullptr);
    EXPECT_NE(dynamic_cast<Complex*>(owned.get()), nullptr);
    EXPECT_TRUE(own->Equals(owned.get()));
}

} // namespace
