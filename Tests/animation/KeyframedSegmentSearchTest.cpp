// The segment search over key layouts that its first guess (keys evenly spaced) gets right, gets
// nearly right and gets far wrong: the segment found is always the one a plain binary search over
// the key times finds.

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"

namespace
{

struct LayoutCase
{
    const char* mpName;
    std::vector<float> mTimes;
};

std::vector<float> EvenTimes(int count, float step)
{
    std::vector<float> times;
    for (int i = 0; i < count; ++i)
        times.push_back(static_cast<float>(i) * step);
    return times;
}

std::vector<float> ClusteredTimes(int clustered, bool atStart)
{
    // `clustered` keys a thousandth apart at one end, one key far away at the other.
    std::vector<float> times;
    if (!atStart)
        times.push_back(0.0f);
    const float base = atStart ? 0.0f : 100.0f;
    for (int i = 0; i < clustered; ++i)
        times.push_back(base + static_cast<float>(i) * 0.001f);
    if (atStart)
        times.push_back(100.0f);
    return times;
}

TEST(KeyframedSegmentSearchTest, EverySegmentIsFoundWhateverTheSpacing)
{
    const LayoutCase cases[] = {
        {"two keys", {0.0f, 1.0f}},
        {"even", EvenTimes(150, 0.1f)},
        {"even but offset", {5.0f, 5.5f, 6.0f, 6.5f, 7.0f, 7.5f}},
        {"clustered at the start", ClusteredTimes(40, true)},
        {"clustered at the end", ClusteredTimes(40, false)},
        {"slightly uneven", {0.0f, 0.12f, 0.19f, 0.33f, 0.41f, 0.47f, 0.61f, 0.70f, 0.84f, 0.91f}},
        {"negative times", {-10.0f, -9.0f, -1.0f, -0.5f, 0.0f}},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        // Values with a different slope on every segment, so that the rate names the segment.
        KeyframedValue<float> track;
        std::vector<KeyRow<float>> rows;
        for (size_t i = 0; i < c.mTimes.size(); ++i)
            rows.push_back({c.mTimes[i], static_cast<float>(i * i), eTangentKnot});
        FillTrack(track, rows);

        std::vector<float> probes;
        for (size_t i = 0; i + 1 < c.mTimes.size(); ++i)
        {
            probes.push_back(c.mTimes[i]);
            probes.push_back(c.mTimes[i] + (c.mTimes[i + 1] - c.mTimes[i]) * 0.5f);
        }
        probes.push_back(c.mTimes.back());
        for (float x : probes)
        {
            // The last key at or before x among all but the last key.
            const size_t segment = static_cast<size_t>(std::upper_bound(c.mTimes.begin() + 1, c.mTimes.end() - 1, x) -
                                                       c.mTimes.begin() - 1);
            const double a = static_cast<double>(segment * segment);
            const double b = static_cast<double>((segment + 1) * (segment + 1));
            const double expected = (b - a) / (static_cast<double>(c.mTimes[segment + 1]) - c.mTimes[segment]);
            const AnimatedValueOutput<float> rate = SampleRate(track, x);
            EXPECT_NEAR(rate.mValue, expected, std::fabs(expected) * 1e-3) << "at " << x;
        }
    }
}

} // namespace
