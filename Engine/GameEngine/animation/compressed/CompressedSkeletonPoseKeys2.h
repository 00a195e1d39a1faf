#pragma once

// The second whole-skeleton key format: each bone's translation and rotation are channels with
// their own key times. The blob holds one time-ordered stream of 32-bit key records (bone, channel,
// time, absolute or delta) and a stream of packed value blocks; playing forward consumes records in
// order and keeps, per bone and channel, the two keys around the time. The decoding state is a
// CSPK2Context among the controller's objects; going back in time replays from the first record.
// The blob is checked once when it is attached: a blob that breaks its layout is refused and the
// track writes nothing.

#include <cstdint>

#include "animation/AnimationValueInterfaceBase.h"
#include "animation/compressed/SkeletonPoseKeyFields.h"

class PlaybackController;
class SkeletonPose;

// Where the parts of a checked blob of the second format lie.
struct PoseBlob2Layout
{
    static constexpr uint32_t kHeaderBytes = 96;

    float mDuration = 0.0f;
    int32_t mBones = 0;
    uint32_t mValueBytes = 0;
    uint32_t mNamesAt = 0;
    uint32_t mRecordsAt = 0;
    uint32_t mRecordCount = 0;
};

// Bits of a key record.
enum PoseKeyRecordBits : uint32_t
{
    ePoseRecord_TimeMask = 0xFFFF,
    ePoseRecord_BoneShift = 16,
    ePoseRecord_BoneMask = 0xFFF,
    ePoseRecord_PlaceShift = 28,
    ePoseRecord_Rotation = 1u << 30,
    ePoseRecord_Delta = 1u << 31,
};

// Checks the header, the names, every record's bone and the value blocks the records read against
// the blob; logs why and answers false when something lies outside.
bool ReadPoseBlob2Layout(const uint8_t* blob, uint32_t size, PoseBlob2Layout& layout);

// The two keys around the time of every bone's two channels, four bones to a group.
struct PoseChannelGroup
{
    float mPrevTransTime[4];
    float mPrevTrans[3][4];
    float mNextTransTime[4];
    float mNextTrans[3][4];
    float mPrevRotTime[4];
    float mPrevRot[4][4];
    float mNextRotTime[4];
    float mNextRot[4][4];
};
static_assert(sizeof(PoseChannelGroup) == 288, "eighteen rows of four lanes");

// One controller's decoding state. Stream positions are byte offsets into the blob. A copy is a new
// decoder: it starts without channel tables and rebuilds them on its first evaluation.
struct CSPK2Context
{
    // The value kinds, in the order of the buffer indices.
    enum Kind
    {
        eKind_AbsoluteTranslation,
        eKind_DeltaTranslation,
        eKind_AbsoluteRotation,
        eKind_DeltaRotation,
    };

    CSPK2Context() = default;
    CSPK2Context(const CSPK2Context&) {}
    CSPK2Context& operator=(const CSPK2Context&) = delete;
    ~CSPK2Context() { FreeTables(); }

    void FreeTables();

    uint32_t mSkeletonSerial = 0;
    bool mbMirrored = false;
    float mLastSampleTime = 0.0f;
    int64_t mGroupCount = 0;
    uint32_t mFirstRecord = 0;
    uint32_t mNextRecord = 0;
    uint32_t mValuesStart = 0;
    uint32_t mNextValue = 0;
    PoseChannelGroup* mpChannels = nullptr;
    uint16_t* mpBoneMap = nullptr;
    PoseKeyScale mAbsTrans{};
    PoseKeyScale mDeltaTrans{};
    PoseKeyScale mDeltaRot{};
    int32_t mBufferIndex[4] = {4, 4, 4, 4};
    float mTransBuffers[2][3][4] = {};
    float mRotBuffers[2][4][4] = {};
};

class CompressedSkeletonPoseKeys2 : public AnimationValueInterfaceBase
{
public:
    CompressedSkeletonPoseKeys2();
    ~CompressedSkeletonPoseKeys2() override;
    // A copy holds its own copy of the blob (the source's may live in an animation's key buffer
    // that goes before the copy does); it decodes from the first key like any new track.
    CompressedSkeletonPoseKeys2(const CompressedSkeletonPoseKeys2& other);
    CompressedSkeletonPoseKeys2& operator=(const CompressedSkeletonPoseKeys2&) = delete;

    MetaClassDescription* GetValueClassDescription() const override;
    MetaClassDescription* GetMetaClassDescription() const override;
    // The byte count, then the blob into the animation's key buffer; a blob that breaks its layout
    // fails the load.
    int32_t SerializeInAnimation(AnimationValueSerializeContext& context, int32_t typeVersion) override;
    bool HasPackedStoredForm() const override { return true; }
    // pOutput is the SkeletonPose to write; pWeights one weight per skeleton bone.
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pWeights) override;
    bool IsEmpty() const override { return mpBlob == nullptr; }

    // Reads the blob in place (kept by the caller); false, with the track empty, when it breaks its
    // layout.
    bool Attach(const uint8_t* blob, uint32_t size);
    uint32_t GetDataSize() const { return mBlobSize; }
    // The byte count, then the blob's bytes, in the stream's direction. A blob read this way
    // belongs to the track; one that breaks its layout is refused and leaves the track empty.
    int32_t SerializeData(MetaStream& stream);
    const PoseBlob2Layout& GetLayout() const { return mLayout; }

private:
    CSPK2Context* FindOrCreateContext(PlaybackController& controller, bool& rebuilt);
    void ResetDecoding(CSPK2Context& context) const;
    // Consumes the records whose channels have reached the time.
    void ConsumeRecords(CSPK2Context& context, float time) const;
    void NextValue(CSPK2Context& context, CSPK2Context::Kind kind, float out[4]) const;

    // Forgets the blob, freeing it when the track owns it.
    void ReleaseBlob();

    const uint8_t* mpBlob = nullptr;
    uint32_t mBlobSize = 0;
    // The blob read by SerializeData or copied (null when the blob lives in a key buffer or with a
    // caller).
    uint8_t* mpOwnedBlob = nullptr;
    PoseBlob2Layout mLayout;

    template <class Track>
    friend void CopyPoseBlobInto(Track& copy, const Track& source);
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<CompressedSkeletonPoseKeys2>)
{
    return "CompressedSkeletonPoseKeys2";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<CSPK2Context>)
{
    return "CSPK2Context";
}
template <>
MetaClassDescription* GetMetaClassDescription<CompressedSkeletonPoseKeys2>();
template <>
MetaClassDescription* GetMetaClassDescription<CSPK2Context>();
