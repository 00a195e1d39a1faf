#include "movement/WalkBoxPathSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "chore/WalkPath.h"
#include "scene/PathSegment.h"
#include "scene/WalkBoxes.h"

namespace
{
// Twice the signed area of (a, b, c) in the x-z plane; positive when c lies right of a -> b.
float PortalArea2(const Vector3& a, const Vector3& b, const Vector3& c)
{
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float acx = c.x - a.x, acz = c.z - a.z;
    return acx * abz - abx * acz;
}

bool PortalPointsEqual(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz < 1e-12f;
}

// Whether `apex` lies on the segment from `left` to `right` in the x-z plane.
bool ApexOnPortal(const Vector3& apex, const Vector3& left, const Vector3& right)
{
    const float lx = left.x - apex.x, lz = left.z - apex.z;
    const float rx = right.x - apex.x, rz = right.z - apex.z;
    const float scale = (lx * lx + lz * lz) + (rx * rx + rz * rz);
    return std::fabs(PortalArea2(apex, left, right)) <= 1e-6f * scale && lx * rx + lz * rz <= 0.0f;
}

// A side of the string-pulling funnel: its point and the portal it came from.
struct WalkBoxFunnelSide
{
    Vector3 mPoint;
    size_t mIndex;
};

// Meets one side of the funnel (sign 1 the right, -1 the left) with the next portal's point on that
// side: the side stays when the point widens the funnel, moves to it when it narrows it, and the
// answer is true when the point lies past the other side.
bool FunnelSideCrosses(float sign, const Vector3& apex, WalkBoxFunnelSide& side, const WalkBoxFunnelSide& other,
                       const Vector3& next, size_t index)
{
    if (sign * PortalArea2(apex, side.mPoint, next) > 0.0f)
        return false;
    if (PortalPointsEqual(apex, side.mPoint) || sign * PortalArea2(apex, other.mPoint, next) > 0.0f)
    {
        side = {next, index};
        return false;
    }
    return true;
}

class WalkBoxSearch
{
public:
    WalkBoxSearch(WalkBoxes& boxes, const WalkBoxPathRequest& request)
        : mBoxes(boxes), mRadius(request.mWalkRadius > 0.0f ? request.mWalkRadius : 0.0f)
    {
    }

    // Whether the search may cross edge `edge` of `tri`.
    bool Passable(int32_t tri, int32_t edge) const
    {
        const WalkBoxes::Edge& e = mBoxes.mTris[tri].mEdgeInfo[edge];
        return (e.mFlags & WalkBoxes::eEdgeFlag_HasNeighbour) && e.mMaxRadius >= mRadius && Usable(e.mEdgeDest);
    }

    // Whether the search may enter `tri`, asked of the walk boxes once per triangle and search.
    bool Usable(int32_t tri) const
    {
        if (tri < 0 || static_cast<size_t>(tri) >= mUsable.size())
            return mBoxes.IsUsableTriangle(tri, false);
        int8_t& known = mUsable[static_cast<size_t>(tri)];
        if (known < 0)
            known = mBoxes.IsUsableTriangle(tri, false) ? 1 : 0;
        return known != 0;
    }

    Vector3 EdgeMiddle(int32_t tri, int32_t edge) const
    {
        const WalkBoxes::Edge& e = mBoxes.mTris[tri].mEdgeInfo[edge];
        return (mBoxes.mVerts[e.mV1].mPos + mBoxes.mVerts[e.mV2].mPos) * 0.5f;
    }

    // A* from `startTri`; the element that reached `goalTri`, or (goal unreachable) the element
    // whose triangle comes nearest the goal, with `*reached` telling which.
    int32_t Run(int32_t startTri, const Vector3& start, int32_t goalTri, const Vector3& goal, bool* reached)
    {
        const size_t count = static_cast<size_t>(mBoxes.mTris.GetSize());
        mBestCost.assign(count, std::numeric_limits<float>::infinity());
        mClosed.assign(count, false);
        mUsable.assign(count, -1);
        mElements.clear();
        mOpen.clear();
        mClosedOrder.clear();
        // Room for about one element per triangle, so that a search rarely grows its arrays.
        mElements.reserve(count);
        mOpen.reserve(count);
        mClosedOrder.reserve(count);
        Push({startTri, -1, -1, start, 0.0f, (goal - start).Length()});
        while (!mOpen.empty())
        {
            std::pop_heap(mOpen.begin(), mOpen.end(), OpenEntry::Later);
            const int32_t index = mOpen.back().mElement;
            mOpen.pop_back();
            const SearchElement current = mElements[static_cast<size_t>(index)];
            if (mClosed[static_cast<size_t>(current.mTri)])
                continue;
            mClosed[static_cast<size_t>(current.mTri)] = true;
            if (current.mTri == goalTri)
            {
                *reached = true;
                return index;
            }
            mClosedOrder.push_back(index);
            for (int32_t l = 0; l < 3; ++l)
            {
                if (!Passable(current.mTri, l))
                    continue;
                const int32_t next = mBoxes.mTris[current.mTri].mEdgeInfo[l].mEdgeDest;
                if (mClosed[static_cast<size_t>(next)])
                    continue;
                const Vector3 entry = EdgeMiddle(current.mTri, l);
                const float cost = current.mCost + (entry - current.mEntry).Length();
                if (!(cost < mBestCost[static_cast<size_t>(next)]))
                    continue;
                Push({next, index, l, entry, cost, (goal - entry).Length()});
            }
        }
        // Unreachable: the first element closed of those whose triangles come nearest the goal.
        *reached = false;
        int32_t nearest = -1;
        float nearestDistance = std::numeric_limits<float>::infinity();
        for (const int32_t index : mClosedOrder)
        {
            const int32_t tri = mElements[static_cast<size_t>(index)].mTri;
            const float distance = (mBoxes.ClosestPointOnTriangle(tri, goal) - goal).LengthSquared();
            if (distance < nearestDistance)
            {
                nearestDistance = distance;
                nearest = index;
            }
        }
        return nearest;
    }

    // The portals from the start through every edge crossed to `end`.
    void Corridor(int32_t last, const Vector3& start, const Vector3& end, std::vector<WalkBoxPortal>* portals,
                  std::vector<int32_t>* tris) const
    {
        std::vector<int32_t> chain;
        for (int32_t i = last; i >= 0; i = mElements[static_cast<size_t>(i)].mParent)
            chain.push_back(i);
        std::reverse(chain.begin(), chain.end());
        portals->push_back({start, start});
        for (size_t k = 0; k < chain.size(); ++k)
        {
            const SearchElement& element = mElements[static_cast<size_t>(chain[k])];
            tris->push_back(element.mTri);
            if (k == 0)
                continue;
            const SearchElement& from = mElements[static_cast<size_t>(element.mParent)];
            const WalkBoxes::Tri& tri = mBoxes.mTris[from.mTri];
            const WalkBoxes::Edge& edge = tri.mEdgeInfo[element.mParentEdge];
            int32_t leftVert = edge.mV1, rightVert = edge.mV2;
            const Vector3 behind = (mBoxes.mVerts[tri.mVerts[0]].mPos + mBoxes.mVerts[tri.mVerts[1]].mPos +
                                    mBoxes.mVerts[tri.mVerts[2]].mPos) *
                                   (1.0f / 3.0f);
            if (PortalArea2(behind, mBoxes.mVerts[leftVert].mPos, mBoxes.mVerts[rightVert].mPos) < 0.0f)
                std::swap(leftVert, rightVert);
            WalkBoxPortal portal{mBoxes.mVerts[leftVert].mPos, mBoxes.mVerts[rightVert].mPos};
            NarrowPortal(&portal, leftVert, rightVert);
            portals->push_back(portal);
        }
        portals->push_back({end, end});
    }

    // Marks the vertices on an edge the search cannot cross: corners the walk radius keeps off.
    // Without a radius no portal is narrowed, so none is marked.
    void FindBoundingCorners()
    {
        if (mRadius <= 0.0f)
            return;
        mBoundingCorner.assign(static_cast<size_t>(mBoxes.mVerts.GetSize()), false);
        for (int32_t t = 0; t < mBoxes.mTris.GetSize(); ++t)
            for (int32_t l = 0; l < 3; ++l)
                if (!Passable(t, l))
                {
                    const WalkBoxes::Edge& e = mBoxes.mTris[t].mEdgeInfo[l];
                    mBoundingCorner[static_cast<size_t>(e.mV1)] = true;
                    mBoundingCorner[static_cast<size_t>(e.mV2)] = true;
                }
    }

    // Narrows a portal by the walk radius at each end that is a bounding corner, never past its middle.
    void NarrowPortal(WalkBoxPortal* portal, int32_t leftVert, int32_t rightVert) const
    {
        const Vector3 span = portal->mRight - portal->mLeft;
        const float length = span.Length();
        if (!(length > 0.0f) || mRadius <= 0.0f)
            return;
        const float step = std::min(mRadius, 0.5f * length) / length;
        const Vector3 left = portal->mLeft, right = portal->mRight;
        if (mBoundingCorner[static_cast<size_t>(leftVert)])
            portal->mLeft = left + span * step;
        if (mBoundingCorner[static_cast<size_t>(rightVert)])
            portal->mRight = right - span * step;
    }

    int32_t TriangleOf(int32_t element) const { return mElements[static_cast<size_t>(element)].mTri; }

private:
    void Push(const SearchElement& element)
    {
        mBestCost[static_cast<size_t>(element.mTri)] = element.mCost;
        mElements.push_back(element);
        // The sum the elements' order compares, taken once.
        mOpen.push_back({element.mCost + element.mEstimate, static_cast<int32_t>(mElements.size() - 1)});
        std::push_heap(mOpen.begin(), mOpen.end(), OpenEntry::Later);
    }

    WalkBoxes& mBoxes;
    float mRadius;
    std::vector<SearchElement> mElements;
    // An element waiting in the open heap, with its cost plus estimate (SearchElement::Compare's
    // order, the least on top).
    struct OpenEntry
    {
        float mPriority;
        int32_t mElement;
        static bool Later(const OpenEntry& a, const OpenEntry& b) { return b.mPriority < a.mPriority; }
    };
    std::vector<OpenEntry> mOpen;
    std::vector<float> mBestCost;
    std::vector<bool> mClosed;
    std::vector<bool> mBoundingCorner;
    std::vector<int32_t> mClosedOrder;   // elements in the order their triangles were closed
    mutable std::vector<int8_t> mUsable; // per triangle: -1 not asked yet, else whether usable
};
} // namespace

void PullWalkBoxString(const std::vector<WalkBoxPortal>& portals, std::vector<Vector3>* points)
{
    if (portals.empty())
        return;
    const auto add = [points](const Vector3& p) {
        if (points->empty() || points->back() != p)
            points->push_back(p);
    };
    Vector3 apex = portals[0].mLeft;
    WalkBoxFunnelSide left{portals[0].mLeft, 0}, right{portals[0].mRight, 0};
    add(apex);
    for (size_t i = 1; i < portals.size(); ++i)
    {
        const Vector3& newLeft = portals[i].mLeft;
        const Vector3& newRight = portals[i].mRight;
        // A portal the apex lies on (a start on an edge, a corner's own edge) bounds nothing.
        if (i + 1 < portals.size() && ApexOnPortal(apex, newLeft, newRight))
            continue;
        const bool rightCrossed = FunnelSideCrosses(1.0f, apex, right, left, newRight, i);
        if (!rightCrossed && !FunnelSideCrosses(-1.0f, apex, left, right, newLeft, i))
            continue;
        // One side crossed the other: the other's point is a corner of the path, and the scan
        // starts again from it.
        const WalkBoxFunnelSide corner = rightCrossed ? left : right;
        apex = corner.mPoint;
        add(apex);
        left = right = corner;
        i = corner.mIndex;
    }
    add(portals.back().mLeft);
}

WalkBoxPathResult FindWalkBoxPath(WalkBoxes& boxes, const WalkBoxPathRequest& request, WalkPath* path)
{
    path->ClearSegments();
    path->mDestination = request.mGoal;
    if (!IsFinite(request.mStart) || !IsFinite(request.mGoal))
        return WalkBoxPathResult::NoPath;
    boxes.EnsureEdgeData();
    WalkBoxSearch search(boxes, request);
    const float radius = request.mWalkRadius > 0.0f ? request.mWalkRadius : 0.0f;
    Vector3 start;
    int32_t startTri = -1;
    if (!boxes.PosOnWalkBoxes(request.mStart, radius, &start, false, -1.0f, &startTri))
        return WalkBoxPathResult::NoPath;
    Vector3 goal = request.mGoal;
    int32_t goalTri = -1;
    if (!boxes.PosOnWalkBoxes(request.mGoal, radius, &goal, false, -1.0f, &goalTri))
        goal = request.mGoal;

    bool reached = false;
    const int32_t last = search.Run(startTri, start, goalTri, goal, &reached);
    if (last < 0)
        return WalkBoxPathResult::NoPath;
    search.FindBoundingCorners();
    std::vector<WalkBoxPortal> portals;
    std::vector<int32_t> tris;
    // A partial path ends at the point of the reached triangle nearest the goal.
    const Vector3 end = reached ? goal : boxes.ClosestPointOnTriangle(search.TriangleOf(last), request.mGoal);
    search.Corridor(last, start, end, &portals, &tris);
    // A corridor through vertices that are not finite has no sides to pull the string along.
    for (const WalkBoxPortal& portal : portals)
        if (!IsFinite(portal.mLeft) || !IsFinite(portal.mRight))
            return WalkBoxPathResult::NoPath;
    std::vector<Vector3> points;
    PullWalkBoxString(portals, &points);

    float length = 0.0f;
    for (size_t i = 1; i < points.size(); ++i)
        length += (points[i] - points[i - 1]).Length();
    if (!(length <= request.mMaxLength))
        return WalkBoxPathResult::NoPath;
    for (size_t i = 1; i < points.size(); ++i)
    {
        auto* segment = new (std::nothrow) PathSegment();
        if (!segment)
        {
            path->ClearSegments();
            return WalkBoxPathResult::NoPath;
        }
        segment->SetStart(points[i - 1]);
        segment->SetEnd(points[i]);
        path->AppendSegment(segment);
    }
    std::sort(tris.begin(), tris.end());
    tris.erase(std::unique(tris.begin(), tris.end()), tris.end());
    for (int32_t t : tris)
        if (int32_t* slot = path->mTriangles.AddDefault())
            *slot = t;
    const bool complete =
        reached && (end - request.mGoal).LengthSquared() <= WalkPath::kReachDistance * WalkPath::kReachDistance;
    return complete ? WalkBoxPathResult::Complete : WalkBoxPathResult::Partial;
}
