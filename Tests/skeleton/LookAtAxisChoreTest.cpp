// A look resource with axis chores: the look-at's left-right and up-down weights scrub the axis
// animations from their start (-1) through their middle (0) to their end (1), their poses reach the
// host's skeleton, and a look-at switched off parks the axes at their middle.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "LookAtChoreSupport.h"
#include "LookAtTestSupport.h"
#include "animation/AnimOrChore.h"
#include "animation/AnimationManager.h"
#include "animation/KeyframedValue.h"
#include "animation/SkeletonPoseCompoundValue.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreInst.h"
#include "core/thread/FrameTimer.h"
#include "properties/EnginePropertyKeys.h"
#include "skeleton/Procedural_AnimatedLookAt_Value.h"
#include "skeleton/Procedural_LookAt_Value.h"

namespace
{
// The neck's forward (z) translation at the axis animation's start, middle and end key: along the
// line of sight to a target far ahead, so moving the head does not change the look-at's angles.
constexpr float kNeckKeys[3] = {0.0f, 0.5f, 1.0f};
constexpr float kNeckHeight = 0.5f;
constexpr float kTargetDistance = 100.0f;
constexpr float kAxisLength = 2.0f;

class LookAtAxisChoreTest : public lookattest::LookAtChoreTest
{
protected:
    // An axis animation of single-joint values: "Neck" keyed at its start, middle and end,
    // "Spine" held still.
    AnimOrChore AddAxisAnimation(const std::string& name)
    {
        auto* animation = new Animation();
        animation->mName = Symbol(name.c_str());
        animation->mLength = kAxisLength;
        auto* neck = new KeyframedValue<Transform>();
        neck->mName = Symbol("Neck");
        neck->SetMixFlags(SkeletonInstance::kBoneValueKind);
        neck->mFlags.Set(SkeletonPoseCompoundValue::eCompound_Homogeneous);
        for (int i = 0; i < 3; ++i)
            neck->AddSample(kAxisLength * 0.5f * static_cast<float>(i),
                            Transform(Quaternion(), Vector3(0.0f, kNeckHeight, kNeckKeys[i])), eTangentKnot);
        auto* spine = new KeyframedValue<Transform>();
        spine->mName = Symbol("Spine");
        spine->SetMixFlags(SkeletonInstance::kBoneValueKind);
        spine->mFlags.Set(SkeletonPoseCompoundValue::eCompound_Homogeneous);
        spine->AddSample(0.0f, Transform(Quaternion(), Vector3(0.0f, 1.0f, 0.0f)), eTangentKnot);
        animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(neck));
        animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(spine));
        Cache(name, animation);
        Handle<Animation> handle(scenetest::LocatorAddress(name.c_str()));
        animation->SetHandleObjectInfo(handle.GetHandleObjectInfo());
        AnimOrChore axis;
        axis.SetAnimation(handle);
        return axis;
    }

    // An axis chore whose agents (the first of them playing the axis animation) are named in
    // `agents`.
    AnimOrChore AddAxisChore(const std::string& name, std::initializer_list<const char*> agents)
    {
        AddAxisAnimation(name + ".anm");
        Chore* chore = AddChore(name + ".chore", kAxisLength);
        for (const char* agent : agents)
            chore->AddAgent(String(agent));
        // The resource follows the chore time from its start to its end at full weight.
        AddAnimationResource(*chore, *agents.begin(), name + ".anm", {{0.0f, 0.0f}, {kAxisLength, 1.0f}},
                             {{0.0f, 1.0f}});
        Handle<Chore> handle(scenetest::LocatorAddress((name + ".chore").c_str()));
        AnimOrChore axis;
        axis.SetChore(handle);
        return axis;
    }

    // Plays a look-at that does not rotate its host joint, with the X axis only (an animation when
    // none is given); `remap` is the look resource's agent-name remap.
    Ptr<PlaybackController> PlayWithXAxis(const char* name, AnimOrChore axis = AnimOrChore(),
                                          const Map<String, String>& remap = Map<String, String>())
    {
        if (axis.mhAnim.IsNull() && axis.mhChore.IsNull())
            axis = AddAxisAnimation(std::string(name) + ".anm");
        // Switching the look-at off takes effect at once.
        mHost->GetAgentProps()->SetKeyValue(PropertyKeys::LookAtFadeTime, 0.0f);
        return PlayLookAt(name, false, false, [&axis, &remap](PropertySet& keys) {
            keys.SetKeyValue(Symbol("X Axis Chore"), axis);
            if (!remap.empty())
                keys.SetKeyValue(PropertyKeys::ChoreAgentNameRemap, remap);
        });
    }

    Procedural_AnimatedLookAt_Value* AnimatedValueOf(PlaybackController* controller)
    {
        Procedural_LookAt_InstanceData* instance = FindInstance(controller);
        return instance != nullptr ? instance->mpAnimatedValue.Get() : nullptr;
    }

    Procedural_LookAt_InstanceData* FindInstance(PlaybackController* controller)
    {
        Procedural_LookAt_InstanceData* instance = nullptr;
        PlaybackController::ForEachChildOf(controller, [&instance](PlaybackController* child) {
            if (auto* data = child->GetObjData<Procedural_LookAt_InstanceData>(Symbol()))
                instance = data;
        });
        return instance;
    }

    // The X axis controller of the look-at the chore controller plays, or null.
    PlaybackController* XAxisOf(PlaybackController* controller)
    {
        Procedural_AnimatedLookAt_Value* value = AnimatedValueOf(controller);
        return value != nullptr ? value->GetAxisController(Procedural_AnimatedLookAt_Value::eAxis_X) : nullptr;
    }

    // The target at `yaw` degrees from the head, then one frame mixed into the skeleton.
    void LookAndUpdate(float yaw)
    {
        Node& head = mInstance->FindNodeData(Symbol("Head"))->GetNode();
        Place(mTarget, head.GetGlobalPosition() + lookattest::DirectionAt(yaw, 0.0f, kTargetDistance));
        Frame(0.1f);
        FrameTimer::Advance(0.0f);
        AnimationManager::RefreshAll(AnimationManager::eApply_Skeleton);
        mInstance->UpdateForced(false, true);
    }

    // The neck's posed translation in animation space (before the joint's translation scale).
    float NeckZ() { return mInstance->FindNodeData(Symbol("Neck"))->mPoseTrans.z; }
};

TEST_F(LookAtAxisChoreTest, AttachMakesOneAxisControllerUnderTheLookAtsControllerWithTheAxisResource)
{
    Ptr<PlaybackController> controller = PlayWithXAxis("attach.look");
    Procedural_LookAt_InstanceData* instance = FindInstance(controller.Get());
    ASSERT_NE(instance, nullptr);
    Procedural_AnimatedLookAt_Value* value = instance->mpAnimatedValue.Get();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->mName, Symbol("SkeletonPose"));
    EXPECT_EQ(value->GetValueKind(), Procedural_AnimatedLookAt_Value::kPoseKind);
    EXPECT_EQ(mLookAt->mpProceduralValue.Get(), nullptr) << "the host joint is not rotated";
    PlaybackController* axis = value->GetAxisController(Procedural_AnimatedLookAt_Value::eAxis_X);
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(value->GetAxisController(Procedural_AnimatedLookAt_Value::eAxis_Y), nullptr) << "an empty axis";
    EXPECT_EQ(axis->GetParent().Get(), instance->mpController);
    EXPECT_EQ(axis->mLength, kAxisLength);
    EXPECT_EQ(axis->mName, Symbol("attach.look.anm"));
    EXPECT_EQ(axis->GetResourceLockCount(), 1);
    // The host's pose depends on the target while the axis value follows it.
    ASSERT_EQ(mInstance->mDependencies.GetCount(), 1);
    EXPECT_EQ(mInstance->mDependencies.GetHead(), &instance->mDependency);
    EXPECT_EQ(instance->mDependency.GetDependentAgent(), mTarget);
    // Both single-joint values of the axis animation are mixed as one compound pose value.
    const AnimationMixer<SkeletonPose>& mixer = value->GetMixer();
    EXPECT_EQ(mixer.mActiveValues.mCount + mixer.mInactiveValues.mCount, 1);
    // Its own registered description, of one base-class member; through the value interface it
    // casts to itself.
    MetaClassDescription* own = value->GetMetaClassDescription();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(FindMetaClassDescription(Symbol("Procedural_AnimatedLookAt_Value")), own);
    ASSERT_NE(own->mpFirstMember, nullptr);
    EXPECT_STREQ(own->mpFirstMember->mpName, "Baseclass_AnimationValueInterfaceBase");
    EXPECT_EQ(own->mpFirstMember->mFlags,
              static_cast<decltype(own->mpFirstMember->mFlags)>(MetaMemberDescription::eFlag_BaseClass));
    EXPECT_EQ(own->mpFirstMember->mpNextMember, nullptr);
    void* object = static_cast<AnimationValueInterfaceBase*>(value);
    MetaClassDescription* description = GetMetaClassDescription<AnimationValueInterfaceBase>();
    description->CastToConcreteObject(&object, &description);
    EXPECT_EQ(object, static_cast<void*>(value));
    EXPECT_EQ(description, own);
}

TEST_F(LookAtAxisChoreTest, WithoutAxesTheDependencyNamesNoAgentAndLeavesWithThePlayingInstance)
{
    Ptr<PlaybackController> controller = PlayLookAt("plain.look", true);
    Procedural_LookAt_InstanceData* instance = FindInstance(controller.Get());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->mpAnimatedValue.Get(), nullptr);
    ASSERT_EQ(mInstance->mDependencies.GetCount(), 1);
    EXPECT_EQ(mInstance->mDependencies.GetHead()->GetDependentAgent(), nullptr);
    controller = nullptr;
    PlaybackController::KillAll();
    PlaybackController::FlushDeleted();
    EXPECT_EQ(mInstance->mDependencies.GetCount(), 0);
}

TEST_F(LookAtAxisChoreTest, TheLeftRightWeightScrubsTheXAxisFromStartThroughMiddleToEnd)
{
    Ptr<PlaybackController> controller = PlayWithXAxis("scrub.look");
    PlaybackController* axis = XAxisOf(controller.Get());
    ASSERT_NE(axis, nullptr);
    // The window holds the yaw to [-30, 30]: -60 gives weight -1, 0 gives 0 and 60 gives 1.
    const struct
    {
        float yaw;
        float fraction;
        float neckZ;
    } cases[] = {{-60.0f, 0.0f, kNeckKeys[0]}, {0.0f, 0.5f, kNeckKeys[1]}, {60.0f, 1.0f, kNeckKeys[2]}};
    for (const auto& c : cases)
    {
        LookAndUpdate(c.yaw);
        EXPECT_NEAR(axis->mTime, c.fraction * kAxisLength, 1e-4f) << c.yaw;
        EXPECT_NEAR(NeckZ(), c.neckZ, 1e-3f) << c.yaw;
    }
}

TEST_F(LookAtAxisChoreTest, ALookAtSwitchedOffParksTheAxesAtTheirMiddle)
{
    Ptr<PlaybackController> controller = PlayWithXAxis("off.look");
    PlaybackController* axis = XAxisOf(controller.Get());
    ASSERT_NE(axis, nullptr);
    LookAndUpdate(60.0f);
    ASSERT_NEAR(axis->mTime, kAxisLength, 1e-4f);
    mHost->GetAgentProps()->SetKeyValue(PropertyKeys::LookAtActive, false);
    PropertySet::ProcessModifiedSets();
    LookAndUpdate(60.0f);
    EXPECT_NEAR(axis->mTime, 0.5f * kAxisLength, 1e-4f);
}

TEST_F(LookAtAxisChoreTest, AnAxisControllerThatStopsIsDroppedWithItsValues)
{
    Ptr<PlaybackController> controller = PlayWithXAxis("stop.look");
    Procedural_LookAt_InstanceData* instance = FindInstance(controller.Get());
    ASSERT_NE(instance, nullptr);
    Procedural_AnimatedLookAt_Value* value = instance->mpAnimatedValue.Get();
    Ptr<PlaybackController> axis(value->GetAxisController(Procedural_AnimatedLookAt_Value::eAxis_X));
    ASSERT_TRUE(axis);
    axis->Complete();
    EXPECT_EQ(value->GetAxisController(Procedural_AnimatedLookAt_Value::eAxis_X), nullptr);
    const AnimationMixer<SkeletonPose>& mixer = value->GetMixer();
    EXPECT_EQ(mixer.mActiveValues.mCount + mixer.mInactiveValues.mCount, 0);
    // Without axes the value leaves the pose alone: the look-at still plays.
    LookAndUpdate(60.0f);
    EXPECT_NEAR(NeckZ(), 0.0f, 1e-4f);
}

TEST_F(LookAtAxisChoreTest, AChoreAxisPlaysTheHostsChoreAgentThroughAChoreInstanceOfItsOwn)
{
    Map<String, String> remap;
    remap[String("Partner")] = String("Someone");
    Ptr<PlaybackController> controller =
        PlayWithXAxis("chore.look", AddAxisChore("chore_axis", {"default", "Partner"}), remap);
    Procedural_AnimatedLookAt_Value* value = AnimatedValueOf(controller.Get());
    ASSERT_NE(value, nullptr);
    PlaybackController* axis = value->GetAxisController(Procedural_AnimatedLookAt_Value::eAxis_X);
    ASSERT_NE(axis, nullptr);
    ChoreInst* choreInst = GetChoreInst(*axis);
    ASSERT_NE(choreInst, nullptr);
    EXPECT_EQ(choreInst->GetController(), axis);
    ASSERT_NE(choreInst->GetChore(), nullptr);
    EXPECT_EQ(choreInst->GetChore()->mName, String("chore_axis.chore"));
    // The look resource's remap reaches the axis chore's instance.
    EXPECT_EQ(choreInst->RemapAgentName(String("Partner"), false), String("Someone"));
    // No chore agent is named after the host: the "default" one plays for it.
    ASSERT_NE(value->mpXAgentInst, nullptr);
    EXPECT_EQ(value->mpXAgentInst->GetChoreAgent()->mAgentName, String("default"));
    EXPECT_EQ(value->mpXAgentInst->GetAgent(), mHost);
    const AnimationMixer<SkeletonPose>& mixer = value->GetMixer();
    EXPECT_GE(mixer.mActiveValues.mCount + mixer.mInactiveValues.mCount, 1);

    // The left-right weight scrubs the chore through its agent instance.
    for (const auto& [yaw, neckZ] : {std::pair{-60.0f, kNeckKeys[0]}, {0.0f, kNeckKeys[1]}, {60.0f, kNeckKeys[2]}})
    {
        LookAndUpdate(yaw);
        EXPECT_NEAR(NeckZ(), neckZ, 1e-3f) << yaw;
    }
}

TEST_F(LookAtAxisChoreTest, AChoreAxisWithoutTheHostsOrADefaultAgentHasAControllerButNoValues)
{
    Ptr<PlaybackController> controller = PlayWithXAxis("other.look", AddAxisChore("other_axis", {"Other"}));
    Procedural_AnimatedLookAt_Value* value = AnimatedValueOf(controller.Get());
    ASSERT_NE(value, nullptr);
    PlaybackController* axis = value->GetAxisController(Procedural_AnimatedLookAt_Value::eAxis_X);
    ASSERT_NE(axis, nullptr);
    EXPECT_NE(GetChoreInst(*axis), nullptr);
    EXPECT_EQ(value->mpXAgentInst, nullptr);
    const AnimationMixer<SkeletonPose>& mixer = value->GetMixer();
    EXPECT_EQ(mixer.mActiveValues.mCount + mixer.mInactiveValues.mCount, 0);
}

TEST_F(LookAtAxisChoreTest, AChoreAgentNamedAfterTheHostIsPreferredToTheDefaultOne)
{
    Ptr<PlaybackController> controller = PlayWithXAxis("host.look", AddAxisChore("host_axis", {"Host", "default"}));
    Procedural_AnimatedLookAt_Value* value = AnimatedValueOf(controller.Get());
    ASSERT_NE(value, nullptr);
    ASSERT_NE(value->mpXAgentInst, nullptr);
    EXPECT_EQ(value->mpXAgentInst->GetChoreAgent()->mAgentName, String("Host"));
}
} // namespace
