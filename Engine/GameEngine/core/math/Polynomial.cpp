#include "core/math/Polynomial.h"

#include <cmath>

bool SolveQuadratic(float a, float b, float c, float& r1, float& r2)
{
    // Not a quadratic: dividing by a would give an infinite "root".
    if (a == 0.0f)
        return false;
    const float d = b * b - 4.0f * a * c;
    if (!(d > 0.0f))
        return false;
    const float s = b < 0.0f ? -1.0f : 1.0f;
    const float q = -0.5f * b - 0.5f * s * std::sqrt(d);
    r1 = q / a;
    r2 = c / q;
    return true;
}

int SolveCubic(float a0, float a1, float a2, float a3, float& r0, float& r1, float& r2)
{
    r0 = r1 = r2 = 0.0f;
    if (a3 == 0.0f)
        return 0;
    const float fa = a2 / a3, fb = a1 / a3, fc = a0 / a3;
    const double A = fa, B = fb, C = fc;
    const double e = A / 3.0;
    const double R = (2.0 / 27.0) * A * A * A / 2.0 - A * B / 6.0 + C / 2.0; // A^3/27 - AB/6 + C/2
    const double Q = B / 3.0 - A * A / 9.0;
    const double H = R * R + Q * Q * Q;
    constexpr double kEpsilon = 1e-6;

    double roots[3] = {0.0, 0.0, 0.0};
    int count;
    if (std::fabs(H) >= kEpsilon && H >= 0.0)
    {
        const double m = std::pow(std::sqrt(H) + std::fabs(R), static_cast<double>(0.33333334f));
        roots[0] = R > 0.0 ? Q / m - m : m - Q / m;
        count = 1;
    }
    else if (std::fabs(H) >= kEpsilon)
    {
        const double phi = std::acos(-R / std::sqrt(-Q * Q * Q)) / 3.0;
        const double k = 2.0 * std::sqrt(-Q);
        constexpr double kThirdPi = static_cast<double>(1.0471976f);
        roots[0] = k * std::cos(phi);
        roots[1] = -k * std::cos(phi + kThirdPi);
        roots[2] = -k * std::cos(phi - kThirdPi);
        count = 3;
    }
    else if (std::fabs(R) >= kEpsilon)
    {
        const double m = std::cbrt(-R);
        roots[0] = 2.0 * m;
        roots[1] = -m;
        count = 2;
    }
    else
    {
        count = 1;
    }
    float* outputs[3] = {&r0, &r1, &r2};
    for (int i = 0; i < count; ++i)
        *outputs[i] = static_cast<float>(roots[i] - e);
    return count;
}
