// A chore's resource groups weigh joint and pose values by the memberships of the agent's skeleton
// joints and extra nodes; an agent without a skeleton instance refuses joint values.

#include "SkeletonTestSupport.h"
#include "animation/MixerValueTypes.h"
#include "animation/SingleValue.h"
#include "animation/SkeletonPoseValue.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChorePlaybackSupport.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
class SkeletonChoreWeightsTest : public choreplaytest::ChorePlaybackTest
{
protected:
    // The animation's values: joint values (root kind, which the animation offers one by one) of
    // "arm", "tail" (no joint), "prop" (an extra node) and "root", and a whole pose.
    void AddSkeletalAnimation(const std::string& name)
    {
        auto* animation = new Animation();
        animation->mName = Symbol(name.c_str());
        animation->mLength = 1.0f;
        for (const char* bone : {"arm", "tail", "prop", "root"})
        {
            auto* value = new SingleValue<Transform>(Transform());
            value->mName = Symbol(bone);
            value->SetMixFlags(SkeletonInstance::kRootValueKind);
            animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(value));
        }
        auto* pose = new SkeletonPoseValue();
        pose->mName = Symbol("pose");
        pose->SetMixFlags(SkeletonInstance::kPoseValueKind);
        animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(pose));
        Cache(name, animation);
        animation->SetHandleObjectInfo(
            Handle<Animation>(scenetest::LocatorAddress(name.c_str())).GetHandleObjectInfo());
    }

    // Weight `index` the agent's mixer of that value name was given, -1 when no mixer took it.
    static float MixedWeight(const ChoreAgentInst& inst, const char* name, int32_t index = 0)
    {
        for (int32_t i = 0; i < inst.mAnimation.mValues.GetSize(); ++i)
        {
            auto* mixer = static_cast<AnimationMixerBase*>(inst.mAnimation.mValues[i].Get());
            if (mixer->mName != Symbol(name))
                continue;
            const AnimationMixerValueInfo* entry =
                mixer->mInactiveValues.mpHead != nullptr ? mixer->mInactiveValues.mpHead : mixer->mActiveValues.mpHead;
            return entry != nullptr && entry->mpWeights != nullptr ? entry->mpWeights[index] : -1.0f;
        }
        return -1.0f;
    }
};

TEST_F(SkeletonChoreWeightsTest, GroupsWeighJointAndPoseValuesByTheSkeletonsMemberships)
{
    auto* skeleton = new Skeleton();
    skeletontest::AddJoints(*skeleton, {{"root", -1, Vector3()}, {"arm", 0, Vector3(0, 1, 0)}});
    skeleton->mEntries[1].mResourceGroupMembership[String("upper")] = 0.5f;
    skeleton->mEntries[1].mResourceGroupMembership[String("hands")] = 1.0f;
    Handle<Skeleton> hSkeleton = skeletontest::HeldSkeleton("weights.skl", skeleton);
    Agent* skeletal = AddAgent("Skeletal");
    SkeletonInstance* instance = skeleton->CreateInstance(skeletal, skeletal->GetNode(), hSkeleton);
    ASSERT_NE(instance, nullptr);
    instance->GetOrCreateExtraNode(Symbol("prop"), true)->mGroupMembership[String("upper")] = 2.0f;
    AddAgent("Plain");
    AddSkeletalAnimation("weights.anm");

    const struct
    {
        const char* label;
        const char* agent;
        float upper;
        float hands;
        float arm;
        float tail;
        float prop;
        float root;
        float poseRoot; // pose weights are per joint, clamped to [0, 1]
        float poseArm;
    } cases[] = {
        {"half a group", "Skeletal", 1.0f, 0.0f, 0.5f, -1, 1.0f, -1, 0.0f, 0.5f},
        {"groups adding up to more than one", "Skeletal", 1.0f, 1.0f, 1.0f, -1, 1.0f, -1, 0.0f, 1.0f},
        {"no skeleton instance", "Plain", 1.0f, 1.0f, -1, -1, -1, -1, -1, -1},
    };
    int run = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        Chore* chore = AddChore("weights" + std::to_string(++run) + ".chore", 1.0f);
        ChoreResource* resource = AddAnimationResource(*chore, c.agent, "weights.anm", {}, {});
        resource->mResourceGroupInclude[String("upper")] = c.upper;
        resource->mResourceGroupInclude[String("hands")] = c.hands;
        Ptr<PlaybackController> controller = Play(*chore);
        const ChoreAgentInst& inst = *GetChoreInst(*controller)->GetAgentInsts().GetHead();
        EXPECT_FLOAT_EQ(MixedWeight(inst, "arm"), c.arm);
        EXPECT_FLOAT_EQ(MixedWeight(inst, "tail"), c.tail);
        EXPECT_FLOAT_EQ(MixedWeight(inst, "prop"), c.prop);
        EXPECT_FLOAT_EQ(MixedWeight(inst, "root"), c.root);
        EXPECT_FLOAT_EQ(MixedWeight(inst, "pose", 0), c.poseRoot);
        EXPECT_FLOAT_EQ(MixedWeight(inst, "pose", 1), c.poseArm);
    }
}

} // namespace
