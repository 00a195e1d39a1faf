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
