#pragma once

// Second-order spherical-harmonic lighting sets (nine coefficients, each an r, g, b, a colour of
// four floats, coefficient-major: 36 floats). Lights without a slot of their own are folded into
// such a set per object or per view; one dominant light can be pulled back out of it. The
// functions allocate nothing, keep no state and run on any thread.
//
// Coefficient order: constant; y, z, x; x*y, y*z, 3*z*z - 1, x*z, x*x - y*y. The basis weights fold
// the basis normalisation and the clamped-cosine lobe into one factor per coefficient, so adding a
// light and evaluating a set use the same numbers. The wrap factor w widens the lobe: the bands
// weigh 1 + w/2, 2/3 - w/6 and (1 - w)/4.

#include "core/math/Vector3.h"

inline constexpr int kSHCoefficientCount = 9;
inline constexpr int kSHChannelCount = 4;
inline constexpr int kSHFloatCount = kSHCoefficientCount * kSHChannelCount;

// The weights are single-precision constants written to nine digits, which fixes each float: two of
// them sit one unit of the last place off the nearest float of the fraction they stand for (4/17 and
// 1/6), and the stored sets depend on those bits. Inline, because the group instances fold lights in
// their per-object loops.
namespace SHLightingDetail
{
constexpr float kK0 = 0.235294104f;            // 4/17
constexpr float kK1 = 0.705882311f;            // 12/17
constexpr float kK2 = 3.52941179f;             // 60/17
constexpr float kK6 = 0.294117659f;            // 5/17
constexpr float kK8 = 0.882352948f;            // 15/17
constexpr float kTwoThirds = 0.666666687f;     // band 1 at no wrap
constexpr float kOneSixth = 0.166666687f;      // band 1 loss per unit of wrap
constexpr float kDominantScale = 0.873337567f; // 867 / (316 pi)
constexpr float kLumaR = 0.300000012f;
constexpr float kLumaG = 0.589999974f;
constexpr float kLumaB = 0.109999999f;

// The nine terms of one direction, into `out` (not added).
inline void BasisTerms(float* out, const Vector3& d, float s, float w)
{
    const float b0 = 1.0f + w * 0.5f;
    const float b1 = kTwoThirds - w * kOneSixth;
    const float b2 = (1.0f - w) * 0.25f;
    const float k1 = b1 * (s * kK1);
    out[0] = b0 * (s * kK0);
    out[1] = k1 * d.y;
    out[2] = k1 * d.z;
    out[3] = k1 * d.x;
    out[4] = d.x * d.y * (s * kK2 * b2);
    out[5] = d.z * d.y * (s * kK2 * b2);
    out[6] = (3.0f * d.z * d.z - 1.0f) * (s * kK6 * b2);
    out[7] = d.x * d.z * (s * kK2 * b2);
    out[8] = (d.x * d.x - d.y * d.y) * (s * kK8 * b2);
}

inline float Luminance(const float* pCoefficient)
{
    return kLumaR * pCoefficient[0] + kLumaG * pCoefficient[1] + kLumaB * pCoefficient[2];
}
} // namespace SHLightingDetail

// Adds `scale` times the weighted basis of `direction` (used as given) to the nine floats.
inline void EvaluateSHBasis(float* pBasis, const Vector3& direction, float scale, float wrap)
{
    float terms[kSHCoefficientCount];
    SHLightingDetail::BasisTerms(terms, direction, scale, wrap);
    for (int i = 0; i < kSHCoefficientCount; ++i)
        pBasis[i] += terms[i];
}

// Adds a light of the colour (four floats) arriving from `direction` (from the lit point towards
// the light, used as given) to the set of 36 floats.
inline void AddDirectionalLightToSH(float* pSH, const Vector3& direction, const float* pColor, float wrap)
{
    float terms[kSHCoefficientCount];
    SHLightingDetail::BasisTerms(terms, direction, 1.0f, wrap);
    // The colour read once: the set may alias it as far as the compiler knows.
    const float color[kSHChannelCount] = {pColor[0], pColor[1], pColor[2], pColor[3]};
    for (int i = 0; i < kSHCoefficientCount; ++i)
        for (int c = 0; c < kSHChannelCount; ++c)
            pSH[i * kSHChannelCount + c] += color[c] * terms[i];
}

// The one directional light that best stands for the set: its direction from the luminances of the
// band-1 coefficients (x from 3, y from 1, z from 2), normalised, or (0, 0, 1) when all three are
// zero; its colour (four floats) the set evaluated in that direction, scaled.
// Forced inline: at its size the compiler would call it, and the per-object loops pay for the call.
[[gnu::always_inline]] inline void ExtractSHDominantLight(const float* pSH, Vector3& directionOut, float* pColorOut)
{
    using namespace SHLightingDetail;
    Vector3 direction(Luminance(pSH + 3 * kSHChannelCount), Luminance(pSH + 1 * kSHChannelCount),
                      Luminance(pSH + 2 * kSHChannelCount));
    if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f)
    {
        directionOut = Vector3::Forward;
        for (int c = 0; c < kSHChannelCount; ++c)
            pColorOut[c] = 0.0f;
        return;
    }
    direction.Normalize();

    float basis[kSHCoefficientCount];
    BasisTerms(basis, direction, 1.0f, 0.0f);
    // Summed in locals and stored last: the outputs may alias the set as far as the compiler knows,
    // which would otherwise store and reload the sums at every term.
    float color[kSHChannelCount] = {};
    for (int i = 0; i < kSHCoefficientCount; ++i)
        for (int c = 0; c < kSHChannelCount; ++c)
            color[c] += basis[i] * pSH[i * kSHChannelCount + c];
    directionOut = direction;
    for (int c = 0; c < kSHChannelCount; ++c)
        pColorOut[c] = color[c] * kDominantScale;
}
