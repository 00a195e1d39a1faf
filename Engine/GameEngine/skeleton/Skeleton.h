#pragma once

// Skeleton: the joint hierarchy of a character (resource extension "skl"). Every joint has a name,
// a parent, a mirror joint, a rest transform relative to its parent, translation scales, resource
// group memberships, rotation limits and flags; a joint's index is its place in mEntries. Only the
// entries are stored: rest data (bone lengths, rest vectors, translation frames, rest transforms in
// skeleton space) is computed once on first use, the resource groups when the first instance is
// made. A joint subset (CreateSubset) keeps for each of its joints the index in its source.
//
// Pose code sees a skeleton through PoseSkeleton: the serial number tells skeletons apart (a copy
// keeps its source's, a subset takes a new one) and users that cache indices found by name find
// them again when the serial they see changes. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "animation/PoseSkeleton.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/SArray.h"
#include "containers/Set.h"
#include "core/math/TRange.h"
#include "core/math/Transform.h"
#include "core/object/Flags.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

class Agent;
class Node;
class SkeletonInstance;
template <class T>
class Handle;

// The rotation limits of a joint (the stored type name is spelt so).
struct BoneContraints
{
    enum BoneType : int32_t
    {
        eBoneType_Hinge = 0,
        eBoneType_Ball = 1,
    };

    BoneContraints();

    // Stores the range of axis 0..2 as [smaller, larger]; another axis changes nothing.
    void SetAxisRange(int32_t axis, float a, float b);

    int32_t mBoneType = eBoneType_Ball;
    Vector3 mHingeAxis{0.0f, 1.0f, 0.0f};
    SArray<TRange<float>, 3> mAxisRange;
};

class Skeleton final : public PoseSkeleton
{
public:
    // The most joints a loaded skeleton may have: poses serve no more.
    static constexpr int32_t kMaxJoints = PoseSkeleton::kMaxBones;
    static constexpr float kMaxRestOffset = 1e6f;
    static constexpr float kMinAnimScale = 1e-6f;

    struct Entry
    {
        Symbol mJointName;
        Symbol mParentName;
        int32_t mParentIndex = -1;
        Symbol mMirrorBoneName;
        int32_t mMirrorBoneIndex = -1;
        float mBoneLength = 1.0f;     // not stored: recomputed by ComputeRestData
        Vector3 mRestBoneVector;      // runtime only
        Quaternion mTranslationFrame; // runtime only
        Vector3 mLocalPos;            // rest translation relative to the parent
        Quaternion mLocalQuat;        // rest rotation relative to the parent
        Transform mRestXform;         // rest transform in skeleton space
        Vector3 mGlobalTranslationScale{1.0f, 1.0f, 1.0f};
        Vector3 mLocalTranslationScale{1.0f, 1.0f, 1.0f};
        Vector3 mAnimTranslationScale{1.0f, 1.0f, 1.0f}; // animation translations to these proportions
        Map<String, float> mResourceGroupMembership;
        BoneContraints mConstraints;
        Flags mFlags;
    };

    // One joint of a resource group and its weight.
    struct GroupJoint
    {
        int32_t mJoint;
        float mWeight;
    };

    // Empty, with the next serial number.
    Skeleton();
    // Every member, the serial number included.
    Skeleton(const Skeleton& other);
    Skeleton& operator=(const Skeleton& other);
    ~Skeleton() override = default;

    // A new skeleton of copies of the source's entries whose names are in `names`, in source order,
    // parents and mirrors renumbered (-1 where they were not kept); new serial, no groups.
    static std::unique_ptr<Skeleton> CreateSubset(const Skeleton& source, const Set<Symbol>& names);

    // The entry's parent, -1 for an index out of range.
    int32_t GetParentIndex(int32_t index) const;
    // Fills the rest data of every entry; later calls return at once.
    void ComputeRestData();
    // Fills mResourceGroups from the entries' memberships (lists in ascending joint order).
    void BuildResourceGroups();
    // Adds to `names` every ancestor and mirror of the joints it names, transitively.
    void CloseJointSet(Set<Symbol>& names) const;
    // The entries as outside data may give them: at most kMaxJoints entries; every parent and mirror
    // index -1 or in range, no parent cycle; rest positions finite and within kMaxRestOffset, rest
    // rotations of unit length (0.95 to 1.05), animation scale components 0 or of a magnitude
    // between kMinAnimScale and kMaxRestOffset (so that composed transforms and skinning matrices
    // stay finite). False (logged) for the first fault.
    bool CheckEntries() const;

    // A new instance of this skeleton under `pParentNode` (skeleton/SkeletonInstance.cpp).
    SkeletonInstance* CreateInstance(Agent* pAgent, Node* pParentNode, const Handle<Skeleton>& hSkeleton);

    int32_t GetEntryCount() const { return mEntries.GetSize(); }
    const Entry& GetEntry(int32_t index) const { return mEntries[index]; }
    int32_t GetSerialNumber() const { return static_cast<int32_t>(GetSerial()); }

    // PoseSkeleton.
    int32_t GetBoneCount() const override { return mEntries.GetSize(); }
    Symbol GetJointName(int32_t bone) const override { return mEntries[bone].mJointName; }
    int32_t GetMirrorBoneIndex(int32_t bone) const override { return mEntries[bone].mMirrorBoneIndex; }
    bool GetGroupMembership(int32_t bone, const String& group, float& membership) const override;
    const int32_t* GetBaseIndices() const override
    {
        return mpSourceSkeleton != nullptr && !mSourceJointIndices.empty() ? mSourceJointIndices.data() : nullptr;
    }

    bool mbRestDataComputed = false;
    DCArray<Entry> mEntries;
    std::map<Symbol, std::vector<GroupJoint>> mResourceGroups;
    std::vector<int32_t> mSourceJointIndices;
    const Skeleton* mpSourceSkeleton = nullptr;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Skeleton>)
{
    return "Skeleton";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<Skeleton::Entry>)
{
    return "Skeleton::Entry";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<BoneContraints>)
{
    return "BoneContraints";
}
template <>
MetaClassDescription* GetMetaClassDescription<Skeleton>();
template <>
MetaClassDescription* GetMetaClassDescription<Skeleton::Entry>();
template <>
MetaClassDescription* GetMetaClassDescription<BoneContraints>();

// v divided per component by an animation translation scale; a scale component 0 counts as 1, so a
// degenerate scale maps nothing to infinity.
Vector3 DivideByTranslationScale(const Vector3& v, const Vector3& scale);

// The descriptions of the skeleton resource, its records, containers and handle.
void RegisterSkeletonTypes();
