#include "animation/compressed/CompressedSkeletonPoseKeys2.h"
#include "animation/compressed/CompressedSkeletonPoseKeys.h"

#include <cstring>
#include <new>

#include "animation/MixerScratch.h"
#include "animation/PoseSkeleton.h"
#include "animation/SkeletonPose.h"
#include "animation/SkeletonPoseValue.h"
#include "animation/compressed/SkeletonPoseStore.h"
#include "core/diag/Diagnostics.h"
#include "meta/MetaOperations.h"
#include "playback/PlaybackController.h"
#include "streams/MetaStream.h"

namespace
{
constexpr const char* kPoseBlob2Category = "CompressedSkeletonPoseKeys2";
constexpr std::align_val_t kPoseChannelAlignment{32};
constexpr uint16_t kUnmappedPoseBone = 0xFFFF;

// The 32-bit constants of the absolute rotation components: sqrt 2 / (2^20 - 1), sqrt 2 / (2^22 - 1)
// and 1 / sqrt 2.
constexpr float kPoseRotStepX = 1.34870038e-6f;
constexpr float kPoseRotStepYZ = 3.37174868e-7f;
constexpr float kPoseRotOffset = 0.707106769f;

CSPK2Context::Kind RecordKind(uint32_t record)
{
    const bool rotation = (record & ePoseRecord_Rotation) != 0;
    const bool delta = (record & ePoseRecord_Delta) != 0;
    if (rotation)
        return delta ? CSPK2Context::eKind_DeltaRotation : CSPK2Context::eKind_AbsoluteRotation;
    return delta ? CSPK2Context::eKind_DeltaTranslation : CSPK2Context::eKind_AbsoluteTranslation;
}

uint32_t KindBlockBytes(CSPK2Context::Kind kind)
{
    return kind == CSPK2Context::eKind_AbsoluteTranslation || kind == CSPK2Context::eKind_AbsoluteRotation ? 32 : 16;
}
} // namespace

bool ReadPoseBlob2Layout(const uint8_t* blob, uint32_t size, PoseBlob2Layout& layout)
{
    layout = PoseBlob2Layout();
    if (blob == nullptr || size < PoseBlob2Layout::kHeaderBytes)
        return RefuseData(kPoseBlob2Category, "blob of %u bytes is shorter than its header", size);
    uint16_t bones;
    uint64_t valueBytes;
    std::memcpy(&bones, blob + 76, sizeof(bones));
    std::memcpy(&valueBytes, blob + 80, sizeof(valueBytes));
    if (valueBytes > size - PoseBlob2Layout::kHeaderBytes)
        return RefuseData(kPoseBlob2Category, "value area of %llu bytes passes the blob's end",
                          static_cast<unsigned long long>(valueBytes));
    const uint64_t namesAt = PoseBlob2Layout::kHeaderBytes + valueBytes;
    const uint64_t recordsAt = namesAt + uint64_t{8} * bones;
    if (recordsAt > size)
        return RefuseData(kPoseBlob2Category, "%u bone names pass the blob's end", bones);

    // Every record names a bone of the blob, and the value blocks the records read are stored.
    const uint32_t records = static_cast<uint32_t>((size - recordsAt) / 4);
    int32_t left[4] = {0, 0, 0, 0};
    uint64_t blockBytes = 0;
    for (uint32_t i = 0; i < records; ++i)
    {
        const uint32_t record = LoadPoseBlobU32(blob + recordsAt + 4 * i);
        const uint32_t bone = (record >> ePoseRecord_BoneShift) & ePoseRecord_BoneMask;
        if (bone >= bones)
            return RefuseData(kPoseBlob2Category, "record %u names bone %u of %u", i, bone, bones);
        const CSPK2Context::Kind kind = RecordKind(record);
        if (left[kind] == 0)
        {
            blockBytes += KindBlockBytes(kind);
            left[kind] = 4;
        }
        --left[kind];
    }
    if (blockBytes > valueBytes)
        return RefuseData(kPoseBlob2Category, "the records read %llu value bytes of %llu",
                          static_cast<unsigned long long>(blockBytes), static_cast<unsigned long long>(valueBytes));
    layout.mDuration = LoadPoseBlobF32(blob + 72);
    layout.mBones = bones;
    layout.mValueBytes = static_cast<uint32_t>(valueBytes);
    layout.mNamesAt = static_cast<uint32_t>(namesAt);
    layout.mRecordsAt = static_cast<uint32_t>(recordsAt);
    layout.mRecordCount = records;
    return true;
}

void CSPK2Context::FreeTables()
{
    if (mpChannels != nullptr)
        ::operator delete(static_cast<void*>(mpChannels), kPoseChannelAlignment);
    mpChannels = nullptr;
    mpBoneMap = nullptr;
    mGroupCount = 0;
}

CompressedSkeletonPoseKeys2::CompressedSkeletonPoseKeys2()
{
    mName = Symbol("SkeletonPose");
    SetMixFlags(8);
}

CompressedSkeletonPoseKeys2::CompressedSkeletonPoseKeys2(const CompressedSkeletonPoseKeys2& other)
    : AnimationValueInterfaceBase(other)
{
    CopyPoseBlobInto(*this, other);
}

CompressedSkeletonPoseKeys2::~CompressedSkeletonPoseKeys2()
{
    ReleaseBlob();
}

void CompressedSkeletonPoseKeys2::ReleaseBlob()
{
    delete[] mpOwnedBlob;
    mpOwnedBlob = nullptr;
    mpBlob = nullptr;
    mBlobSize = 0;
}

bool CompressedSkeletonPoseKeys2::Attach(const uint8_t* blob, uint32_t size)
{
    ReleaseBlob();
    if (!ReadPoseBlob2Layout(blob, size, mLayout))
        return false;
    mpBlob = blob;
    mBlobSize = size;
    return true;
}

int32_t CompressedSkeletonPoseKeys2::SerializeData(MetaStream& stream)
{
    if (stream.IsWrite())
    {
        uint32_t size = mBlobSize;
        stream.SerializeUInt32(&size);
        if (size != 0)
            stream.SerializeBytes(const_cast<uint8_t*>(mpBlob), size);
        return eMetaOp_Succeed;
    }
    if (!stream.IsRead())
        return eMetaOp_Fail;
    ReleaseBlob();
    mLayout = PoseBlob2Layout();
    uint32_t size = 0;
    stream.SerializeUInt32(&size);
    if (size == 0 || !stream.CountFits(size, 1))
        return eMetaOp_Fail;
    auto* blob = new (std::nothrow) uint8_t[size];
    if (blob == nullptr)
        return eMetaOp_Fail;
    stream.SerializeBytes(blob, size);
    if (!Attach(blob, size))
    {
        delete[] blob;
        return eMetaOp_Fail;
    }
    mpOwnedBlob = blob;
    return eMetaOp_Succeed;
}

int32_t CompressedSkeletonPoseKeys2::SerializeInAnimation(AnimationValueSerializeContext& context, int32_t)
{
    ReleaseBlob();
    mLayout = PoseBlob2Layout();
    if (context.mpStream == nullptr)
        return eMetaOp_Fail;
    uint32_t size = 0;
    context.mpStream->SerializeUInt32(&size);
    const uint8_t* blob = LoadPoseBlobBytes(context, size, size, kPoseBlob2Category);
    return blob != nullptr && Attach(blob, size) ? eMetaOp_Succeed : eMetaOp_Fail;
}

CSPK2Context* CompressedSkeletonPoseKeys2::FindOrCreateContext(PlaybackController& controller, bool& rebuilt)
{
    const Symbol name = PoseValueContextName(this);
    rebuilt = false;
    if (auto* context = controller.GetObjData<CSPK2Context>(name); context != nullptr && context->mpChannels != nullptr)
        return context;
    auto* context = controller.GetObjData<CSPK2Context>(name);
    const bool created = context == nullptr;
    if (created)
    {
        context = new (std::nothrow) CSPK2Context();
        if (context == nullptr)
            return nullptr;
    }
    const int64_t groups = (mLayout.mBones + 3) / 4;
    const size_t channelBytes = sizeof(PoseChannelGroup) * static_cast<size_t>(groups);
    void* block =
        ::operator new(channelBytes + 8 * static_cast<size_t>(groups) + 32, kPoseChannelAlignment, std::nothrow);
    if (block == nullptr || (created && !controller.AddObjData(name, context)))
    {
        if (block != nullptr)
            ::operator delete(block, kPoseChannelAlignment);
        if (created)
            delete context;
        return nullptr;
    }
    context->mGroupCount = groups;
    context->mpChannels = static_cast<PoseChannelGroup*>(block);
    context->mpBoneMap = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(block) + channelBytes);
    float header[18];
    std::memcpy(header, mpBlob, sizeof(header));
    context->mDeltaTrans.Set(header + 0, header + 3, kPoseDeltaXSteps, kPoseDeltaYZSteps);
    context->mDeltaRot.Set(header + 6, header + 9, kPoseDeltaXSteps, kPoseDeltaYZSteps);
    context->mAbsTrans.Set(header + 12, header + 15, kPoseAbsoluteXSteps, kPoseAbsoluteYZSteps);
    context->mFirstRecord = mLayout.mRecordsAt;
    context->mValuesStart = PoseBlob2Layout::kHeaderBytes;
    rebuilt = true;
    return context;
}

void CompressedSkeletonPoseKeys2::ResetDecoding(CSPK2Context& context) const
{
    context.mNextRecord = context.mFirstRecord;
    context.mNextValue = context.mValuesStart;
    for (int32_t& index : context.mBufferIndex)
        index = 4;
    for (int64_t g = 0; g < context.mGroupCount; ++g)
    {
        PoseChannelGroup& c = context.mpChannels[g];
        for (int32_t lane = 0; lane < 4; ++lane)
        {
            c.mPrevTransTime[lane] = c.mNextTransTime[lane] = -1.0f;
            c.mPrevRotTime[lane] = c.mNextRotTime[lane] = -1.0f;
            for (int32_t i = 0; i < 3; ++i)
                c.mPrevTrans[i][lane] = c.mNextTrans[i][lane] = 0.0f;
            for (int32_t i = 0; i < 3; ++i)
                c.mPrevRot[i][lane] = c.mNextRot[i][lane] = 0.0f;
            c.mPrevRot[3][lane] = c.mNextRot[3][lane] = 1.0f;
        }
    }
}

void CompressedSkeletonPoseKeys2::NextValue(CSPK2Context& context, CSPK2Context::Kind kind, float out[4]) const
{
    int32_t& index = context.mBufferIndex[kind];
    const bool rotation = kind == CSPK2Context::eKind_AbsoluteRotation || kind == CSPK2Context::eKind_DeltaRotation;
    const int32_t buffer = kind == CSPK2Context::eKind_DeltaTranslation || kind == CSPK2Context::eKind_DeltaRotation;
    if (index == 4)
    {
        const uint8_t* block = mpBlob + context.mNextValue;
        context.mNextValue += KindBlockBytes(kind);
        float* rows = rotation ? &context.mRotBuffers[buffer][0][0] : &context.mTransBuffers[buffer][0][0];
        for (int32_t lane = 0; lane < 4; ++lane)
        {
            const uint32_t w0 = LoadPoseBlobU32(block + 4 * lane);
            float v[3] = {0.0f, 0.0f, 0.0f};
            switch (kind)
            {
            case CSPK2Context::eKind_AbsoluteTranslation:
                context.mAbsTrans.Apply(UnpackAbsoluteCodes(w0, LoadPoseBlobU32(block + 16 + 4 * lane)), v);
                break;
            case CSPK2Context::eKind_DeltaTranslation: context.mDeltaTrans.Apply(UnpackDeltaCodes(w0), v); break;
            case CSPK2Context::eKind_DeltaRotation: context.mDeltaRot.Apply(UnpackDeltaCodes(w0), v); break;
            case CSPK2Context::eKind_AbsoluteRotation:
            {
                const PoseKeyCodes q = UnpackAbsoluteCodes(w0, LoadPoseBlobU32(block + 16 + 4 * lane));
                v[0] = static_cast<float>(q.x) * kPoseRotStepX - kPoseRotOffset;
                v[1] = static_cast<float>(q.y) * kPoseRotStepYZ - kPoseRotOffset;
                v[2] = static_cast<float>(q.z) * kPoseRotStepYZ - kPoseRotOffset;
                break;
            }
            }
            for (int32_t c = 0; c < 3; ++c)
                rows[4 * c + lane] = v[c];
            if (rotation)
                rows[12 + lane] = RebuildQuaternionPart(v[0], v[1], v[2]);
        }
        index = 0;
    }
    if (rotation)
        for (int32_t c = 0; c < 4; ++c)
            out[c] = context.mRotBuffers[buffer][c][index];
    else
        for (int32_t c = 0; c < 3; ++c)
            out[c] = context.mTransBuffers[buffer][c][index];
    ++index;
}

void CompressedSkeletonPoseKeys2::ConsumeRecords(CSPK2Context& context, float time) const
{
    const uint32_t end = mLayout.mRecordsAt + 4 * mLayout.mRecordCount;
    while (context.mNextRecord < end)
    {
        const uint32_t record = LoadPoseBlobU32(mpBlob + context.mNextRecord);
        const uint32_t bone = (record >> ePoseRecord_BoneShift) & ePoseRecord_BoneMask;
        PoseChannelGroup& c = context.mpChannels[bone >> 2];
        const int32_t lane = static_cast<int32_t>(bone & 3);
        const float t = static_cast<float>(record & ePoseRecord_TimeMask) / 65535.0f * mLayout.mDuration;
        const CSPK2Context::Kind kind = RecordKind(record);
        float value[4] = {0, 0, 0, 1};
        if ((record & ePoseRecord_Rotation) != 0)
        {
            if (c.mNextRotTime[lane] > time)
                return;
            const bool first = c.mNextRotTime[lane] == -1.0f;
            c.mPrevRotTime[lane] = c.mNextRotTime[lane];
            for (int32_t i = 0; i < 4; ++i)
                c.mPrevRot[i][lane] = c.mNextRot[i][lane];
            c.mNextRotTime[lane] = t;
            NextValue(context, kind, value);
            float rotation[4];
            if (kind == CSPK2Context::eKind_DeltaRotation)
            {
                const float p[4] = {c.mPrevRot[0][lane], c.mPrevRot[1][lane], c.mPrevRot[2][lane], c.mPrevRot[3][lane]};
                ComposePoseDelta(p, value, rotation);
            }
            else
            {
                const uint32_t place = (record >> ePoseRecord_PlaceShift) & 3;
                for (uint32_t i = 0; i < 4; ++i)
                    rotation[i] = value[place ^ i];
            }
            for (int32_t i = 0; i < 4; ++i)
            {
                c.mNextRot[i][lane] = rotation[i];
                if (first)
                    c.mPrevRot[i][lane] = rotation[i];
            }
        }
        else
        {
            if (c.mNextTransTime[lane] > time)
                return;
            const bool first = c.mNextTransTime[lane] == -1.0f;
            c.mPrevTransTime[lane] = c.mNextTransTime[lane];
            for (int32_t i = 0; i < 3; ++i)
                c.mPrevTrans[i][lane] = c.mNextTrans[i][lane];
            c.mNextTransTime[lane] = t;
            NextValue(context, kind, value);
            for (int32_t i = 0; i < 3; ++i)
            {
                const float v =
                    kind == CSPK2Context::eKind_DeltaTranslation ? c.mPrevTrans[i][lane] + value[i] : value[i];
                c.mNextTrans[i][lane] = v;
                if (first)
                    c.mPrevTrans[i][lane] = v;
            }
        }
        context.mNextRecord += 4;
    }
}

namespace
{
// The blend factor of a channel; equal key times give the later key.
float ChannelFraction(float time, float previous, float next)
{
    const float gap = next - previous;
    return gap != 0.0f ? (time - previous) * (1.0f / gap) : 1.0f;
}

void InterpolateChannelGroups(const PoseChannelGroup* channels, int64_t groups, float time, bool mirrored, float* out)
{
    for (int64_t g = 0; g < groups; ++g)
    {
        const PoseChannelGroup& c = channels[g];
        float ut[4];
        float ur[4];
        for (int32_t lane = 0; lane < 4; ++lane)
        {
            ut[lane] = ChannelFraction(time, c.mPrevTransTime[lane], c.mNextTransTime[lane]);
            ur[lane] = ChannelFraction(time, c.mPrevRotTime[lane], c.mNextRotTime[lane]);
        }
        BlendPoseGroup4(&c.mPrevTrans[0][0], &c.mNextTrans[0][0], ut, &c.mPrevRot[0][0], &c.mNextRot[0][0], ur,
                        mirrored, out + 28 * g);
    }
}
} // namespace

void CompressedSkeletonPoseKeys2::ComputeValue(void* pOutput, PlaybackController* pController, float time,
                                               const float* pWeights)
{
    auto* pose = static_cast<SkeletonPose*>(pOutput);
    if (mpBlob == nullptr || pose == nullptr || pController == nullptr || pose->mpSkeleton == nullptr ||
        pose->mpPose == nullptr)
        return;
    if (pWeights == nullptr)
        pWeights = PoseUnitWeights();
    const bool mirrored = pController->mFlags.Test(PlaybackController::eController_Mirrored);
    bool rebuilt = false;
    CSPK2Context* context = FindOrCreateContext(*pController, rebuilt);
    if (context == nullptr)
        return;
    const PoseSkeleton& skeleton = *pose->mpSkeleton;
    if (rebuilt || context->mbMirrored != mirrored || context->mSkeletonSerial != skeleton.GetSerial())
    {
        context->mSkeletonSerial = skeleton.GetSerial();
        context->mbMirrored = mirrored;
        for (int64_t bone = 0; bone < 4 * context->mGroupCount; ++bone)
        {
            int32_t target = -1;
            if (bone < mLayout.mBones)
            {
                uint64_t crc;
                std::memcpy(&crc, mpBlob + mLayout.mNamesAt + 8 * bone, sizeof(crc));
                target = skeleton.FindTargetBone(Symbol(crc), mirrored);
            }
            context->mpBoneMap[bone] = target >= 0 ? static_cast<uint16_t>(target) : kUnmappedPoseBone;
        }
        rebuilt = true;
    }
    if (rebuilt || time < context->mLastSampleTime)
        ResetDecoding(*context);
    context->mLastSampleTime = time;
    ConsumeRecords(*context, time);

    const int64_t groups = context->mGroupCount;
    MixerScratch<float, 4 * 28> rows(static_cast<int32_t>(28 * groups));
    if (groups == 0 || rows.Data() == nullptr)
        return;
    InterpolateChannelGroups(context->mpChannels, groups, time, mirrored, rows.Data());
    const uint16_t* map = context->mpBoneMap;
    StoreDecodedPose(*this, *pose, rows.Data(), static_cast<int32_t>(groups), pWeights, [map](int32_t g, int32_t lane) {
        const uint16_t bone = map[4 * g + lane];
        return bone == kUnmappedPoseBone ? -1 : static_cast<int32_t>(bone);
    });
}
