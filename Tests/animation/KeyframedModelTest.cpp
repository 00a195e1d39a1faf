// Random float tracks sampled at random, NaN and backward times, checked against a model of the
// sampling rules written in double precision with a linear search.

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"

namespace
{

struct ModelKey
{
    double mTime;
    double mValue;
    TangentMode mMode;
};

struct ModelResult
{
    double mValue;
    bool mContributes;
};

double ModelRecip(const std::vector<ModelKey>& k, size_t i)
{
    if (i + 1 >= k.size())
        return 1.0;
    const double gap = k[i + 1].mTime - k[i].mTime;
    return gap > 0.0001 ? 1.0 / gap : 0.0;
}

double ModelSpline(const std::vector<ModelKey>& k, size_t lo, double u, bool derivative)
{
    const size_t hi = lo + 1;
    const double a = k[lo].mValue;
    const double b = k[hi].mValue;
    double p0 = 2 * a - b;
    if (k[lo].mMode == eTangentFlat)
        p0 = b;
    else if (k[lo].mMode == eTangentSmooth)
        p0 = lo > 0 ? k[lo - 1].mValue : a;
    double p3 = 2 * b - a;
    if (k[hi].mMode == eTangentFlat)
        p3 = a;
    else if (k[hi].mMode == eTangentSmooth)
        p3 = hi + 1 < k.size() ? k[hi + 1].mValue : b;
    u = std::isnan(u) ? 1.0 : std::fmin(1.0, std::fmax(0.0, u));
    // The cubic in its power form, written out independently of the coefficient table.
    const double h0 = -p0 + 3 * a - 3 * b + p3;
    const double h1 = 2 * p0 - 5 * a + 4 * b - p3;
    const double h2 = -p0 + b;
    if (derivative)
        return 0.5 * (3 * h0 * u * u + 2 * h1 * u + h2);
    return 0.5 * (h0 * u * u * u + h1 * u * u + h2 * u) + a;
}

ModelResult Model(const std::vector<ModelKey>& k, double x, bool derivative)
{
    const size_t n = k.size();
    if (n == 0)
        return {0.0, false};
    if (derivative && (n < 2 || !(x >= k[0].mTime) || x > k[n - 1].mTime))
        return {0.0, false};
    if (!derivative)
    {
        if (n == 1 || !(x >= k[0].mTime))
            return {k[0].mValue, true};
        if (x >= k[n - 1].mTime)
            return {k[n - 1].mValue, true};
    }
    size_t lo = 0;
    for (size_t i = 0; i + 1 < n; ++i)
    {
        if (k[i].mTime <= x)
            lo = i;
    }
    const double recip = ModelRecip(k, lo);
    const double u = (x - k[lo].mTime) * recip;
    const TangentMode a = k[lo].mMode;
    const TangentMode b = k[lo + 1].mMode;
    if (derivative)
    {
        if (a == eTangentKnot && b == eTangentKnot)
            return {(k[lo + 1].mValue - k[lo].mValue) * recip, true};
        if (a == eTangentStepped)
            return {0.0, false};
        return {ModelSpline(k, lo, u, true), true};
    }
    if (a == eTangentKnot && (b == eTangentKnot || b == eTangentStepped))
        return {k[lo].mValue + (k[lo + 1].mValue - k[lo].mValue) * u, true};
    if (a == eTangentStepped)
        return {k[lo].mValue, true};
    return {ModelSpline(k, lo, u, false), true};
}

// A random track of up to 9 keys (some at the same time, every tangent mode), in the model and as
// a keyframed value, and the times to sample it at: NaN, the key times and random ones, forward and
// backward.
struct RandomTrack
{
    std::vector<ModelKey> mModel;
    KeyframedValue<float> mTrack;
    std::vector<float> mTimes;
};

RandomTrack MakeRandomTrack(std::mt19937& random)
{
    RandomTrack made;
    std::vector<ModelKey>& model = made.mModel;
    KeyframedValue<float>& track = made.mTrack;
    std::vector<float>& times = made.mTimes;
    std::uniform_int_distribution<int> keyCount(0, 9);
    std::uniform_int_distribution<int> step(0, 4); // 0: a key at the same time
    std::uniform_int_distribution<int> mode(eTangentUnknown, eTangentFlat);
    std::uniform_real_distribution<float> value(-100.0f, 100.0f);
    std::uniform_real_distribution<float> time(-1.0f, 12.0f);
    float t = 0.0f;
    const int n = keyCount(random);
    for (int i = 0; i < n; ++i)
    {
        t += 0.25f * static_cast<float>(step(random));
        const float v = value(random);
        const auto m = static_cast<TangentMode>(mode(random));
        model.push_back({t, v, m});
        KeyframedValueSample<float>* key = track.mSamples.AddDefault();
        key->mTime = t;
        key->mValue = v;
        key->mTangentMode = m;
    }
    // Derived fields only: the random modes, unknown included, stay as drawn.
    for (int32_t i = 0; i < n; ++i)
        track.mSamples[i].mRecipTimeToNextSample = static_cast<float>(ModelRecip(model, static_cast<size_t>(i)));

    times.push_back(std::numeric_limits<float>::quiet_NaN());
    for (const ModelKey& key : model)
        times.push_back(static_cast<float>(key.mTime));
    for (int i = 0; i < 12; ++i)
        times.push_back(time(random));
    // Backward as well as forward.
    for (int i = static_cast<int>(times.size()) - 1; i > 0; --i)
        times.push_back(times[static_cast<size_t>(i)]);
    return made;
}

TEST(KeyframedModelTest, RandomTracksAgreeWithTheModel)
{
    std::mt19937 random(20261213);
    for (int trackIndex = 0; trackIndex < 400; ++trackIndex)
    {
        RandomTrack made = MakeRandomTrack(random);
        const std::vector<ModelKey>& model = made.mModel;
        KeyframedValue<float>& track = made.mTrack;
        for (float x : made.mTimes)
        {
            for (bool derivative : {false, true})
            {
                const ModelResult expected = Model(model, x, derivative);
                const AnimatedValueOutput<float> out =
                    derivative ? SampleRate(track, x, 0.5f) : SampleTrack(track, x, 0.5f);
                const double tolerance = 1e-3 * (1.0 + std::fabs(expected.mValue));
                EXPECT_NEAR(out.mValue, expected.mValue, tolerance)
                    << "track " << trackIndex << " time " << x << (derivative ? " rate" : " value");
                EXPECT_EQ(out.mContribution, expected.mContributes ? 0.5f : 0.0f)
                    << "track " << trackIndex << " time " << x;
            }
        }
    }
}

// Plain tracks take a shorter sampling path than tracks that ask for a refresh or are additive;
// both must compute the same values. (A full contribution stores an additive result unscaled.)
TEST(KeyframedModelTest, FlaggedTracksSampleTheSameValuesAsPlainOnes)
{
    std::mt19937 random(20261214);
    for (int trackIndex = 0; trackIndex < 200; ++trackIndex)
    {
        RandomTrack made = MakeRandomTrack(random);
        KeyframedValue<float>& plain = made.mTrack;
        KeyframedValue<float> refreshed(plain);
        refreshed.mFlags.Set(eAnimValue_NeedsRefresh);
        KeyframedValue<float> additive(plain);
        additive.mFlags.Set(eAnimValue_Additive);
        for (float x : made.mTimes)
        {
            const AnimatedValueOutput<float> expected = SampleTrack(plain, x, 1.0f);
            const AnimatedValueOutput<float> viaRefresh = SampleTrack(refreshed, x, 1.0f);
            const AnimatedValueOutput<float> viaAdditive = SampleTrack(additive, x, 1.0f);
            // Bit for bit (NaN values included).
            EXPECT_EQ(std::memcmp(&viaRefresh.mValue, &expected.mValue, sizeof(float)), 0)
                << "track " << trackIndex << " time " << x;
            EXPECT_EQ(viaRefresh.mContribution, expected.mContribution) << "track " << trackIndex << " time " << x;
            EXPECT_EQ(std::memcmp(&viaAdditive.mAdditiveValue, &expected.mValue, sizeof(float)), 0)
                << "track " << trackIndex << " time " << x;
        }
    }
}

} // namespace
