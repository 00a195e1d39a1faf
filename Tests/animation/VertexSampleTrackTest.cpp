// Keyframed and single vertex position values: blends work on private copies, results share their
// buffers, and the keys' own buffers are never written.

#include <vector>

#include <gtest/gtest.h>

#include "AnimatedValueStreamSupport.h"
#include "KeyframedTrackBuilder.h"

namespace
{

QXPositionSample PositionsOf(const std::vector<Vector3>& samples)
{
    QXPositionSample value;
    QXVertexSampleDataBase* data = QXVertexSampleDataBase::Create(value.mpData);
    EXPECT_TRUE(data->Resize(static_cast<int32_t>(samples.size())));
    for (size_t i = 0; i < samples.size(); ++i)
        data->SetSample(static_cast<int32_t>(i), &samples[i]);
    return value;
}

std::vector<Vector3> SamplesOf(const QXPositionSample& value)
{
    std::vector<Vector3> samples;
    for (int32_t i = 0; value.mpData != nullptr && i < value.mpData->mNumVerts; ++i)
    {
        const float* v = value.mpData->GetPosition(i);
        samples.emplace_back(v[0], v[1], v[2]);
    }
    return samples;
}

void ExpectPositions(const QXPositionSample& value, const std::vector<Vector3>& expected)
{
    const std::vector<Vector3> actual = SamplesOf(value);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_FLOAT_EQ(actual[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(actual[i].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(actual[i].z, expected[i].z) << i;
    }
}

Vector3 Blend(const Vector3& a, const Vector3& b, float f)
{
    return Vector3(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
}

const Vector3 kA0(1, 2, 3);
const Vector3 kA1(-1, 0, 5);
const Vector3 kB0(5, -2, 3);
const Vector3 kB1(0, 8, -4);

TEST(VertexSampleTrackTest, KnotBlendMovesAPrivateCopyAndLeavesTheKeys)
{
    KeyframedValue<QXPositionSample> track;
    FillTrack<QXPositionSample>(
        track, {{0.0f, PositionsOf({kA0, kA1}), eTangentKnot}, {2.0f, PositionsOf({kB0, kB1}), eTangentKnot}});
    const AnimatedValueOutput<QXPositionSample> output = SampleTrack(track, 0.5f, 0.75f);
    ExpectPositions(output.mValue, {Blend(kA0, kB0, 0.25f), Blend(kA1, kB1, 0.25f)});
    EXPECT_FLOAT_EQ(output.mContribution, 0.75f);
    EXPECT_NE(output.mValue.mpData.Get(), track.mSamples[0].mValue.mpData.Get());
    ExpectPositions(track.mSamples[0].mValue, {kA0, kA1});
    ExpectPositions(track.mSamples[1].mValue, {kB0, kB1});
    EXPECT_EQ(track.mSamples[0].mValue.mpData->GetRefCount(), 1) << "the key's buffer is held by the key alone";
}

TEST(VertexSampleTrackTest, EarlierKeyWithoutSamplesSharesTheLaterKeyAtTheEnd)
{
    KeyframedValue<QXPositionSample> track;
    FillTrack<QXPositionSample>(track,
                                {{0.0f, QXPositionSample(), eTangentKnot}, {1.0f, PositionsOf({kB0}), eTangentKnot}});
    // Assigning a key its value gives it a buffer of its own; this key holds none at all.
    track.mSamples[0].mValue.Release();
    const AnimatedValueOutput<QXPositionSample> middle = SampleTrack(track, 0.5f);
    ExpectPositions(middle.mValue, {Blend(Vector3(0, 0, 0), kB0, 0.5f)});
    EXPECT_EQ(track.mSamples[0].mValue.mpData.Get(), nullptr) << "the empty key stays empty";

    // The blend helper itself: past the threshold the later key's buffer is shared.
    const QXPositionSample later = PositionsOf({kB0});
    const QXPositionSample shared = AnimatedKeyRules<QXPositionSample>::Interpolate(QXPositionSample(), later, 1.0f);
    EXPECT_EQ(shared.mpData.Get(), later.mpData.Get());
}

TEST(VertexSampleTrackTest, SplineSegmentIsAPrivateCopyOfItsFirstControlPoint)
{
    KeyframedValue<QXPositionSample> track;
    FillTrack<QXPositionSample>(
        track, {{0.0f, PositionsOf({kA0}), eTangentSmooth}, {1.0f, PositionsOf({kB0}), eTangentSmooth}});
    for (float time : {0.25f, 0.75f})
    {
        const AnimatedValueOutput<QXPositionSample> output = SampleTrack(track, time);
        ExpectPositions(output.mValue, {kA0});
        EXPECT_NE(output.mValue.mpData.Get(), track.mSamples[0].mValue.mpData.Get());
        AnimatedValueOutput<QXPositionSample> rate;
        track.ComputeDerivative(rate, nullptr, time, 1.0f);
        ExpectPositions(rate.mValue, {kA0});
        EXPECT_NE(rate.mValue.mpData.Get(), track.mSamples[0].mValue.mpData.Get());
    }
    // A knot key before a smooth one: P0 is the reflection 2a - b, per sample.
    FillTrack<QXPositionSample>(track,
                                {{0.0f, PositionsOf({kA0}), eTangentKnot}, {1.0f, PositionsOf({kB0}), eTangentSmooth}});
    ExpectPositions(SampleTrack(track, 0.5f).mValue, {Blend(kB0, kA0, 2.0f)});
}

TEST(VertexSampleTrackTest, HeldAndRateResultsShareTheKeyBuffers)
{
    KeyframedValue<QXPositionSample> track;
    FillTrack<QXPositionSample>(track,
                                {{0.0f, PositionsOf({kA0}), eTangentKnot}, {1.0f, PositionsOf({kB0}), eTangentKnot}});
    AnimatedValueOutput<QXPositionSample> rate;
    track.ComputeDerivative(rate, nullptr, 0.5f, 0.5f);
    EXPECT_EQ(rate.mValue.mpData.Get(), track.mSamples[0].mValue.mpData.Get());
    EXPECT_FLOAT_EQ(rate.mContribution, 0.5f);

    const AnimatedValueOutput<QXPositionSample> after = SampleTrack(track, 5.0f);
    EXPECT_EQ(after.mValue.mpData.Get(), track.mSamples[1].mValue.mpData.Get());

    track.mFlags.Set(eAnimValue_Additive);
    AnimatedValueOutput<QXPositionSample> additive;
    track.Compute(additive, nullptr, -1.0f, 0.25f);
    EXPECT_EQ(additive.mAdditiveValue.mpData.Get(), track.mSamples[0].mValue.mpData.Get()) << "stored unscaled";
    EXPECT_EQ(additive.mContribution, 0.0f);
    EXPECT_EQ(additive.mValue.mpData.Get(), nullptr);

    KeyframedValue<QXPositionSample> empty;
    const AnimatedValueOutput<QXPositionSample> none = SampleTrack(empty, 0.0f);
    EXPECT_EQ(none.mValue.mpData.Get(), nullptr);
    EXPECT_EQ(none.mContribution, 0.0f);
}

TEST(VertexSampleTrackTest, SingleValueSharesItsBuffer)
{
    SingleValue<QXPositionSample> value(PositionsOf({kA0, kB0}));
    const AnimatedValueOutput<QXPositionSample> output = SampleTrack(value, 3.0f, 0.5f);
    EXPECT_EQ(output.mValue.mpData.Get(), value.mValue.mpData.Get());
    EXPECT_FLOAT_EQ(output.mContribution, 0.5f);
}

TEST(VertexSampleTrackTest, TracksAndSingleValuesRoundTrip)
{
    KeyframedValue<QXPositionSample> track;
    track.mName = Symbol("verts");
    FillTrack<QXPositionSample>(track, {{0.0f, PositionsOf({kA0, kA1}), eTangentKnot},
                                        {0.5f, QXPositionSample(), eTangentStepped},
                                        {2.0f, PositionsOf({kB0}), eTangentSmooth}});
    ExpectRoundTrips(track, [&](KeyframedValue<QXPositionSample>& copy, const char* stream) {
        SCOPED_TRACE(stream);
        EXPECT_EQ(copy.mName, track.mName);
        ASSERT_EQ(copy.mSamples.GetSize(), 3);
        ExpectPositions(copy.mSamples[0].mValue, {kA0, kA1});
        ExpectPositions(copy.mSamples[1].mValue, {});
        ExpectPositions(copy.mSamples[2].mValue, {kB0});
        EXPECT_EQ(copy.mSamples[2].mTangentMode, eTangentSmooth);
        EXPECT_FLOAT_EQ(copy.mSamples[0].mRecipTimeToNextSample, 2.0f);
    });
    SingleValue<QXPositionSample> single(PositionsOf({kA1}));
    ExpectRoundTrips(single, [&](SingleValue<QXPositionSample>& copy, const char* stream) {
        SCOPED_TRACE(stream);
        ExpectPositions(copy.mValue, {kA1});
    });
}

} // namespace
