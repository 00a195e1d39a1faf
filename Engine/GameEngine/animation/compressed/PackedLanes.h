#pragma once

// Four floats as one packed register, for the arithmetic of a rotation key: each lane rounds
// exactly as the same scalar operation would (IEEE division, multiplication and addition are
// correctly rounded per lane, and contraction is off), so a key decoded four lanes at a time keeps
// every bit of the key decoded one component at a time, at a quarter of the divides.

#include <cstdint>
#include <cstring>

using PackedLanes = float __attribute__((vector_size(16)));
using PackedLaneBits = uint32_t __attribute__((vector_size(16)));
using PackedLaneInts = int32_t __attribute__((vector_size(16)));

inline PackedLanes LoadPackedLanes(const float* v)
{
    PackedLanes lanes;
    std::memcpy(&lanes, v, sizeof(lanes));
    return lanes;
}

inline void StorePackedLanes(float* v, PackedLanes lanes)
{
    std::memcpy(v, &lanes, sizeof(lanes));
}

// The lanes whose bit in `keep` is clear become +0.
inline PackedLanes KeepPackedLanes(PackedLanes lanes, PackedLaneBits keep)
{
    return reinterpret_cast<PackedLanes>(reinterpret_cast<PackedLaneBits>(lanes) & keep);
}

// A rotation's four lanes divided by their length, as Quaternion::Normalize does (the same sum
// of squares in the same order, the identity below its threshold), with one packed divide.
inline PackedLanes NormalizeRotationLanes(PackedLanes q)
{
    const PackedLanes squares = q * q;
    const float squared = squares[0] + squares[1] + squares[2] + squares[3];
    if (squared < 1e-20f)
        return PackedLanes{0.0f, 0.0f, 0.0f, 1.0f};
    return q / __builtin_sqrtf(squared);
}
