#include "skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

#include "core/diag/Diagnostics.h"

namespace
{
constexpr float kSkeletonPi = 3.1415927f;

bool WithinRestOffset(const Vector3& v)
{
    for (float c : {v.x, v.y, v.z})
        if (!(std::fabs(c) <= Skeleton::kMaxRestOffset))
            return false;
    return true;
}

} // namespace

Vector3 DivideByTranslationScale(const Vector3& v, const Vector3& scale)
{
    return Vector3(v.x / (scale.x == 0.0f ? 1.0f : scale.x), v.y / (scale.y == 0.0f ? 1.0f : scale.y),
                   v.z / (scale.z == 0.0f ? 1.0f : scale.z));
}

BoneContraints::BoneContraints()
{
    for (int axis = 0; axis < 3; ++axis)
        mAxisRange[axis] = TRange<float>{-kSkeletonPi, kSkeletonPi};
}

void BoneContraints::SetAxisRange(int32_t axis, float a, float b)
{
    if (axis < 0 || axis > 2)
        return;
    mAxisRange[axis].min = std::min(a, b);
    mAxisRange[axis].max = std::max(a, b);
}

Skeleton::Skeleton() = default;

Skeleton::Skeleton(const Skeleton& other)
    : PoseSkeleton(other), mbRestDataComputed(other.mbRestDataComputed), mEntries(other.mEntries),
      mResourceGroups(other.mResourceGroups), mSourceJointIndices(other.mSourceJointIndices),
      mpSourceSkeleton(other.mpSourceSkeleton)
{
    KeepSerialOf(other);
}

Skeleton& Skeleton::operator=(const Skeleton& other)
{
    if (this == &other)
        return *this;
    mbRestDataComputed = other.mbRestDataComputed;
    mEntries = other.mEntries;
    mResourceGroups = other.mResourceGroups;
    mSourceJointIndices = other.mSourceJointIndices;
    mpSourceSkeleton = other.mpSourceSkeleton;
    KeepSerialOf(other);
    return *this;
}

std::unique_ptr<Skeleton> Skeleton::CreateSubset(const Skeleton& source, const Set<Symbol>& names)
{
    std::unique_ptr<Skeleton> subset(new Skeleton());
    const int32_t count = source.GetEntryCount();
    std::vector<int32_t> oldToNew(static_cast<size_t>(count), -1);
    for (int32_t i = 0; i < count; ++i)
    {
        if (names.find(source.mEntries[i].mJointName) == names.end())
            continue;
        oldToNew[static_cast<size_t>(i)] = subset->mEntries.GetSize();
        subset->mEntries.Push(source.mEntries[i]);
        subset->mSourceJointIndices.push_back(i);
    }
    auto renumber = [&](int32_t index) {
        return index >= 0 && index < count ? oldToNew[static_cast<size_t>(index)] : -1;
    };
    for (int32_t i = 0; i < subset->mEntries.GetSize(); ++i)
    {
        Entry& entry = subset->mEntries[i];
        entry.mParentIndex = renumber(entry.mParentIndex);
        entry.mMirrorBoneIndex = renumber(entry.mMirrorBoneIndex);
    }
    subset->mpSourceSkeleton = &source;
    return subset;
}

int32_t Skeleton::GetParentIndex(int32_t index) const
{
    if (index < 0 || index >= mEntries.GetSize())
        return -1;
    return mEntries[index].mParentIndex;
}

bool Skeleton::GetGroupMembership(int32_t bone, const String& group, float& membership) const
{
    const Map<String, float>& groups = mEntries[bone].mResourceGroupMembership;
    const auto found = groups.find(group);
    if (found == groups.end())
        return false;
    membership = found->second;
    return true;
}

bool Skeleton::CheckEntries() const
{
    const int32_t count = mEntries.GetSize();
    if (count > kMaxJoints)
        return RefuseData("Skeleton", "%d joints, more than the %d a skeleton may have", count, kMaxJoints);
    for (int32_t i = 0; i < count; ++i)
    {
        const Entry& entry = mEntries[i];
        if (entry.mParentIndex < -1 || entry.mParentIndex >= count)
            return RefuseData("Skeleton", "joint %d names parent %d of %d joints", i, entry.mParentIndex, count);
        if (entry.mMirrorBoneIndex < -1 || entry.mMirrorBoneIndex >= count)
            return RefuseData("Skeleton", "joint %d names mirror %d of %d joints", i, entry.mMirrorBoneIndex, count);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const Entry& entry = mEntries[i];
        if (!WithinRestOffset(entry.mLocalPos))
            return RefuseData("Skeleton", "joint %d has a rest position out of range", i);
        if (!entry.mLocalQuat.IsNormalized())
            return RefuseData("Skeleton", "joint %d has a rest rotation that is not a unit quaternion", i);
        for (float s : {entry.mAnimTranslationScale.x, entry.mAnimTranslationScale.y, entry.mAnimTranslationScale.z})
            if (s != 0.0f && !(std::fabs(s) >= kMinAnimScale && std::fabs(s) <= kMaxRestOffset))
                return RefuseData("Skeleton", "joint %d has an animation scale out of range", i);
    }
    // A chain longer than the joint count has met a joint twice.
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t steps = 0;
        for (int32_t p = mEntries[i].mParentIndex; p >= 0; p = mEntries[p].mParentIndex)
            if (++steps > count)
                return RefuseData("Skeleton", "joint %d is its own ancestor", i);
    }
    return true;
}

void Skeleton::ComputeRestData()
{
    if (mbRestDataComputed)
        return;
    mbRestDataComputed = true;
    const int32_t count = mEntries.GetSize();
    // Rest transforms in skeleton space, each joint after its parent; a parent link out of range or
    // in a cycle (data that never passed the load check) counts as a root.
    std::vector<Transform> global(static_cast<size_t>(count));
    std::vector<uint8_t> state(static_cast<size_t>(count), 0); // 0 new, 1 on the walk, 2 done
    std::vector<int32_t> walk;
    for (int32_t start = 0; start < count; ++start)
    {
        for (int32_t j = start; j >= 0 && j < count && state[static_cast<size_t>(j)] == 0; j = mEntries[j].mParentIndex)
        {
            state[static_cast<size_t>(j)] = 1;
            walk.push_back(j);
        }
        while (!walk.empty())
        {
            const int32_t j = walk.back();
            walk.pop_back();
            const Entry& entry = mEntries[j];
            const Transform local(entry.mLocalQuat, entry.mLocalPos);
            const int32_t p = entry.mParentIndex;
            const bool hasParent = p >= 0 && p < count && state[static_cast<size_t>(p)] == 2;
            global[static_cast<size_t>(j)] =
                hasParent ? Transform::Multiply(global[static_cast<size_t>(p)], local) : local;
            state[static_cast<size_t>(j)] = 2;
        }
    }
    for (int32_t i = 0; i < count; ++i)
    {
        Entry& entry = mEntries[i];
        const Transform& node = global[static_cast<size_t>(i)];
        entry.mRestXform = node;
        entry.mBoneLength = entry.mLocalPos.Length();
        entry.mRestBoneVector = entry.mLocalPos;
        entry.mRestBoneVector.Normalize(entry.mBoneLength);

        // The rest translation seen from the parent's frame.
        Vector3 d = node.mTrans;
        const int32_t p = entry.mParentIndex;
        if (p >= 0 && p < count)
        {
            const Transform& parent = global[static_cast<size_t>(p)];
            d = RotateVector(d - parent.mTrans, parent.mRot.Conjugate());
        }
        const Vector3 u = SafeNormalize(d);
        const Vector3& s = entry.mAnimTranslationScale;
        const Vector3 w = SafeNormalize(DivideByTranslationScale(u, s));
        const float dot = Dot(w, u);
        if (dot < 1.0f)
        {
            const float angle = std::acos(std::clamp(dot, -1.0f, 1.0f));
            const Vector3 axis = SafeNormalize(Cross(w, u)) * std::sin(angle * 0.5f);
            Quaternion frame(axis.x, axis.y, axis.z, std::cos(angle * 0.5f));
            frame.Normalize();
            entry.mTranslationFrame = frame;
        }
    }
}

void Skeleton::BuildResourceGroups()
{
    mResourceGroups.clear();
    for (int32_t i = 0; i < mEntries.GetSize(); ++i)
        for (const auto& membership : mEntries[i].mResourceGroupMembership)
            mResourceGroups[Symbol(membership.first)].push_back(GroupJoint{i, membership.second});
}

void Skeleton::CloseJointSet(Set<Symbol>& names) const
{
    const int32_t count = mEntries.GetSize();
    std::vector<uint8_t> marked(static_cast<size_t>(count), 0);
    for (int32_t i = 0; i < count; ++i)
        if (names.find(mEntries[i].mJointName) != names.end())
            marked[static_cast<size_t>(i)] = 1;
    // Every joint reached is marked before it is followed, so each joint is walked once whatever
    // the links (cycles included).
    std::vector<int32_t> pending;
    auto reach = [&](int32_t j) {
        if (j < 0 || j >= count || marked[static_cast<size_t>(j)] != 0)
            return;
        marked[static_cast<size_t>(j)] = 1;
        names.insert(mEntries[j].mJointName);
        pending.push_back(j);
    };
    for (int32_t i = 0; i < count; ++i)
    {
        if (marked[static_cast<size_t>(i)] == 0)
            continue;
        pending.push_back(i);
        while (!pending.empty())
        {
            const int32_t j = pending.back();
            pending.pop_back();
            reach(mEntries[j].mParentIndex);
            reach(mEntries[j].mMirrorBoneIndex);
        }
    }
}
