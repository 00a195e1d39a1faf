#include "animation/compressed/PackedVertexKeys.h"

#include <cstring>
#include <utility>

#include "animation/AnimationValueInterfaceBase.h"
#include "animation/compressed/PackedStreamLoad.h"
#include "animation/compressed/VertexRunDecoders.h"
#include "containers/DArray.h"
#include "streams/MetaStream.h"

namespace
{

constexpr uint32_t kVertexStride = PackedVertexKeys::kFloatsPerVertex * sizeof(float);

} // namespace

PackedVertexKeys::PackedVertexKeys(const PackedVertexKeys& other)
    : mKind(other.mKind), mTimes(other.mTimes), mValues(other.mValues), mKeyCount(other.mKeyCount),
      mVertexCount(other.mVertexCount), mDecodedKey(other.mDecodedKey)
{
    const int64_t floats = static_cast<int64_t>(mVertexCount) * kFloatsPerVertex;
    if (mKeyCount == 0 || other.mpKeyA == nullptr || floats == 0)
        return;
    mpKeyA = static_cast<float*>(AllocateArrayStorage(floats, sizeof(float), alignof(float)));
    mpKeyB = static_cast<float*>(AllocateArrayStorage(floats, sizeof(float), alignof(float)));
    if (mpKeyA == nullptr || mpKeyB == nullptr || mValues.HasError() || mTimes.HasError())
    {
        ReleaseKeys();
        mKeyCount = 0;
        return;
    }
    std::memcpy(mpKeyA, other.mpKeyA, sizeof(float) * static_cast<size_t>(floats));
    std::memcpy(mpKeyB, other.mpKeyB, sizeof(float) * static_cast<size_t>(floats));
}

void PackedVertexKeys::ReleaseKeys()
{
    FreeArrayStorage(mpKeyA);
    FreeArrayStorage(mpKeyB);
    mpKeyA = nullptr;
    mpKeyB = nullptr;
}

void PackedVertexKeys::DecodeKey(float* into, const float* previous)
{
    auto* out = reinterpret_cast<uint8_t*>(into);
    const auto* bases = reinterpret_cast<const uint8_t*>(previous);
    if (mKind == Kind::ePositions)
    {
        if (previous == nullptr)
            DecodeVector3Deltas(out, mVertexCount, kVertexStride, mValues);
        else
            DecodeVector3Offsets(out, bases, mVertexCount, kVertexStride, kVertexStride, mValues);
    }
    else
    {
        if (previous == nullptr)
            DecodeSphericalDeltas(out, mVertexCount, kVertexStride, mValues);
        else
            DecodeNormalOffsets(out, bases, mVertexCount, kVertexStride, kVertexStride, mValues);
    }
}

void PackedVertexKeys::ResetDecoder()
{
    mDecodedKey = 0;
    mValues.SetReadPosition(0);
    if (mKeyCount == 0)
        return;
    DecodeKey(mpKeyA, nullptr);
    if (mKeyCount >= 2)
        DecodeKey(mpKeyB, mpKeyA);
}

bool PackedVertexKeys::Prepare()
{
    ReleaseKeys();
    const int64_t floats = static_cast<int64_t>(mVertexCount) * kFloatsPerVertex;
    if (mKeyCount > 0 && floats > 0)
    {
        mpKeyA = static_cast<float*>(AllocateArrayStorage(floats, sizeof(float), alignof(float)));
        mpKeyB = static_cast<float*>(AllocateArrayStorage(floats, sizeof(float), alignof(float)));
        if (mpKeyA == nullptr || mpKeyB == nullptr)
        {
            ReleaseKeys();
            mKeyCount = 0;
            return false;
        }
        std::memset(mpKeyA, 0, sizeof(float) * floats);
        std::memset(mpKeyB, 0, sizeof(float) * floats);
    }
    else
        mKeyCount = 0;
    // Every key once: a stream that ends early or is malformed leaves no keys.
    ResetDecoder();
    for (uint32_t key = 2; key < mKeyCount && !mValues.HasError(); ++key)
    {
        std::swap(mpKeyA, mpKeyB);
        DecodeKey(mpKeyB, mpKeyA);
    }
    const bool good = mTimes.CheckKeys(mKeyCount) && !mValues.HasError();
    if (!good)
    {
        ReleaseKeys();
        mKeyCount = 0;
    }
    ResetDecoder();
    return good;
}

bool PackedVertexKeys::Load(AnimationValueSerializeContext& context)
{
    ReleaseKeys();
    mKeyCount = 0;
    if (context.mpStream == nullptr || !LoadPackedStream(context, mValues, PackedCountForm::eUInt16))
        return false;
    uint16_t keys = 0;
    uint16_t vertices = 0;
    context.mpStream->SerializeUInt16(&keys);
    context.mpStream->SerializeUInt16(&vertices);
    if (!mTimes.Load(context))
        return false;
    mKeyCount = keys;
    mVertexCount = vertices;
    Prepare();
    return true;
}

bool PackedVertexKeys::Attach(const uint8_t* values, uint32_t valueBytes, uint16_t keyCount, uint16_t vertexCount,
                              const uint8_t* times, uint32_t timeBytes)
{
    mValues.Attach(values, valueBytes);
    mTimes.Attach(times, timeBytes);
    mKeyCount = keyCount;
    mVertexCount = vertexCount;
    return Prepare();
}

bool PackedVertexKeys::Sample(float time, float* out)
{
    if (mKeyCount == 0)
        return false;
    const size_t floats = static_cast<size_t>(mVertexCount) * kFloatsPerVertex;
    const PackedKeySegment segment = mTimes.StepTo(time, mKeyCount);
    const int32_t key = segment.mKey;
    if (key < mDecodedKey)
        ResetDecoder();
    while (mDecodedKey < key && mDecodedKey + 2 < mKeyCount)
    {
        std::swap(mpKeyA, mpKeyB);
        DecodeKey(mpKeyB, mpKeyA);
        ++mDecodedKey;
    }
    if (key + 1 >= mKeyCount)
    {
        std::memcpy(out, mKeyCount >= 2 ? mpKeyB : mpKeyA, sizeof(float) * floats);
        return true;
    }
    const float u = segment.Parameter(time);
    for (size_t i = 0; i < floats; ++i)
        out[i] = mpKeyA[i] + (mpKeyB[i] - mpKeyA[i]) * u;
    return true;
}
