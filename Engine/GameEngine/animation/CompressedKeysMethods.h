#pragma once

// Loading and sampling of CompressedKeys<T>, included where the instantiations are compiled.

#include <algorithm>
#include <cstring>

#include "animation/AnimatedKeyRules.h"
#include "animation/AnimatedValueSerialize.h"
#include "animation/CompressedKeys.h"
#include "animation/KeyframedValue.h"
#include "animation/compressed/KeyBufferCarving.h"
#include "animation/compressed/PackedResultStore.h"
#include "streams/MetaStream.h"

template <class T>
int32_t CompressedKeys<T>::SerializeKeys(AnimationValueSerializeContext& context)
{
    ReleaseBlocks();
    MetaStream* stream = context.mpStream;
    if (stream == nullptr)
        return kCompressedKeysNoRoom;
    uint16_t count = 0;
    stream->SerializeUInt16(&count);

    T* values = nullptr;
    if (count > 0)
    {
        if constexpr (kCompressedKeysInKeyBuffer<T>)
            values = reinterpret_cast<T*>(ScratchBuffer::Allocate(context, static_cast<int64_t>(count) * sizeof(T)));
        else
            values = static_cast<T*>(AllocateArrayStorage(count, sizeof(T), alignof(T)));
        // No value is built into a block that could not be had.
        if (values == nullptr)
            return kCompressedKeysNoRoom;
    }
    const bool ownsValues = count > 0 && !kCompressedKeysInKeyBuffer<T>;
    auto* times = reinterpret_cast<float*>(ScratchBuffer::Allocate(context, static_cast<int64_t>(count) * 4));
    uint8_t* modes =
        times != nullptr ? ScratchBuffer::Allocate(context, static_cast<int64_t>(ModeBytes(count))) : nullptr;
    if (times == nullptr || modes == nullptr)
    {
        if (ownsValues)
            FreeArrayStorage(values);
        return kCompressedKeysNoRoom;
    }
    std::memset(times, 0, sizeof(float) * count);
    std::memset(modes, 0, ModeBytes(count));
    for (uint16_t i = 0; i < count; ++i)
        ::new (static_cast<void*>(values + i)) T();
    mpValues = values;
    mpTimes = times;
    mpModes = modes;
    mNumKeys = count;
    mOwnership = ownsValues ? eOwnsValues : 0;

    MetaClassDescription* valueType = ::GetMetaClassDescription<T>();
    for (uint16_t i = 0; i < count; ++i)
    {
        SerializeKeyValue(*stream, values + i, valueType);
        stream->SerializeFloat(times + i);
    }
    if (count == 0)
        return 0;
    return static_cast<int32_t>(stream->ReadData(modes, static_cast<uint32_t>(ModeBytes(count))));
}

template <class T>
void CompressedKeys<T>::Store(AnimatedValueOutput<T>& output, const T& value, float contribution)
{
    StorePackedResult(*this, output, value, contribution, &AnimatedKeyRules<T>::Additive);
}

template <class T>
T CompressedKeys<T>::SegmentValue(uint32_t lo, float time) const
{
    using Rules = AnimatedKeyRules<T>;
    const uint32_t hi = lo + 1;
    const T& a = mpValues[lo];
    const T& b = mpValues[hi];
    // Packed keys keep no reciprocal gaps: the segment's is worked out here.
    const float u = (time - mpTimes[lo]) * KeyframedRecipGap(mpTimes[lo], mpTimes[hi]);
    const TangentMode first = GetKeyMode(lo);
    const TangentMode second = GetKeyMode(hi);
    // Only knot to knot is a straight blend: a knot before a stepped key takes the spline.
    if (first == eTangentKnot && second == eTangentKnot)
        return Rules::Interpolate(a, b, u);
    if (first == eTangentStepped)
        return a;
    const T before = first == eTangentFlat     ? b
                     : first == eTangentSmooth ? (lo >= 1 ? mpValues[lo - 1] : a)
                                               : Rules::Reflect(b, a);
    const T after = second == eTangentFlat     ? a
                    : second == eTangentSmooth ? (hi + 1 < mNumKeys ? mpValues[hi + 1] : b)
                                               : Rules::Reflect(a, b);
    return Rules::Spline(before, a, b, after, u);
}

template <class T>
void CompressedKeys<T>::ComputeValue(void* pOutput, PlaybackController*, float time, const float* pContribution)
{
    auto& output = *static_cast<AnimatedValueOutput<T>*>(pOutput);
    const uint32_t n = mNumKeys;
    if (n == 0 || mpValues == nullptr || mpTimes == nullptr || mpModes == nullptr)
    {
        Store(output, AnimatedKeyRules<T>::Zero(), 0.0f);
        return;
    }
    const float contribution = *pContribution;
    // NaN fails the comparison and takes the first key.
    if (n == 1 || !(time >= mpTimes[0]))
    {
        Store(output, mpValues[0], contribution);
        return;
    }
    if (time >= mpTimes[n - 1])
    {
        Store(output, mpValues[n - 1], contribution);
        return;
    }
    // The last key at or before the time among keys 1 .. n-2 (key 0 is at or before it, key n-1
    // after it), by the same search as keyframed tracks.
    const float* after = std::upper_bound(mpTimes + 1, mpTimes + (n - 1), time);
    const auto lo = static_cast<uint32_t>(after - 1 - mpTimes);
    Store(output, SegmentValue(lo, time), contribution);
}
