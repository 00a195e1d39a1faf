// The IK resources attached to an agent's skeleton instance: chains walked from the target joint to
// the root (values for the first joints only, bounded by the skeleton), module keys read from the
// resource's properties, the flags the instance keeps until the controller stops, copies that own
// nothing of their source, the particle module, the attach node, solver resets, values and types.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SkeletonTestSupport.h"
#include "animation/MixerTestSupport.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreResource.h"
#include "meta/ComputedValue.h"
#include "meta/MetaOperations.h"
#include "properties/PropertySet.h"
#include "scene/SceneTestSupport.h"
#include "skeleton/IKAnimatedValue.h"
#include "skeleton/InverseKinematics.h"
#include "skeleton/InverseKinematicsTypes.h"
#include "skeleton/ParticleIKSkeleton.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
// A chain solver that counts what it is told.
class CountingChainSolver final : public IKChainSolver
{
public:
    explicit CountingChainSolver(int* pResets) : mpResets(pResets) {}
    void SetTarget(const Transform& target) override { mLastTarget = target, ++mTargets; }
    void Reset() override { ++*mpResets; }
    int* mpResets;
    int mTargets = 0;
    Transform mLastTarget;
};

// An IK skeleton that hands out counting solvers.
class SolverIKSkeleton final : public IKSkeleton
{
public:
    void BeginSolve(SkeletonInstance&) override {}
    void Solve(SkeletonInstance&) override {}
    std::unique_ptr<IKChainSolver> CreateChainSolver(const Symbol&, int32_t, bool) override
    {
        return std::make_unique<CountingChainSolver>(&mResets);
    }
    int mResets = 0;
};

class InverseKinematicsModuleTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        mScene = mScenes.Make("ik.scene");
        mAgent =
            scenetest::SceneHolder::AddAgent(mScene, ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_NE(mAgent, nullptr);
        mInstance = MakeInstance(mAgent, &skeletontest::AddChain, "ikchain.skl");
        ASSERT_NE(mInstance, nullptr);
        auto* target = new Animation();
        target->mLength = 2.5f;
        HandleBase owned = HandleObjectInfoTable::Get()->CreateRecord(Symbol("target.anm"), target,
                                                                      GetMetaClassDescription<Animation>(), true);
        mhTarget = Handle<Animation>(owned.GetHandleObjectInfo());
    }

    SkeletonInstance* MakeInstance(Agent* agent, void (*add)(Skeleton&), const char* name)
    {
        auto* skeleton = new Skeleton();
        add(*skeleton);
        skeleton->ComputeRestData();
        mSkeletons.push_back(skeletontest::HeldSkeleton(name, skeleton));
        return skeleton->CreateInstance(agent, agent->GetNode(), mSkeletons.back());
    }

    // A chain module aimed at `joint` with `length` joints, attached under the controller.
    std::unique_ptr<InverseKinematics> AttachChain(const char* joint, int32_t length, PlaybackController* controller)
    {
        mProps.SetKeyValue(Symbol("Target Node"), Symbol(joint));
        mProps.SetKeyValue(Symbol("Chain Length"), length);
        auto module = std::make_unique<InverseKinematics>();
        module->mhTargetAnimation = mhTarget;
        EXPECT_TRUE(module->Attach(mAgent, &mProps, controller, nullptr));
        return module;
    }

    bool Driven(const char* joint)
    {
        return (mInstance->FindNodeData(Symbol(joint))->mFlags & SklNodeData::eFlag_DrivenByIK) != 0;
    }

    static std::vector<Symbol> ValueNames(const InverseKinematicsBase& module)
    {
        std::vector<Symbol> names;
        for (int32_t i = 0; i < module.mAnimation.mValues.GetSize(); ++i)
            names.push_back(module.mAnimation.mValues[i]->mName);
        return names;
    }

    Scene* mScene = nullptr;
    Agent* mAgent = nullptr;
    SkeletonInstance* mInstance = nullptr;
    std::vector<Handle<Skeleton>> mSkeletons;
    Handle<Animation> mhTarget;
    PropertySet mProps;
};

TEST_F(InverseKinematicsModuleTest, AChainWalksToTheRootAndDrivesItsFirstJoints)
{
    const struct
    {
        const char* target;
        int32_t length;
        std::vector<Symbol> values;
        size_t entries;
    } cases[] = {
        {"hand", 2, {Symbol("hand"), Symbol("arm")}, 4},
        {"arm", 1, {Symbol("arm")}, 3},
        {"hand", 50, {Symbol("hand"), Symbol("arm"), Symbol("spine"), Symbol("root")}, 4},
        {"nobody", 2, {}, 0},
    };
    for (const auto& c : cases)
    {
        Ptr<PlaybackController> controller = MakePlayingController(1);
        std::unique_ptr<InverseKinematics> module = AttachChain(c.target, c.length, controller.Get());
        EXPECT_EQ(module->mTargetJointName, Symbol(c.target)) << "from the resource's key";
        EXPECT_EQ(module->mChainLength, c.length);
        EXPECT_EQ(ValueNames(*module), c.values) << c.target << " " << c.length;
        EXPECT_EQ(module->mChain.size(), c.entries) << c.target << " " << c.length;
        for (const char* joint : {"root", "spine", "arm", "hand"})
        {
            bool valued = false;
            for (const Symbol& name : c.values)
                valued = valued || name == Symbol(joint);
            EXPECT_EQ(Driven(joint), valued) << c.target << " " << joint;
        }
        EXPECT_EQ(module->mpChainSolver, nullptr) << "no IK skeleton, no solver";
        controller->Complete();
        EXPECT_FALSE(module->IsAttached());
        for (const char* joint : {"root", "spine", "arm", "hand"})
            EXPECT_FALSE(Driven(joint)) << "stopping clears the flag";
    }
}

TEST_F(InverseKinematicsModuleTest, TheDescriptionsAttachTakesTheChoreAgentAndTheResourcesKeys)
{
    ChoreResource resource;
    resource.GetResourceProperties().SetKeyValue(Symbol("Target Node"), Symbol("arm"));
    resource.GetResourceProperties().SetKeyValue(Symbol("Chain Length"), int32_t{2});
    ChoreAgentInst agentInst;
    agentInst.SetChoreAgentAndAgent(Ptr<ChoreAgent>(), Ptr<Agent>(mAgent));
    Ptr<PlaybackController> controller = MakePlayingController(1);
    AttachToControllerInfo record;
    record.mpAgentInst = &agentInst;
    record.mpResource = &resource;
    record.mpController = controller.Get();
    InverseKinematicsAttach module;
    EXPECT_EQ(PerformMetaOperation(&module, GetMetaClassDescription<InverseKinematicsAttach>(), nullptr,
                                   eMetaOpId_AttachToController, nullptr, &record),
              eMetaOp_Succeed);
    EXPECT_TRUE(module.IsAttached());
    EXPECT_EQ(module.GetController(), controller.Get());
    EXPECT_EQ(ValueNames(module), (std::vector<Symbol>{Symbol("arm"), Symbol("spine")}));
    EXPECT_TRUE(Driven("spine"));
    controller->Complete();
    EXPECT_FALSE(Driven("spine"));
    agentInst.SetChoreAgentAndAgent(Ptr<ChoreAgent>(), Ptr<Agent>());
}

TEST_F(InverseKinematicsModuleTest, WithoutATargetAnimationOrAnInstanceNothingIsBuilt)
{
    Ptr<PlaybackController> controller = MakePlayingController(1);
    mProps.SetKeyValue(Symbol("Target Node"), Symbol("hand"));
    InverseKinematics untargeted;
    EXPECT_TRUE(untargeted.Attach(mAgent, &mProps, controller.Get(), nullptr));
    EXPECT_TRUE(untargeted.IsAttached());
    EXPECT_TRUE(untargeted.mChain.empty());
    EXPECT_EQ(untargeted.mAnimation.mValues.GetSize(), 0);

    Agent* bare = scenetest::SceneHolder::AddAgent(mScene, "Bare");
    InverseKinematics homeless;
    homeless.mhTargetAnimation = mhTarget;
    EXPECT_TRUE(homeless.Attach(bare, &mProps, controller.Get(), nullptr)) << "no instance still answers true";
    EXPECT_FALSE(homeless.IsAttached());
    EXPECT_TRUE(homeless.Attach(nullptr, &mProps, controller.Get(), nullptr));
    EXPECT_FALSE(homeless.IsAttached());
}

TEST_F(InverseKinematicsModuleTest, ACopyOwnsNothingOfItsSourceAndDyingLeavesTheSourceAttached)
{
    auto* ik = new SolverIKSkeleton();
    mInstance->SetIKSkeleton(std::unique_ptr<IKSkeleton>(ik));
    Ptr<PlaybackController> controller = MakePlayingController(1);
    std::unique_ptr<InverseKinematics> module = AttachChain("hand", 2, controller.Get());
    ASSERT_NE(module->mpChainSolver, nullptr);
    {
        InverseKinematics copy(*module);
        EXPECT_EQ(copy.mTargetJointName, module->mTargetJointName);
        EXPECT_EQ(copy.mChainLength, 2);
        EXPECT_EQ(copy.mhTargetAnimation.GetObject(), mhTarget.GetObject());
        EXPECT_EQ(copy.mpChainSolver, nullptr);
        EXPECT_FALSE(copy.IsAttached());
        EXPECT_EQ(copy.mAnimation.mValues.GetSize(), 0);
        EXPECT_TRUE(copy.mChain.empty());
    }
    EXPECT_TRUE(module->IsAttached());
    ASSERT_EQ(mInstance->mIKModules.size(), 1u);
    EXPECT_EQ(mInstance->mIKModules[0], module.get());
    EXPECT_TRUE(Driven("arm"));

    // Re-attaching lets the previous attachment go before building anew: the values, and (the
    // module being the instance's last) the IK skeleton that made its solver.
    Ptr<PlaybackController> second = MakePlayingController(1);
    mProps.SetKeyValue(Symbol("Chain Length"), int32_t{1});
    EXPECT_TRUE(module->Attach(mAgent, &mProps, second.Get(), nullptr));
    EXPECT_EQ(ValueNames(*module), std::vector<Symbol>{Symbol("hand")});
    EXPECT_EQ(mInstance->GetIKSkeleton(), nullptr);
    EXPECT_EQ(module->mpChainSolver, nullptr);
    EXPECT_EQ(module->GetController(), second.Get());
    ASSERT_EQ(mInstance->mIKModules.size(), 1u);
    EXPECT_TRUE(Driven("hand"));
    EXPECT_FALSE(Driven("arm"));
    controller->Complete();
    EXPECT_TRUE(module->IsAttached()) << "the first controller no longer holds it";

    // A dying module takes itself out of the instance.
    module.reset();
    EXPECT_TRUE(mInstance->mIKModules.empty());
}

TEST_F(InverseKinematicsModuleTest, AControllerGoingBackResetsTheSolverOnceAndTheChainAimsAtItsRest)
{
    auto* ik = new SolverIKSkeleton();
    mInstance->SetIKSkeleton(std::unique_ptr<IKSkeleton>(ik));
    Ptr<PlaybackController> controller = MakePlayingController(1);
    std::unique_ptr<InverseKinematics> module = AttachChain("hand", 2, controller.Get());
    auto* solver = static_cast<CountingChainSolver*>(module->mpChainSolver.get());
    ASSERT_NE(solver, nullptr);
    for (float time : {0.2f, 0.6f, 0.1f, 0.3f})
    {
        controller->mTime = time;
        module->Update();
    }
    EXPECT_EQ(ik->mResets, 1);
    EXPECT_EQ(solver->mTargets, 4);
    // The target animation has no value for these joints: the chain's rest pose, composed from the
    // root, puts the hand where the skeleton's rest data does.
    const Vector3 rest = mInstance->GetSkeleton()->mEntries[3].mRestXform.mTrans;
    EXPECT_NEAR((solver->mLastTarget.mTrans - rest).Length(), 0.0f, 1e-5f);
    controller->Complete();
}

TEST_F(InverseKinematicsModuleTest, TheAttachModuleAimsAtTheNodeItsKeysName)
{
    Agent* other = scenetest::SceneHolder::AddAgent(mScene, "Other");
    ASSERT_NE(other, nullptr);
    Ptr<PlaybackController> controller = MakePlayingController(1);
    InverseKinematicsAttach module;
    mProps.SetKeyValue(Symbol("Target Node"), Symbol("hand"));
    mProps.SetKeyValue(Symbol("Chain Length"), int32_t{3});
    EXPECT_EQ(module.ResolveAttachNode(), nullptr) << "\"default\" names no agent before attaching";
    ASSERT_TRUE(module.Attach(mAgent, &mProps, controller.Get(), nullptr));
    EXPECT_EQ(ValueNames(module), (std::vector<Symbol>{Symbol("hand"), Symbol("arm"), Symbol("spine")}));
    EXPECT_EQ(module.ResolveAttachNode(), mAgent->GetNode());
    mProps.SetKeyValue(Symbol("Attach Agent"), Symbol("Other"));
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(module.mAttachAgent, Symbol("Other"));
    EXPECT_EQ(module.ResolveAttachNode(), other->GetNode());
    mProps.SetKeyValue(Symbol("Attach Agent"), Symbol("Nobody"));
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(module.ResolveAttachNode(), nullptr);
    controller->Complete();
}

TEST_F(InverseKinematicsModuleTest, TheParticleModuleBuildsTheParticleSkeletonOnlyWithConstraintsOn)
{
    Agent* humanoid = scenetest::SceneHolder::AddAgent(mScene, "Humanoid");
    SkeletonInstance* instance = MakeInstance(humanoid, &skeletontest::AddHumanoid, "ikhumanoid.skl");
    ASSERT_NE(instance, nullptr);
    Ptr<PlaybackController> controller = MakePlayingController(1);
    ParticleInverseKinematics off;
    ASSERT_TRUE(off.Attach(humanoid, &mProps, controller.Get(), nullptr));
    EXPECT_EQ(instance->GetIKSkeleton(), nullptr);

    instance->mbUseAnimationConstraints = true;
    ParticleInverseKinematics on;
    ASSERT_TRUE(on.Attach(humanoid, &mProps, controller.Get(), nullptr));
    auto* ik = dynamic_cast<ParticleIKSkeleton*>(instance->GetIKSkeleton());
    ASSERT_NE(ik, nullptr);
    const size_t built = ik->mUpperConstraints.size() + ik->mLowerConstraints.size();
    EXPECT_GT(built, 0u);
    ParticleInverseKinematics again;
    ASSERT_TRUE(again.Attach(humanoid, &mProps, controller.Get(), nullptr));
    EXPECT_EQ(ik->mUpperConstraints.size() + ik->mLowerConstraints.size(), built) << "built once";

    // The solution goes back into per-joint values, in animation space.
    on.AddJointValue(Symbol("root"));
    ik->mParticles[0].mWorkXform.mTrans = Vector3(1, 2, 3);
    on.ApplySolution();
    auto* value = static_cast<IKAnimatedValue*>(on.mAnimation.mValues[0].Get());
    EXPECT_EQ(value->mWeight, 1.0f);
    EXPECT_NEAR((instance->mNodes[0].ToJointTranslation(value->mTransform.mTrans) - Vector3(1, 2, 3)).Length(), 0.0f,
                1e-5f);
    on.ResetWeights();
    EXPECT_EQ(value->mWeight, 0.0f);

    // The last module's stop takes the particle skeleton with it.
    controller->Complete();
    EXPECT_EQ(instance->GetIKSkeleton(), nullptr);
}

TEST(IKAnimatedValueTest, ItsWeightDecidesWhatItGivesAndWhatPassesThrough)
{
    IKAnimatedValue value(nullptr, Symbol("hand"));
    EXPECT_EQ(value.GetValueKind(), SkeletonInstance::kBoneValueKind);
    EXPECT_TRUE(value.mFlags.Test(IKAnimatedValue::kNotListedFlag));
    EXPECT_EQ(value.GetValueClassDescription(), GetMetaClassDescription<Transform>());
    value.mTransform.mTrans = Vector3(0, 4, 0);
    const struct
    {
        float weight;
        float contribution;
    } cases[] = {{0.0f, 1.0f}, {1.0f, 0.5f}, {0.25f, 1.0f}};
    for (const auto& c : cases)
    {
        value.mWeight = c.weight;
        ComputedValue<Transform> out;
        value.ComputeValue(&out, nullptr, 0.0f, &c.contribution);
        EXPECT_EQ(out.mValue.mTrans, Vector3(0, 4, 0));
        EXPECT_FLOAT_EQ(out.mTransContribution, c.weight * c.contribution);
        EXPECT_FLOAT_EQ(out.mRotContribution, c.weight * c.contribution);
        EXPECT_FLOAT_EQ(out.mAdditiveMix, 1.0f - c.weight);
    }
    std::unique_ptr<AnimationValueInterfaceBase> copy(value.Clone());
    auto* clone = static_cast<IKAnimatedValue*>(copy.get());
    EXPECT_EQ(clone->mName, Symbol("hand"));
    EXPECT_EQ(clone->mWeight, value.mWeight);
    EXPECT_EQ(clone->mTransform.mTrans, value.mTransform.mTrans);
    EXPECT_EQ(clone->mFlags.mFlags, value.mFlags.mFlags);
}

TEST(InverseKinematicsTypesTest, DescriptionsNameTheirBasesAndAnswerTheirLengths)
{
    const struct
    {
        MetaClassDescription* type;
        const char* ext;
        std::vector<std::string> members;
    } cases[] = {
        {GetMetaClassDescription<InverseKinematics>(),
         "ik",
         {"Baseclass_InverseKinematicsDerived", "mhTargetAnimation"}},
        {GetMetaClassDescription<InverseKinematicsAttach>(), nullptr, {"Baseclass_InverseKinematicsDerived"}},
        {GetMetaClassDescription<ParticleInverseKinematics>(), "ik", {"Baseclass_InverseKinematicsBase"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> members;
        for (const MetaMemberDescription* m = c.type->mpFirstMember; m != nullptr; m = m->mpNextMember)
            members.push_back(m->mpName);
        EXPECT_EQ(members, c.members) << c.type->mpTypeInfoName;
        if (c.ext != nullptr)
        {
            EXPECT_STREQ(c.type->mpExt, c.ext);
        }
        EXPECT_NE(c.type->GetOperation(eMetaOpId_AttachToController), nullptr);
    }
    const auto length = [](void* object, MetaClassDescription* type) {
        float out = -1.0f;
        PerformMetaOperation(object, type, nullptr, eMetaOpId_GetLength, nullptr, &out);
        return out;
    };
    InverseKinematics chain;
    InverseKinematicsAttach attach;
    ParticleInverseKinematics particle;
    EXPECT_EQ(length(&chain, GetMetaClassDescription<InverseKinematics>()), 1.0f) << "nothing to play";
    EXPECT_EQ(length(&attach, GetMetaClassDescription<InverseKinematicsAttach>()), 1.0f);
    EXPECT_EQ(length(&particle, GetMetaClassDescription<ParticleInverseKinematics>()), 0.0f);
    auto* target = new Animation();
    target->mLength = 3.5f;
    HandleBase owned = HandleObjectInfoTable::Get()->CreateRecord(Symbol("length.anm"), target,
                                                                  GetMetaClassDescription<Animation>(), true);
    chain.mhTargetAnimation = Handle<Animation>(owned.GetHandleObjectInfo());
    EXPECT_EQ(length(&chain, GetMetaClassDescription<InverseKinematics>()), 3.5f);
}

TEST(InverseKinematicsKeysTest, TheModulesFilesHoldTheirKeysWithDefaults)
{
    PropertySet chain;
    PropertySet attach;
    PropertySet particle;
    AddInverseKinematicsKeys(chain);
    AddInverseKinematicsAttachKeys(attach);
    AddParticleInverseKinematicsKeys(particle);
    for (PropertySet* set : {&chain, &attach})
    {
        ASSERT_NE(set->GetKeyValue<Symbol>(Symbol("Target Node")), nullptr);
        EXPECT_EQ(*set->GetKeyValue<Symbol>(Symbol("Target Node")), Symbol("root"));
        EXPECT_EQ(*set->GetKeyValue<int32_t>(Symbol("Chain Length")), 1);
    }
    EXPECT_EQ(*chain.GetKeyValue<bool>(Symbol("Match Rotation")), false);
    EXPECT_EQ(*attach.GetKeyValue<Symbol>(Symbol("Attach Agent")), Symbol("default"));
    EXPECT_EQ(*attach.GetKeyValue<Symbol>(Symbol("Attach Node")), Symbol("default"));
    EXPECT_EQ(*particle.GetKeyValue<Symbol>(Symbol("Attach Agent")), Symbol("default"));
}

} // namespace
