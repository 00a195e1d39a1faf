// libFuzzer target of the compressed skeleton pose blobs: the first byte picks the format (bit 0),
// mirrored playback (bit 1) and additive (bit 2); the second the test skeleton's joint count (0 to
// 64, mirror pairs from both ends). The rest is the blob, attached in place (a refused blob must
// write nothing); a track that attaches is sampled at 0, mid, end, past the end, backwards and at
// NaN, each pose read back. With POSE_BLOB_FUZZ_SEEDS=<folder> set, seeds of both formats are
// written there first.

#include "FuzzSupport.h"
#include "animation/AnimationStartUp.h"
#include "animation/SkeletonPose.h"
#include "animation/compressed/CompressedSkeletonPoseKeys.h"
#include "animation/compressed/CompressedSkeletonPoseKeys2.h"
#include "core/memory/ThreadTempAlloc.h"
#include "playback/PlaybackController.h"
#include "support/PoseBlobBuilder.h"
#include "support/PoseTestSkeleton.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
const float kPoseFuzzTimes[] = {0.0f, 0.5f, 1.0f, 3.0f, 0.75f, 0.25f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                                0.0f};

std::vector<uint8_t> SeedWithHeader(uint8_t selector, uint8_t joints, const std::vector<uint8_t>& blob)
{
    std::vector<uint8_t> bytes = {selector, joints};
    bytes.insert(bytes.end(), blob.begin(), blob.end());
    return bytes;
}

void WritePoseSeeds(const char* folder)
{
    int seed = 0;
    PoseBlobBuilder::Format1 first;
    first.mAbsTransRange[0] = 10.0f;
    first.mDeltaTransRange[0] = 1.0f;
    for (int32_t i = 0; i < 8; ++i)
        first.mBones.push_back(PoseTestSkeleton::JointName(i));
    first.mTimes = {0.0f, 0.5f, 1.0f};
    first.mAbsolute.assign(2, std::vector<PoseBlobBuilder::BoneKey>(8));
    first.mAbsolute[1][3].mTrans.x = 1000;
    first.mDeltas.assign(1, std::vector<PoseBlobBuilder::BoneKey>(8));
    first.mRuns = {0, 1};
    for (uint8_t selector : {0, 2, 4})
        WriteSeedBytes(folder, seed++, ".bin", SeedWithHeader(selector, 8, first.Write()));

    PoseBlobBuilder::Format2 second;
    second.mAbsTransRange[0] = 10.0f;
    for (int32_t i = 0; i < 6; ++i)
        second.mBones.push_back(PoseTestSkeleton::JointName(i));
    for (uint32_t bone = 0; bone < 6; ++bone)
    {
        second.Key(bone, false, false, 0, PoseBlobBuilder::Codes{bone * 1000, 0, 0});
        second.Key(bone, true, false, 0, PoseBlobBuilder::Codes{524288, 2097152, 2097152}, bone & 3);
    }
    second.Key(2, false, true, 30000, PoseBlobBuilder::Codes{600, 1024, 1024});
    second.Key(2, true, true, 40000, PoseBlobBuilder::Codes{512, 1024, 1024});
    for (uint8_t selector : {1, 3, 5})
        WriteSeedBytes(folder, seed++, ".bin", SeedWithHeader(selector, 6, second.Write()));
}

void SamplePoseTrack(AnimationValueInterfaceBase& track, const PoseSkeleton& skeleton, bool mirrored)
{
    Ptr<PlaybackController> controller(PlaybackController::New());
    if (mirrored)
        controller->mFlags.Set(PlaybackController::eController_Mirrored);
    for (float time : kPoseFuzzTimes)
    {
        FrameTempScope scope;
        SkeletonPose pose(&skeleton);
        if (!pose.Allocate(scope))
            return;
        track.ComputeValue(&pose, controller.Get(), time, PoseUnitWeights());
        Transform t;
        for (int32_t bone = 0; bone < pose.mBoneCapacity; ++bone)
            pose.GetBoneTransform(bone, t);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToAnimation);
    if (const char* folder = std::getenv("POSE_BLOB_FUZZ_SEEDS"))
        WritePoseSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t selector = data[0];
    const int32_t joints = data[1] % 65;
    PoseTestSkeleton skeleton(joints);
    for (int32_t i = 0; i < joints / 2; ++i)
        if ((selector & 2) != 0 || i % 3 == 0)
            skeleton.PairMirrors(i, joints - 1 - i);
    // The blob sits at the end of its allocation, so a read past it is caught.
    std::vector<uint8_t> blob(data + 2, data + size);
    const uint32_t blobSize = static_cast<uint32_t>(blob.size());
    if ((selector & 1) == 0)
    {
        CompressedSkeletonPoseKeys track;
        if (!track.Attach(blob.data(), blobSize))
            return 0;
        if ((selector & 4) != 0)
            track.mFlags.Set(eAnimValue_Additive);
        SamplePoseTrack(track, skeleton, (selector & 2) != 0);
    }
    else
    {
        CompressedSkeletonPoseKeys2 track;
        if (!track.Attach(blob.data(), blobSize))
            return 0;
        if ((selector & 4) != 0)
            track.mFlags.Set(eAnimValue_Additive);
        SamplePoseTrack(track, skeleton, (selector & 2) != 0);
    }
    return 0;
}
