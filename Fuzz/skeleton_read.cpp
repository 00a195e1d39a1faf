// libFuzzer target of skeleton files ("skl"): the input is read as a binary meta stream into a
// Skeleton. A skeleton that loads has sound entries and its rest data computed, gets an instance
// under a node of no agent, which takes a whole pose over every joint and updates its full pose
// (every skinning matrix must be finite), then the active-joint selection over the first joints and
// the subset that closes; the skeleton must write, read back and write the same bytes. With
// SKELETON_READ_FUZZ_SEEDS=<folder> set, skeletons written by the engine's writer go there first.

#include "FuzzSupport.h"
#include "animation/SkeletonPose.h"
#include "animation/SkeletonPoseValue.h"
#include "playback/PlaybackController.h"
#include "resources/HandleObjectInfoTable.h"
#include "scene/agent/Node.h"
#include "skeleton/SkeletonInstance.h"
#include "skeleton/SkeletonStartUp.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
void AddSeedJoint(Skeleton& skeleton, const char* name, int32_t parent, const Vector3& pos, int32_t mirror = -1)
{
    Skeleton::Entry* entry = skeleton.mEntries.AddDefault();
    entry->mJointName = Symbol(name);
    entry->mParentIndex = parent;
    entry->mMirrorBoneIndex = mirror;
    entry->mLocalPos = pos;
}

void WriteSeeds(const char* folder)
{
    int seed = 0;
    {
        Skeleton empty;
        WriteSeedFile(folder, seed++, ".skl", WriteFuzzObject(empty));
    }
    {
        // A small body: mirrored arms, scaled translations, groups and a hinge.
        Skeleton body;
        AddSeedJoint(body, "Root", -1, Vector3(0, 1, 0));
        AddSeedJoint(body, "Spine", 0, Vector3(0, 0.5f, 0));
        AddSeedJoint(body, "ArmL", 1, Vector3(0.3f, 0.2f, 0), 3);
        AddSeedJoint(body, "ArmR", 1, Vector3(-0.3f, 0.2f, 0), 2);
        AddSeedJoint(body, "Head", 1, Vector3(0, 0.4f, 0));
        body.mEntries[2].mAnimTranslationScale = Vector3(2, 1, 0);
        body.mEntries[3].mResourceGroupMembership[String("upper")] = 0.5f;
        body.mEntries[4].mConstraints.mBoneType = BoneContraints::eBoneType_Hinge;
        body.mEntries[4].mLocalQuat = Quaternion(0, 0.6f, 0, 0.8f);
        WriteSeedFile(folder, seed++, ".skl", WriteFuzzObject(body));
    }
}

bool FiniteMatrix(const Matrix4& m)
{
    for (const auto& row : m.m)
        for (float value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

// The skeleton in a record of its own, instanced under an agentless node, posed and selected.
void PoseOnAgentlessNode(const Skeleton& skeleton)
{
    auto* copy = new Skeleton(skeleton);
    HandleBase owned = HandleObjectInfoTable::Get()->CreateRecord(Symbol("fuzzed.skl"), copy,
                                                                  GetMetaClassDescription<Skeleton>(), true);
    Handle<Skeleton> handle(owned.GetHandleObjectInfo());
    Ptr<Node> parent = Node::Create();
    RequireFuzzSetUp(parent.Get() != nullptr, "a node");
    std::unique_ptr<SkeletonInstance> instance(copy->CreateInstance(nullptr, parent.Get(), handle));
    RequireFuzzSetUp(instance != nullptr, "an instance");

    Ptr<PlaybackController> controller(PlaybackController::New());
    RequireFuzzSetUp(controller.Get() != nullptr, "a controller");
    controller->Play();
    auto* pose = new SkeletonPoseValue();
    pose->SetMixFlags(SkeletonInstance::kPoseValueKind);
    pose->mFlags.Set(eAnimValue_OwnedByHolder);
    SkeletonPoseValue::Sample* sample = pose->mSamples.AddDefault();
    for (int32_t i = 0; i < copy->GetEntryCount(); ++i)
    {
        pose->mBones.Push(SkeletonPoseValue::BoneEntry{copy->GetEntry(i).mJointName, 0});
        sample->mValues.Push(Transform(Quaternion(0.1f, 0.2f, 0.0f, 1.0f), Vector3(0.5f, 0, 0)));
        sample->mTangents.Push(2);
    }
    pose->FixupSamples();
    if (!instance->AddAnimationValue(controller.Get(), pose, Handle<TransitionMap>(), PoseUnitWeights()))
        delete pose;
    instance->UpdateFull();
    if (const Matrix4* matrices = instance->GetSkinningMatrices())
        for (int32_t i = 0; i < instance->GetJointCount(); ++i)
            RequireFuzzSetUp(FiniteMatrix(matrices[i]), "finite skinning matrices");

    DCArray<Symbol> names;
    for (int32_t i = 0; i < copy->GetEntryCount() && i < 3; ++i)
        names.Push(copy->GetEntry(i).mJointName);
    instance->SetJointRequestRowCount(Symbol(), 1);
    instance->SetJointRequestRow(Symbol(), 0, 0, names);
    instance->UpdateActiveJoints();
    instance->UpdateFull();
    instance->RemoveController(controller.Get());
    instance.reset();
    controller = nullptr;
    PlaybackController::FlushDeleted();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToSkeleton);
    if (const char* folder = std::getenv("SKELETON_READ_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadWriteAndCompareFuzzObject<Skeleton>(data, size, [](Skeleton& skeleton) {
        RequireFuzzSetUp(skeleton.CheckEntries(), "a loaded skeleton has sound entries");
        skeleton.ComputeRestData();
        PoseOnAgentlessNode(skeleton);
    });
    return 0;
}
