// The spherical-harmonic helpers. The weights are single-precision constants written to nine
// digits, which fixes each float: two of them sit one unit of the last place off the nearest
// float of the fraction they stand for (4/17 and 1/6), and the stored sets depend on those bits.

#include "scene/light/SHLighting.h"

namespace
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
} // namespace

void EvaluateSHBasis(float* pBasis, const Vector3& direction, float scale, float wrap)
{
    float terms[kSHCoefficientCount];
    BasisTerms(terms, direction, scale, wrap);
    for (int i = 0; i < kSHCoefficientCount; ++i)
        pBasis[i] += terms[i];
}

void AddDirectionalLightToSH(float* pSH, const Vector3& direction, const float* pColor, float wrap)
{
    float terms[kSHCoefficientCount];
    BasisTerms(terms, direction, 1.0f, wrap);
    for (int i = 0; i < kSHCoefficientCount; ++i)
        for (int c = 0; c < kSHChannelCount; ++c)
            pSH[i * kSHChannelCount + c] += pColor[c] * terms[i];
}

void ExtractSHDominantLight(const float* pSH, Vector3& directionOut, float* pColorOut)
{
    Vector3 direction(Luminance(pSH + 3 * kSHChannelCount), Luminance(pSH + 1 * kSHChannelCount),
                      Luminance(pSH + 2 * kSHChannelCount));
    for (int c = 0; c < kSHChannelCount; ++c)
        pColorOut[c] = 0.0f;
    if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f)
    {
        directionOut = Vector3::Forward;
        return;
    }
    direction.Normalize();
    directionOut = direction;

    float basis[kSHCoefficientCount] = {};
    EvaluateSHBasis(basis, direction, 1.0f, 0.0f);
    // Summed in locals: the output may alias the set as far as the compiler knows, which would
    // otherwise store and reload the sums at every term.
    float color[kSHChannelCount] = {};
    for (int i = 0; i < kSHCoefficientCount; ++i)
        for (int c = 0; c < kSHChannelCount; ++c)
            color[c] += basis[i] * pSH[i * kSHChannelCount + c];
    for (int c = 0; c < kSHChannelCount; ++c)
        pColorOut[c] = color[c] * kDominantScale;
}
