// A walk path as a chain of segments: lengths and points along it across segment joints, whether it
// reaches its destination, and copies and assignments that own chains of their own.

#include <gtest/gtest.h>

#include "chore/WalkPath.h"
#include "scene/PathSegment.h"

namespace
{
PathSegment* MakeStraightSegment(const Vector3& start, const Vector3& end)
{
    auto* segment = new PathSegment();
    segment->SetStart(start);
    segment->SetEnd(end);
    return segment;
}

// (0,0,0) -> (3,4,0) -> (3,4,2): 7 units in two segments.
void FillBentPath(WalkPath& path)
{
    path.AppendSegment(MakeStraightSegment(Vector3(0, 0, 0), Vector3(3, 4, 0)));
    path.AppendSegment(MakeStraightSegment(Vector3(3, 4, 0), Vector3(3, 4, 2)));
    path.mDestination = Vector3(3, 4, 2);
}
} // namespace

TEST(WalkPathTest, PointsAlongTheChainCrossJointsAndClampToItsEnds)
{
    WalkPath path;
    EXPECT_EQ(path.GetPosition(1.0f), Vector3());
    EXPECT_EQ(path.GetLength(), 0.0f);
    EXPECT_FALSE(path.AppendSegment(nullptr));
    FillBentPath(path);
    ASSERT_EQ(path.GetSegmentCount(), 2);
    EXPECT_FLOAT_EQ(path.GetLength(), 7.0f);
    EXPECT_EQ(path.GetFirstSegment()->mPathIndex, 0);
    EXPECT_EQ(path.GetFirstSegment()->mpNext->mPathIndex, 1);
    EXPECT_EQ(path.GetFirstSegment()->mpNext->mpPrev, path.GetFirstSegment());

    struct Case
    {
        float distance;
        Vector3 expected;
    };
    const Case cases[] = {
        {-2.0f, Vector3(0, 0, 0)}, {2.5f, Vector3(1.5f, 2, 0)}, {5.0f, Vector3(3, 4, 0)},
        {6.0f, Vector3(3, 4, 1)},  {100.0f, Vector3(3, 4, 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        const Vector3 p = path.GetPosition(c.distance);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
    }
    EXPECT_EQ(path.GetDirection(6.0f), Vector3(0, 0, 2));
    EXPECT_EQ(path.GetDirection(1.0f), Vector3(3, 4, 0));
}

TEST(WalkPathTest, ItReachesADestinationWithinOneHundredth)
{
    struct Case
    {
        Vector3 destination;
        bool reaches;
    };
    const Case cases[] = {
        {Vector3(3, 4, 2), true},
        {Vector3(3, 4, 2.009f), true},
        {Vector3(3, 4, 2.02f), false},
        {Vector3(0, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        WalkPath path;
        FillBentPath(path);
        path.mDestination = c.destination;
        EXPECT_EQ(path.ReachesDestination(), c.reaches) << c.destination.z;
    }
    WalkPath empty;
    EXPECT_FALSE(empty.ReachesDestination());
}

TEST(WalkPathTest, CopiesOwnTheirSegmentsAndCompareByName)
{
    WalkPath path;
    path.mName = "to the door";
    FillBentPath(path);
    path.mTriangles.AddDefault();
    *path.mTriangles.AddDefault() = 4;

    WalkPath copy(path);
    ASSERT_EQ(copy.GetSegmentCount(), 2);
    EXPECT_NE(copy.GetFirstSegment(), path.GetFirstSegment());
    EXPECT_EQ(copy.GetFirstSegment()->mpNext->mpPrev, copy.GetFirstSegment());
    EXPECT_FLOAT_EQ(copy.GetLength(), 7.0f);
    EXPECT_EQ(copy.mTriangles.GetSize(), 2);
    EXPECT_TRUE(copy == path);
    copy.GetFirstSegment()->SetEnd(Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(path.GetLength(), 7.0f);

    WalkPath other;
    other.mName = "elsewhere";
    other.AppendSegment(MakeStraightSegment(Vector3(), Vector3(1, 0, 0)));
    EXPECT_FALSE(other == path);
    other = path;
    EXPECT_TRUE(other == path);
    EXPECT_EQ(other.GetSegmentCount(), 2);
    EXPECT_EQ(other.GetEnd(), Vector3(3, 4, 2));
    EXPECT_TRUE(other.ReachesDestination());

    other.ClearSegments();
    EXPECT_EQ(other.GetSegmentCount(), 0);
    EXPECT_EQ(other.mTriangles.GetSize(), 0);
    EXPECT_EQ(path.GetSegmentCount(), 2);
}
