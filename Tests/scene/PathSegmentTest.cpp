// The path segments' accessors: a straight segment's length kept current by its setters, points at
// distances clamped to its ends, end directions through the chain; a curve's defaults, its deferred
// rebuild, its Hermite form, and copies that leave the links behind.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "meta/MetaClassDescription.h"
#include "scene/PathSegment.h"

namespace
{
void ExpectNearVector(const Vector3& actual, const Vector3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST(PathSegmentTest, AStraightSegmentKeepsItsLengthAndClampsDistances)
{
    PathSegment segment;
    EXPECT_EQ(segment.GetLength(), 0.0f);
    EXPECT_EQ(segment.mPathIndex, 0);
    EXPECT_EQ(segment.mpPrev, nullptr);
    segment.SetStart(Vector3(0, 0, 0));
    segment.SetEnd(Vector3(3, 4, 0));
    EXPECT_FLOAT_EQ(segment.GetLength(), 5.0f);
    segment.SetStart(Vector3(3, 0, 0));
    EXPECT_FLOAT_EQ(segment.GetLength(), 4.0f);

    segment.SetStart(Vector3(0, 0, 0));
    struct Case
    {
        float distance;
        Vector3 expected;
    };
    const Case cases[] = {
        {-1.0f, Vector3(0, 0, 0)},   {std::numeric_limits<float>::quiet_NaN(), Vector3(0, 0, 0)},
        {2.5f, Vector3(1.5f, 2, 0)}, {5.0f, Vector3(3, 4, 0)},
        {7.0f, Vector3(3, 4, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        ExpectNearVector(segment.GetPositionAtDistance(c.distance), c.expected, 1e-6f);
    }

    // Its directions follow from its ends: setting them changes nothing.
    segment.SetStartDirection(Vector3(0, 1, 0));
    segment.SetEndDirection(Vector3(0, 1, 0));
    EXPECT_EQ(segment.GetStartDirection(), Vector3(3, 4, 0));
    EXPECT_EQ(segment.GetEndDirection(), Vector3(3, 4, 0));

    // Linked, its end direction is where the next one goes.
    PathSegment next;
    next.SetStart(Vector3(3, 4, 0));
    next.SetEnd(Vector3(3, 4, 2));
    segment.mpNext = &next;
    EXPECT_EQ(segment.GetEndDirection(), Vector3(0, 0, 2));

    // A zero-length segment gives its point whatever the distance.
    PathSegment point;
    point.SetStart(Vector3(1, 2, 3));
    point.SetEnd(Vector3(1, 2, 3));
    EXPECT_EQ(point.GetPositionAtDistance(1.0f), Vector3(1, 2, 3));
    EXPECT_EQ(point.GetPositionAtDistance(0.0f), Vector3(1, 2, 3));
}

TEST(PathSegmentTest, ACurveStartsZeroAndRebuildsOnlyWhenAsked)
{
    std::unique_ptr<HermiteCurvePathSegment> made(
        static_cast<HermiteCurvePathSegment*>(GetMetaClassDescription<HermiteCurvePathSegment>()->New()));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mStart, Vector3());
    EXPECT_EQ(made->mEndDir, Vector3());
    EXPECT_EQ(made->mStartNodeId, 0u);
    EXPECT_EQ(made->mEndNodeId, 0u);
    EXPECT_EQ(made->mPathIndex, 0);
    EXPECT_TRUE(made->mbRebuild);
    EXPECT_EQ(made->mpNext, nullptr);

    // Tangents equal to the chord make the curve the straight line.
    HermiteCurvePathSegment curve;
    curve.SetStart(Vector3(0, 0, 0));
    curve.SetEnd(Vector3(3, 0, 0));
    curve.SetStartDirection(Vector3(3, 0, 0));
    curve.SetEndDirection(Vector3(3, 0, 0));
    EXPECT_NEAR(curve.GetLength(), 3.0f, 1e-5f);
    EXPECT_FALSE(curve.mbRebuild);
    ExpectNearVector(curve.GetPositionAtDistance(1.5f), Vector3(1.5f, 0, 0), 1e-5f);

    // A new tangent leaves the cached length until the next query rebuilds it.
    const float straightLength = curve.mChordLengths[HermiteCurvePathSegment::kLengthChords];
    curve.SetEndDirection(Vector3(0, 0, -6));
    EXPECT_TRUE(curve.mbRebuild);
    EXPECT_EQ(curve.mChordLengths[HermiteCurvePathSegment::kLengthChords], straightLength);
    const float bentLength = curve.GetLength();
    EXPECT_FALSE(curve.mbRebuild);
    EXPECT_GT(bentLength, 3.0f);
    EXPECT_EQ(curve.GetEndDirection(), Vector3(0, 0, -6));
    ExpectNearVector(curve.GetPositionAtDistance(0.0f), Vector3(0, 0, 0), 1e-6f);
    ExpectNearVector(curve.GetPositionAtDistance(bentLength + 1.0f), Vector3(3, 0, 0), 1e-5f);
    // The Hermite form at t = 1/2: (p0 + p1) / 2 + (m0 - m1) / 8.
    ExpectNearVector(curve.Evaluate(0.5f), Vector3(1.5f, 0, 0) + (Vector3(3, 0, 6)) * 0.125f, 1e-5f);
    // Distances run monotonically along the curve.
    float previousX = -1.0f;
    for (float d = 0.0f; d <= bentLength; d += bentLength / 8.0f)
    {
        const Vector3 p = curve.GetPositionAtDistance(d);
        EXPECT_GE(p.x, previousX - 1e-5f) << d;
        previousX = p.x;
    }
}

TEST(PathSegmentTest, CopiesTakeTheFieldsButNotTheLinks)
{
    HermiteCurvePathSegment curve;
    curve.SetStart(Vector3(1, 0, 0));
    curve.SetEnd(Vector3(2, 0, 1));
    curve.SetStartDirection(Vector3(0, 0, 1));
    curve.mStartNodeId = 5;
    curve.mPathIndex = 3;
    PathSegment neighbour;
    curve.mpPrev = &neighbour;
    curve.mpNext = &neighbour;
    const float length = curve.GetLength();

    std::unique_ptr<PathBase> copy(curve.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mpPrev, nullptr);
    EXPECT_EQ(copy->mpNext, nullptr);
    EXPECT_EQ(copy->mPathIndex, 3);
    EXPECT_EQ(copy->GetEnd(), Vector3(2, 0, 1));
    EXPECT_EQ(copy->GetStartDirection(), Vector3(0, 0, 1));
    EXPECT_EQ(static_cast<HermiteCurvePathSegment*>(copy.get())->mStartNodeId, 5u);
    EXPECT_FLOAT_EQ(copy->GetLength(), length);

    neighbour.SetEnd(Vector3(0, 6, 8));
    neighbour.mpNext = &neighbour;
    std::unique_ptr<PathBase> straight(neighbour.Clone());
    EXPECT_EQ(straight->mpNext, nullptr);
    EXPECT_FLOAT_EQ(straight->GetLength(), 10.0f);
}
