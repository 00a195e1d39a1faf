#pragma once

// A skeleton for pose tests: joints named "bone0", "bone1"..., each its own mirror unless paired,
// with resource-group memberships and an optional base index list.

#include <map>
#include <string>
#include <vector>

#include "animation/PoseSkeleton.h"

class PoseTestSkeleton final : public PoseSkeleton
{
public:
    explicit PoseTestSkeleton(int32_t boneCount) : mMirrors(static_cast<size_t>(boneCount)), mGroups(mMirrors.size())
    {
        for (int32_t i = 0; i < boneCount; ++i)
            mMirrors[static_cast<size_t>(i)] = i;
    }

    static Symbol JointName(int32_t bone) { return Symbol(("bone" + std::to_string(bone)).c_str()); }

    // Makes a and b each other's mirror.
    void PairMirrors(int32_t a, int32_t b)
    {
        mMirrors[static_cast<size_t>(a)] = b;
        mMirrors[static_cast<size_t>(b)] = a;
    }
    void SetMirror(int32_t bone, int32_t mirror) { mMirrors[static_cast<size_t>(bone)] = mirror; }
    void SetGroup(int32_t bone, const char* group, float membership)
    {
        mGroups[static_cast<size_t>(bone)][group] = membership;
    }
    void SetBaseIndices(std::vector<int32_t> indices) { mBaseIndices = std::move(indices); }

    int32_t GetBoneCount() const override { return static_cast<int32_t>(mMirrors.size()); }
    Symbol GetJointName(int32_t bone) const override { return JointName(bone); }
    int32_t GetMirrorBoneIndex(int32_t bone) const override { return mMirrors[static_cast<size_t>(bone)]; }
    bool GetGroupMembership(int32_t bone, const String& group, float& membership) const override
    {
        const auto& groups = mGroups[static_cast<size_t>(bone)];
        const auto found = groups.find(group.c_str());
        if (found == groups.end())
            return false;
        membership = found->second;
        return true;
    }
    const int32_t* GetBaseIndices() const override { return mBaseIndices.empty() ? nullptr : mBaseIndices.data(); }

private:
    std::vector<int32_t> mMirrors;
    std::vector<std::map<std::string, float>> mGroups;
    std::vector<int32_t> mBaseIndices;
};
