// Snapping onto walk boxes through the grid of triangles gives exactly what measuring every
// triangle in order gives (the first least distance): the same triangle on ties and the same point,
// on meshes with slopes, stacked floors, thin and flat triangles, duplicates and switched-off
// triangles, for points on vertices and edges, far outside and not finite, and after edits.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "scene/WalkBoxes.h"
#include "support/WalkBoxGrid.h"

namespace
{
struct SnapOutcome
{
    bool found = false;
    int32_t tri = -1;
    Vector3 point;
};

// The snap without a radius, measured over every triangle in index order.
SnapOutcome SnapByScan(const WalkBoxes& boxes, const Vector3& p, bool includeDisabled, float height)
{
    SnapOutcome out;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return out;
    float best = std::numeric_limits<float>::infinity();
    for (int32_t t = 0; t < boxes.mTris.GetSize(); ++t)
    {
        if (!boxes.IsUsableTriangle(t, includeDisabled))
            continue;
        const Vector3 q = boxes.ClosestPointOnTriangle(t, p);
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
            (height >= 0.0f && std::fabs(q.y - p.y) > height))
            continue;
        const float d = (q - p).LengthSquared();
        if (d < best)
        {
            best = d;
            out = {true, t, q};
        }
    }
    return out;
}

SnapOutcome SnapByEngine(WalkBoxes& boxes, const Vector3& p, bool includeDisabled, float height)
{
    SnapOutcome out;
    out.found = boxes.PosOnWalkBoxes(p, 0.0f, &out.point, includeDisabled, height, &out.tri);
    if (!out.found)
        out.tri = -1;
    return out;
}

bool SameBits(const Vector3& a, const Vector3& b)
{
    return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
}

// Compares engine and scan for every point with each choice of switched-off triangles and height
// limit; returns the number of points that differ (and reports the first few).
int CountSnapDifferences(WalkBoxes& boxes, const std::vector<Vector3>& points)
{
    boxes.EnsureEdgeData();
    int differences = 0;
    for (const Vector3& p : points)
        for (const bool includeDisabled : {false, true})
            for (const float height : {-1.0f, 0.0f, 0.3f, 2.0f})
            {
                const SnapOutcome engine = SnapByEngine(boxes, p, includeDisabled, height);
                const SnapOutcome scan = SnapByScan(boxes, p, includeDisabled, height);
                if (engine.found == scan.found && engine.tri == scan.tri &&
                    (!scan.found || SameBits(engine.point, scan.point)))
                    continue;
                if (++differences <= 5)
                    ADD_FAILURE() << "at (" << p.x << ", " << p.y << ", " << p.z << ") disabled " << includeDisabled
                                  << " height " << height << ": grid " << engine.tri << ", scan " << scan.tri;
            }
    return differences;
}

// Whether each triangle is usable (switched-off ones included) as its corners and degenerate flag
// say now: usable triangles have a finite area above zero.
void ExpectUsableAsTheirCornersSay(const WalkBoxes& boxes)
{
    for (int32_t t = 0; t < boxes.mTris.GetSize(); ++t)
    {
        const WalkBoxes::Tri& tri = boxes.mTris[t];
        const Vector3 a = boxes.mVerts[tri.mVerts[0]].mPos;
        const float area2 =
            Cross(boxes.mVerts[tri.mVerts[1]].mPos - a, boxes.mVerts[tri.mVerts[2]].mPos - a).LengthSquared();
        const bool usable = !tri.mFlags.Test(WalkBoxes::eTriFlag_Degenerate) && area2 > 0.0f && std::isfinite(area2);
        EXPECT_EQ(boxes.IsUsableTriangle(t, true), usable) << "triangle " << t;
    }
}

// A sloped, bumpy floor of side x side quads, a smaller floor stacked above part of it, a copy of
// some of its triangles (equal distances: the lower index must win), thin and flat triangles, and
// every seventh triangle switched off.
WalkBoxes MakeSnapTestMesh(int side, std::mt19937& random)
{
    WalkBoxes boxes = MakeWalkBoxGrid(side);
    std::uniform_real_distribution<float> bump(-0.2f, 0.2f);
    for (int32_t v = 0; v < boxes.mVerts.GetSize(); ++v)
    {
        Vector3& pos = boxes.mVerts[v].mPos;
        pos.y = 0.1f * pos.x + bump(random);
    }
    boxes.ConvertQuads();
    for (int z = 0; z < side / 2; ++z)
        for (int x = 0; x < side / 2; ++x)
        {
            const float fx = static_cast<float>(x) + 1.5f, fz = static_cast<float>(z) + 1.5f;
            boxes.AddTriangle({fx, 2.5f, fz}, {fx + 1.0f, 2.5f, fz}, {fx, 2.5f, fz + 1.0f}, true);
        }
    const int32_t copied = boxes.mTris.GetSize();
    for (int32_t t = 0; t < copied; t += 5)
    {
        // Copied first: adding vertices may move the array.
        const WalkBoxes::Tri tri = boxes.mTris[t];
        const Vector3 a = boxes.mVerts[tri.mVerts[0]].mPos, b = boxes.mVerts[tri.mVerts[1]].mPos,
                      c = boxes.mVerts[tri.mVerts[2]].mPos;
        boxes.AddTriangle(a, b, c, false);
    }
    boxes.AddTriangle({0.0f, 1.0f, 0.0f}, {3.0f, 1.0f, 0.01f}, {6.0f, 1.0f, 0.0f}, false);      // thin
    boxes.AddTriangle({1.0f, 0.5f, 1.0f}, {2.0f, 0.5f, 1.0f}, {3.0f, 0.5f, 1.0f}, false);       // flat
    boxes.AddTriangle({2.0f, -1.0f, 2.0f}, {2.0f, 1.0f, 2.0f}, {2.0f, -1.0f, 3.0f}, false);     // upright
    boxes.AddTriangle({40.0f, 0.0f, 40.0f}, {41.0f, 0.0f, 40.0f}, {40.0f, 0.0f, 41.0f}, false); // apart
    for (int32_t t = 0; t < boxes.mTris.GetSize(); t += 7)
        boxes.mTris[t].mFlags.Set(WalkBoxes::eTriFlag_Disabled);
    return boxes;
}

// Random points over and around the mesh, every vertex, every edge's middle and points just off
// them, far points and points that are not finite.
std::vector<Vector3> MakeSnapTestPoints(const WalkBoxes& boxes, int side, std::mt19937& random)
{
    std::vector<Vector3> points;
    const float extent = static_cast<float>(side);
    std::uniform_real_distribution<float> across(-0.5f * extent, 1.5f * extent);
    std::uniform_real_distribution<float> up(-3.0f, 6.0f);
    for (int k = 0; k < 600; ++k)
        points.push_back({across(random), up(random), across(random)});
    for (int32_t v = 0; v < boxes.mVerts.GetSize(); ++v)
    {
        const Vector3 pos = boxes.mVerts[v].mPos;
        points.push_back(pos);
        points.push_back(pos + Vector3(0.0f, 1.0f, 0.0f));
        points.push_back(pos + Vector3(1e-6f, 0.0f, -1e-6f));
    }
    for (int32_t t = 0; t < boxes.mTris.GetSize(); t += 3)
        for (int l = 0; l < 3; ++l)
        {
            const WalkBoxes::Edge& e = boxes.mTris[t].mEdgeInfo[l];
            const Vector3 middle = (boxes.mVerts[e.mV1].mPos + boxes.mVerts[e.mV2].mPos) * 0.5f;
            points.push_back(middle);
            points.push_back(middle + Vector3(0.0f, 0.25f, 0.0f));
        }
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Vector3& far :
         {Vector3(1e4f, 0.0f, 1e4f), Vector3(-1e6f, 5.0f, 3.0f), Vector3(3.0f, 1e7f, 3.0f), Vector3(1e20f, 0.0f, 1e20f),
          Vector3(3e38f, 3e38f, -3e38f), Vector3(nan, 0.0f, 1.0f), Vector3(1.0f, inf, 1.0f), Vector3(-inf, 0.0f, 0.0f)})
        points.push_back(far);
    return points;
}

TEST(WalkBoxSnapGridTest, SnapsAsMeasuringEveryTriangleDoes)
{
    std::mt19937 random(72);
    WalkBoxes boxes = MakeSnapTestMesh(12, random);
    const std::vector<Vector3> points = MakeSnapTestPoints(boxes, 12, random);
    EXPECT_EQ(CountSnapDifferences(boxes, points), 0);
}

TEST(WalkBoxSnapGridTest, EqualDistancesGoToTheLowestTriangle)
{
    // Two copies of one triangle and a point above its middle, and a point on the shared diagonal
    // of a quad: both triangles measure the same.
    WalkBoxes boxes;
    boxes.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, false);
    boxes.AddTriangle({5, 0, 5}, {6, 0, 5}, {5, 0, 6}, false);
    boxes.AddTriangle({5, 0, 5}, {6, 0, 5}, {5, 0, 6}, false);
    boxes.AddTriangle({6, 0, 6}, {6, 0, 5}, {5, 0, 6}, false);
    int32_t tri = -1;
    Vector3 point;
    ASSERT_TRUE(boxes.PosOnWalkBoxes({5.25f, 1.0f, 5.25f}, 0.0f, &point, false, -1.0f, &tri));
    EXPECT_EQ(tri, 1);
    ASSERT_TRUE(boxes.PosOnWalkBoxes({5.5f, 0.0f, 5.5f}, 0.0f, &point, false, -1.0f, &tri));
    EXPECT_EQ(tri, 1);
    boxes.mTris[1].mFlags.Set(WalkBoxes::eTriFlag_Disabled);
    ASSERT_TRUE(boxes.PosOnWalkBoxes({5.5f, 0.0f, 5.5f}, 0.0f, &point, false, -1.0f, &tri));
    EXPECT_EQ(tri, 2);
}

TEST(WalkBoxSnapGridTest, FollowsMovedVerticesSwitchedTrianglesAndAddedOnes)
{
    std::mt19937 random(4);
    WalkBoxes boxes = MakeSnapTestMesh(10, random);
    std::vector<Vector3> points = MakeSnapTestPoints(boxes, 10, random);
    EXPECT_EQ(CountSnapDifferences(boxes, points), 0);

    // Corners dragged far off and back over other triangles: the next snap sees them there.
    std::uniform_real_distribution<float> across(-5.0f, 15.0f);
    for (int32_t v = 0; v < boxes.mVerts.GetSize(); v += 9)
        ASSERT_TRUE(boxes.SetVertexPos(v, Vector3(across(random), across(random) * 0.2f, across(random))));
    ASSERT_TRUE(boxes.SetVertexPos(3, Vector3(-30.0f, 0.0f, -30.0f)));
    // A triangle folded flat: one corner moved onto another.
    const WalkBoxes::Tri folded = boxes.mTris[20];
    ASSERT_TRUE(boxes.SetVertexPos(folded.mVerts[1], boxes.mVerts[folded.mVerts[0]].mPos));
    ExpectUsableAsTheirCornersSay(boxes);
    EXPECT_EQ(CountSnapDifferences(boxes, points), 0);
    ExpectUsableAsTheirCornersSay(boxes);
    EXPECT_FALSE(boxes.IsUsableTriangle(20, true));
    Vector3 snapped;
    ASSERT_TRUE(boxes.PosOnWalkBoxes({-29.0f, 0.0f, -29.0f}, 0.0f, &snapped, true, -1.0f));
    EXPECT_LT((snapped - Vector3(-29.0f, 0.0f, -29.0f)).Length(), 5.0f);

    for (int32_t t = 0; t < boxes.mTris.GetSize(); t += 2)
        boxes.mTris[t].mFlags.Set(WalkBoxes::eTriFlag_Disabled);
    EXPECT_EQ(CountSnapDifferences(boxes, points), 0);
    boxes.EnableAll();
    EXPECT_EQ(CountSnapDifferences(boxes, points), 0);

    boxes.AddTriangle({20, 0, 20}, {22, 0, 20}, {20, 0, 22}, true);
    points.push_back({21.0f, 0.0f, 20.5f});
    EXPECT_EQ(CountSnapDifferences(boxes, points), 0);
    ASSERT_TRUE(boxes.PosOnWalkBoxes({21.0f, 3.0f, 20.5f}, 0.0f, &snapped, false, -1.0f));
    EXPECT_EQ(snapped, Vector3(21.0f, 0.0f, 20.5f));
}

TEST(WalkBoxSnapGridTest, HugeAndNotFiniteCornersAreMeasuredAsTheyAlwaysWere)
{
    std::mt19937 random(9);
    WalkBoxes boxes = MakeSnapTestMesh(6, random);
    const float inf = std::numeric_limits<float>::infinity();
    boxes.AddTriangle({1e30f, 0, 1e30f}, {-1e30f, 0, 1e30f}, {0, 0, -1e30f}, false);
    boxes.AddTriangle({1e15f, 0, 0}, {1e15f + 1e9f, 0, 0}, {1e15f, 0, 1e9f}, false);
    boxes.AddTriangle({inf, 0, 0}, {1, 0, 0}, {0, 0, 1}, false);
    boxes.AddTriangle({std::numeric_limits<float>::quiet_NaN(), 0, 0}, {1, 0, 0}, {0, 0, 1}, false);
    const std::vector<Vector3> points = MakeSnapTestPoints(boxes, 6, random);
    EXPECT_EQ(CountSnapDifferences(boxes, points), 0);
}
} // namespace
