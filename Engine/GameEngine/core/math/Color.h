#pragma once

#include <cstdint>

class String;

// Linear or gamma-space RGBA colour, four floats; a new colour is opaque black.
struct Color
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}

    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }

    // r, g, b raised to 2.2 in place; alpha unchanged.
    void GammaToLinear();
    // The colour with r, g, b raised to 2.2 (alpha copied).
    void LinearCopy(Color& out) const;
    // The colour with r, g, b raised to 1.1 (alpha copied).
    void PowCopy1_1(Color& out) const;
    // r, g, b raised to 1/2.2 in place.
    void LinearToGamma();
    // All four components finite and of magnitude below 1e30.
    bool IsValid() const;
    // Blends r, g, b towards their luminance: t = 0 grey, t = 1 unchanged.
    void Desaturate(float t);
    // r in bits 0-7, g 8-15, b 16-23, a 24-31: the low 8 bits of each component times 255,
    // truncated and not clamped.
    uint32_t ToPacked() const;
    // Scales an over-bright colour back so that its largest component is 1; alpha at most 1.
    void NormalizeOverbright();
    // Keeps the colour within what a composite video signal can carry.
    void LimitChroma();
};

// Limits the chroma of (r, g, b) so that luma plus chroma stays within [-0.2, 1.2].
void LimitCompositeChroma(float& r, float& g, float& b);
