#pragma once

// SklNodeData: one joint of a skeleton instance. It keeps the last applied pose (the blend base),
// the joint's rest transform in skeleton space, how animation translations map onto the joint (by
// per-component scale, or by bone length and translation frame: the first value decides and the
// mode stays until the instance's homogenous info is reset) and the joint's own Node, embedded in
// the record. The record holds one reference on that node for its whole life, so releasing any
// Ptr<Node> to a joint node never frees it.
//
// A copy is a new default record (a joint node cannot be duplicated); assignment copies the joint
// data and leaves the node alone.

#include <cstdint>

#include "core/math/Transform.h"
#include "meta/MetaFwd.h"
#include "scene/agent/Node.h"
#include "skeleton/Skeleton.h"

class SklNodeData
{
public:
    enum : int32_t
    {
        eFlag_BlendFromPose = 0x2,        // rotations blend from mPoseRot (else from the identity)
        eFlag_ScaleTranslation = 0x4,     // translations map by per-component scale
        eFlag_BoneFrameTranslation = 0x8, // translations map by bone length and translation frame
        eFlag_DrivenByIK = 0x10,          // an IK module drives the joint: its pose base stays
        eFlag_TranslationModes = eFlag_ScaleTranslation | eFlag_BoneFrameTranslation,
    };

    SklNodeData();
    SklNodeData(const SklNodeData& other);
    SklNodeData& operator=(const SklNodeData& other);
    ~SklNodeData();

    // The joint's node name, local rest transform (unless the node is static), rest data and blend
    // base from the entry.
    void SetupFromEntry(const Skeleton::Entry& entry);
    // The rest transform and the translation mapping of the entry (bone length and frame when the
    // bone is longer than 1e-6, else unit scale).
    void SetRestFromEntry(const Skeleton::Entry& entry);
    // Decides the translation mode on the first call; later calls answer whether they agree.
    bool SetTranslationMode(bool boneFrame, const Vector3& animScale);
    void ApplyPoseTransform(const Transform& value, float translationWeight, float rotationWeight);
    // As ApplyPoseTransform, then `second` composed after the blended transform.
    void ApplyPoseTransformPair(const Transform& value, const Transform& second, float translationWeight,
                                float rotationWeight);

    // An animation translation mapped into the joint's space (scale, then translation frame), and a
    // joint translation mapped back (a zero scale component leaves its component alone).
    Vector3 ToJointTranslation(const Vector3& animation) const;
    Vector3 ToAnimationTranslation(const Vector3& joint) const;

    Node& GetNode() { return mNode; }
    const Node& GetNode() const { return mNode; }

    Quaternion mPoseRot;
    Vector3 mPoseTrans;
    Transform mRestXform;
    Vector3 mTranslationScale;
    Quaternion mTranslationFrame;
    int32_t mFlags = eFlag_BlendFromPose;
    void* mpIKParticle = nullptr;
    Node mNode;
    SklNodeData* mpParentData = nullptr;

private:
    // Blends into the pose base (unless IK drives the joint) and writes the node.
    void Apply(const Transform& value, const Transform* pSecond, float translationWeight, float rotationWeight);
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SklNodeData>)
{
    return "SklNodeData";
}
template <>
MetaClassDescription* GetMetaClassDescription<SklNodeData>();
