// Path search on walk boxes: straight paths over open floor, detours around holes and switched-off
// triangles, gaps narrower than the walk radius, partial paths to unreachable goals, the bounds
// (length, non-finite input, nothing walkable), and the point queries the search starts from.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "chore/WalkPath.h"
#include "movement/WalkBoxPathSearch.h"
#include "scene/PathSegment.h"
#include "scene/WalkBoxes.h"
#include "support/WalkBoxGrid.h"

namespace
{
// A converted floor of side x side unit quads without the cells listed.
WalkBoxes MakeWalkBoxFloor(int side, const std::vector<WalkBoxCell>& holes)
{
    WalkBoxes boxes = MakeWalkBoxGrid(side, holes);
    boxes.ConvertQuads();
    return boxes;
}

// Switches off every triangle whose centre lies in the cells with x == column, except row `gapZ`.
void DisableWalkBoxColumn(WalkBoxes& boxes, float column, int gapZ)
{
    for (int32_t t = 0; t < boxes.mTris.GetSize(); ++t)
    {
        const WalkBoxes::Tri& tri = boxes.mTris[t];
        const Vector3 centre =
            (boxes.mVerts[tri.mVerts[0]].mPos + boxes.mVerts[tri.mVerts[1]].mPos + boxes.mVerts[tri.mVerts[2]].mPos) *
            (1.0f / 3.0f);
        if (std::floor(centre.x) == column && static_cast<int>(std::floor(centre.z)) != gapZ)
            boxes.mTris[t].mFlags.Set(WalkBoxes::eTriFlag_Disabled);
    }
}

float DistanceToRectangle(const Vector3& p, float minX, float maxX, float minZ, float maxZ)
{
    const float dx = std::max({minX - p.x, 0.0f, p.x - maxX});
    const float dz = std::max({minZ - p.z, 0.0f, p.z - maxZ});
    return std::sqrt(dx * dx + dz * dz);
}

// Every point at 0.25 steps along the path lies on a usable triangle.
void ExpectPathOnUsableTriangles(WalkBoxes& boxes, const WalkPath& path)
{
    const float length = path.GetLength();
    for (float d = 0.0f; d <= length + 0.25f; d += 0.25f)
    {
        const Vector3 p = path.GetPosition(d);
        const int32_t tri = boxes.FindTriangle(p);
        ASSERT_GE(tri, 0) << d;
        bool usable = boxes.IsUsableTriangle(tri, false);
        // On an edge between a usable and a switched-off triangle either may be found.
        for (int32_t t = 0; !usable && t < boxes.mTris.GetSize(); ++t)
            usable =
                boxes.IsUsableTriangle(t, false) && (boxes.ClosestPointOnTriangle(t, p) - p).LengthSquared() < 1e-8f;
        EXPECT_TRUE(usable) << "at " << d << ": " << p.x << ", " << p.z;
    }
}
} // namespace

TEST(WalkBoxPathSearchTest, AnOpenFloorGivesTheStraightLine)
{
    WalkBoxes boxes = MakeWalkBoxFloor(4, {});
    WalkPath path;
    const WalkBoxPathRequest request{Vector3(0.5f, 0, 0.5f), Vector3(3.5f, 0, 3.2f), 0.0f};
    ASSERT_EQ(FindWalkBoxPath(boxes, request, &path), WalkBoxPathResult::Complete);
    ASSERT_EQ(path.GetSegmentCount(), 1);
    EXPECT_NEAR(path.GetLength(), (request.mGoal - request.mStart).Length(), 1e-5f);
    EXPECT_TRUE(path.ReachesDestination());
    EXPECT_EQ(path.mDestination, request.mGoal);
    // The triangles crossed, ascending and each once, hold the start and the goal.
    ASSERT_GT(path.mTriangles.GetSize(), 1);
    for (int32_t i = 1; i < path.mTriangles.GetSize(); ++i)
        EXPECT_LT(path.mTriangles[i - 1], path.mTriangles[i]);
    const auto holds = [&](int32_t tri) {
        for (int32_t i = 0; i < path.mTriangles.GetSize(); ++i)
            if (path.mTriangles[i] == tri)
                return true;
        return false;
    };
    EXPECT_TRUE(holds(boxes.FindTriangle(request.mStart)));
    EXPECT_TRUE(holds(boxes.FindTriangle(request.mGoal)));
    // A goal off the floor is walked to from where it meets the floor's edge.
    ASSERT_EQ(FindWalkBoxPath(boxes, {Vector3(0.5f, 0, 0.5f), Vector3(6, 0, 0.5f), 0.0f}, &path),
              WalkBoxPathResult::Partial);
    EXPECT_NEAR(path.GetEnd().x, 4.0f, 1e-5f);
    EXPECT_FALSE(path.ReachesDestination());
}

TEST(WalkBoxPathSearchTest, PathsGoAroundAHoleKeepingTheWalkRadius)
{
    // The end-to-end floor: 6 x 6 with a 2 x 2 hole in the middle.
    WalkBoxes boxes = MakeWalkBoxFloor(6, {{2, 2}, {3, 2}, {2, 3}, {3, 3}});
    const Vector3 start(0.5f, 0, 3.1f), goal(5.5f, 0, 2.9f);
    float previousLength = 0.0f;
    for (float radius : {0.0f, 0.25f, 0.45f})
    {
        SCOPED_TRACE(radius);
        WalkPath path;
        ASSERT_EQ(FindWalkBoxPath(boxes, {start, goal, radius}, &path), WalkBoxPathResult::Complete);
        EXPECT_TRUE(path.ReachesDestination());
        EXPECT_GT(path.GetLength(), (goal - start).Length() + 0.5f);
        EXPECT_GT(path.GetSegmentCount(), 1);
        ExpectPathOnUsableTriangles(boxes, path);
        float nearest = std::numeric_limits<float>::infinity();
        for (float d = 0.0f; d <= path.GetLength(); d += 0.05f)
            nearest = std::min(nearest, DistanceToRectangle(path.GetPosition(d), 2, 4, 2, 4));
        // Around a square corner the path keeps at least the radius times cos 45 degrees.
        EXPECT_GE(nearest, radius * 0.7f);
        EXPECT_LE(nearest, radius + 0.05f);
        EXPECT_GT(path.GetLength(), previousLength);
        previousLength = path.GetLength();
    }
}

TEST(WalkBoxPathSearchTest, SwitchedOffTrianglesAndNarrowGapsBlockTheWay)
{
    WalkBoxes boxes = MakeWalkBoxFloor(5, {});
    DisableWalkBoxColumn(boxes, 2.0f, 4); // a wall at x 2..3, open only at z 4..5
    const Vector3 start(0.5f, 0, 0.5f), goal(4.5f, 0, 0.5f);
    WalkPath path;
    ASSERT_EQ(FindWalkBoxPath(boxes, {start, goal, 0.4f}, &path), WalkBoxPathResult::Complete);
    EXPECT_GT(path.GetLength(), 7.0f);
    ExpectPathOnUsableTriangles(boxes, path);
    for (int32_t i = 0; i < path.mTriangles.GetSize(); ++i)
        EXPECT_FALSE(boxes.mTris[path.mTriangles[i]].mFlags.Test(WalkBoxes::eTriFlag_Disabled));

    // The gap's edges are one unit long: an agent wider than that stops short, at the point it
    // reaches nearest the goal.
    ASSERT_EQ(FindWalkBoxPath(boxes, {start, goal, 0.6f}, &path), WalkBoxPathResult::Partial);
    EXPECT_FALSE(path.ReachesDestination());
    EXPECT_LE(path.GetEnd().x, 2.0f + 1e-5f);
    EXPECT_NEAR(path.GetEnd().z, 0.5f, 1e-4f);
    ExpectPathOnUsableTriangles(boxes, path);

    // Closing the gap too leaves the far side unreachable whatever the radius.
    DisableWalkBoxColumn(boxes, 2.0f, -1);
    ASSERT_EQ(FindWalkBoxPath(boxes, {start, goal, 0.0f}, &path), WalkBoxPathResult::Partial);
    EXPECT_NEAR(path.GetEnd().x, 2.0f, 1e-5f);
    // Enabled again, the straight way is open.
    boxes.EnableAll();
    ASSERT_EQ(FindWalkBoxPath(boxes, {start, goal, 0.0f}, &path), WalkBoxPathResult::Complete);
    EXPECT_NEAR(path.GetLength(), 4.0f, 1e-5f);
}

TEST(WalkBoxPathSearchTest, BoundsGiveNoPath)
{
    WalkBoxes boxes = MakeWalkBoxFloor(3, {});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        WalkBoxPathRequest request;
    };
    const Case cases[] = {
        {"NaN start", {Vector3(nan, 0, 0), Vector3(1, 0, 1), 0.0f}},
        {"infinite goal", {Vector3(0.5f, 0, 0.5f), Vector3(inf, 0, 1), 0.0f}},
        {"longer than the maximum", {Vector3(0.5f, 0, 0.5f), Vector3(2.5f, 0, 0.5f), 0.0f, 1.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WalkPath path;
        path.AppendSegment(new PathSegment());
        EXPECT_EQ(FindWalkBoxPath(boxes, c.request, &path), WalkBoxPathResult::NoPath);
        EXPECT_EQ(path.GetSegmentCount(), 0);
    }
    // Nothing switched on, or a mesh of NaN vertices: nowhere to start.
    WalkBoxes broken = MakeWalkBoxFloor(2, {});
    for (int32_t v = 0; v < broken.mVerts.GetSize(); ++v)
        broken.mVerts[v].mPos.y = nan;
    WalkPath path;
    EXPECT_EQ(FindWalkBoxPath(broken, {Vector3(0.5f, 0, 0.5f), Vector3(1.5f, 0, 1.5f), 0.0f}, &path),
              WalkBoxPathResult::NoPath);
    DisableWalkBoxColumn(boxes, 0.0f, -1);
    DisableWalkBoxColumn(boxes, 1.0f, -1);
    DisableWalkBoxColumn(boxes, 2.0f, -1);
    EXPECT_EQ(FindWalkBoxPath(boxes, {Vector3(0.5f, 0, 0.5f), Vector3(1.5f, 0, 1.5f), 0.0f}, &path),
              WalkBoxPathResult::NoPath);
}

// Vertices that are not finite on the way (a corrupt file, an edit) end the search with no path or
// a finite one, never a string pulled forever round a corner it cannot place.
TEST(WalkBoxPathSearchTest, VerticesThatAreNotFiniteGiveNoPathOrAFiniteOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32_t, Vector3>> moves; // vertex index, new position
    };
    const Case cases[] = {
        {"one inner vertex far out", {{5, Vector3(inf, 0, inf)}}},
        {"one inner vertex not a number", {{6, Vector3(nan, 0, 1)}}},
        {"both inner vertices on the diagonal", {{5, Vector3(inf, 0, 1)}, {10, Vector3(2, 0, -inf)}}},
        {"an inner vertex far out and one on the rim", {{9, Vector3(inf, 0, inf)}, {13, Vector3(1, 0, inf)}}},
        {"a corner of the start's triangle far out", {{0, Vector3(inf, 1, inf)}}},
        {"a corner of the goal's triangle not a number", {{15, Vector3(3, nan, 3)}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WalkBoxes boxes = MakeWalkBoxFloor(3, {});
        for (const auto& [vertex, position] : c.moves)
            boxes.SetVertexPos(vertex, position);
        WalkPath path;
        const WalkBoxPathResult result =
            FindWalkBoxPath(boxes, {Vector3(0.5f, 0, 0.4f), Vector3(2.5f, 0, 2.6f), 0.0f}, &path);
        if (result == WalkBoxPathResult::NoPath)
        {
            EXPECT_EQ(path.GetSegmentCount(), 0);
            continue;
        }
        ASSERT_TRUE(std::isfinite(path.GetLength()));
        for (float d = 0.0f; d <= path.GetLength(); d += 0.25f)
        {
            const Vector3 p = path.GetPosition(d);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << d;
        }
    }
}

TEST(WalkBoxPathSearchTest, AMovedVertexIsSeenByTheNextSearch)
{
    WalkBoxes boxes = MakeWalkBoxFloor(2, {});
    // Vertex 2 is (2, 0, 0): pulled out to (4, 0, 0), the floor reaches (3, 0, 0.2).
    WalkPath path;
    ASSERT_EQ(FindWalkBoxPath(boxes, {Vector3(0.5f, 0, 0.2f), Vector3(3, 0, 0.2f), 0.0f}, &path),
              WalkBoxPathResult::Partial);
    ASSERT_TRUE(boxes.SetVertexPos(2, Vector3(4, 0, 0)));
    ASSERT_EQ(FindWalkBoxPath(boxes, {Vector3(0.5f, 0, 0.2f), Vector3(3, 0, 0.2f), 0.0f}, &path),
              WalkBoxPathResult::Complete);
    EXPECT_FALSE(boxes.mbEdgeDataStale);
}

TEST(WalkBoxPathSearchTest, PointsSnapOntoTheUsableTriangles)
{
    WalkBoxes boxes = MakeWalkBoxFloor(2, {});
    boxes.mTris[0].mFlags.Set(WalkBoxes::eTriFlag_Disabled); // the half of cell (0, 0) at its origin corner
    struct Case
    {
        const char* what;
        Vector3 position;
        float radius;
        bool includeDisabled;
        float height;
        bool found;
        Vector3 expected;
    };
    const Case cases[] = {
        {"above the floor", Vector3(1.5f, 3, 1.5f), 0.0f, false, -1.0f, true, Vector3(1.5f, 0, 1.5f)},
        {"beyond an edge", Vector3(3, 0, 1), 0.0f, false, -1.0f, true, Vector3(2, 0, 1)},
        {"beyond an edge, kept a radius in", Vector3(3, 0, 1), 0.25f, false, -1.0f, true, Vector3(1.75f, 0, 1)},
        {"inner edges keep no radius", Vector3(1, 0, 1), 0.25f, false, -1.0f, true, Vector3(1, 0, 1)},
        {"too high", Vector3(1.5f, 3, 1.5f), 0.0f, false, 2.0f, false, Vector3()},
        {"within the height", Vector3(1.5f, 1, 1.5f), 0.0f, false, 2.0f, true, Vector3(1.5f, 0, 1.5f)},
        {"over a switched-off triangle", Vector3(0.1f, 0, 0.1f), 0.0f, true, -1.0f, true, Vector3(0.1f, 0, 0.1f)},
        {"not a number", Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0), 0.0f, false, -1.0f, false, Vector3()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vector3 result(9, 9, 9);
        ASSERT_EQ(boxes.PosOnWalkBoxes(c.position, c.radius, &result, c.includeDisabled, c.height), c.found);
        const Vector3 expected = c.found ? c.expected : Vector3(9, 9, 9);
        EXPECT_NEAR(result.x, expected.x, 1e-5f);
        EXPECT_NEAR(result.y, expected.y, 1e-5f);
        EXPECT_NEAR(result.z, expected.z, 1e-5f);
    }
    // However large the radius, the point stays in its triangle.
    Vector3 inside;
    ASSERT_TRUE(
        boxes.PosOnWalkBoxes(Vector3(3, 0, 1.2f), std::numeric_limits<float>::infinity(), &inside, false, -1.0f));
    EXPECT_GT(inside.x, 1.0f);
    EXPECT_LT(inside.x, 2.0f);
    EXPECT_TRUE(std::isfinite(inside.z));
    // Switched off, the triangle gives its point to the nearest usable neighbour.
    Vector3 moved;
    ASSERT_TRUE(boxes.PosOnWalkBoxes(Vector3(0.1f, 0, 0.1f), 0.0f, &moved, false, -1.0f));
    // The neighbour's nearest point lies on the shared diagonal.
    EXPECT_NEAR(moved.x, 0.5f, 1e-5f);
    EXPECT_NEAR(moved.z, 0.5f, 1e-5f);

    // A ray from above meets the floor under it; one pointing away meets nothing.
    Vector3 click;
    ASSERT_TRUE(boxes.GetClickPos(Vector3(1.25f, 5, 0.75f), Vector3(0, -1, 0), 0.0f, &click, false, -1.0f));
    EXPECT_NEAR(click.x, 1.25f, 1e-5f);
    EXPECT_NEAR(click.y, 0.0f, 1e-5f);
    EXPECT_NEAR(click.z, 0.75f, 1e-5f);
    EXPECT_FALSE(boxes.GetClickPos(Vector3(1.25f, 5, 0.75f), Vector3(0, 1, 0), 0.0f, &click, false, -1.0f));
    EXPECT_FALSE(boxes.GetClickPos(Vector3(9, 5, 9), Vector3(0, -1, 0), 0.0f, &click, false, -1.0f));
}
