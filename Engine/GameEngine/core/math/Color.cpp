#include "core/math/Color.h"

#include <cmath>

void Color::GammaToLinear()
{
    r = std::pow(r, 2.2f);
    g = std::pow(g, 2.2f);
    b = std::pow(b, 2.2f);
}

void Color::LinearCopy(Color& out) const
{
    out = Color(std::pow(r, 2.2f), std::pow(g, 2.2f), std::pow(b, 2.2f), a);
}

void Color::PowCopy1_1(Color& out) const
{
    out = Color(std::pow(r, 1.1f), std::pow(g, 1.1f), std::pow(b, 1.1f), a);
}

void Color::LinearToGamma()
{
    r = std::pow(r, 0.45454544f);
    g = std::pow(g, 0.45454544f);
    b = std::pow(b, 0.45454544f);
}

bool Color::IsValid() const
{
    const float c[4] = {r, g, b, a};
    for (float v : c)
        if (!std::isfinite(v) || !(std::fabs(v) < 1e30f))
            return false;
    return true;
}

void Color::Desaturate(float t)
{
    const float l = 0.3f * r + 0.59f * g + 0.11f * b;
    r = (r - l) * t + l;
    g = (g - l) * t + l;
    b = (b - l) * t + l;
}

namespace
{
uint32_t LowByteOfScaled(float v)
{
    const float scaled = v * 255.0f;
    // Out of the range of a 32-bit integer (or not a number) the conversion has no defined
    // value; the x86 conversion yields 0x80000000 there, whose low byte is 0.
    if (!(std::fabs(scaled) < 2147483648.0f))
        return 0u;
    return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFu;
}
} // namespace

uint32_t Color::ToPacked() const
{
    return LowByteOfScaled(r) | (LowByteOfScaled(g) << 8) | (LowByteOfScaled(b) << 16) | (LowByteOfScaled(a) << 24);
}

void Color::NormalizeOverbright()
{
    if (r > 1.0f || !(g <= 1.0f) || !(b <= 1.0f))
    {
        float largest = r;
        if (g > largest)
            largest = g;
        if (b > largest)
            largest = b;
        r /= largest;
        g /= largest;
        b /= largest;
    }
    if (!(a <= 1.0f))
        a = 1.0f;
}

void Color::LimitChroma()
{
    LimitCompositeChroma(r, g, b);
}

void LimitCompositeChroma(float& r, float& g, float& b)
{
    constexpr float kCos = 0.83867055f;
    constexpr float kSin = 0.54463905f;
    const float y = 0.299f * r + 0.587f * g + 0.114f * b;
    const float v = (r - y) * 0.877f;
    const float u = (b - y) * 0.492f;
    float i = kCos * v - kSin * u;
    float q = kSin * v + kCos * u;
    const float c = std::sqrt(i * i + q * q);
    float scale;
    if (y + c > 1.2f)
        scale = (1.199f - y) / c;
    else if (y - c < -0.2f)
        scale = (y + 0.199f) / c;
    else
        return;
    // A grey beyond the limits has no chroma to scale; it is left as it is rather than
    // turned into not-a-number by 0 / 0.
    if (c == 0.0f)
        return;
    i *= scale;
    q *= scale;
    r = y + 0.956f * i + 0.62f * q;
    g = y - 0.272f * i - 0.647f * q;
    b = y - 1.108f * i + 1.705f * q;
}
