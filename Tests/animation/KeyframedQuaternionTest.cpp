// Rotation tracks: shortest-arc blends, normalised splines, the empty track, additive scaling, the
// rate of change and keys added in code.

#include <cmath>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"

namespace
{

// A rotation by `angle` radians about z.
Quaternion AboutZ(float angle)
{
    return Quaternion(0, 0, std::sin(angle / 2), std::cos(angle / 2));
}

void ExpectNear(const Quaternion& a, const Quaternion& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
    EXPECT_NEAR(a.w, b.w, 1e-5f);
}

float Norm(const Quaternion& q)
{
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

constexpr float kQuarterTurn = 1.5707963f;

TEST(KeyframedQuaternionTest, EmptyTrackGivesZeroOrTheIdentityWhenAdditive)
{
    KeyframedValue<Quaternion> track;
    AnimatedValueOutput<Quaternion> plain = SampleTrack(track, 0.0f);
    EXPECT_EQ(plain.mValue.w, 0.0f);
    EXPECT_EQ(plain.mContribution, 0.0f);
    track.mFlags.Set(eAnimValue_Additive);
    AnimatedValueOutput<Quaternion> additive = SampleTrack(track, 0.0f);
    ExpectNear(additive.mAdditiveValue, Quaternion());
    EXPECT_EQ(additive.mContribution, 0.0f);
    AnimatedValueOutput<Quaternion> rate = SampleRate(track, 0.0f);
    ExpectNear(rate.mAdditiveValue, Quaternion());
}

TEST(KeyframedQuaternionTest, KnotKeysTakeTheShorterArc)
{
    KeyframedValue<Quaternion> track;
    const Quaternion q = AboutZ(kQuarterTurn);
    FillTrack<Quaternion>(track, {{0, Quaternion(), eTangentKnot}, {1, -q, eTangentKnot}});
    ExpectNear(SampleTrack(track, 0.5f).mValue, AboutZ(kQuarterTurn / 2));
    // The rate is the rotation covered so far; none at a key's own time.
    ExpectNear(SampleRate(track, 0.5f).mValue, AboutZ(kQuarterTurn / 2));
    ExpectNear(SampleRate(track, 0.0f).mValue, Quaternion());
}

TEST(KeyframedQuaternionTest, SplineSegmentsAreUnitRotations)
{
    KeyframedValue<Quaternion> track;
    FillTrack<Quaternion>(track, {{0, AboutZ(0.3f), eTangentSmooth},
                                  {1, Quaternion(0.5f, 0.5f, 0.5f, 0.5f), eTangentSmooth},
                                  {2, AboutZ(-1.0f), eTangentFlat},
                                  {3, AboutZ(2.0f), eTangentSmooth}});
    for (float t : {0.1f, 0.5f, 1.25f, 1.9f, 2.5f})
    {
        EXPECT_NEAR(Norm(SampleTrack(track, t).mValue), 1.0f, 1e-5f) << t;
        EXPECT_NEAR(Norm(SampleRate(track, t).mValue), 1.0f, 1e-5f) << t;
    }
    // The spline passes through its keys (q and -q are the same rotation).
    const Quaternion atKey = SampleTrack(track, 1.0f).mValue;
    EXPECT_NEAR(std::fabs(atKey.Dot(Quaternion(0.5f, 0.5f, 0.5f, 0.5f))), 1.0f, 1e-5f);
}

TEST(KeyframedQuaternionTest, AdditiveRotationsAreScaledFromTheIdentity)
{
    KeyframedValue<Quaternion> track;
    FillTrack<Quaternion>(track, {{0, AboutZ(kQuarterTurn), eTangentKnot}});
    track.mFlags.Set(eAnimValue_Additive);
    AnimatedValueOutput<Quaternion> quarter = SampleTrack(track, 0.0f, 0.25f);
    ExpectNear(quarter.mAdditiveValue, AboutZ(kQuarterTurn / 4));
    EXPECT_EQ(quarter.mContribution, 0.0f);
    ExpectNear(SampleTrack(track, 0.0f, 1.0f).mAdditiveValue, AboutZ(kQuarterTurn));

    SingleValue<Quaternion> single(AboutZ(kQuarterTurn));
    single.mFlags.Set(eAnimValue_Additive);
    AnimatedValueOutput<Quaternion> none;
    single.Compute(none, nullptr, 0.0f, 0.0f);
    ExpectNear(none.mAdditiveValue, Quaternion());
}

TEST(KeyframedQuaternionTest, AddSampleSortsAndFixesUp)
{
    KeyframedValue<Quaternion> track;
    ASSERT_TRUE(track.AddSample(2.0f, AboutZ(1.0f), eTangentUnknown));
    ASSERT_TRUE(track.AddSample(0.0f, Quaternion(), eTangentSmooth));
    ASSERT_TRUE(track.AddSample(1.5f, AboutZ(0.5f), eTangentUnknown));
    ASSERT_EQ(track.GetNumKeys(), 3);
    const float times[] = {0.0f, 1.5f, 2.0f};
    const TangentMode modes[] = {eTangentSmooth, eTangentKnot, eTangentKnot};
    const float recips[] = {1.0f / 1.5f, 2.0f, 1.0f};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(track.mSamples[i].mTime, times[i]);
        EXPECT_EQ(track.mSamples[i].mTangentMode, modes[i]);
        EXPECT_FLOAT_EQ(track.mSamples[i].mRecipTimeToNextSample, recips[i]);
    }
    EXPECT_EQ(track.mMinVal.w, 1.0f); // a new track's range is the identity
}

} // namespace
