#pragma once

// Skeletons for the skeleton tests: entries from a table of joints (name, parent, rest position and
// rotation, mirror), and a skeleton held by a resource record of its own so that instances can lock
// it through a handle.

#include <initializer_list>
#include <string>
#include <vector>

#include "meta/MetaClassDescription.h"
#include "resources/Handle.h"
#include "resources/HandleObjectInfoTable.h"
#include "skeleton/Skeleton.h"

namespace skeletontest
{
struct Joint
{
    const char* mName;
    int32_t mParent;
    Vector3 mPos;
    Quaternion mRot = Quaternion();
    int32_t mMirror = -1;
};

inline void AddJoint(Skeleton& skeleton, const Joint& joint)
{
    Skeleton::Entry* entry = skeleton.mEntries.AddDefault();
    entry->mJointName = Symbol(joint.mName);
    entry->mParentIndex = joint.mParent;
    entry->mMirrorBoneIndex = joint.mMirror;
    entry->mLocalPos = joint.mPos;
    entry->mLocalQuat = joint.mRot;
}

inline void AddJoints(Skeleton& skeleton, std::initializer_list<Joint> joints)
{
    for (const Joint& joint : joints)
        AddJoint(skeleton, joint);
}

// root -> spine -> arm -> hand, one unit apart along y.
inline void AddChain(Skeleton& skeleton)
{
    AddJoints(skeleton, {{"root", -1, Vector3(0, 1, 0)},
                         {"spine", 0, Vector3(0, 1, 0)},
                         {"arm", 1, Vector3(0, 1, 0)},
                         {"hand", 2, Vector3(0, 1, 0)}});
}

// A humanoid whose twenty joints named by the animation-constraint keys are mixed with joints that
// take no part (root, hands, toes); names vary in case. Arms along x, legs down y.
inline void AddHumanoid(Skeleton& skeleton)
{
    AddJoints(skeleton, {{"root", -1, Vector3(0, 0, 0)},
                         {"pelvis", 0, Vector3(0, 1, 0)},
                         {"Spine 1", 1, Vector3(0, 0.2f, 0)},
                         {"SPINE 2", 2, Vector3(0, 0.2f, 0)},
                         {"Spine 3", 3, Vector3(0, 0.2f, 0)},
                         {"Neck", 4, Vector3(0, 0.2f, 0)},
                         {"Head", 5, Vector3(0, 0.15f, 0)},
                         {"Shoulder L", 4, Vector3(0.1f, 0, 0)},
                         {"Arm L", 7, Vector3(0.15f, 0, 0)},
                         {"Elbow L", 8, Vector3(0.3f, 0, 0)},
                         {"Wrist L", 9, Vector3(0.25f, 0, 0)},
                         {"Hand L", 10, Vector3(0.1f, 0, 0)},
                         {"Shoulder R", 4, Vector3(-0.1f, 0, 0)},
                         {"Arm R", 12, Vector3(-0.15f, 0, 0)},
                         {"Elbow R", 13, Vector3(-0.3f, 0, 0)},
                         {"Wrist R", 14, Vector3(-0.25f, 0, 0)},
                         {"Hand R", 15, Vector3(-0.1f, 0, 0)},
                         {"Leg L", 1, Vector3(0.1f, -0.05f, 0)},
                         {"Knee L", 17, Vector3(0, -0.45f, 0.02f)},
                         {"Ankle L", 18, Vector3(0, -0.45f, -0.02f)},
                         {"Toe L", 19, Vector3(0, -0.05f, 0.1f)},
                         {"Leg R", 1, Vector3(-0.1f, -0.05f, 0)},
                         {"Knee R", 21, Vector3(0, -0.45f, 0.02f)},
                         {"Ankle R", 22, Vector3(0, -0.45f, -0.02f)},
                         {"Toe R", 23, Vector3(0, -0.05f, 0.1f)}});
}

// A record of its own owns the skeleton; the handle keeps the record.
inline Handle<Skeleton> HeldSkeleton(const char* name, Skeleton* skeleton)
{
    HandleBase owned =
        HandleObjectInfoTable::Get()->CreateRecord(Symbol(name), skeleton, GetMetaClassDescription<Skeleton>(), true);
    return Handle<Skeleton>(owned.GetHandleObjectInfo());
}

// A described member: name, flags and type name, in description order.
struct DescribedMember
{
    std::string mName;
    uint32_t mFlags;
    std::string mType;
};

inline std::vector<DescribedMember> MembersOf(const MetaClassDescription* d)
{
    std::vector<DescribedMember> members;
    for (const MetaMemberDescription* m = d->mpFirstMember; m != nullptr; m = m->mpNextMember)
        members.push_back({m->mpName, m->mFlags, m->mpMemberDesc != nullptr ? m->mpMemberDesc->mpTypeInfoName : ""});
    return members;
}
} // namespace skeletontest
