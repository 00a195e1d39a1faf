#pragma once

// A whole skeleton's translations and rotations packed into one blob: absolute keys and runs of
// delta keys, four bones to a group, decoded four bones at a time into the pose rows. Bones are
// matched to the skeleton by name; decoding moves forward through the keys and keeps its state per
// controller (a CompressedSkeletonPoseContext among the controller's objects), so forward playback
// decodes each key once. The blob is checked against its header once, when it is attached: a blob
// that breaks its layout is refused and the track writes nothing.

#include <cstddef>
#include <cstdint>

#include "animation/AnimationValueInterfaceBase.h"
#include "core/memory/PooledAllocation.h"

class PlaybackController;
class PoseSkeleton;
class SkeletonPose;

// Where the parts of a checked blob lie.
struct PoseBlobLayout
{
    static constexpr uint32_t kHeaderBytes = 128;

    int32_t mBones = 0;    // B, a multiple of 4
    int32_t mKeys = 0;     // N
    int32_t mAbsolute = 0; // A
    int32_t mRuns = 0;     // R
    uint32_t mAbsoluteAt = 0;
    uint32_t mDeltaAt = 0;
    uint32_t mTimesAt = 0;
    uint32_t mRunsAt = 0;
};

// Checks a blob of the first format against its header: counts and runs consistent, every part and
// every record the key order reads inside the blob. Logs why and answers false when it is not.
bool ReadPoseBlobLayout(const uint8_t* blob, uint32_t size, PoseBlobLayout& layout);

// A copy of `size` bytes of a blob in new bytes of the general heap (free with delete[]); null when
// there is nothing to copy or the bytes cannot be had.
uint8_t* DuplicatePoseBlob(const uint8_t* blob, uint32_t size);

// Gives `copy`, a new pose track of either format, its own copy of the source's blob with the
// blob's size and layout; it stays empty when the source has no blob or the bytes cannot be had.
template <class Track>
void CopyPoseBlobInto(Track& copy, const Track& source)
{
    copy.mpOwnedBlob = DuplicatePoseBlob(source.mpBlob, source.mBlobSize);
    if (copy.mpOwnedBlob == nullptr)
        return;
    copy.mpBlob = copy.mpOwnedBlob;
    copy.mBlobSize = source.mBlobSize;
    copy.mLayout = source.mLayout;
}

// Reads a pose blob of `size` bytes from the stream into `reserved` bytes of the animation's key
// buffer (at least the size); null, with the reason logged, when the buffer cannot give them or the
// stream ends inside the blob. Both pose key formats load through it.
uint8_t* LoadPoseBlobBytes(AnimationValueSerializeContext& context, uint32_t size, int64_t reserved,
                           const char* category);

// One controller's decoding state: the lanes it writes, the groups they come from, and a window of
// four decoded keys. A copy starts without tables and decodes from the first key.
struct CompressedSkeletonPoseContext
{
    static constexpr int32_t kNotDecoded = 0xFFFFFF;
    // Every controller playing a track holds one: small records from the size-class pools.
    POOLED_ALLOCATION("CompressedSkeletonPoseContext")

    CompressedSkeletonPoseContext() = default;
    CompressedSkeletonPoseContext(const CompressedSkeletonPoseContext&) {}
    CompressedSkeletonPoseContext& operator=(const CompressedSkeletonPoseContext&) = delete;
    ~CompressedSkeletonPoseContext() { FreeTables(); }

    void FreeTables();
    // A slot of the key window: the used groups' rows.
    float* Slot(int32_t index) { return mpKeyWindow + static_cast<int64_t>(index & 3) * 7 * mUsedBones; }

    int16_t* mpTargetBones = nullptr;
    uint16_t* mpSourceGroups = nullptr;
    float* mpKeyWindow = nullptr;
    int32_t mUsedBones = 0;
    int32_t mDecodedKey = kNotDecoded;
    int32_t mWindowHead = 0;
    int32_t mRunIndex = 0;
    int32_t mDeltaKeysDue = 0;
    int32_t mAbsoluteDecoded = 0;
    int32_t mDeltaDecoded = 0;
    uint32_t mSkeletonSerial = 0;
    bool mbMirrored = false;
};

class CompressedSkeletonPoseKeys : public AnimationValueInterfaceBase
{
public:
    CompressedSkeletonPoseKeys() = default;
    // A copy holds its own copy of the blob (the source's may live in an animation's key buffer
    // that goes before the copy does); it decodes from the first key like any new track.
    CompressedSkeletonPoseKeys(const CompressedSkeletonPoseKeys& other);
    CompressedSkeletonPoseKeys& operator=(const CompressedSkeletonPoseKeys&) = delete;
    ~CompressedSkeletonPoseKeys() override;

    MetaClassDescription* GetValueClassDescription() const override;
    MetaClassDescription* GetMetaClassDescription() const override;
    // The byte count, then the blob into the animation's key buffer; a blob that breaks its layout
    // fails the load.
    int32_t SerializeInAnimation(AnimationValueSerializeContext& context, int32_t typeVersion) override;
    bool HasPackedStoredForm() const override { return true; }
    // pOutput is the SkeletonPose to write (its bone weights are the mask of the bones wanted);
    // pWeights one weight per skeleton bone.
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pWeights) override;
    bool IsEmpty() const override { return mpBlob == nullptr || mLayout.mKeys == 0; }

    // Reads the blob in place (kept by the caller); false, with the track empty, when it breaks its
    // layout.
    bool Attach(const uint8_t* blob, uint32_t size);
    const PoseBlobLayout& GetLayout() const { return mLayout; }
    uint32_t GetBlobSize() const { return mBlobSize; }

private:
    CompressedSkeletonPoseContext* FindOrBuildContext(PlaybackController& controller, const SkeletonPose& pose,
                                                      bool mirrored);
    bool BuildContext(CompressedSkeletonPoseContext& context, const SkeletonPose& pose, bool mirrored) const;
    void ResetDecoding(CompressedSkeletonPoseContext& context) const;
    void DecodeNextKey(CompressedSkeletonPoseContext& context) const;
    Symbol BoneName(int32_t bone) const;

    const uint8_t* mpBlob = nullptr;
    // The blob's byte count: the one member the description lists ("mDataSize", an int32).
    uint32_t mBlobSize = 0;
    PoseBlobLayout mLayout;
    // The bytes a copy owns (mpBlob points at them), or null.
    uint8_t* mpOwnedBlob = nullptr;

    template <class Track>
    friend void CopyPoseBlobInto(Track& copy, const Track& source);

public:
    static constexpr size_t DataSizeOffset();
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t CompressedSkeletonPoseKeys::DataSizeOffset()
{
    return offsetof(CompressedSkeletonPoseKeys, mBlobSize);
}
#pragma GCC diagnostic pop

constexpr const char* MetaTypeNameOf(MetaTypeTag<CompressedSkeletonPoseKeys>)
{
    return "CompressedSkeletonPoseKeys";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<CompressedSkeletonPoseContext>)
{
    return "CompressedSkeletonPoseContext";
}
template <>
MetaClassDescription* GetMetaClassDescription<CompressedSkeletonPoseKeys>();
template <>
MetaClassDescription* GetMetaClassDescription<CompressedSkeletonPoseContext>();
