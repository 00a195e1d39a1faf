// Sampling packed key tracks: the keyframed rules on packed arrays, and where they differ.

#include <cmath>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"

namespace
{

// A packed track of the rows' keys in blocks of its own.
template <class T>
void FillPacked(CompressedKeys<T>& track, const std::vector<KeyRow<T>>& rows)
{
    ASSERT_TRUE(track.AllocateKeys(static_cast<uint16_t>(rows.size())));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        track.mpValues[i] = rows[i].mValue;
        track.mpTimes[i] = rows[i].mTime;
        track.mpModes[i / 4] |= static_cast<uint8_t>((rows[i].mMode - 1) << (2 * (i % 4)));
    }
}

class RefreshCounting : public CompressedKeys<float>
{
public:
    void Refresh() override { ++mRefreshes; }
    int mRefreshes = 0;
};

TEST(CompressedKeysSamplingTest, SegmentsFollowTheKeyframedRulesForEveryPairOfModes)
{
    const TangentMode modes[] = {eTangentStepped, eTangentKnot, eTangentSmooth, eTangentFlat};
    const float values[] = {2.0f, -1.0f, 4.0f, 0.5f, 3.0f};
    const float times[] = {0.0f, 0.5f, 1.25f, 2.0f, 3.0f};
    for (TangentMode first : modes)
    {
        for (TangentMode second : modes)
        {
            std::vector<KeyRow<float>> rows;
            for (int i = 0; i < 5; ++i)
                rows.push_back({times[i], values[i], i % 2 == 0 ? first : second});
            CompressedKeys<float> packed;
            FillPacked(packed, rows);
            KeyframedValue<float> keyed;
            FillTrack(keyed, rows);
            for (float t = -0.5f; t <= 3.5f; t += 0.125f)
            {
                const float p = SampleTrack(packed, t, 0.75f).mValue;
                const float k = SampleTrack(keyed, t, 0.75f).mValue;
                // A knot before a stepped key splines with reflected points: the same line.
                if ((first == eTangentKnot && second == eTangentStepped) ||
                    (first == eTangentStepped && second == eTangentKnot))
                    EXPECT_NEAR(p, k, 1e-5f) << first << " " << second << " at " << t;
                else
                    EXPECT_EQ(p, k) << first << " " << second << " at " << t;
                EXPECT_EQ(SampleTrack(packed, t, 0.75f).mContribution, 0.75f);
            }
        }
    }
}

TEST(CompressedKeysSamplingTest, EdgesOfTheTrack)
{
    CompressedKeys<float> empty;
    EXPECT_EQ(SampleTrack(empty, 1.0f, 0.5f).mValue, 0.0f);
    EXPECT_EQ(SampleTrack(empty, 1.0f, 0.5f).mContribution, 0.0f);

    CompressedKeys<float> single;
    FillPacked<float>(single, {{1.0f, 6.0f, eTangentKnot}});
    for (float t : {-3.0f, 1.0f, 50.0f, NAN})
    {
        EXPECT_EQ(SampleTrack(single, t, 0.25f).mValue, 6.0f) << t;
        EXPECT_EQ(SampleTrack(single, t, 0.25f).mContribution, 0.25f) << t;
    }

    CompressedKeys<float> close;
    FillPacked<float>(close, {{0.0f, 1.0f, eTangentKnot}, {0.00005f, 9.0f, eTangentKnot}, {1.0f, 5.0f, eTangentKnot}});
    EXPECT_EQ(SampleTrack(close, 0.00004f).mValue, 1.0f);
    EXPECT_EQ(SampleTrack(close, 0.00005f).mValue, 9.0f);
    EXPECT_EQ(SampleTrack(close, NAN).mValue, 1.0f);
    EXPECT_EQ(SampleTrack(close, 1.0f).mValue, 5.0f);
}

TEST(CompressedKeysSamplingTest, IntegerAndBoolBlends)
{
    CompressedKeys<int32_t> integers;
    FillPacked<int32_t>(integers, {{0.0f, 0, eTangentKnot}, {1.0f, 3, eTangentKnot}});
    EXPECT_EQ(SampleTrack(integers, 0.5f).mValue, 1);
    CompressedKeys<bool> flags;
    FillPacked<bool>(flags, {{0.0f, false, eTangentKnot}, {1.0f, true, eTangentKnot}});
    EXPECT_FALSE(SampleTrack(flags, 0.49f).mValue);
    EXPECT_TRUE(SampleTrack(flags, 0.5f).mValue);
}

TEST(CompressedKeysSamplingTest, HandlesShowTheLaterKeyFromTheFirstInstant)
{
    const Handle<PropertySet> first = Handle<PropertySet>::HandleFromName(Symbol("first.prop"));
    const Handle<PropertySet> second = Handle<PropertySet>::HandleFromName(Symbol("second.prop"));
    CompressedKeys<Handle<PropertySet>> handles;
    FillPacked<Handle<PropertySet>>(handles, {{0.0f, first, eTangentKnot}, {1.0f, second, eTangentKnot}});
    ASSERT_NE(first.GetHandleObjectInfo(), second.GetHandleObjectInfo());
    EXPECT_EQ(SampleTrack(handles, -1.0f).mValue.GetHandleObjectInfo(), first.GetHandleObjectInfo());
    for (float time : {0.0f, 0.01f, 2.0f})
        EXPECT_EQ(SampleTrack(handles, time).mValue.GetHandleObjectInfo(), second.GetHandleObjectInfo()) << time;
}

TEST(CompressedKeysSamplingTest, AdditiveResultsScaleForTheTypesThatScale)
{
    CompressedKeys<Vector3> vectors;
    FillPacked<Vector3>(vectors, {{0.0f, Vector3(2, 4, 6), eTangentKnot}});
    vectors.mFlags.Set(eAnimValue_Additive);
    EXPECT_EQ(SampleTrack(vectors, 0.0f, 0.5f).mAdditiveValue, Vector3(1, 2, 3));
    EXPECT_EQ(SampleTrack(vectors, 0.0f, 0.99999f).mAdditiveValue, Vector3(2, 4, 6));
    EXPECT_EQ(SampleTrack(vectors, 0.0f, 0.5f).mContribution, 0.0f);

    CompressedKeys<Vector2> flat;
    FillPacked<Vector2>(flat, {{0.0f, Vector2(2, 4), eTangentKnot}});
    flat.mFlags.Set(eAnimValue_Additive);
    EXPECT_EQ(SampleTrack(flat, 0.0f, 0.5f).mAdditiveValue, Vector2(2, 4));

    CompressedKeys<Quaternion> rotations;
    rotations.mFlags.Set(eAnimValue_Additive);
    EXPECT_EQ(SampleTrack(rotations, 0.0f, 0.5f).mAdditiveValue, Quaternion());
    CompressedKeys<Quaternion> plain;
    EXPECT_EQ(SampleTrack(plain, 0.0f, 0.5f).mValue, Quaternion(0, 0, 0, 0));
    const Quaternion quarter(0, 0.70710677f, 0, 0.70710677f);
    FillPacked<Quaternion>(rotations, {{0.0f, quarter, eTangentKnot}});
    Quaternion half;
    Slerp(half, Quaternion(), quarter, 0.5f);
    EXPECT_EQ(SampleTrack(rotations, 0.0f, 0.5f).mAdditiveValue, half);
}

TEST(CompressedKeysSamplingTest, RefreshRunsOncePerSampleWhenAsked)
{
    RefreshCounting track;
    track.mFlags.Set(eAnimValue_NeedsRefresh);
    SampleTrack(track, 0.0f);
    EXPECT_EQ(track.mRefreshes, 1);
    FillPacked<float>(track, {{0.0f, 1.0f, eTangentKnot}, {1.0f, 2.0f, eTangentSmooth}});
    SampleTrack(track, 0.5f);
    SampleTrack(track, 5.0f);
    EXPECT_EQ(track.mRefreshes, 3);
    track.mFlags.Clear(eAnimValue_NeedsRefresh);
    SampleTrack(track, 0.5f);
    EXPECT_EQ(track.mRefreshes, 3);
}

} // namespace
