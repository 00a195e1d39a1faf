#pragma once

// Writes the two blob formats of compressed skeleton pose keys for tests, benchmarks and fuzz
// seeds (the engine only reads them). Values are given as quantised codes; Code() turns a number
// into the code of a range. Header counts can be overridden to make damaged blobs.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/text/Symbol.h"

namespace PoseBlobBuilder
{
using Blob = std::vector<uint8_t>;

inline void PutU32(Blob& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutF32(Blob& b, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    PutU32(b, bits);
}
inline void PutU64(Blob& b, uint64_t v)
{
    PutU32(b, static_cast<uint32_t>(v));
    PutU32(b, static_cast<uint32_t>(v >> 32));
}
inline void SetU32(Blob& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The code of v over [minimum, minimum + range] with `steps` = 2^n - 1, rounded.
inline uint32_t Code(float v, float minimum, float range, uint32_t steps)
{
    if (range == 0.0f)
        return 0;
    const float q = std::round((v - minimum) / range * static_cast<float>(steps));
    return q <= 0.0f ? 0u : (q >= static_cast<float>(steps) ? steps : static_cast<uint32_t>(q));
}

// Three codes of one key of one bone (translation or rotation).
struct Codes
{
    uint32_t x = 0, y = 0, z = 0;
};
inline uint32_t DeltaWord(const Codes& c)
{
    return (c.x & 0x3FF) | ((c.y & 0x7FF) << 10) | ((c.z & 0x7FF) << 21);
}
inline uint32_t AbsoluteLowWord(const Codes& c)
{
    return (c.x & 0x3FF) | ((c.y & 0x7FF) << 10) | ((c.z & 0x7FF) << 21);
}
inline uint32_t AbsoluteHighWord(const Codes& c)
{
    return ((c.x >> 10) & 0x3FF) | (((c.y >> 11) & 0x7FF) << 10) | (((c.z >> 11) & 0x7FF) << 21);
}

// The code of an absolute rotation component of the first format: x over 20 bits, y and z over 22,
// each mapping [-1, 1].
inline uint32_t RotationCode(float v, bool x)
{
    return Code(v, -1.0f, 2.0f, x ? 1048575u : 4194303u);
}

struct BoneKey
{
    Codes mTrans;
    Codes mRot;
};

// The first format: absolute keys and runs of delta keys.
struct Format1
{
    float mDeltaTransMin[3] = {};
    float mDeltaTransRange[3] = {};
    float mDeltaRotMin[3] = {};
    float mDeltaRotRange[3] = {};
    float mAbsTransMin[3] = {};
    float mAbsTransRange[3] = {};
    std::vector<Symbol> mBones;                  // a multiple of 4
    std::vector<float> mTimes;                   // N
    std::vector<int32_t> mRuns = {0};            // R
    std::vector<std::vector<BoneKey>> mAbsolute; // A keys of one code set per bone
    std::vector<std::vector<BoneKey>> mDeltas;   // N - A keys
    // Header overrides (negative: computed).
    int32_t mBoneCountOverride = -1;
    int32_t mAbsoluteCountOverride = -1;
    int32_t mRunCountOverride = -1;

    Blob Write() const
    {
        Blob b;
        for (const float* v :
             {mDeltaTransMin, mDeltaTransRange, mDeltaRotMin, mDeltaRotRange, mAbsTransMin, mAbsTransRange})
        {
            for (int i = 0; i < 3; ++i)
                PutF32(b, v[i]);
            PutF32(b, 0.0f);
        }
        const int32_t bones = static_cast<int32_t>(mBones.size());
        PutU32(b, static_cast<uint32_t>(mBoneCountOverride >= 0 ? mBoneCountOverride : bones));
        PutU32(b, static_cast<uint32_t>(mTimes.size()));
        PutU32(b, static_cast<uint32_t>(mAbsoluteCountOverride >= 0 ? mAbsoluteCountOverride
                                                                    : static_cast<int32_t>(mAbsolute.size())));
        PutU32(b,
               static_cast<uint32_t>(mRunCountOverride >= 0 ? mRunCountOverride : static_cast<int32_t>(mRuns.size())));
        b.resize(128, 0);
        for (const Symbol& name : mBones)
            PutU64(b, name.GetCRC());
        for (const std::vector<BoneKey>& key : mAbsolute)
            for (int32_t g = 0; g < bones / 4; ++g)
            {
                for (int32_t lane = 0; lane < 4; ++lane)
                    PutU32(b, AbsoluteLowWord(key[4 * g + lane].mTrans));
                for (int32_t lane = 0; lane < 4; ++lane)
                    PutU32(b, AbsoluteHighWord(key[4 * g + lane].mTrans));
                for (int32_t lane = 0; lane < 4; ++lane)
                    PutU32(b, AbsoluteLowWord(key[4 * g + lane].mRot));
                for (int32_t lane = 0; lane < 4; ++lane)
                    PutU32(b, AbsoluteHighWord(key[4 * g + lane].mRot));
            }
        for (const std::vector<BoneKey>& key : mDeltas)
            for (int32_t g = 0; g < bones / 4; ++g)
            {
                for (int32_t lane = 0; lane < 4; ++lane)
                    PutU32(b, DeltaWord(key[4 * g + lane].mTrans));
                for (int32_t lane = 0; lane < 4; ++lane)
                    PutU32(b, DeltaWord(key[4 * g + lane].mRot));
            }
        for (float t : mTimes)
            PutF32(b, t);
        for (int32_t run : mRuns)
            PutU32(b, static_cast<uint32_t>(run));
        return b;
    }
};

// The second format: per-channel key records and value blocks laid out in the order a decoder
// reads them.
struct Format2
{
    enum Kind
    {
        eAbsTrans,
        eDeltaTrans,
        eAbsRot,
        eDeltaRot,
    };

    float mDeltaTransMin[3] = {};
    float mDeltaTransRange[3] = {};
    float mDeltaRotMin[3] = {};
    float mDeltaRotRange[3] = {};
    float mAbsTransMin[3] = {};
    float mAbsTransRange[3] = {};
    float mDuration = 1.0f;
    std::vector<Symbol> mBones;

    // Appends a record of `bone` at time code `time` (0-65535 over the duration) with its value's
    // codes; absolute rotations store c0, c1, c2 and place the rebuilt part by `place`.
    void Key(uint32_t bone, bool rotation, bool delta, uint32_t time, const Codes& value, uint32_t place = 0)
    {
        mRecords.push_back((time & 0xFFFF) | ((bone & 0xFFF) << 16) | ((place & 3) << 28) | (rotation ? 1u << 30 : 0u) |
                           (delta ? 1u << 31 : 0u));
        const Kind kind = rotation ? (delta ? eDeltaRot : eAbsRot) : (delta ? eDeltaTrans : eAbsTrans);
        const bool wide = kind == eAbsTrans || kind == eAbsRot;
        if (mUsed[kind] % 4 == 0)
        {
            mBlockAt[kind] = mValues.size();
            mValues.resize(mValues.size() + (wide ? 32 : 16), 0);
        }
        const size_t lane = mUsed[kind] % 4;
        ++mUsed[kind];
        if (wide)
        {
            SetU32(mValues, mBlockAt[kind] + 4 * lane, AbsoluteLowWord(value));
            SetU32(mValues, mBlockAt[kind] + 16 + 4 * lane, AbsoluteHighWord(value));
        }
        else
        {
            SetU32(mValues, mBlockAt[kind] + 4 * lane, DeltaWord(value));
        }
    }
    // The code of a component of an absolute rotation (c0 over 20 bits, c1 and c2 over 22).
    static uint32_t RotationCode(float v, bool first)
    {
        return first ? Code(v, -0.707106769f, 2 * 0.707106769f, 1048575u)
                     : Code(v, -0.707106769f, 2 * 0.707106769f, 4194303u);
    }

    Blob Write(int64_t valueBytesOverride = -1) const
    {
        Blob b;
        for (const float* v :
             {mDeltaTransMin, mDeltaTransRange, mDeltaRotMin, mDeltaRotRange, mAbsTransMin, mAbsTransRange})
            for (int i = 0; i < 3; ++i)
                PutF32(b, v[i]);
        PutF32(b, mDuration);
        const uint16_t bones = static_cast<uint16_t>(mBones.size());
        b.push_back(static_cast<uint8_t>(bones));
        b.push_back(static_cast<uint8_t>(bones >> 8));
        b.resize(80, 0);
        PutU64(b, valueBytesOverride >= 0 ? static_cast<uint64_t>(valueBytesOverride) : mValues.size());
        b.resize(96, 0);
        b.insert(b.end(), mValues.begin(), mValues.end());
        for (const Symbol& name : mBones)
            PutU64(b, name.GetCRC());
        for (uint32_t record : mRecords)
            PutU32(b, record);
        return b;
    }

    std::vector<uint32_t> mRecords;
    Blob mValues;
    size_t mUsed[4] = {};
    size_t mBlockAt[4] = {};
};
} // namespace PoseBlobBuilder
