#pragma once

// The packed fields that both skeleton pose key formats share: a 32-bit word holds a 10-bit x and
// 11-bit y and z (delta keys); two words together hold a 20-bit x and 22-bit y and z (absolute
// keys, the second word carrying the high parts). Blob words are little-endian and read in place.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/math/Quaternion.h"

inline uint32_t LoadPoseBlobU32(const uint8_t* at)
{
    uint32_t v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}

inline float LoadPoseBlobF32(const uint8_t* at)
{
    float v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}

struct PoseKeyCodes
{
    uint32_t x, y, z;
};

inline PoseKeyCodes UnpackDeltaCodes(uint32_t w)
{
    return {w & 0x3FFu, (w >> 10) & 0x7FFu, (w >> 21) & 0x7FFu};
}

inline PoseKeyCodes UnpackAbsoluteCodes(uint32_t w0, uint32_t w1)
{
    return {(w0 & 0x3FFu) | ((w1 & 0x3FFu) << 10), ((w0 >> 10) & 0x7FFu) | (((w1 >> 10) & 0x7FFu) << 11),
            ((w0 >> 21) & 0x7FFu) | (((w1 >> 21) & 0x7FFu) << 11)};
}

// Per-component scales of a quantised range: range / (2^n - 1), the range divided first.
struct PoseKeyScale
{
    float mMin[3];
    float mStep[3];

    void Set(const float* minimum, const float* range, float xSteps, float yzSteps)
    {
        for (int i = 0; i < 3; ++i)
            mMin[i] = minimum[i];
        mStep[0] = range[0] / xSteps;
        mStep[1] = range[1] / yzSteps;
        mStep[2] = range[2] / yzSteps;
    }
    void Apply(const PoseKeyCodes& q, float out[3]) const
    {
        out[0] = static_cast<float>(q.x) * mStep[0] + mMin[0];
        out[1] = static_cast<float>(q.y) * mStep[1] + mMin[1];
        out[2] = static_cast<float>(q.z) * mStep[2] + mMin[2];
    }
};

inline constexpr float kPoseDeltaXSteps = 1023.0f;
inline constexpr float kPoseDeltaYZSteps = 2047.0f;
inline constexpr float kPoseAbsoluteXSteps = 1048575.0f;
inline constexpr float kPoseAbsoluteYZSteps = 4194303.0f;

// The fourth component of a unit quaternion from the other three.
inline float RebuildQuaternionPart(float a, float b, float c)
{
    const float s = 1.0f - a * a - b * b - c * c;
    return std::sqrt(s > 0.0f ? s : 0.0f);
}

// previous x delta, the previous rotation on the left; not renormalised.
inline void ComposePoseDelta(const float p[4], const float d[4], float out[4])
{
    out[0] = p[3] * d[0] + p[0] * d[3] + p[1] * d[2] - p[2] * d[1];
    out[1] = p[3] * d[1] - p[0] * d[2] + p[1] * d[3] + p[2] * d[0];
    out[2] = p[3] * d[2] + p[0] * d[1] - p[1] * d[0] + p[2] * d[3];
    out[3] = p[3] * d[3] - p[0] * d[0] - p[1] * d[1] - p[2] * d[2];
}

// The rotation of one lane between two keys: a sign-aligned blend at u divided by its length. The
// four components of each key lie `stride` floats apart.
inline void BlendPoseLaneRotation(const float* a, const float* b, int32_t stride, float u, float out[4])
{
    float dot = 0.0f;
    for (int32_t c = 0; c < 4; ++c)
        dot += a[c * stride] * b[c * stride];
    const float s = dot >= 0.0f ? u : -u;
    float length = 0.0f;
    for (int32_t c = 0; c < 4; ++c)
    {
        out[c] = a[c * stride] * (1.0f - u) + b[c * stride] * s;
        length += out[c] * out[c];
    }
    const float inverse = length > 0.0f ? 1.0f / std::sqrt(length) : 0.0f;
    for (int32_t c = 0; c < 4; ++c)
        out[c] *= inverse;
}

// Writes a lane's rotation into pose rows (rotation rows from `rows`), mirrored on demand: a
// mirrored pose negates translation x and rotation y and z.
inline void StorePoseLaneRotation(float* rows, int32_t lane, const float r[4], bool mirrored)
{
    const float m = mirrored ? -1.0f : 1.0f;
    rows[lane] *= m;
    rows[12 + lane] = r[0];
    rows[16 + lane] = r[1] * m;
    rows[20 + lane] = r[2] * m;
    rows[24 + lane] = r[3];
}
