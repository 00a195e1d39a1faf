#include "core/math/QuaternionPacking.h"

#include "core/math/AngleConstants.h"
#include "core/math/Quaternion.h"

#include <cmath>

namespace
{
using namespace AngleConstants;
constexpr float kInverse90 = 1.0f / 90.0f;

// Truncation toward zero of a value known to be finite and small; anything else (a
// not-a-number from rounding just outside the domain of sqrt/asin) counts as 0.
int64_t Truncate(float v)
{
    if (!(std::fabs(v) < 9.0e18f))
        return 0;
    return static_cast<int64_t>(v);
}

float ClampUnit(float v)
{
    return v > 1.0f ? 1.0f : v;
}

// Direction of a non-negative vector part as (row c, slot k) over `rows` rows; row c has 2c + 1 slots.
void DirectionCell(float ax, float ay, float az, int64_t rows, int64_t& c, int64_t& k)
{
    const Vector3 n = SafeNormalize(Vector3(ax, ay, az));
    const float rowsF = static_cast<float>(rows);
    c = rows - Truncate(((std::fabs(std::atan2(n.y, n.x)) * kRadiansToDegrees) * kInverse90) * rowsF);
    if (c < 0)
        c = 0;
    else if (c > rows)
        c = rows;
    const float slots = static_cast<float>(2 * c);
    k = Truncate(((std::fabs(std::asin(ClampUnit(n.z))) * kRadiansToDegrees) * kInverse90) * slots);
    if (k > 2 * c)
        k = 2 * c;
}

// Odd polynomial for the sine on [0, pi/2], capped at 1.
float ApproxSin(float a)
{
    const float a2 = a * a;
    const float a3 = a2 * a;
    const float a5 = a3 * a2;
    const float a7 = a5 * a2;
    const float s = a - 0.166666567f * a3 + 0.0083322078f * a5 - 0.000195168948f * a7;
    return s >= 1.0f ? 1.0f : s;
}

float SqrtNonNegative(float v)
{
    return v > 0.0f ? std::sqrt(v) : 0.0f;
}

// Sign bits of the vector part: bit 0 for x, bit 1 for y, bit 2 for z.
uint32_t VectorSignBits(const Quaternion& q)
{
    uint32_t signs = 0;
    if (q.x < 0.0f)
        signs |= 1u;
    if (q.y < 0.0f)
        signs |= 2u;
    if (q.z < 0.0f)
        signs |= 4u;
    return signs;
}

// Gives x, y and z the signs that VectorSignBits recorded in the low bits.
void ApplyVectorSignBits(uint64_t bits, float& x, float& y, float& z)
{
    if (bits & 1u)
        x = -x;
    if (bits & 2u)
        y = -y;
    if (bits & 4u)
        z = -z;
}

// Inverse of DirectionCell: latitude and longitude of the cell with index i.
void CellAngles(uint64_t i, int64_t rows, float& latitude, float& longitude)
{
    int64_t d = static_cast<int64_t>(std::floor(std::sqrt(static_cast<double>(i))));
    // Guard the integer square root against rounding of the double square root.
    while (d > 0 && static_cast<uint64_t>(d * d) > i)
        --d;
    while (static_cast<uint64_t>((d + 1) * (d + 1)) <= i)
        ++d;
    const float twoD = static_cast<float>(2 * d);
    latitude = 0.0f;
    if (twoD - 1e-6f >= 0.0f)
        latitude = static_cast<float>(static_cast<int64_t>(i) - d * d) / twoD * 90.0f * kDegreesToRadians;
    longitude = static_cast<float>(rows - d) * (1.0f / static_cast<float>(rows)) * kHalfPi;
}
} // namespace

uint32_t CompressQuaternion(Quaternion& q)
{
    q.Normalize();
    Quaternion c = q;
    if (c.w < 0.0f)
        c = -c;
    const uint32_t signs = VectorSignBits(c);
    const float ax = std::fabs(c.x), ay = std::fabs(c.y), az = std::fabs(c.z);
    const uint32_t wCode = static_cast<uint32_t>(Truncate(SqrtNonNegative(1.0f - c.w) * 2047.0f)) & 0x7FFu;
    int64_t row, slot;
    DirectionCell(ax, ay, az, 510, row, slot);
    const uint32_t index = static_cast<uint32_t>(row * row + slot);
    return signs | (wCode << 3) | (index << 14);
}

void DecompressQuaternion(Quaternion& q, uint32_t bits)
{
    const uint32_t wCode = (bits >> 3) & 0x7FFu;
    if (wCode == 0)
    {
        q = Quaternion();
        return;
    }
    const float f = static_cast<float>(wCode) * (1.0f / 2047.0f);
    const float w = 1.0f - f * f;
    float latitude, longitude;
    CellAngles(bits >> 14, 510, latitude, longitude);
    const float sl = ApproxSin(latitude);
    const float sg = ApproxSin(longitude);
    const float cl = SqrtNonNegative(1.0f - sl * sl);
    const float r = SqrtNonNegative(1.0f - w * w);
    float x = SqrtNonNegative(1.0f - sg * sg) * cl * r;
    float y = sg * cl * r;
    float z = sl * r;
    ApplyVectorSignBits(bits, x, y, z);
    q = Quaternion(x, y, z, w);
}

uint64_t CompressQuaternionWide(Quaternion& q)
{
    q.Normalize();
    uint64_t signs = VectorSignBits(q);
    if (q.w < 0.0f)
        signs |= 8u;
    const uint64_t wCode = static_cast<uint64_t>(Truncate(SqrtNonNegative(1.0f - std::fabs(q.w)) * 4095.0f)) & 0xFFFu;
    int64_t row, slot;
    DirectionCell(std::fabs(q.x), std::fabs(q.y), std::fabs(q.z), 65534, row, slot);
    const uint64_t index = static_cast<uint64_t>(row * row + slot) & 0xFFFFFFFFu;
    return signs | (wCode << 4) | (index << 16);
}

void DecompressQuaternionWide(Quaternion& q, uint64_t bits)
{
    const uint64_t wCode = (bits >> 4) & 0xFFFu;
    const float f = static_cast<float>(wCode) * (1.0f / 4095.0f);
    float w = 1.0f - f * f;
    float latitude, longitude;
    CellAngles((bits >> 16) & 0xFFFFFFFFu, 65534, latitude, longitude);
    const float sl = std::sin(latitude);
    const float sg = std::sin(longitude);
    const float cl = std::cos(latitude);
    const float r = SqrtNonNegative(1.0f - w * w);
    float x = std::cos(longitude) * cl * r;
    float y = sg * cl * r;
    float z = sl * r;
    ApplyVectorSignBits(bits, x, y, z);
    if (bits & 8u)
        w = -w;
    q = Quaternion(x, y, z, w);
}
