// Spline segments of the three key types without plain arithmetic: focus keys blend their numbers
// and keep the first control point's names, chore handles show the last control point, and vertex
// samples share the first control point's buffer; each for the value and for the rate, at every
// parameter.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"
#include "VertexSampleSupport.h"
#include "animation/CompressedPathInfoKey.h"
#include "chore/Chore.h"

namespace
{
constexpr float kSegmentNaN = std::numeric_limits<float>::quiet_NaN();

CompressedPathInfoKey FocusKey(const char* agent, const char* bone, float x, float damping = 12.5f)
{
    CompressedPathInfoKey key;
    key.mFocusAgentName = Symbol(agent);
    key.mFocusAgentBoneName = Symbol(bone);
    key.mFocusAgentOffset = Vector3(x, 0.0f, 0.0f);
    key.mfDampingFactor = damping;
    return key;
}

TEST(SplineSegmentKeysTest, FocusKeySlopeOfEvenlySpacedOffsetsIsOneAlongXClampedOutside)
{
    const CatmullRomCoefficients<CompressedPathInfoKey> segment(
        FocusKey("before", "head", 0.0f), FocusKey("from", "neck", 1.0f), FocusKey("to", "spine", 2.0f),
        FocusKey("after", "hip", 3.0f));
    for (float t : {0.0f, 0.5f, 1.0f, -1.0f, 2.0f})
    {
        SCOPED_TRACE(t);
        const CompressedPathInfoKey slope = segment.EvaluateDerivative(t);
        EXPECT_EQ(slope.mFocusAgentOffset, Vector3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(slope.mfDampingFactor, 0.0f) << "an even damping has no slope";
        EXPECT_EQ(slope.mFocusAgentName, Symbol("before")) << "the names of the key before the segment";
        EXPECT_EQ(slope.mFocusAgentBoneName, Symbol("head"));
    }
    // The value runs from p1 to p2 and is clamped the same way; its names are p0's as well.
    struct ValueCase
    {
        float mT;
        float mX;
    } const values[] = {{0.0f, 1.0f}, {0.5f, 1.5f}, {1.0f, 2.0f}, {-1.0f, 1.0f}, {2.0f, 2.0f}, {kSegmentNaN, 2.0f}};
    for (const ValueCase& c : values)
    {
        SCOPED_TRACE(c.mT);
        const CompressedPathInfoKey value = segment.Evaluate(c.mT);
        EXPECT_FLOAT_EQ(value.mFocusAgentOffset.x, c.mX);
        EXPECT_EQ(value.mfDampingFactor, 12.5f);
        EXPECT_EQ(value.mFocusAgentName, Symbol("before"));
    }
}

TEST(SplineSegmentKeysTest, FocusKeyCoefficientsFollowTheRowsComponentByComponent)
{
    const CompressedPathInfoKey p0 = FocusKey("a", "b", 2.0f, 4.0f);
    const CompressedPathInfoKey p1 = FocusKey("c", "d", -1.0f, 8.0f);
    const CompressedPathInfoKey p2 = FocusKey("e", "f", 5.0f, 2.0f);
    const CompressedPathInfoKey p3 = FocusKey("g", "h", 7.0f, 10.0f);
    const CatmullRomCoefficients<CompressedPathInfoKey> segment(p0, p1, p2, p3);
    const CatmullRomCoefficients<float> damping(4.0f, 8.0f, 2.0f, 10.0f);
    const CatmullRomCoefficients<float> offset(2.0f, -1.0f, 5.0f, 7.0f);
    const CompressedPathInfoKey* rows[] = {&segment.mCubic, &segment.mQuadratic, &segment.mLinear, &segment.mConstant};
    const float dampingRows[] = {damping.mCubic, damping.mQuadratic, damping.mLinear, damping.mConstant};
    const float offsetRows[] = {offset.mCubic, offset.mQuadratic, offset.mLinear, offset.mConstant};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->mfDampingFactor, dampingRows[i]);
        EXPECT_EQ(rows[i]->mFocusAgentOffset.x, offsetRows[i]);
        EXPECT_EQ(rows[i]->mFocusAgentName, Symbol("a"));
        EXPECT_EQ(rows[i]->mFocusAgentBoneName, Symbol("b"));
    }
}

TEST(SplineSegmentKeysTest, AFocusTrackRateOnASmoothSegmentCarriesTheKeyBeforesNames)
{
    KeyframedValue<CompressedPathInfoKey> track;
    FillTrack<CompressedPathInfoKey>(track, {{0.0f, FocusKey("first", "head", 0.0f), eTangentSmooth},
                                             {1.0f, FocusKey("second", "neck", 1.0f), eTangentSmooth},
                                             {2.0f, FocusKey("third", "hip", 2.0f), eTangentSmooth},
                                             {3.0f, FocusKey("fourth", "toe", 3.0f), eTangentSmooth}});
    const AnimatedValueOutput<CompressedPathInfoKey> rate = SampleRate(track, 1.5f, 0.5f);
    EXPECT_EQ(rate.mValue.mFocusAgentOffset, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(rate.mValue.mFocusAgentName, Symbol("first"));
    EXPECT_FLOAT_EQ(rate.mContribution, 0.5f);
    const AnimatedValueOutput<CompressedPathInfoKey> value = SampleTrack(track, 1.5f);
    EXPECT_FLOAT_EQ(value.mValue.mFocusAgentOffset.x, 1.5f);
    EXPECT_EQ(value.mValue.mFocusAgentName, Symbol("first"));
}

TEST(SplineSegmentKeysTest, ChoreHandleSlopeIsTheLastPointsChoreAndTakesNoReferenceItKeeps)
{
    const Handle<Chore> h[4] = {
        Handle<Chore>::HandleFromName(Symbol("p0.chore")), Handle<Chore>::HandleFromName(Symbol("p1.chore")),
        Handle<Chore>::HandleFromName(Symbol("p2.chore")), Handle<Chore>::HandleFromName(Symbol("p3.chore"))};
    HandleObjectInfo* last = h[3].GetHandleObjectInfo();
    ASSERT_NE(last, nullptr);
    const int32_t before = last->GetRefCount();
    {
        const CatmullRomCoefficients<Handle<Chore>> segment(h[0], h[1], h[2], h[3]);
        EXPECT_EQ(last->GetRefCount(), before + 4) << "each coefficient holds p3's chore";
        for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f, kSegmentNaN})
        {
            EXPECT_EQ(segment.EvaluateDerivative(t).GetHandleObjectInfo(), last) << t;
            EXPECT_EQ(segment.Evaluate(t).GetHandleObjectInfo(), last) << t;
        }
        const Handle<Chore> held = segment.EvaluateDerivative(0.25f);
        EXPECT_EQ(last->GetRefCount(), before + 5);
    }
    EXPECT_EQ(last->GetRefCount(), before) << "every reference of the segment is released";
}

TEST(SplineSegmentKeysTest, VertexSampleSlopeSharesTheFirstPointsBufferOneCountPerHeldSlope)
{
    QXNormalSample p[4];
    for (int i = 0; i < 4; ++i)
        p[i].mpData = MakeSamples({Vector3(static_cast<float>(i), 0.0f, 1.0f)});
    QXVertexSampleDataBase* first = p[0].mpData.Get();
    {
        const CatmullRomCoefficients<QXNormalSample> segment(p[0], p[1], p[2], p[3]);
        EXPECT_EQ(first->GetRefCount(), 5) << "the key and the four coefficients";
        EXPECT_EQ(p[3].mpData->GetRefCount(), 1) << "the other points are not held";
        {
            const QXNormalSample slope = segment.EvaluateDerivative(0.5f);
            EXPECT_EQ(slope.mpData.Get(), first);
            EXPECT_EQ(first->GetRefCount(), 6);
            const QXNormalSample second = segment.EvaluateDerivative(2.0f);
            EXPECT_EQ(second.mpData.Get(), first);
            EXPECT_EQ(first->GetRefCount(), 7);
        }
        EXPECT_EQ(first->GetRefCount(), 5);
        for (float t : {-1.0f, 0.0f, 1.0f, kSegmentNaN})
            EXPECT_EQ(segment.Evaluate(t).mpData.Get(), first) << t;
    }
    EXPECT_EQ(first->GetRefCount(), 1) << "the segment releases every reference it took";

    // A segment of empty samples shares nothing.
    const CatmullRomCoefficients<QXNormalSample> empty(QXNormalSample(), p[1], p[2], p[3]);
    EXPECT_EQ(empty.EvaluateDerivative(0.5f).mpData.Get(), nullptr);
}

TEST(SplineSegmentKeysTest, ANormalTrackRateOnASplineIsARenormalisedCopyOfTheFirstPoint)
{
    KeyframedValue<QXNormalSample> track;
    QXNormalSample a;
    a.mpData = MakeSamples({Vector3(0.0f, 3.0f, 4.0f)});
    QXNormalSample b;
    b.mpData = MakeSamples({Vector3(1.0f, 0.0f, 0.0f)});
    FillTrack<QXNormalSample>(track, {{0.0f, a, eTangentFlat}, {1.0f, b, eTangentSmooth}});
    // A flat left key makes P0 the right key's value.
    const AnimatedValueOutput<QXNormalSample> rate = SampleRate(track, 0.5f);
    ExpectSamples(rate.mValue.mpData.Get(), {Vector3(1.0f, 0.0f, 0.0f)});
    EXPECT_NE(rate.mValue.mpData.Get(), track.mSamples[1].mValue.mpData.Get()) << "a private copy";
    EXPECT_EQ(track.mSamples[1].mValue.mpData->GetRefCount(), 1);

    FillTrack<QXNormalSample>(track, {{0.0f, a, eTangentSmooth}, {1.0f, b, eTangentSmooth}});
    const AnimatedValueOutput<QXNormalSample> value = SampleTrack(track, 0.5f);
    ExpectSamples(value.mValue.mpData.Get(), {Vector3(0.0f, 0.6f, 0.8f)});
    ExpectSamples(track.mSamples[0].mValue.mpData.Get(), {Vector3(0.0f, 3.0f, 4.0f)});
    EXPECT_EQ(track.mSamples[0].mValue.mpData->GetRefCount(), 1);
}
} // namespace
