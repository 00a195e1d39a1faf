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

// Adds `scale` times the weighted basis of `direction` (used as given) to the nine floats.
void EvaluateSHBasis(float* pBasis, const Vector3& direction, float scale, float wrap);

// Adds a light of the colour (four floats) arriving from `direction` (from the lit point towards
// the light, used as given) to the set of 36 floats.
void AddDirectionalLightToSH(float* pSH, const Vector3& direction, const float* pColor, float wrap);

// The one directional light that best stands for the set: its direction from the luminances of the
// band-1 coefficients (x from 3, y from 1, z from 2), normalised, or (0, 0, 1) when all three are
// zero; its colour (four floats) the set evaluated in that direction, scaled.
void ExtractSHDominantLight(const float* pSH, Vector3& directionOut, float* pColorOut);
