// A skeleton instance of a generated 100-joint humanoid against hand-written loops doing the same
// work over flat arrays:
// - local-to-model: every joint written by a pose transform (which dirties its node and the nodes
//   under it), then every joint's global transform read, against a loop over a parent-index array
//   that maps the same translations (bone length and frame) and composes the same transforms;
// - skinning matrices: the instance's full update with nothing to mix (globals valid), against a
//   loop of relative-times-inverse-rest transforms into the same matrices;
// - the full update with one whole-pose value, against its passes called directly (the pose
//   mixer into a scratch pose, the pose applied to the joints, the skinning loop).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "animation/AnimationMixerBase.h"
#include "animation/MixerValueTypes.h"
#include "animation/SkeletonPose.h"
#include "animation/SkeletonPoseValue.h"
#include "core/memory/ThreadTempAlloc.h"
#include "playback/PlaybackController.h"
#include "resources/HandleObjectInfoTable.h"
#include "scene/agent/Node.h"
#include "skeleton/SkeletonInstance.h"
#include "skeleton/SkeletonStartUp.h"

namespace
{
constexpr int32_t kSkeletonBenchJoints = 100;

// A humanoid-like tree: a spine of 10, then four limbs of 10 hanging off it, then chains of 5 off
// the limbs' ends, every bone with a different length and rest rotation.
void BuildBenchSkeleton(Skeleton& skeleton)
{
    for (int32_t i = 0; i < kSkeletonBenchJoints; ++i)
    {
        Skeleton::Entry* entry = skeleton.mEntries.AddDefault();
        entry->mJointName = Symbol(("joint" + std::to_string(i)).c_str());
        int32_t parent = i - 1;
        if (i >= 10 && i < 50 && (i - 10) % 10 == 0)
            parent = 9;
        else if (i >= 50 && (i - 50) % 5 == 0)
            parent = 19 + 10 * (((i - 50) / 5) % 4);
        entry->mParentIndex = i == 0 ? -1 : parent;
        const float a = 0.37f * static_cast<float>(i);
        entry->mLocalPos = Vector3(0.1f * std::sin(a), 0.2f + 0.01f * static_cast<float>(i % 7), 0.05f * std::cos(a));
        Quaternion rot(0.1f * std::sin(a), 0.05f, 0.1f * std::cos(a), 1.0f);
        rot.Normalize();
        entry->mLocalQuat = rot;
        entry->mAnimTranslationScale = Vector3(1.0f, 1.0f + 0.1f * static_cast<float>(i % 3), 1.0f);
    }
    skeleton.ComputeRestData();
}

Transform PoseOf(int32_t joint, int32_t frame)
{
    const float a = 0.02f * static_cast<float>(frame) + 0.3f * static_cast<float>(joint);
    Quaternion rot(0.2f * std::sin(a), 0.1f * std::cos(a), 0.05f, 1.0f);
    rot.Normalize();
    return Transform(rot, Vector3(0.01f * std::sin(a), 1.0f, 0.0f));
}

struct SkeletonBench
{
    Skeleton* mpSkeleton = new Skeleton();
    Handle<Skeleton> mHandle;
    Ptr<Node> mRoot;
    std::unique_ptr<SkeletonInstance> mInstance;
    std::vector<Transform> mPoses;

    SkeletonBench()
    {
        StartUpToSkeleton();
        BuildBenchSkeleton(*mpSkeleton);
        HandleBase owned = HandleObjectInfoTable::Get()->CreateRecord(Symbol("bench.skl"), mpSkeleton,
                                                                      GetMetaClassDescription<Skeleton>(), true);
        mHandle = Handle<Skeleton>(owned.GetHandleObjectInfo());
        mRoot = Node::Create();
        mInstance.reset(mpSkeleton->CreateInstance(nullptr, mRoot.Get(), mHandle));
        for (int32_t frame = 0; frame < 64; ++frame)
            for (int32_t j = 0; j < kSkeletonBenchJoints; ++j)
                mPoses.push_back(PoseOf(j, frame));
    }
};

// The same data as flat arrays: parents, the joints' translation mapping, rest inverses.
struct FlatSkeleton
{
    std::vector<int32_t> mParents;
    std::vector<Vector3> mScale;
    std::vector<Quaternion> mFrame;
    std::vector<Transform> mInverseRest;
    std::vector<Transform> mGlobal;
    std::vector<Matrix4> mMatrices;

    explicit FlatSkeleton(const SkeletonInstance& instance, const Skeleton& skeleton)
    {
        for (int32_t j = 0; j < instance.GetJointCount(); ++j)
        {
            const SklNodeData& joint = instance.mNodes[j];
            mParents.push_back(skeleton.GetEntry(j).mParentIndex);
            mScale.push_back(joint.mTranslationScale);
            mFrame.push_back(joint.mTranslationFrame);
            mInverseRest.push_back(Transform::InverseRotateTranslate(joint.mRestXform));
        }
        mGlobal.resize(mParents.size());
        mMatrices.resize(mParents.size());
    }

    void LocalToModel(const Transform* poses)
    {
        for (size_t j = 0; j < mParents.size(); ++j)
        {
            const Transform& pose = poses[j];
            const Vector3 scaled(pose.mTrans.x * mScale[j].x, pose.mTrans.y * mScale[j].y, pose.mTrans.z * mScale[j].z);
            const Transform local(pose.mRot, RotateVector(scaled, mFrame[j]));
            const int32_t parent = mParents[j];
            mGlobal[j] = parent < 0 ? local : Transform::Multiply(mGlobal[static_cast<size_t>(parent)], local);
        }
    }

    void Skinning(const Transform& agent)
    {
        for (size_t j = 0; j < mParents.size(); ++j)
        {
            const Transform skin = Transform::Multiply(Transform::Relative(mGlobal[j], agent), mInverseRest[j]);
            mMatrices[j].FromRotationTranslation(skin.mRot, skin.mTrans);
        }
    }
};

void BM_SkeletonLocalToModel_Engine(benchmark::State& state)
{
    SkeletonBench bench;
    SkeletonInstance& instance = *bench.mInstance;
    int32_t frame = 0;
    for (auto _ : state)
    {
        const Transform* poses = bench.mPoses.data() + kSkeletonBenchJoints * (frame++ & 63);
        for (int32_t j = 0; j < kSkeletonBenchJoints; ++j)
            instance.mNodes[j].ApplyPoseTransform(poses[j], 1.0f, 1.0f);
        for (int32_t j = 0; j < kSkeletonBenchJoints; ++j)
            benchmark::DoNotOptimize(instance.mNodes[j].GetNode().GetGlobalTransform());
    }
    state.SetItemsProcessed(state.iterations() * kSkeletonBenchJoints);
}

void BM_SkeletonLocalToModel_FlatLoop(benchmark::State& state)
{
    SkeletonBench bench;
    FlatSkeleton flat(*bench.mInstance, *bench.mpSkeleton);
    int32_t frame = 0;
    for (auto _ : state)
    {
        flat.LocalToModel(bench.mPoses.data() + kSkeletonBenchJoints * (frame++ & 63));
        benchmark::DoNotOptimize(flat.mGlobal.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSkeletonBenchJoints);
}

void BM_SkeletonSkinning_Engine(benchmark::State& state)
{
    SkeletonBench bench;
    SkeletonInstance& instance = *bench.mInstance;
    for (auto _ : state)
    {
        instance.UpdateFull();
        benchmark::DoNotOptimize(instance.GetSkinningMatrices());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSkeletonBenchJoints);
}

void BM_SkeletonSkinning_FlatLoop(benchmark::State& state)
{
    SkeletonBench bench;
    FlatSkeleton flat(*bench.mInstance, *bench.mpSkeleton);
    for (int32_t j = 0; j < kSkeletonBenchJoints; ++j)
        flat.mGlobal[static_cast<size_t>(j)] = bench.mInstance->mNodes[j].GetNode().GetGlobalTransform();
    const Transform agent = bench.mRoot->GetGlobalTransform();
    for (auto _ : state)
    {
        flat.Skinning(agent);
        benchmark::DoNotOptimize(flat.mMatrices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSkeletonBenchJoints);
}

// One playing controller with a keyframed whole pose over every joint.
struct PosedBench
{
    SkeletonBench mBench;
    Ptr<PlaybackController> mController = PlaybackController::New();

    PosedBench()
    {
        mController->Play();
        auto* pose = new SkeletonPoseValue();
        pose->SetMixFlags(SkeletonInstance::kPoseValueKind);
        pose->mFlags.Set(eAnimValue_OwnedByHolder);
        for (int32_t key = 0; key < 2; ++key)
        {
            SkeletonPoseValue::Sample* sample = pose->mSamples.AddDefault();
            sample->mTime = static_cast<float>(key);
            for (int32_t j = 0; j < kSkeletonBenchJoints; ++j)
            {
                if (key == 0)
                    pose->mBones.Push(SkeletonPoseValue::BoneEntry{mBench.mpSkeleton->GetEntry(j).mJointName, 0});
                sample->mValues.Push(PoseOf(j, key));
                sample->mTangents.Push(2);
            }
        }
        pose->FixupSamples();
        mBench.mInstance->AddAnimationValue(mController.Get(), pose, Handle<TransitionMap>(), PoseUnitWeights());
    }
    ~PosedBench()
    {
        mBench.mInstance->RemoveController(mController.Get());
        mController = nullptr;
        PlaybackController::FlushDeleted();
    }
};

void BM_SkeletonUpdateFull_Engine(benchmark::State& state)
{
    PosedBench posed;
    SkeletonInstance& instance = *posed.mBench.mInstance;
    for (auto _ : state)
    {
        instance.UpdateFull();
        benchmark::DoNotOptimize(instance.GetSkinningMatrices());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSkeletonBenchJoints);
}

void BM_SkeletonUpdateFull_Passes(benchmark::State& state)
{
    PosedBench posed;
    SkeletonInstance& instance = *posed.mBench.mInstance;
    FlatSkeleton flat(instance, *posed.mBench.mpSkeleton);
    const Transform agent = posed.mBench.mRoot->GetGlobalTransform();
    for (auto _ : state)
    {
        FrameTempScope scope;
        SkeletonPose pose(posed.mBench.mpSkeleton);
        pose.Allocate(scope);
        instance.mpPoseMixer->ComputeValue(&pose, nullptr, 0.0f, PoseUnitWeights());
        for (int32_t j = 0; j < kSkeletonBenchJoints; ++j)
        {
            Transform value;
            pose.GetBoneTransform(j, value);
            instance.mNodes[j].ApplyPoseTransform(value, pose.mpContribution[j], pose.mpContribution[j]);
        }
        for (int32_t j = 0; j < kSkeletonBenchJoints; ++j)
            flat.mGlobal[static_cast<size_t>(j)] = instance.mNodes[j].GetNode().GetGlobalTransform();
        flat.Skinning(agent);
        benchmark::DoNotOptimize(flat.mMatrices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSkeletonBenchJoints);
}
} // namespace

BENCHMARK(BM_SkeletonLocalToModel_Engine);
BENCHMARK(BM_SkeletonLocalToModel_FlatLoop);
BENCHMARK(BM_SkeletonSkinning_Engine);
BENCHMARK(BM_SkeletonSkinning_FlatLoop);
BENCHMARK(BM_SkeletonUpdateFull_Engine);
BENCHMARK(BM_SkeletonUpdateFull_Passes);
