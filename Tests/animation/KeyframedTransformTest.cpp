// Transform, focus-key, chore-handle and vertex-normal tracks: blends, splines, rates, empty
// tracks and how their results enter the output record.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "AnimatedValueStreamSupport.h"
#include "animation/TransformSpline.h"

namespace transformtracks
{

using PathKey = CompressedPathInfoKey;

constexpr float kQuarterTurn = 1.5707963f;

Quaternion AboutY(float angle)
{
    return Quaternion(0, std::sin(angle / 2), 0, std::cos(angle / 2));
}

void ExpectNear(const Quaternion& a, const Quaternion& b, float tolerance = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(KeyframedTransformTest, EmptyTrackGivesTheZeroRotationOrTheIdentityWhenAdditive)
{
    KeyframedValue<Transform> track;
    AnimatedValueOutput<Transform> plain = SampleTrack(track, 0.0f);
    ExpectNear(plain.mValue.mRot, Quaternion(0, 0, 0, 0));
    EXPECT_EQ(plain.mTransContribution, 0.0f);
    EXPECT_EQ(plain.mRotContribution, 0.0f);
    track.mFlags.Set(eAnimValue_Additive);
    ExpectNear(SampleTrack(track, 0.0f).mAdditiveValue.mRot, Quaternion());
    ExpectNear(SampleRate(track, 0.0f).mAdditiveValue.mRot, Quaternion());
}

TEST(KeyframedTransformTest, KnotSegmentSlerpsWithoutRenormalisingAndMovesLinearly)
{
    KeyframedValue<Transform> track;
    FillTrack<Transform>(track, {{0, Transform(Quaternion(), Vector3(0, 0, 0)), eTangentKnot},
                                 {1, Transform(AboutY(kQuarterTurn), Vector3(2, 4, -6)), eTangentKnot}});
    AnimatedValueOutput<Transform> half = SampleTrack(track, 0.5f, 0.75f);
    ExpectNear(half.mValue.mRot, Quaternion(0, 0.382683426f, 0, 0.923879504f));
    ExpectNear(half.mValue.mTrans, Vector3(1, 2, -3));
    EXPECT_EQ(half.mTransContribution, 0.75f);
    EXPECT_EQ(half.mRotContribution, 0.75f);
}

TEST(KeyframedTransformTest, KnotRateIsTheRotationCoveredAndTheStepInTheEarlierFrame)
{
    KeyframedValue<Transform> track;
    // The earlier key is turned a quarter about y: a step along +x is +z in its frame.
    FillTrack<Transform>(track, {{0, Transform(AboutY(kQuarterTurn), Vector3(0, 0, 0)), eTangentKnot},
                                 {2, Transform(AboutY(kQuarterTurn), Vector3(4, 0, 0)), eTangentKnot}});
    struct Case
    {
        float mTime;
        Quaternion mRot;
    };
    const std::vector<Case> cases = {
        {0.0f, Quaternion()},         // at the key's own time: the identity
        {1.0f, AboutY(kQuarterTurn)}, // the blend of two equal rotations
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mTime);
        AnimatedValueOutput<Transform> rate = SampleRate(track, c.mTime);
        ExpectNear(rate.mValue.mRot, c.mRot, 1e-5f);
        ExpectNear(rate.mValue.mTrans, Vector3(0, 0, 2));
    }
}

TEST(KeyframedTransformTest, SplineSegmentsNormaliseAndPassThroughTheirKeys)
{
    KeyframedValue<Transform> track;
    FillTrack<Transform>(track, {{0, Transform(AboutY(0.2f), Vector3(0, 0, 0)), eTangentSmooth},
                                 {1, Transform(AboutY(1.0f), Vector3(10, 0, 0)), eTangentSmooth},
                                 {2, Transform(AboutY(-0.5f), Vector3(0, 5, 0)), eTangentSmooth}});
    for (float t : {0.25f, 0.5f, 1.5f})
    {
        const Quaternion q = SampleTrack(track, t).mValue.mRot;
        EXPECT_NEAR(std::sqrt(q.Dot(q)), 1.0f, 1e-5f) << t;
        const Quaternion r = SampleRate(track, t).mValue.mRot;
        EXPECT_NEAR(std::sqrt(r.Dot(r)), 1.0f, 1e-5f) << t;
    }
    ExpectNear(SampleTrack(track, 1.0f).mValue.mTrans, Vector3(10, 0, 0));
    // The translation rate is the Catmull-Rom derivative per unit of u: at each end of the segment
    // half the chord between the points beside that end.
    const TransformSpline spline(Transform(AboutY(0.2f), Vector3(-10, 0, 0)), Transform(AboutY(0.2f), Vector3(0, 0, 0)),
                                 Transform(AboutY(1.0f), Vector3(10, 0, 0)),
                                 Transform(AboutY(-0.5f), Vector3(0, 5, 0)));
    ExpectNear(spline.EvaluateTranslationDerivative(0.0f), Vector3(10, 0, 0));
    ExpectNear(spline.EvaluateTranslationDerivative(1.0f), Vector3(0, 2.5f, 0));
}

TEST(KeyframedTransformTest, TransformSplineClampsItsParameter)
{
    const TransformSpline spline(Transform(Quaternion(), Vector3(0, 0, 0)), Transform(Quaternion(), Vector3(1, 0, 0)),
                                 Transform(AboutY(1.0f), Vector3(2, 0, 0)), Transform(Quaternion(), Vector3(3, 0, 0)));
    struct Case
    {
        float mU;
        float mTransX;
    };
    const std::vector<Case> cases = {{-1.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 2.0f}, {7.0f, 2.0f}, {NAN, 2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mU);
        EXPECT_NEAR(spline.Evaluate(c.mU).mTrans.x, c.mTransX, 1e-6f);
    }
    // The rotation takes NaN as the start of the segment.
    ExpectNear(spline.Evaluate(NAN).mRot, Quaternion(), 1e-5f);
}

TEST(KeyframedTransformTest, AdditiveResultsScaleBelowFullContribution)
{
    KeyframedValue<Transform> track;
    FillTrack<Transform>(track, {{0, Transform(AboutY(kQuarterTurn), Vector3(4, 0, 0)), eTangentKnot}});
    track.mFlags.Set(eAnimValue_Additive);
    struct Case
    {
        float mContribution;
        Quaternion mRot;
        float mTransX;
    };
    const std::vector<Case> cases = {{1.0f, AboutY(kQuarterTurn), 4.0f}, {0.5f, AboutY(kQuarterTurn / 2), 2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mContribution);
        AnimatedValueOutput<Transform> out = SampleTrack(track, 0.0f, c.mContribution);
        ExpectNear(out.mAdditiveValue.mRot, c.mRot, 1e-5f);
        EXPECT_NEAR(out.mAdditiveValue.mTrans.x, c.mTransX, 1e-6f);
        EXPECT_EQ(out.mTransContribution, 0.0f);
        EXPECT_EQ(out.mRotContribution, 0.0f);
    }
}

TEST(KeyframedTransformTest, CloneCopiesTheKeys)
{
    KeyframedValue<Transform> track;
    FillTrack<Transform>(track, {{0, Transform(Quaternion(), Vector3(1, 2, 3)), eTangentKnot}});
    AnimationValueInterfaceBase* clone = track.Clone();
    ASSERT_NE(clone, nullptr);
    auto* typed = static_cast<KeyframedValue<Transform>*>(clone);
    ASSERT_EQ(typed->mSamples.GetSize(), 1);
    ExpectNear(typed->mSamples[0].mValue.mTrans, Vector3(1, 2, 3));
    delete clone;
}

TEST(KeyframedTransformTest, TracksRoundTripThroughTheMetaStreams)
{
    KeyframedValue<Transform> track;
    FillTrack<Transform>(track, {{0, Transform(AboutY(0.5f), Vector3(1, 2, 3)), eTangentKnot},
                                 {1, Transform(Quaternion(), Vector3(-1, 0, 0.5f)), eTangentSmooth}});
    ExpectRoundTrips(track, [&](const KeyframedValue<Transform>& copy, const char* how) {
        ASSERT_EQ(copy.mSamples.GetSize(), 2) << how;
        ExpectNear(copy.mSamples[0].mValue.mRot, track.mSamples[0].mValue.mRot);
        ExpectNear(copy.mSamples[0].mValue.mTrans, track.mSamples[0].mValue.mTrans);
        EXPECT_EQ(copy.mSamples[1].mTangentMode, eTangentSmooth) << how;
    });
}

TEST(KeyframedTransformTest, PackedKeysOfTheNewTypesSampleByTheSameRules)
{
    CompressedKeys<Transform> transforms;
    ASSERT_TRUE(transforms.AllocateKeys(2));
    transforms.mpTimes[1] = 1.0f;
    transforms.mpModes[0] = 0x5; // both keys knot (stored as the mode minus one)
    transforms.mpValues[1] = Transform(AboutY(kQuarterTurn), Vector3(2, 0, 0));
    AnimatedValueOutput<Transform> out = SampleTrack(transforms, 0.5f, 0.25f);
    ExpectNear(out.mValue.mRot, Quaternion(0, 0.382683426f, 0, 0.923879504f));
    EXPECT_EQ(out.mValue.mTrans.x, 1.0f);
    EXPECT_EQ(out.mRotContribution, 0.25f);

    CompressedKeys<PathKey> focus;
    ASSERT_TRUE(focus.AllocateKeys(2));
    focus.mpTimes[1] = 1.0f;
    focus.mpModes[0] = 0x5;
    focus.mpValues[0].mfDampingFactor = 10.0f;
    focus.mpValues[1].mfDampingFactor = 20.0f;
    EXPECT_EQ(SampleTrack(focus, 0.5f).mValue.mfDampingFactor, 15.0f);
}

PathKey MakePathKey(const char* name, Vector3 offset, float damping)
{
    PathKey key;
    key.mFocusAgentName = Symbol(name);
    key.mFocusAgentBoneName = Symbol(name);
    key.mFocusAgentOffset = offset;
    key.mfDampingFactor = damping;
    return key;
}

TEST(KeyframedPathInfoTest, BlendsNumbersAndKeepsTheEarlierNames)
{
    KeyframedValue<PathKey> track;
    FillTrack<PathKey>(track, {{0, MakePathKey("left", Vector3(0, 2, 0), 10.0f), eTangentKnot},
                               {1, MakePathKey("right", Vector3(4, 0, 0), 20.0f), eTangentKnot}});
    const PathKey half = SampleTrack(track, 0.5f).mValue;
    EXPECT_EQ(half.mfDampingFactor, 15.0f);
    ExpectNear(half.mFocusAgentOffset, Vector3(2, 1, 0));
    EXPECT_EQ(half.mFocusAgentName, Symbol("left"));
    const PathKey rate = SampleRate(track, 0.5f).mValue;
    EXPECT_EQ(rate.mfDampingFactor, 10.0f);
    ExpectNear(rate.mFocusAgentOffset, Vector3(4, -2, 0));
    EXPECT_EQ(rate.mFocusAgentName, Symbol("left"));
}

TEST(KeyframedPathInfoTest, SplineUsesEveryNumberAndTheFirstPointsNames)
{
    KeyframedValue<PathKey> track;
    // Knot then smooth: P0 is the reflection of the right key through the left, which keeps the
    // names of the reflected (right) key.
    FillTrack<PathKey>(track, {{0, MakePathKey("a", Vector3(0, 0, 0), 0.0f), eTangentKnot},
                               {1, MakePathKey("b", Vector3(10, 0, 0), 10.0f), eTangentSmooth},
                               {2, MakePathKey("c", Vector3(0, 0, 0), 0.0f), eTangentKnot}});
    const PathKey mid = SampleTrack(track, 0.5f).mValue;
    EXPECT_EQ(mid.mfDampingFactor, 6.25f);
    EXPECT_EQ(mid.mFocusAgentOffset.x, 6.25f);
    EXPECT_EQ(mid.mFocusAgentName, Symbol("b"));
    EXPECT_EQ(SampleRate(track, 0.5f).mValue.mfDampingFactor, 12.5f);
}

TEST(KeyframedPathInfoTest, EmptyTrackGivesTheDefaultKey)
{
    KeyframedValue<PathKey> track;
    AnimatedValueOutput<PathKey> out = SampleTrack(track, 1.0f);
    EXPECT_EQ(out.mValue.mfDampingFactor, PathKey::kDefaultDamping);
    EXPECT_EQ(out.mContribution, 0.0f);
}

TEST(KeyframedChoreHandleTest, SegmentsShowTheLaterOrTheOuterKey)
{
    const Handle<Chore> left = Handle<Chore>::HandleFromName(Symbol("left.chore"));
    const Handle<Chore> right = Handle<Chore>::HandleFromName(Symbol("right.chore"));
    struct Case
    {
        TangentMode mLeftMode;
        TangentMode mRightMode;
        const Handle<Chore>* mExpected;
    };
    // Knot to stepped blends (the later key throughout); knot to flat is a spline whose P3 is the
    // left key (a flat right key's outer point).
    const std::vector<Case> cases = {{eTangentKnot, eTangentStepped, &right}, {eTangentKnot, eTangentFlat, &left}};
    for (const Case& c : cases)
    {
        KeyframedValue<Handle<Chore>> track;
        FillTrack<Handle<Chore>>(track, {{0, left, c.mLeftMode}, {1, right, c.mRightMode}});
        for (float t : {0.01f, 0.5f, 0.99f})
        {
            SCOPED_TRACE(t);
            EXPECT_EQ(SampleTrack(track, t).mValue.GetHandleObjectInfo(), c.mExpected->GetHandleObjectInfo());
        }
    }
}

QXNormalSample MakeNormals(std::vector<Vector3> normals)
{
    QXNormalSample sample;
    QXVertexSampleDataBase* data = QXVertexSampleDataBase::MakeUniqueNormal(sample.mpData);
    EXPECT_TRUE(data != nullptr && data->Resize(static_cast<int32_t>(normals.size())));
    for (size_t i = 0; i < normals.size(); ++i)
        data->SetSample(static_cast<int32_t>(i), &normals[i]);
    return sample;
}

Vector3 NormalAt(const QXNormalSample& sample, int32_t i)
{
    const float* n = sample.mpData->GetNormal(i);
    return Vector3(n[0], n[1], n[2]);
}

TEST(KeyframedVertexNormalTest, BlendAtTheEndFromAnEmptyKeySharesTheLaterData)
{
    using Rules = AnimatedKeyRules<QXNormalSample>;
    const QXNormalSample later = MakeNormals({Vector3(0, 1, 0)});
    const QXNormalSample shared = Rules::Interpolate(QXNormalSample(), later, 1.0f);
    EXPECT_EQ(shared.mpData.Get(), later.mpData.Get());
    const QXNormalSample earlier = MakeNormals({Vector3(1, 0, 0)});
    const QXNormalSample half = Rules::Interpolate(earlier, later, 0.5f);
    EXPECT_NE(half.mpData.Get(), earlier.mpData.Get());
    ExpectNear(NormalAt(half, 0), Vector3(0.5f, 0.5f, 0)); // not renormalised
    ExpectNear(NormalAt(earlier, 0), Vector3(1, 0, 0));    // the key's data is untouched
}

TEST(KeyframedVertexNormalTest, SplineAndItsRateRenormaliseACopyOfTheFirstPoint)
{
    using Rules = AnimatedKeyRules<QXNormalSample>;
    const QXNormalSample p0 = MakeNormals({Vector3(3, 0, 4)});
    const QXNormalSample other = MakeNormals({Vector3(0, 1, 0)});
    for (const QXNormalSample& result :
         {Rules::Spline(p0, other, other, other, 0.5f), Rules::SplineDerivative(p0, other, other, other, 0.5f)})
    {
        EXPECT_NE(result.mpData.Get(), p0.mpData.Get());
        ExpectNear(NormalAt(result, 0), Vector3(0.6f, 0, 0.8f));
    }
    ExpectNear(NormalAt(p0, 0), Vector3(3, 0, 4));
    EXPECT_EQ(Rules::KnotRate(p0, other, 1.0f).mpData.Get(), p0.mpData.Get());
}

} // namespace transformtracks
