#include "animation/compressed/CompressedSkeletonPoseKeys.h"

#include <cstring>
#include <new>

#include "animation/MixerScratch.h"
#include "animation/PoseSkeleton.h"
#include "animation/SkeletonPose.h"
#include "animation/SkeletonPoseValue.h"
#include "animation/compressed/KeyBufferCarving.h"
#include "animation/compressed/SkeletonPoseKeyFields.h"
#include "animation/compressed/SkeletonPoseStore.h"
#include "core/diag/Diagnostics.h"
#include "meta/MetaOperations.h"
#include "playback/PlaybackController.h"
#include "streams/MetaStream.h"

namespace
{
constexpr const char* kPoseBlobCategory = "CompressedSkeletonPoseKeys";
constexpr std::align_val_t kPoseWindowAlignment{32};

int32_t LoadPoseBlobI32(const uint8_t* at)
{
    return static_cast<int32_t>(LoadPoseBlobU32(at));
}

// The delta translation, delta rotation and absolute translation scales of the header.
struct PoseBlobScales
{
    PoseKeyScale mDeltaTrans;
    PoseKeyScale mDeltaRot;
    PoseKeyScale mAbsTrans;

    explicit PoseBlobScales(const uint8_t* blob)
    {
        float header[24];
        std::memcpy(header, blob, sizeof(header));
        mDeltaTrans.Set(header + 0, header + 4, kPoseDeltaXSteps, kPoseDeltaYZSteps);
        mDeltaRot.Set(header + 8, header + 12, kPoseDeltaXSteps, kPoseDeltaYZSteps);
        mAbsTrans.Set(header + 16, header + 20, kPoseAbsoluteXSteps, kPoseAbsoluteYZSteps);
    }
};
} // namespace

bool ReadPoseBlobLayout(const uint8_t* blob, uint32_t size, PoseBlobLayout& layout)
{
    layout = PoseBlobLayout();
    if (blob == nullptr || size < PoseBlobLayout::kHeaderBytes)
        return RefuseData(kPoseBlobCategory, "blob of %u bytes is shorter than its header", size);
    const int32_t bones = LoadPoseBlobI32(blob + 96);
    const int32_t keys = LoadPoseBlobI32(blob + 100);
    const int32_t absolute = LoadPoseBlobI32(blob + 104);
    const int32_t runs = LoadPoseBlobI32(blob + 108);
    if (bones < 0 || bones % 4 != 0 || bones > 65536)
        return RefuseData(kPoseBlobCategory, "bone count %d is not a multiple of 4 in range", bones);
    if (keys < 0 || absolute < 0 || absolute > keys)
        return RefuseData(kPoseBlobCategory, "%d absolute keys do not fit %d keys", absolute, keys);
    if (runs < 1)
        return RefuseData(kPoseBlobCategory, "run count %d is below 1", runs);
    const int64_t absoluteAt = PoseBlobLayout::kHeaderBytes + int64_t{8} * bones;
    const int64_t deltaAt = absoluteAt + int64_t{16} * bones * absolute;
    const int64_t timesAt = deltaAt + int64_t{8} * bones * (keys - absolute);
    const int64_t runsAt = timesAt + int64_t{4} * keys;
    const int64_t end = runsAt + int64_t{4} * runs;
    if (end > size)
        return RefuseData(kPoseBlobCategory, "parts end at byte %lld of a %u-byte blob", static_cast<long long>(end),
                          size);

    // Walk the key order once: every key it reads must be stored.
    int32_t due = LoadPoseBlobI32(blob + runsAt);
    int32_t run = 0;
    int64_t absoluteRead = 0;
    int64_t deltaRead = 0;
    for (int32_t r = 0; r < runs; ++r)
        if (LoadPoseBlobI32(blob + runsAt + 4 * r) < 0)
            return RefuseData(kPoseBlobCategory, "run %d has a negative length", r);
    for (int32_t key = 0; key < keys; ++key)
    {
        if (due == 0)
        {
            ++absoluteRead;
            if (++run < runs)
                due = LoadPoseBlobI32(blob + runsAt + 4 * run);
        }
        else
        {
            ++deltaRead;
            --due;
        }
    }
    if (absoluteRead > absolute || deltaRead > keys - absolute)
        return RefuseData(kPoseBlobCategory, "the runs read %lld absolute and %lld delta keys of %d and %d",
                          static_cast<long long>(absoluteRead), static_cast<long long>(deltaRead), absolute,
                          keys - absolute);
    layout.mBones = bones;
    layout.mKeys = keys;
    layout.mAbsolute = absolute;
    layout.mRuns = runs;
    layout.mAbsoluteAt = static_cast<uint32_t>(absoluteAt);
    layout.mDeltaAt = static_cast<uint32_t>(deltaAt);
    layout.mTimesAt = static_cast<uint32_t>(timesAt);
    layout.mRunsAt = static_cast<uint32_t>(runsAt);
    return true;
}

void CompressedSkeletonPoseContext::FreeTables()
{
    if (mpKeyWindow != nullptr)
        ::operator delete(static_cast<void*>(mpKeyWindow), kPoseWindowAlignment);
    mpKeyWindow = nullptr;
    mpTargetBones = nullptr;
    mpSourceGroups = nullptr;
    mUsedBones = 0;
}

uint8_t* DuplicatePoseBlob(const uint8_t* blob, uint32_t size)
{
    if (blob == nullptr || size == 0)
        return nullptr;
    auto* copy = new (std::nothrow) uint8_t[size];
    if (copy != nullptr)
        std::memcpy(copy, blob, size);
    return copy;
}

CompressedSkeletonPoseKeys::CompressedSkeletonPoseKeys(const CompressedSkeletonPoseKeys& other)
    : AnimationValueInterfaceBase(other)
{
    CopyPoseBlobInto(*this, other);
}

CompressedSkeletonPoseKeys::~CompressedSkeletonPoseKeys()
{
    delete[] mpOwnedBlob;
}

bool CompressedSkeletonPoseKeys::Attach(const uint8_t* blob, uint32_t size)
{
    mpBlob = nullptr;
    mBlobSize = 0;
    if (!ReadPoseBlobLayout(blob, size, mLayout))
        return false;
    mpBlob = blob;
    mBlobSize = size;
    return true;
}

uint8_t* LoadPoseBlobBytes(AnimationValueSerializeContext& context, uint32_t size, int64_t reserved,
                           const char* category)
{
    uint8_t* bytes = ScratchBuffer::Allocate(context, reserved);
    if (bytes == nullptr)
        return RefuseDataWith<uint8_t*>(nullptr, category, "the key buffer cannot hold %u bytes", size);
    std::memset(bytes, 0, size);
    if (size > 0 && context.mpStream->ReadData(bytes, size) != size)
        return RefuseDataWith<uint8_t*>(nullptr, category, "the stream ends inside the %u-byte blob", size);
    return bytes;
}

int32_t CompressedSkeletonPoseKeys::SerializeInAnimation(AnimationValueSerializeContext& context, int32_t)
{
    mpBlob = nullptr;
    mBlobSize = 0;
    mLayout = PoseBlobLayout();
    if (context.mpStream == nullptr)
        return eMetaOp_Fail;
    int32_t size = 0;
    context.mpStream->SerializeInt32(&size);
    if (size < 0)
        return RefuseDataWith(eMetaOp_Fail, kPoseBlobCategory, "negative blob size %d", size);
    // Read in place with four-lane loads: the blob starts on a 32-byte boundary and takes whole blocks.
    ScratchBuffer::AlignTo32(context);
    const uint32_t bytes = static_cast<uint32_t>(size);
    const uint8_t* blob = LoadPoseBlobBytes(context, bytes, (int64_t{size} + 31) & ~int64_t{31}, kPoseBlobCategory);
    return blob != nullptr && Attach(blob, bytes) ? eMetaOp_Succeed : eMetaOp_Fail;
}

Symbol CompressedSkeletonPoseKeys::BoneName(int32_t bone) const
{
    uint64_t crc;
    std::memcpy(&crc, mpBlob + PoseBlobLayout::kHeaderBytes + 8 * bone, sizeof(crc));
    return Symbol(crc);
}

bool CompressedSkeletonPoseKeys::BuildContext(CompressedSkeletonPoseContext& context, const SkeletonPose& pose,
                                              bool mirrored) const
{
    context.FreeTables();
    context.mSkeletonSerial = pose.mpSkeleton->GetSerial();
    context.mbMirrored = mirrored;
    context.mDecodedKey = CompressedSkeletonPoseContext::kNotDecoded;
    const PoseSkeleton& skeleton = *pose.mpSkeleton;
    const float* mask = pose.mpBoneWeights != nullptr ? pose.mpBoneWeights : PoseUnitWeights();

    // One pass to count the used groups, one to fill them.
    int32_t used = 0;
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        int32_t group = -1;
        for (int32_t bone = 0; bone < mLayout.mBones; ++bone)
        {
            int32_t target = skeleton.FindTargetBone(BoneName(bone), mirrored);
            if (target >= pose.mBoneCapacity || (target >= 0 && !(mask[target] > 0.0f)))
                target = -1;
            if (pass == 0)
            {
                if (target >= 0 && bone / 4 != group)
                {
                    group = bone / 4;
                    ++used;
                }
                continue;
            }
            if (target >= 0 && bone / 4 != group)
            {
                // A new used group: all four lanes start unwritten.
                group = bone / 4;
                const int32_t slot = used++;
                context.mpSourceGroups[slot] = static_cast<uint16_t>(4 * group);
                for (int32_t lane = 0; lane < 4; ++lane)
                    context.mpTargetBones[4 * slot + lane] = -1;
            }
            if (target >= 0)
                context.mpTargetBones[4 * (used - 1) + (bone & 3)] = static_cast<int16_t>(target);
        }
        if (pass == 1 || used == 0)
            break;
        const size_t windowBytes = sizeof(float) * 4 * 28 * static_cast<size_t>(used);
        const size_t bytes = windowBytes + sizeof(int16_t) * 4 * used + sizeof(uint16_t) * used;
        void* block = ::operator new(bytes, kPoseWindowAlignment, std::nothrow);
        if (block == nullptr)
            return false;
        std::memset(block, 0, bytes);
        context.mpKeyWindow = static_cast<float*>(block);
        context.mpTargetBones = reinterpret_cast<int16_t*>(static_cast<uint8_t*>(block) + windowBytes);
        context.mpSourceGroups = reinterpret_cast<uint16_t*>(context.mpTargetBones + 4 * used);
        context.mUsedBones = 4 * used;
        used = 0;
    }
    return true;
}

CompressedSkeletonPoseContext* CompressedSkeletonPoseKeys::FindOrBuildContext(PlaybackController& controller,
                                                                              const SkeletonPose& pose, bool mirrored)
{
    const Symbol name = PoseValueContextName(this);
    auto* context = controller.GetObjData<CompressedSkeletonPoseContext>(name);
    if (context == nullptr)
    {
        context = new CompressedSkeletonPoseContext();
        if (context == nullptr)
            return nullptr;
        if (!BuildContext(*context, pose, mirrored) || !controller.AddObjData(name, context))
        {
            delete context;
            return nullptr;
        }
        return context;
    }
    if (context->mbMirrored != mirrored || context->mSkeletonSerial != pose.mpSkeleton->GetSerial())
        if (!BuildContext(*context, pose, mirrored))
            return nullptr;
    return context;
}

void CompressedSkeletonPoseKeys::ResetDecoding(CompressedSkeletonPoseContext& context) const
{
    context.mDecodedKey = -1;
    context.mWindowHead = 0;
    context.mRunIndex = 0;
    context.mAbsoluteDecoded = 0;
    context.mDeltaDecoded = 0;
    context.mDeltaKeysDue = LoadPoseBlobI32(mpBlob + mLayout.mRunsAt);
    SkeletonPose::SetIdentityRows(context.Slot(0), context.mUsedBones);
}

void CompressedSkeletonPoseKeys::DecodeNextKey(CompressedSkeletonPoseContext& context) const
{
    context.mWindowHead = (context.mWindowHead + 1) & 3;
    const int32_t key = ++context.mDecodedKey;
    float* slot = context.Slot(context.mWindowHead);
    const float* previous = context.Slot(context.mWindowHead - 1);
    const size_t slotBytes = sizeof(float) * 7 * context.mUsedBones;
    const int32_t groups = context.mUsedBones / 4;
    const PoseBlobScales scales(mpBlob);

    if (key >= mLayout.mKeys)
    {
        std::memcpy(slot, previous, slotBytes);
    }
    else if (context.mDeltaKeysDue == 0)
    {
        const uint8_t* record = mpBlob + mLayout.mAbsoluteAt + int64_t{16} * mLayout.mBones * context.mAbsoluteDecoded;
        for (int32_t u = 0; u < groups; ++u)
        {
            const uint8_t* words = record + 16 * context.mpSourceGroups[u];
            float* rows = slot + 28 * u;
            for (int32_t lane = 0; lane < 4; ++lane)
            {
                const uint32_t w0 = LoadPoseBlobU32(words + 4 * lane);
                const uint32_t w1 = LoadPoseBlobU32(words + 16 + 4 * lane);
                const uint32_t w2 = LoadPoseBlobU32(words + 32 + 4 * lane);
                const uint32_t w3 = LoadPoseBlobU32(words + 48 + 4 * lane);
                float t[3];
                scales.mAbsTrans.Apply(UnpackAbsoluteCodes(w0, w1), t);
                const PoseKeyCodes r = UnpackAbsoluteCodes(w2, w3);
                const float rx = static_cast<float>(r.x) * 2.0f / kPoseAbsoluteXSteps - 1.0f;
                const float ry = static_cast<float>(r.y) * 2.0f / kPoseAbsoluteYZSteps - 1.0f;
                const float rz = static_cast<float>(r.z) * 2.0f / kPoseAbsoluteYZSteps - 1.0f;
                const float values[7] = {t[0], t[1], t[2], rx, ry, rz, RebuildQuaternionPart(rx, ry, rz)};
                for (int32_t row = 0; row < 7; ++row)
                    rows[4 * row + lane] = values[row];
            }
        }
        ++context.mAbsoluteDecoded;
        if (++context.mRunIndex < mLayout.mRuns)
            context.mDeltaKeysDue = LoadPoseBlobI32(mpBlob + mLayout.mRunsAt + 4 * context.mRunIndex);
    }
    else
    {
        const uint8_t* record = mpBlob + mLayout.mDeltaAt + int64_t{8} * mLayout.mBones * context.mDeltaDecoded;
        for (int32_t u = 0; u < groups; ++u)
        {
            const uint8_t* words = record + 8 * context.mpSourceGroups[u];
            float* rows = slot + 28 * u;
            const float* before = previous + 28 * u;
            for (int32_t lane = 0; lane < 4; ++lane)
            {
                float t[3];
                float d[4];
                scales.mDeltaTrans.Apply(UnpackDeltaCodes(LoadPoseBlobU32(words + 4 * lane)), t);
                scales.mDeltaRot.Apply(UnpackDeltaCodes(LoadPoseBlobU32(words + 16 + 4 * lane)), d);
                d[3] = RebuildQuaternionPart(d[0], d[1], d[2]);
                const float p[4] = {before[12 + lane], before[16 + lane], before[20 + lane], before[24 + lane]};
                float q[4];
                ComposePoseDelta(p, d, q);
                for (int32_t c = 0; c < 3; ++c)
                    rows[4 * c + lane] = before[4 * c + lane] + t[c];
                for (int32_t c = 0; c < 4; ++c)
                    rows[12 + 4 * c + lane] = q[c];
            }
        }
        ++context.mDeltaDecoded;
        --context.mDeltaKeysDue;
    }
    if (key == 0)
        for (int32_t other = 1; other < 4; ++other)
            std::memcpy(context.Slot(context.mWindowHead + other), slot, slotBytes);
}

namespace
{
// Lane by lane between two decoded keys: translations linearly, rotations by a sign-aligned
// normalised blend; mirrored rows negate translation x and rotation y and z.
void BlendPoseKeyRows(const float* a, const float* b, float u, bool mirrored, int32_t groups, float* out)
{
    const float lanes[4] = {u, u, u, u};
    for (int32_t g = 0; g < groups; ++g)
        BlendPoseGroup4(a + 28 * g, b + 28 * g, lanes, a + 28 * g + 12, b + 28 * g + 12, lanes, mirrored, out + 28 * g);
}
} // namespace

void CompressedSkeletonPoseKeys::ComputeValue(void* pOutput, PlaybackController* pController, float time,
                                              const float* pWeights)
{
    auto* pose = static_cast<SkeletonPose*>(pOutput);
    if (mpBlob == nullptr || mLayout.mKeys == 0 || pose == nullptr || pController == nullptr ||
        pose->mpSkeleton == nullptr || pose->mpPose == nullptr)
        return;
    if (pWeights == nullptr)
        pWeights = PoseUnitWeights();
    const bool mirrored = pController->mFlags.Test(PlaybackController::eController_Mirrored);
    CompressedSkeletonPoseContext* context = FindOrBuildContext(*pController, *pose, mirrored);
    if (context == nullptr || context->mUsedBones == 0)
        return;

    const uint8_t* times = mpBlob + mLayout.mTimesAt;
    int32_t lo = 0;
    int32_t hi = mLayout.mKeys - 1;
    while (hi - lo > 1)
    {
        const int32_t mid = (lo + hi) / 2;
        if (time >= LoadPoseBlobF32(times + 4 * mid))
            lo = mid;
        else
            hi = mid;
    }
    const float t0 = LoadPoseBlobF32(times + 4 * lo);
    const float t1 = LoadPoseBlobF32(times + 4 * hi);
    const int32_t target = hi + 1;
    if (target < context->mDecodedKey)
        ResetDecoding(*context);
    while (context->mDecodedKey < target)
        DecodeNextKey(*context);

    const float u = t1 - t0 - 0.000001f >= 0.0f ? (time - t0) / (t1 - t0) : 0.0f;
    const int32_t groups = context->mUsedBones / 4;
    MixerScratch<float, 4 * 28> rows(28 * groups);
    if (rows.Data() == nullptr)
        return;
    BlendPoseKeyRows(context->Slot(context->mWindowHead - 2), context->Slot(context->mWindowHead - 1), u, mirrored,
                     groups, rows.Data());
    const int16_t* targets = context->mpTargetBones;
    StoreDecodedPose(*this, *pose, rows.Data(), groups, pWeights,
                     [targets](int32_t g, int32_t lane) { return static_cast<int32_t>(targets[4 * g + lane]); });
}
