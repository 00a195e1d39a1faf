// Sampling of float tracks: value and rate of change at chosen times, for every combination of
// tangent modes that picks a different path, with the worked values of the curves.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"

namespace
{

constexpr float kSamplingNaN = std::numeric_limits<float>::quiet_NaN();

struct FloatSamplingCase
{
    const char* mName;
    std::vector<KeyRow<float>> mKeys;
    float mTime;
    float mValue;
    float mRate;
    bool mHasRate; // false: the rate is zero with contribution 0
};

const FloatSamplingCase kFloatSamplingCases[] = {
    // Knot before, smooth after: P0 is the reflection -10, P3 the key after (0).
    {"KnotSmoothKnot", {{0, 0, eTangentKnot}, {1, 10, eTangentSmooth}, {2, 0, eTangentKnot}}, 0.5f, 6.25f, 12.5f, true},
    {"FlatFlatQuarter", {{0, 0, eTangentFlat}, {1, 10, eTangentFlat}}, 0.25f, 1.5625f, 11.25f, true},
    {"FlatFlatMiddle", {{0, 0, eTangentFlat}, {1, 10, eTangentFlat}}, 0.5f, 5.0f, 15.0f, true},
    {"FlatFlatStart", {{0, 0, eTangentFlat}, {1, 10, eTangentFlat}}, 0.0f, 0.0f, 0.0f, true},
    // Smooth ends without neighbours use their own keys; the rate is per unit of u.
    {"SmoothPairOverTwoSeconds", {{0, 0, eTangentSmooth}, {2, 10, eTangentSmooth}}, 1.0f, 5.0f, 12.5f, true},
    // Knot to knot is linear; its rate is per second.
    {"KnotPairOverTwoSeconds", {{0, 0, eTangentKnot}, {2, 10, eTangentKnot}}, 1.0f, 5.0f, 5.0f, true},
    // Knot to stepped is linear for the value, a spline of two reflections for the rate.
    {"KnotToStepped", {{0, 0, eTangentKnot}, {1, 10, eTangentStepped}}, 0.25f, 2.5f, 10.0f, true},
    {"SteppedHolds", {{0, 0, eTangentStepped}, {1, 10, eTangentKnot}}, 0.75f, 0.0f, 0.0f, false},
    {"SteppedAtNextKey", {{0, 0, eTangentStepped}, {1, 10, eTangentKnot}}, 1.0f, 10.0f, 0.0f, false},
    {"BeforeFirstKey", {{1, 4, eTangentKnot}, {2, 8, eTangentKnot}}, 0.5f, 4.0f, 0.0f, false},
    {"NaNTime", {{1, 4, eTangentKnot}, {2, 8, eTangentKnot}}, kSamplingNaN, 4.0f, 0.0f, false},
    // At the last key the value is that key and the rate comes from the last segment at its end.
    {"AtLastKey", {{1, 4, eTangentKnot}, {2, 8, eTangentKnot}}, 2.0f, 8.0f, 4.0f, true},
    {"AfterLastKey", {{1, 4, eTangentKnot}, {2, 8, eTangentKnot}}, 2.5f, 8.0f, 0.0f, false},
    {"OneKey", {{1, 4, eTangentKnot}}, 1.0f, 4.0f, 0.0f, false},
    // Equal times: the later of the two starts the segment.
    {"EqualTimesTakeTheLaterKey",
     {{0, 0, eTangentKnot}, {1, 5, eTangentKnot}, {1, 7, eTangentKnot}, {2, 9, eTangentKnot}},
     1.0f,
     7.0f,
     2.0f,
     true},
    {"JustBeforeEqualTimes",
     {{0, 0, eTangentKnot}, {1, 5, eTangentKnot}, {1, 7, eTangentKnot}, {2, 9, eTangentKnot}},
     0.5f,
     2.5f,
     5.0f,
     true},
    // A gap of 0.0001 s or less has reciprocal 0: the left key shows and the rate is 0.
    {"TinyGap", {{0, 3, eTangentKnot}, {0.00005f, 9, eTangentKnot}}, 0.00002f, 3.0f, 0.0f, true},
    // Unknown modes left unresolved never select the linear form or the hold: reflections on both
    // sides make the spline a straight line.
    {"UnresolvedUnknownModes", {{0, 0, eTangentUnknown}, {2, 10, eTangentUnknown}}, 1.0f, 5.0f, 10.0f, true},
};

class FloatSamplingTest : public ::testing::TestWithParam<FloatSamplingCase>
{
};

TEST_P(FloatSamplingTest, ValueAndRate)
{
    const FloatSamplingCase& c = GetParam();
    KeyframedValue<float> track;
    // Fixing up would resolve the unknown modes; every other mode is kept either way.
    FillTrack(track, c.mKeys, false);
    for (int32_t i = 0; i + 1 < track.mSamples.GetSize(); ++i)
    {
        const float gap = track.mSamples[i + 1].mTime - track.mSamples[i].mTime;
        track.mSamples[i].mRecipTimeToNextSample = gap > 0.0001f ? 1.0f / gap : 0.0f;
    }

    const AnimatedValueOutput<float> value = SampleTrack(track, c.mTime, 0.7f);
    EXPECT_FLOAT_EQ(value.mValue, c.mValue);
    EXPECT_FLOAT_EQ(value.mContribution, 0.7f);
    EXPECT_EQ(value.mAdditiveValue, 0.0f);

    const AnimatedValueOutput<float> rate = SampleRate(track, c.mTime, 0.7f);
    EXPECT_FLOAT_EQ(rate.mValue, c.mRate);
    EXPECT_FLOAT_EQ(rate.mContribution, c.mHasRate ? 0.7f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, FloatSamplingTest, ::testing::ValuesIn(kFloatSamplingCases),
                         [](const ::testing::TestParamInfo<FloatSamplingCase>& info) { return info.param.mName; });

TEST(KeyframedFloatTest, EmptyTrackGivesZeroWithNoContributionInEitherSlot)
{
    KeyframedValue<float> track;
    AnimatedValueOutput<float> output;
    output.mValue = 3.0f;
    output.mAdditiveValue = 4.0f;
    output.mContribution = 9.0f;
    track.Compute(output, nullptr, 1.0f, 0.5f);
    EXPECT_EQ(output.mValue, 0.0f);
    EXPECT_EQ(output.mAdditiveValue, 4.0f);
    EXPECT_EQ(output.mContribution, 0.0f);

    track.mFlags.Set(eAnimValue_Additive);
    output.mValue = 3.0f;
    output.mContribution = 9.0f;
    track.Compute(output, nullptr, 1.0f, 0.5f);
    EXPECT_EQ(output.mValue, 3.0f);
    EXPECT_EQ(output.mAdditiveValue, 0.0f);
    EXPECT_EQ(output.mContribution, 0.0f);
}

struct AdditiveScaleCase
{
    float mContribution;
    float mExpected;
};

TEST(KeyframedFloatTest, AdditiveResultsAreScaledBelowFullContribution)
{
    const AdditiveScaleCase cases[] = {
        {0.5f, 5.0f}, {0.0f, 0.0f}, {0.99999f, 10.0f}, {1.0f, 10.0f}, {0.999995f, 10.0f}};
    KeyframedValue<float> track;
    FillTrack<float>(track, {{0, 10, eTangentKnot}});
    track.mFlags.Set(eAnimValue_Additive);
    for (const AdditiveScaleCase& c : cases)
    {
        AnimatedValueOutput<float> output;
        output.mValue = -1.0f;
        output.mAdditiveMix = 0.25f;
        track.Compute(output, nullptr, 0.0f, c.mContribution);
        EXPECT_FLOAT_EQ(output.mAdditiveValue, c.mExpected) << c.mContribution;
        EXPECT_EQ(output.mContribution, 0.0f);
        EXPECT_EQ(output.mValue, -1.0f);
        EXPECT_EQ(output.mAdditiveMix, 0.25f);
    }
    // A contribution that is not a number scales too.
    AnimatedValueOutput<float> output;
    track.Compute(output, nullptr, 0.0f, kSamplingNaN);
    EXPECT_TRUE(std::isnan(output.mAdditiveValue));
}

// Counts the refreshes that sampling asks for.
class RefreshCountingTrack : public KeyframedValue<float>
{
public:
    void Refresh() override { ++mRefreshes; }
    int mRefreshes = 0;
};

TEST(KeyframedFloatTest, RefreshRunsOnceOnEveryPathWhenAsked)
{
    const std::vector<std::vector<KeyRow<float>>> tracks = {
        {},
        {{0, 1, eTangentKnot}},
        {{0, 1, eTangentKnot}, {1, 2, eTangentKnot}},
        {{0, 1, eTangentStepped}, {1, 2, eTangentKnot}},
        {{0, 1, eTangentSmooth}, {1, 2, eTangentSmooth}},
    };
    for (const auto& keys : tracks)
    {
        for (float time : {-1.0f, 0.5f, 2.0f})
        {
            RefreshCountingTrack track;
            FillTrack(track, keys);
            SampleTrack(track, time);
            EXPECT_EQ(track.mRefreshes, 0);
            track.mFlags.Set(eAnimValue_NeedsRefresh);
            SampleTrack(track, time);
            SampleRate(track, time);
            EXPECT_EQ(track.mRefreshes, 2) << keys.size() << " keys at " << time;
        }
    }
}

TEST(KeyframedFloatTest, FixupSamplesDerivesReciprocalsAndResolvesUnknownModes)
{
    KeyframedValue<float> track;
    FillTrack<float>(track,
                     {{0, 0, eTangentUnknown},
                      {0.5f, 1, eTangentUnknown},
                      {0.50005f, 2, eTangentSmooth},
                      {0.4f, 3, eTangentFlat},
                      {2, 4, eTangentUnknown}},
                     false);
    track.mSamples[1].mbInterpolateToNextKey = false;
    track.FixupSamples();
    const float expectedRecip[] = {2.0f, 0.0f, 0.0f, 1.0f / 1.6f, 1.0f};
    const TangentMode expectedMode[] = {eTangentKnot, eTangentStepped, eTangentSmooth, eTangentFlat, eTangentKnot};
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ(track.mSamples[i].mRecipTimeToNextSample, expectedRecip[i]) << i;
        EXPECT_EQ(track.mSamples[i].mTangentMode, expectedMode[i]) << i;
    }
    // An empty track has nothing to fix.
    KeyframedValue<float> empty;
    empty.FixupSamples();
    EXPECT_EQ(empty.GetNumKeys(), 0);
}

} // namespace
