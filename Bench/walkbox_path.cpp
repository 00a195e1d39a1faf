// A path across a walk box of 32 x 32 quads around a wall (switched-off triangles across the
// middle, open at one end): the engine's search (snapping both ends onto the walk boxes, A* over
// the triangles with its search elements, the walk radius's corners, the string pulled into path
// segments) beside a plain A* over the same triangle graph: both ends snapped onto the nearest
// point of the walk boxes by a scan of every open triangle, a binary heap of (estimate, triangle),
// the same heuristic and crossing points, a closed set, and the same string pulling of the
// corridor. Times are per path.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "BenchScale.h"
#include "chore/WalkPath.h"
#include "movement/WalkBoxPathSearch.h"
#include "scene/WalkBoxes.h"
#include "support/WalkBoxGrid.h"

namespace
{
constexpr int kWalkPathBenchSide = 32;

struct WalkPathBenchData
{
    WalkBoxes boxes;
    Vector3 start;
    Vector3 goal;
};

// The point of triangle abc nearest p: p projected onto the plane when inside, else the nearest
// point of the nearest edge or corner (by the regions of the corners and edges).
Vector3 PlainNearestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const Vector3 bp = p - b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float scale = 1.0f / (va + vb + vc);
    return a + ab * (vb * scale) + ac * (vc * scale);
}

// The open triangle nearest the point (-1 when none is open), and that nearest point.
int32_t PlainSnapOntoWalkBoxes(const WalkBoxes& boxes, const Vector3& position, Vector3* snapped)
{
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t t = 0; t < boxes.mTris.GetSize(); ++t)
    {
        const WalkBoxes::Tri& tri = boxes.mTris[t];
        if (tri.mFlags.Test(WalkBoxes::eTriFlag_Disabled))
            continue;
        const Vector3 q = PlainNearestOnTriangle(position, boxes.mVerts[tri.mVerts[0]].mPos,
                                                 boxes.mVerts[tri.mVerts[1]].mPos, boxes.mVerts[tri.mVerts[2]].mPos);
        const float distance = (q - position).LengthSquared();
        if (best < 0 || distance < bestDistance)
        {
            best = t;
            bestDistance = distance;
            *snapped = q;
        }
    }
    return best;
}

WalkPathBenchData& GetWalkPathBenchData()
{
    static WalkPathBenchData sData = [] {
        WalkPathBenchData data;
        const int side = std::max(4, static_cast<int>(BenchSize(kWalkPathBenchSide * 100) / 100));
        data.boxes = MakeWalkBoxGrid(side);
        data.boxes.ConvertQuads();
        // The wall: the column of cells at x = side / 2, bar the last row.
        const int wall = side / 2;
        for (int32_t t = 0; t < data.boxes.mTris.GetSize(); ++t)
        {
            const WalkBoxes::Tri& tri = data.boxes.mTris[t];
            const Vector3 c = (data.boxes.mVerts[tri.mVerts[0]].mPos + data.boxes.mVerts[tri.mVerts[1]].mPos +
                               data.boxes.mVerts[tri.mVerts[2]].mPos) *
                              (1.0f / 3.0f);
            if (static_cast<int>(c.x) == wall && static_cast<int>(c.z) < side - 1)
                data.boxes.mTris[t].mFlags.Set(WalkBoxes::eTriFlag_Disabled);
        }
        data.start = Vector3(0.5f, 0.0f, 0.4f);
        data.goal = Vector3(static_cast<float>(side) - 0.5f, 0.0f, 0.4f);
        return data;
    }();
    return sData;
}

void BM_WalkBoxPath_Engine(benchmark::State& state)
{
    WalkPathBenchData& data = GetWalkPathBenchData();
    WalkPath path;
    for (auto _ : state)
    {
        if (FindWalkBoxPath(data.boxes, {data.start, data.goal, 0.0f}, &path) != WalkBoxPathResult::Complete)
            state.SkipWithError("no path");
        benchmark::DoNotOptimize(path.GetSegmentCount());
    }
}
BENCHMARK(BM_WalkBoxPath_Engine);

void BM_WalkBoxPath_PlainAStar(benchmark::State& state)
{
    WalkPathBenchData& data = GetWalkPathBenchData();
    const WalkBoxes& boxes = data.boxes;
    const size_t count = static_cast<size_t>(boxes.mTris.GetSize());
    const auto middle = [&](int32_t tri, int32_t edge) {
        const WalkBoxes::Edge& e = boxes.mTris[tri].mEdgeInfo[edge];
        return (boxes.mVerts[e.mV1].mPos + boxes.mVerts[e.mV2].mPos) * 0.5f;
    };
    std::vector<float> cost(count);
    std::vector<int32_t> from(count), fromEdge(count);
    std::vector<Vector3> entry(count);
    std::vector<char> closed(count);
    for (auto _ : state)
    {
        Vector3 start, goal;
        const int32_t startTri = PlainSnapOntoWalkBoxes(boxes, data.start, &start);
        const int32_t goalTri = PlainSnapOntoWalkBoxes(boxes, data.goal, &goal);
        if (startTri < 0 || goalTri < 0)
        {
            state.SkipWithError("no open triangle");
            break;
        }
        std::fill(cost.begin(), cost.end(), 1e30f);
        std::fill(closed.begin(), closed.end(), 0);
        using Item = std::pair<float, int32_t>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
        cost[static_cast<size_t>(startTri)] = 0.0f;
        from[static_cast<size_t>(startTri)] = -1;
        entry[static_cast<size_t>(startTri)] = start;
        open.push({(goal - start).Length(), startTri});
        while (!open.empty())
        {
            const int32_t tri = open.top().second;
            open.pop();
            if (closed[static_cast<size_t>(tri)])
                continue;
            closed[static_cast<size_t>(tri)] = 1;
            if (tri == goalTri)
                break;
            for (int32_t l = 0; l < 3; ++l)
            {
                const WalkBoxes::Edge& e = boxes.mTris[tri].mEdgeInfo[l];
                if (!(e.mFlags & WalkBoxes::eEdgeFlag_HasNeighbour) ||
                    boxes.mTris[e.mEdgeDest].mFlags.Test(WalkBoxes::eTriFlag_Disabled) ||
                    closed[static_cast<size_t>(e.mEdgeDest)])
                    continue;
                const Vector3 point = middle(tri, l);
                const float g = cost[static_cast<size_t>(tri)] + (point - entry[static_cast<size_t>(tri)]).Length();
                const size_t next = static_cast<size_t>(e.mEdgeDest);
                if (g >= cost[next])
                    continue;
                cost[next] = g;
                from[next] = tri;
                fromEdge[next] = l;
                entry[next] = point;
                open.push({g + (goal - point).Length(), e.mEdgeDest});
            }
        }
        std::vector<int32_t> chain;
        for (int32_t t = goalTri; t >= 0; t = from[static_cast<size_t>(t)])
            chain.push_back(t);
        std::reverse(chain.begin(), chain.end());
        std::vector<WalkBoxPortal> portals;
        portals.push_back({start, start});
        for (size_t k = 1; k < chain.size(); ++k)
        {
            const int32_t tri = from[static_cast<size_t>(chain[k])];
            const WalkBoxes::Tri& t = boxes.mTris[tri];
            const WalkBoxes::Edge& e = t.mEdgeInfo[fromEdge[static_cast<size_t>(chain[k])]];
            Vector3 left = boxes.mVerts[e.mV1].mPos, right = boxes.mVerts[e.mV2].mPos;
            const Vector3 behind =
                (boxes.mVerts[t.mVerts[0]].mPos + boxes.mVerts[t.mVerts[1]].mPos + boxes.mVerts[t.mVerts[2]].mPos) *
                (1.0f / 3.0f);
            if ((right.x - behind.x) * (left.z - behind.z) - (left.x - behind.x) * (right.z - behind.z) < 0.0f)
                std::swap(left, right);
            portals.push_back({left, right});
        }
        portals.push_back({goal, goal});
        std::vector<Vector3> points;
        PullWalkBoxString(portals, &points);
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(BM_WalkBoxPath_PlainAStar);
} // namespace
