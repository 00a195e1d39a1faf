// Procedural eyes: the cone of the eye rotation, the weights of the three values, the constants a
// new (or loaded) eyes object carries, and the rotation towards the camera of the bottom scene
// measured on the host's "Eye R" joint.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "LookAtTestSupport.h"
#include "SkeletonTestSupport.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/ChoreAgentInst.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "scene/SceneTestSupport.h"
#include "scene/camera/Camera.h"
#include "skeleton/ProceduralEyes.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
using lookattest::DirectionAt;
constexpr float kEyeDegrees = AngleConstants::kDegreesToRadians;

void ExpectLooksAt(const Quaternion& rotation, float wantYaw, float wantPitch)
{
    float yaw = 0.0f;
    float pitch = 0.0f;
    lookattest::YawPitchOf(rotation, yaw, pitch);
    EXPECT_NEAR(yaw, wantYaw, 1e-2f);
    EXPECT_NEAR(pitch, wantPitch, 1e-2f);
}

TEST(ProceduralEyesTest, TheEyesTurnWithinTheirCone)
{
    const struct
    {
        float yaw, pitch; // where the camera is
        float wantYaw, wantPitch;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},    {60.0f, 0.0f, 40.0f, 0.0f},      {-60.0f, 0.0f, -40.0f, 0.0f},
        {0.0f, 60.0f, 0.0f, 35.0f},  {0.0f, -60.0f, 0.0f, -20.0f},    {15.0f, 10.0f, 15.0f, 10.0f},
        {170.0f, 0.0f, 40.0f, 0.0f}, {-170.0f, 20.0f, -40.0f, 20.0f},
    };
    const EyeLimits limits;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch);
        ExpectLooksAt(ComputeEyeRotation(DirectionAt(c.yaw, c.pitch) * 3.0f, limits), c.wantYaw, c.wantPitch);
    }
    EXPECT_TRUE(ComputeEyeRotation(Vector3::Forward, limits).IsEquivalent(Quaternion(), 1e-3f));
}

TEST(ProceduralEyesTest, ANewEyesObjectCarriesTheConstantsAndThreeJointValues)
{
    ProceduralEyes eyes;
    EXPECT_EQ(eyes.mLength, ProceduralEyes::kLength);
    ASSERT_EQ(eyes.mValues.GetSize(), 3);
    const char* names[] = {"Eye L", "Eye R", "Head"};
    const Procedural_Eyes_Value* values[] = {eyes.mpFirstValue, eyes.mpSecondValue, eyes.mpThirdValue};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(eyes.mValues[i].Get(), values[i]);
        EXPECT_EQ(values[i]->mName, Symbol(names[i]));
        EXPECT_EQ(values[i]->GetValueKind(), ProceduralEyes::kEyeValueKind);
        EXPECT_EQ(values[i]->mpEyes, &eyes);
        EXPECT_EQ(values[i]->mbScaleWeight, i != 2);
    }
    EXPECT_NEAR(eyes.mLimits.mMaxYaw, 40.0f * kEyeDegrees, 1e-6f);
    EXPECT_NEAR(eyes.mLimits.mMaxUp, 35.0f * kEyeDegrees, 1e-6f);
    EXPECT_NEAR(eyes.mLimits.mMaxDown, 20.0f * kEyeDegrees, 1e-6f);
    EXPECT_FLOAT_EQ(eyes.mThirdValueWeight, 0.1f);
}

TEST(ProceduralEyesTest, TheEyesWeighTenTimesTheContributionUpToOneAndTheHeadATenth)
{
    ProceduralEyes eyes; // no host agent: the identity rotation
    eyes.mpThirdValue->mFixedWeight = eyes.mThirdValueWeight;
    const struct
    {
        float contribution;
        float eyeWeight, headWeight;
    } cases[] = {{0.05f, 0.025f, 0.005f}, {0.5f, 0.5f, 0.05f}, {1.0f, 1.0f, 0.1f}, {0.0f, 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        const Procedural_Eyes_Value* values[] = {eyes.mpFirstValue, eyes.mpSecondValue, eyes.mpThirdValue};
        for (int i = 0; i < 3; ++i)
        {
            AnimatedValueOutput<Transform> output;
            output.mTransContribution = 0.7f;
            const_cast<Procedural_Eyes_Value*>(values[i])->ComputeValue(&output, nullptr, 0.0f, &c.contribution);
            EXPECT_NEAR(output.mRotContribution, i == 2 ? c.headWeight : c.eyeWeight, 1e-6f) << c.contribution;
            EXPECT_EQ(output.mTransContribution, 0.0f);
            EXPECT_TRUE(output.mValue.mRot.IsEquivalent(Quaternion(), 1e-4f));
        }
    }
}

TEST(ProceduralEyesTest, TheDescriptionStoresNothingAndTheModuleAddsOperation14)
{
    MetaClassDescription* description = GetMetaClassDescription<ProceduralEyes>();
    EXPECT_STREQ(description->mpExt, "eyes");
    for (int32_t id : {2, 3, 11, 74})
        EXPECT_NE(description->GetOperation(id), nullptr) << id;
    for (MetaClassDescription* type :
         {GetMetaClassDescription<int32_t>(), GetMetaClassDescription<float>(), GetMetaClassDescription<bool>()})
        EXPECT_NE(type->GetOperation(14), nullptr);
    ProceduralEyes eyes;
    float length = 0.0f;
    ASSERT_EQ(description->GetOperation(11)(&eyes, description, nullptr, &length), eMetaOp_Succeed);
    EXPECT_EQ(length, 1.0f);
}

class ProceduralEyesSceneTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        mScene = mScenes.Make("eyes.scene");
        mScene->InsertIntoOpenScenes();
        mHost = scenetest::SceneHolder::AddAgent(mScene, "Face");
        ASSERT_NE(mHost, nullptr);
        auto* skeleton = new Skeleton();
        Quaternion turned;
        turned.SetEuler(0.0f, 0.5f, 0.0f);
        skeletontest::AddJoints(*skeleton, {{"Head", -1, Vector3(0.0f, 1.6f, 0.0f)},
                                            {"Eye L", 0, Vector3(0.03f, 0.1f, 0.08f)},
                                            {"Eye R", 0, Vector3(-0.03f, 0.1f, 0.08f), turned}});
        skeleton->ComputeRestData();
        mhSkeleton = skeletontest::HeldSkeleton("face.skl", skeleton);
        mInstance = skeleton->CreateInstance(mHost, mHost->GetNode(), mhSkeleton);
        ASSERT_NE(mInstance, nullptr);
        mScene->FindOrCreateCameraLayer("eyes.scene", 0);
        mCamera = std::make_unique<Camera>(scenetest::SceneHolder::AddAgent(mScene, "Watcher"));
        mScene->ActivateCamera(mCamera.get());
    }

    void TearDown() override
    {
        mCamera.reset();
        scenetest::SceneHolderTest::TearDown();
    }

    void PlaceCamera(const Vector3& position)
    {
        Node* node = mCamera->GetAgent()->GetNode();
        node->mLocalXform.mTrans = position;
        node->Invalidate();
    }

    Scene* mScene = nullptr;
    Agent* mHost = nullptr;
    Handle<Skeleton> mhSkeleton;
    SkeletonInstance* mInstance = nullptr;
    std::unique_ptr<Camera> mCamera;
};

TEST_F(ProceduralEyesSceneTest, TheEyesTurnTowardsTheCameraFromTheRightEyeWithoutItsOwnRotation)
{
    ASSERT_EQ(Scene::GetBottomScene(), mScene);
    ASSERT_EQ(mScene->GetCamera(), mCamera.get());
    Node& eye = mInstance->FindNodeData(Symbol("Eye R"))->GetNode();
    const Quaternion own = eye.mLocalXform.mRot;
    ProceduralEyes eyes;
    EXPECT_TRUE(eyes.ComputeRotation().IsEquivalent(Quaternion(), 1e-4f)); // no host agent yet
    eyes.mpHostAgent = mHost;

    // The eye's frame without its own rotation is its parent's (the head's, unrotated).
    const Vector3 eyePosition = mHost->GetNode()->GetGlobalPosition() + Vector3(-0.03f, 1.7f, 0.08f);
    const struct
    {
        float yaw, pitch, wantYaw, wantPitch;
    } cases[] = {{60.0f, 0.0f, 40.0f, 0.0f}, {-20.0f, 0.0f, -20.0f, 0.0f}, {0.0f, 60.0f, 0.0f, 35.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch);
        PlaceCamera(eyePosition + DirectionAt(c.yaw, c.pitch) * 4.0f);
        ExpectLooksAt(eyes.ComputeRotation(), c.wantYaw, c.wantPitch);
        EXPECT_TRUE(eye.mLocalXform.mRot.IsEquivalent(own, 1e-5f)); // put back
    }
}
TEST_F(ProceduralEyesSceneTest, AttachingToAChoreTakesTheChoreAgentsAgentAsTheHost)
{
    const auto attach = [](ProceduralEyes& eyes, AttachToControllerInfo& record) {
        return PerformMetaOperation(&eyes, GetMetaClassDescription<ProceduralEyes>(), nullptr,
                                    eMetaOpId_AttachToController, nullptr, &record);
    };
    ChoreAgentInst agentInst;
    agentInst.SetChoreAgentAndAgent(Ptr<ChoreAgent>(), Ptr<Agent>(mHost));
    AttachToControllerInfo record;
    record.mpAgentInst = &agentInst;
    ProceduralEyes eyes;
    EXPECT_EQ(attach(eyes, record), eMetaOp_Succeed);
    EXPECT_EQ(eyes.mpHostAgent.Get(), mHost);
    EXPECT_FLOAT_EQ(eyes.mpThirdValue->mFixedWeight, eyes.mThirdValueWeight);

    // A record without an agent instance leaves the eyes without a host.
    AttachToControllerInfo bare;
    ProceduralEyes hostless;
    hostless.mpHostAgent = mHost;
    EXPECT_EQ(attach(hostless, bare), eMetaOp_Succeed);
    EXPECT_EQ(hostless.mpHostAgent.Get(), nullptr);
    agentInst.SetChoreAgentAndAgent(Ptr<ChoreAgent>(), Ptr<Agent>());
}
} // namespace
