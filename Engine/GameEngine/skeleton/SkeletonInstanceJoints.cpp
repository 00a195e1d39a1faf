// The active joints of a skeleton instance: the meshes drawn each frame report, per level of
// detail, the joints they need; the instance poses only the union of those (with "Root", their
// ancestors and mirrors) as a joint subset, rebuilt only when a request changed and the closed set
// differs. Joints that a mesh newly needs are posed at once through a temporary subset.

#include "skeleton/SkeletonInstance.h"

namespace
{
JointRequest& RequestNamed(SkeletonInstance& instance, const Symbol& name)
{
    if (name == Symbol())
        return instance.mDefaultJointRequest;
    return instance.mMeshJointRequests[name];
}

void AddRequestNames(const JointRequest& request, Set<Symbol>& names)
{
    for (const JointRequest::Row& row : request.mRows)
        for (int32_t i = 0; i < row.mJoints.GetSize(); ++i)
            names.insert(row.mJoints[i]);
}
} // namespace

void SkeletonInstance::SetJointRequestRowCount(const Symbol& requestName, int32_t rows)
{
    JointRequest& request = RequestNamed(*this, requestName);
    request.mbTouched = true;
    if (rows < 0 || static_cast<size_t>(rows) == request.mRows.size())
        return;
    request.mRows.resize(static_cast<size_t>(rows));
    mbActiveJointsDirty = true;
}

void SkeletonInstance::SetJointRequestRow(const Symbol& requestName, int32_t row, int32_t lod,
                                          const DCArray<Symbol>& joints)
{
    JointRequest& request = RequestNamed(*this, requestName);
    if (row < 0 || static_cast<size_t>(row) >= request.mRows.size())
        return;
    JointRequest::Row& target = request.mRows[static_cast<size_t>(row)];
    if (target.mLOD == lod)
        return;
    target.mLOD = lod;
    target.mJoints = joints;
    mbActiveJointsDirty = true;
    for (int32_t i = 0; i < joints.GetSize(); ++i)
    {
        const Symbol& name = joints[i];
        if (mActiveJointNames.find(name) != mActiveJointNames.end())
            continue;
        if (mRequestedJointNames.insert(name).second)
            mPendingJointNames.insert(name);
    }
}

void SkeletonInstance::ActivatePendingJoints()
{
    Skeleton* skeleton = GetSkeleton();
    if (!mpActiveSubset || mPendingJointNames.empty() || skeleton == nullptr)
        return;
    Set<Symbol> pending = mPendingJointNames;
    skeleton->CloseJointSet(pending);
    for (const Symbol& active : mActiveJointNames)
        pending.erase(active);
    std::unique_ptr<Skeleton> temporary = Skeleton::CreateSubset(*skeleton, pending);
    std::swap(mpActiveSubset, temporary);
    UpdateFull();
    std::swap(mpActiveSubset, temporary);
    for (const Symbol& name : mPendingJointNames)
        mRequestedJointNames.insert(name);
    mPendingJointNames.clear();
}

void SkeletonInstance::UpdateActiveJoints()
{
    for (auto it = mMeshJointRequests.begin(); it != mMeshJointRequests.end();)
    {
        if (!it->second.mbTouched)
        {
            it = mMeshJointRequests.erase(it);
            mbActiveJointsDirty = true;
            continue;
        }
        it->second.mbTouched = false;
        ++it;
    }
    mDefaultJointRequest.mbTouched = false;
    Skeleton* skeleton = GetSkeleton();
    if (!mbActiveJointsDirty || skeleton == nullptr)
        return;
    mRequestedJointNames.clear();
    static const Symbol sRoot("Root");
    Set<Symbol> names;
    names.insert(sRoot);
    AddRequestNames(mDefaultJointRequest, names);
    for (const auto& mesh : mMeshJointRequests)
        AddRequestNames(mesh.second, names);
    skeleton->CloseJointSet(names);
    const bool keep = names == mActiveJointNames && (!mActiveJointNames.empty() || mpActiveSubset);
    if (!keep)
    {
        mpActiveSubset = Skeleton::CreateSubset(*skeleton, names);
        mActiveJointNames = names;
        mPendingJointNames.clear();
    }
    mbActiveJointsDirty = false;
}
