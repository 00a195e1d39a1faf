// The walk animator's look-at pose: kept from a whole-skeleton pose, dropped, and answered through
// the skeleton layer's look-at hooks once movement has started.

#include <gtest/gtest.h>

#include "animation/SkeletonPose.h"
#include "core/memory/ThreadTempAlloc.h"
#include "movement/WalkAnimator.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/SceneTestSupport.h"
#include "skeleton/LookAtWalkAnimatorHooks.h"
#include "skeleton/Skeleton.h"

namespace
{
class WalkAnimatorLookAtTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        mScene = mScenes.Make("walk.scene");
        mAgent = scenetest::SceneHolder::AddAgent(mScene, "Walker");
        ASSERT_NE(mAgent, nullptr);
        for (const char* name : {"root", "spine", "head"})
        {
            Skeleton::Entry* entry = mSkeleton.mEntries.AddDefault();
            entry->mJointName = Symbol(name);
            entry->mParentIndex = mSkeleton.mEntries.GetSize() - 2;
        }
    }

    Scene* mScene = nullptr;
    Agent* mAgent = nullptr;
    Skeleton mSkeleton;
};

TEST_F(WalkAnimatorLookAtTest, TheHooksAnswerThePoseKeptUntilItIsDropped)
{
    const LookAtWalkAnimatorHooks& hooks = GetLookAtWalkAnimatorHooks();
    ASSERT_TRUE(hooks.hasWalkAnimator && hooks.setLookAtPose && hooks.clearLookAtPose && hooks.lookAtPoseBone);
    EXPECT_FALSE(hooks.hasWalkAnimator(mAgent));
    WalkAnimator* walk = WalkAnimator::GetOrCreateForAgent(mAgent);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(WalkAnimator::GetOrCreateForAgent(mAgent), walk);
    EXPECT_TRUE(hooks.hasWalkAnimator(mAgent));

    SkeletonPose pose(&mSkeleton);
    FrameTempScope scope;
    ASSERT_TRUE(pose.AllocateMain(scope));
    for (int32_t bone = 0; bone < 3; ++bone)
        pose.SetBoneTransform(bone, Transform(Quaternion(), Vector3(static_cast<float>(bone) + 1.0f, 0.0f, 0.0f)));
    Transform out;
    EXPECT_FALSE(hooks.lookAtPoseBone(mAgent, 0, out));
    hooks.setLookAtPose(mAgent, pose, 3);
    for (int32_t bone = 0; bone < 3; ++bone)
    {
        ASSERT_TRUE(hooks.lookAtPoseBone(mAgent, bone, out));
        EXPECT_EQ(out.mTrans.x, static_cast<float>(bone) + 1.0f);
    }
    EXPECT_FALSE(hooks.lookAtPoseBone(mAgent, 3, out));
    EXPECT_FALSE(hooks.lookAtPoseBone(mAgent, -1, out));
    hooks.clearLookAtPose(mAgent);
    EXPECT_EQ(walk->GetLookAtPose(), nullptr);
    EXPECT_FALSE(hooks.lookAtPoseBone(mAgent, 0, out));
}

TEST_F(WalkAnimatorLookAtTest, TheModuleDefinesTheFourLookAtKeys)
{
    PropertySet module;
    WalkAnimator::AddLookAtKeys(module);
    ASSERT_NE(module.GetKeyValue<bool>(PropertyKeys::LookAtActive), nullptr);
    EXPECT_TRUE(*module.GetKeyValue<bool>(PropertyKeys::LookAtActive));
    const struct
    {
        Symbol key;
        float value;
    } floats[] = {{PropertyKeys::LookAtBufferAngle, 0.0f},
                  {PropertyKeys::LookAtMinBufferAngle, 0.0f},
                  {PropertyKeys::LookAtFadeTime, 1.0f}};
    for (const auto& row : floats)
    {
        const float* value = module.GetKeyValue<float>(row.key);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, row.value);
    }
}
} // namespace
