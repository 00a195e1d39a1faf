#include "core/math/QuaternionPacking.h"

#include "core/MathTestUtil.h"
#include "core/math/Quaternion.h"

#include <cmath>

using mathtest::QuatNear;

namespace
{
constexpr uint32_t kIdentityIndex = 260100u; // 510 squared: the row of a zero vector part

uint32_t WCode(uint32_t bits)
{
    return (bits >> 3) & 0x7FFu;
}
uint32_t DirectionIndex(uint32_t bits)
{
    return bits >> 14;
}
} // namespace

TEST(QuaternionPackingTest, IdentityAndItsNegationPackTheSame)
{
    for (const Quaternion& start : {Quaternion(), Quaternion(0, 0, 0, -1), Quaternion(0, 0, 0, 3)})
    {
        Quaternion q = start;
        const uint32_t bits = CompressQuaternion(q);
        EXPECT_EQ(bits & 7u, 0u);
        EXPECT_EQ(WCode(bits), 0u);
        EXPECT_EQ(DirectionIndex(bits), kIdentityIndex);
        EXPECT_EQ(bits, kIdentityIndex << 14);
    }
}

TEST(QuaternionPackingTest, CompressLeavesTheCallerANormalisedQuaternion)
{
    Quaternion q(0, 0, 3, 4);
    CompressQuaternion(q);
    EXPECT_TRUE(QuatNear(q, Quaternion(0, 0, 0.6f, 0.8f), 1e-7f));
}

TEST(QuaternionPackingTest, AZeroWCodeDecodesToTheIdentity)
{
    for (uint32_t bits : {0u, 7u, 0xFFFFC007u, kIdentityIndex << 14, 0x12345u & ~0x3FF8u})
    {
        Quaternion q(1, 2, 3, 4);
        DecompressQuaternion(q, bits);
        EXPECT_EQ(q, Quaternion());
    }
}

TEST(QuaternionPackingTest, FieldsOfKnownRotations)
{
    // A half turn about +x: w = 0 gives the full w code; the direction lies on the x axis,
    // which is the first slot of row 510.
    Quaternion q(1, 0, 0, 0);
    uint32_t bits = CompressQuaternion(q);
    EXPECT_EQ(WCode(bits), 2047u);
    EXPECT_EQ(DirectionIndex(bits), kIdentityIndex);
    EXPECT_EQ(bits & 7u, 0u);
    // A half turn about -z: only the z sign bit; +z is row 510's last slot (index 261120).
    q = Quaternion(0, 0, -1, 0);
    bits = CompressQuaternion(q);
    EXPECT_EQ(bits & 7u, 4u);
    EXPECT_EQ(DirectionIndex(bits), 261120u);
    // A half turn about +y lies in row 0.
    q = Quaternion(0, 1, 0, 0);
    bits = CompressQuaternion(q);
    EXPECT_EQ(DirectionIndex(bits), 0u);
    // A negative w flips every sign first.
    q = Quaternion(0.5f, -0.5f, 0.5f, -0.5f);
    bits = CompressQuaternion(q);
    EXPECT_EQ(bits & 7u, 5u);
}

TEST(QuaternionPackingTest, RoundTripKeepsTheRotationWithinTheCellSize)
{
    mathtest::Lcg random(21);
    int fine = 0;
    for (int i = 0; i < 500; ++i)
    {
        Quaternion q = random.NextRotation();
        const uint32_t bits = CompressQuaternion(q);
        Quaternion back;
        DecompressQuaternion(back, bits);
        const Quaternion positive = q.w < 0.0f ? -q : q;
        // w to the resolution of its code.
        EXPECT_NEAR(back.w, positive.w, 1.1e-3f) << i;
        // The direction of the vector part to within one cell: row c (from the angle about z)
        // has 2c + 1 slots over 90 degrees of latitude, so rows near the y axis are coarse.
        const uint32_t index = DirectionIndex(bits);
        const uint32_t row = static_cast<uint32_t>(std::sqrt(static_cast<double>(index)));
        const Vector3 n = SafeNormalize(Vector3(positive.x, positive.y, positive.z));
        const Vector3 decoded = SafeNormalize(Vector3(back.x, back.y, back.z));
        const float degrees = std::acos(std::fmin(Dot(n, decoded), 1.0f)) * 57.29578f;
        const float cell = 90.0f / static_cast<float>(2 * (row > 0 ? row : 1)) + 90.0f / 510.0f;
        EXPECT_LE(degrees, cell + 0.1f) << i << " row " << row;
        if (row >= 100)
        {
            EXPECT_GT(std::fabs(back.Dot(q)), 0.9999f) << i;
            ++fine;
        }

        Quaternion wide = q;
        const uint64_t wideBits = CompressQuaternionWide(wide);
        EXPECT_EQ(wideBits >> 48, 0u);
        Quaternion wideBack;
        DecompressQuaternionWide(wideBack, wideBits);
        EXPECT_EQ(wideBack.w < 0, q.w < 0);  // the wide packing keeps the sign of w
        EXPECT_NEAR(wideBack.w, q.w, 5e-4f); // 12-bit code: steps of up to 2/4095
    }
    EXPECT_GT(fine, 300);
}
