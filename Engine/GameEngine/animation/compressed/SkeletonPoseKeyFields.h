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

// One group of four bones between two keys, into seven rows of four lanes: translations lerped
// at ut, rotations blended at ur on the side of the first key and divided by their length (a zero
// blend stays zero); mirrored rows negate translation x and rotation y and z. Each input is rows of
// four lanes (translation x, y, z; rotation x, y, z, w), so both key layouts share it.
inline void BlendPoseGroup4(const float* aTrans, const float* bTrans, const float ut[4], const float* aRot,
                            const float* bRot, const float ur[4], bool mirrored, float* out)
{
    const float m = mirrored ? -1.0f : 1.0f;
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t lane = 0; lane < 4; ++lane)
            out[4 * c + lane] = aTrans[4 * c + lane] + ut[lane] * (bTrans[4 * c + lane] - aTrans[4 * c + lane]);
    float dot[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t lane = 0; lane < 4; ++lane)
            dot[lane] += aRot[4 * c + lane] * bRot[4 * c + lane];
    float s[4];
    for (int32_t lane = 0; lane < 4; ++lane)
        s[lane] = dot[lane] >= 0.0f ? ur[lane] : -ur[lane];
    float length[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float r[4][4];
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t lane = 0; lane < 4; ++lane)
        {
            r[c][lane] = aRot[4 * c + lane] * (1.0f - ur[lane]) + bRot[4 * c + lane] * s[lane];
            length[lane] += r[c][lane] * r[c][lane];
        }
    const float signs[4] = {1.0f, m, m, 1.0f};
    for (int32_t lane = 0; lane < 4; ++lane)
    {
        const float inverse = length[lane] > 0.0f ? 1.0f / std::sqrt(length[lane]) : 0.0f;
        out[lane] *= m;
        for (int32_t c = 0; c < 4; ++c)
            out[12 + 4 * c + lane] = r[c][lane] * inverse * signs[c];
    }
}
