#include "animation/PoseSkeleton.h"

#include <atomic>

namespace
{
std::atomic<uint32_t> gPoseSkeletonSerials{1};
} // namespace

uint32_t PoseSkeleton::NextSerial()
{
    uint32_t serial = gPoseSkeletonSerials.fetch_add(1, std::memory_order_relaxed);
    while (serial == 0)
        serial = gPoseSkeletonSerials.fetch_add(1, std::memory_order_relaxed);
    return serial;
}

void PoseSkeleton::RestartSerialsAt(uint32_t next)
{
    gPoseSkeletonSerials.store(next, std::memory_order_relaxed);
}

int32_t PoseSkeleton::FindEntryIndex(const Symbol& name) const
{
    const int32_t count = GetBoneCount();
    for (int32_t bone = 0; bone < count; ++bone)
        if (GetJointName(bone) == name)
            return bone;
    return -1;
}

int32_t PoseSkeleton::FindTargetBone(const Symbol& name, bool mirrored) const
{
    int32_t bone = FindEntryIndex(name);
    if (mirrored && bone >= 0)
        bone = GetMirrorBoneIndex(bone);
    return bone >= 0 && bone < GetBoneCount() ? bone : -1;
}
