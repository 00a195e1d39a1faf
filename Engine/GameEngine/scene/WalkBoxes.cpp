// Building a walk box's triangles and rebuilding its derived data (see scene/WalkBoxes.h).
//
// Neighbours: two triangles are neighbours across an edge when the edges join the same two vertex
// indices (in either order). Where more than two triangles share an edge, each takes the
// highest-numbered other one, which is what comparing every pair of triangles in order gives. The
// edges are ordered by their vertex pair once (bucketed by vertex) instead of compared pair by
// pair, so a rebuild costs time linear in the edge count.
//
// Clearance radii: a triangle's radius is its inscribed circle's; an edge with a neighbour allows
// half its length (a circle of that radius fits through the opening), an outer edge 0.

#include "scene/WalkBoxes.h"

#include "core/geometry/BoundingBox.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr float kWalkBoxMergeDistanceSquared = 1e-12f;
constexpr float kWalkBoxDegenerateDot = 0.99999f;

Vector3 WalkBoxUnit(const Vector3& v)
{
    Vector3 unit = v;
    unit.Normalize();
    return unit;
}

// The pool of unit vectors: each distinct vector (by its bits) stored once, in order of first use.
// Found through an open-addressed table kept at most half full; each slot holds the vector's bits
// beside its pool index, so a probe compares in place.
class WalkBoxVectorPool
{
public:
    explicit WalkBoxVectorPool(DCArray<Vector3>& pool) : mPool(pool)
    {
        mPool.Truncate(0);
        mSlots.assign(64, Slot{});
    }

    int32_t IndexOf(const Vector3& v)
    {
        Slot wanted{};
        std::memcpy(wanted.word, &v, sizeof(wanted.word));
        const size_t mask = mSlots.size() - 1;
        size_t slot = HashOf(wanted) & mask;
        for (; mSlots[slot].index >= 0; slot = (slot + 1) & mask)
        {
            const Slot& held = mSlots[slot];
            if (held.word[0] == wanted.word[0] && held.word[1] == wanted.word[1] && held.word[2] == wanted.word[2])
                return held.index;
        }
        const int32_t index = mPool.GetSize();
        if (!mPool.Push(v))
            return -1;
        wanted.index = index;
        mSlots[slot] = wanted;
        if (static_cast<size_t>(index + 1) * 2 > mSlots.size())
            Grow();
        return index;
    }

private:
    struct Slot
    {
        uint32_t word[3];
        int32_t index = -1;
    };

    // The upper half of the products: every bit of each word reaches it (a float's low bits are
    // often all zero, and (1, 0, 0) and (-1, 0, 0) differ only in a sign).
    static size_t HashOf(const Slot& s)
    {
        const uint64_t h =
            s.word[0] * 0x9E3779B97F4A7C15ull ^ s.word[1] * 0xC2B2AE3D27D4EB4Full ^ s.word[2] * 0x165667B19E3779F9ull;
        return static_cast<size_t>(h >> 32);
    }

    void Grow()
    {
        std::vector<Slot> old(mSlots.size() * 2, Slot{});
        old.swap(mSlots);
        const size_t mask = mSlots.size() - 1;
        for (const Slot& held : old)
        {
            if (held.index < 0)
                continue;
            size_t slot = HashOf(held) & mask;
            while (mSlots[slot].index >= 0)
                slot = (slot + 1) & mask;
            mSlots[slot] = held;
        }
    }

    DCArray<Vector3>& mPool;
    std::vector<Slot> mSlots;
};

// 1 / sin(half the angle between two unit directions); infinite when they coincide (a corner of
// no area), never NaN for finite input.
float WalkBoxCornerScale(const Vector3& u, const Vector3& v)
{
    const float halfAngle = 0.5f * std::atan2(Cross(u, v).Length(), Dot(u, v));
    const float s = std::sin(halfAngle);
    return s > 0.0f ? 1.0f / s : std::numeric_limits<float>::infinity();
}

// Rebuilds one triangle's derived fields; whether its corners span an area (as a search judges it).
bool ComputeWalkBoxTriangle(WalkBoxes& boxes, WalkBoxes::Tri& tri, WalkBoxVectorPool& pool)
{
    Vector3 corners[3];
    for (int i = 0; i < 3; ++i)
        corners[i] = boxes.mVerts[tri.mVerts[i]].mPos;
    Vector3 dirs[3];
    float lengths[3];
    for (int l = 0; l < 3; ++l)
    {
        const Vector3 edge = corners[(l + 1) % 3] - corners[l];
        lengths[l] = edge.Length();
        dirs[l] = WalkBoxUnit(edge);
    }
    const Vector3 normal = Cross(corners[1] - corners[0], corners[2] - corners[0]);
    tri.mNormal = pool.IndexOf(WalkBoxUnit(normal));
    // The two edges leaving corner 0: edge 0 forward and edge 2 backward.
    if (Dot(dirs[0], -dirs[2]) >= kWalkBoxDegenerateDot)
        tri.mFlags.Set(WalkBoxes::eTriFlag_Degenerate);
    else
        tri.mFlags.Clear(WalkBoxes::eTriFlag_Degenerate);

    for (int l = 0; l < 3; ++l)
    {
        WalkBoxes::Edge& edge = tri.mEdgeInfo[l];
        edge.mV1 = tri.mVerts[l];
        edge.mV2 = tri.mVerts[(l + 1) % 3];
        edge.mEdgeDir = pool.IndexOf(dirs[l]);
        edge.mFlags &= ~static_cast<uint32_t>(WalkBoxes::eEdgeFlag_HasNeighbour);
        edge.mEdgeDest = -1;
        edge.mEdgeDestEdge = -1;
        // The opening a neighbour across the edge would give; linking the neighbours keeps it
        // only where there is one.
        edge.mMaxRadius = 0.5f * lengths[l];
    }
    for (int corner = 0; corner < 3; ++corner)
    {
        const Vector3 out = dirs[corner];
        const Vector3 back = -dirs[(corner + 2) % 3];
        tri.mVertOffsets[corner] = pool.IndexOf(WalkBoxUnit(out + back));
        const bool hasArea = lengths[corner] > 0.0f && lengths[(corner + 2) % 3] > 0.0f;
        tri.mVertScales[corner] = hasArea ? WalkBoxCornerScale(out, back) : std::numeric_limits<float>::infinity();
    }
    const float perimeter = lengths[0] + lengths[1] + lengths[2];
    tri.mMaxRadius = perimeter > 0.0f ? normal.Length() / perimeter : 0.0f;
    const float area2 = normal.LengthSquared();
    return area2 > 0.0f && std::isfinite(area2);
}

// For each vertex, what FindOrAddVertex with merging would find for its position among the
// vertices present: the lowest index within squared distance 1e-12 (-1 for a position that
// matches nothing, not even itself: NaN). The vertices are sorted once by a weighted sum of their
// coordinates, and each compares only with its neighbours in that order whose sums lie within the
// window such a distance allows, so the table costs one sort and one pass. The weights share no
// small whole-number ratio, so the vertices of a regular floor (many sharing x, or x + z) keep
// apart in it. A quad's corners are vertices already, and vertices appended while converting never
// need finding.
std::vector<int32_t> WalkBoxMergeTargets(const DCArray<WalkBoxes::Vert>& verts)
{
    struct Entry
    {
        double key;
        int32_t index;
    };
    const auto keyOf = [](const Vector3& p) {
        return static_cast<double>(p.x) + 0.6180339887498949 * p.y + 0.41421356237309515 * p.z;
    };
    const int32_t count = verts.GetSize();
    std::vector<int32_t> targets(static_cast<size_t>(count), -1);
    std::vector<Entry> byKey;
    byKey.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const double key = keyOf(verts[i].mPos);
        if (!std::isnan(key))
            byKey.push_back({key, i});
    }
    std::sort(byKey.begin(), byKey.end(),
              [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; });
    const size_t size = byKey.size();
    for (size_t k = 0; k < size; ++k)
    {
        const Entry& entry = byKey[k];
        const Vector3 position = verts[entry.index].mPos;
        // Twice the merge distance times the weights' length, and the rounding of large sums.
        const double reach = 2e-6 * 1.25 + 1e-15 * std::fabs(entry.key);
        int32_t& best = targets[static_cast<size_t>(entry.index)];
        const auto consider = [&](const Entry& other) {
            if ((best < 0 || other.index < best) &&
                (verts[other.index].mPos - position).LengthSquared() < kWalkBoxMergeDistanceSquared)
                best = other.index;
        };
        for (size_t j = k; j > 0 && byKey[j - 1].key >= entry.key - reach; --j)
            consider(byKey[j - 1]);
        for (size_t j = k; j < size && byKey[j].key <= entry.key + reach; ++j)
            consider(byKey[j]);
    }
    return targets;
}

struct WalkBoxEdgeRef
{
    uint64_t key;
    int32_t tri;
    int32_t edge;
};

// Orders the edges by vertex pair, then triangle, then edge, in time linear in their number:
// placed by their lower vertex in the order listed (which is triangle, then edge, order), then each
// vertex's few edges ordered stably by their higher vertex.
std::vector<WalkBoxEdgeRef> SortWalkBoxEdges(const std::vector<WalkBoxEdgeRef>& edges, int32_t vertCount)
{
    std::vector<uint32_t> start(static_cast<size_t>(vertCount) + 1, 0);
    for (const WalkBoxEdgeRef& e : edges)
        ++start[static_cast<size_t>(e.key >> 32) + 1];
    for (size_t v = 1; v < start.size(); ++v)
        start[v] += start[v - 1];
    std::vector<WalkBoxEdgeRef> sorted(edges.size());
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (const WalkBoxEdgeRef& e : edges)
        sorted[fill[static_cast<size_t>(e.key >> 32)]++] = e;
    const auto byPair = [](const WalkBoxEdgeRef& a, const WalkBoxEdgeRef& b) { return a.key < b.key; };
    for (size_t v = 0; v + 1 < start.size(); ++v)
    {
        const auto first = sorted.begin() + start[v], last = sorted.begin() + start[v + 1];
        if (last - first > 16)
        {
            std::stable_sort(first, last, byPair);
            continue;
        }
        for (auto it = first + (first != last); it < last; ++it)
            for (auto k = it; k != first && byPair(*k, *(k - 1)); --k)
                std::iter_swap(k, k - 1);
    }
    return sorted;
}

void LinkWalkBoxNeighbours(WalkBoxes& boxes)
{
    const int32_t count = boxes.mTris.GetSize();
    std::vector<WalkBoxEdgeRef> listed;
    listed.reserve(static_cast<size_t>(count) * 3);
    for (int32_t t = 0; t < count; ++t)
        for (int32_t l = 0; l < 3; ++l)
        {
            const WalkBoxes::Edge& e = boxes.mTris[t].mEdgeInfo[l];
            const uint32_t lo = static_cast<uint32_t>(std::min(e.mV1, e.mV2));
            const uint32_t hi = static_cast<uint32_t>(std::max(e.mV1, e.mV2));
            listed.push_back({(static_cast<uint64_t>(lo) << 32) | hi, t, l});
        }
    // Sorted by pair, then triangle, then edge: the last entry of a run is the one a pairwise
    // comparison in order would keep.
    const std::vector<WalkBoxEdgeRef> edges = SortWalkBoxEdges(listed, boxes.mVerts.GetSize());
    for (size_t begin = 0; begin < edges.size();)
    {
        size_t end = begin + 1;
        while (end < edges.size() && edges[end].key == edges[begin].key)
            ++end;
        for (size_t i = begin; i < end; ++i)
        {
            WalkBoxes::Edge& edge = boxes.mTris[edges[i].tri].mEdgeInfo[edges[i].edge];
            size_t j = end;
            while (j > begin && edges[j - 1].tri == edges[i].tri)
                --j;
            if (j == begin)
            {
                edge.mMaxRadius = 0.0f; // an outer edge
                continue;
            }
            const WalkBoxEdgeRef& other = edges[j - 1];
            edge.mFlags |= WalkBoxes::eEdgeFlag_HasNeighbour;
            edge.mEdgeDest = other.tri;
            edge.mEdgeDestEdge = other.edge;
        }
        begin = end;
    }
}
} // namespace

int32_t WalkBoxes::FindOrAddVertex(const Vector3& position, bool merge)
{
    if (merge)
        for (int32_t i = 0; i < mVerts.GetSize(); ++i)
            if ((mVerts[i].mPos - position).LengthSquared() < kWalkBoxMergeDistanceSquared)
                return i;
    Vert* vert = mVerts.AddDefault();
    if (!vert)
        return -1;
    vert->mPos = position;
    return mVerts.GetSize() - 1;
}

int32_t WalkBoxes::AppendTriangle(const int32_t (&indices)[3])
{
    if (indices[0] < 0 || indices[1] < 0 || indices[2] < 0)
        return -1;
    Tri* tri = mTris.AddDefault();
    if (!tri)
        return -1;
    for (int i = 0; i < 3; ++i)
        tri->mVerts[i] = indices[i];
    return mTris.GetSize() - 1;
}

int32_t WalkBoxes::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, bool merge)
{
    const int32_t indices[3] = {FindOrAddVertex(a, merge), FindOrAddVertex(b, merge), FindOrAddVertex(c, merge)};
    const int32_t index = AppendTriangle(indices);
    if (index >= 0)
        UpdateEdgeInfo();
    return index;
}

void WalkBoxes::UpdateEdgeInfo()
{
    WalkBoxVectorPool pool(mNormals);
    mTriHasArea.resize(static_cast<size_t>(mTris.GetSize()));
    for (int32_t t = 0; t < mTris.GetSize(); ++t)
        mTriHasArea[static_cast<size_t>(t)] = ComputeWalkBoxTriangle(*this, mTris[t], pool) ? 1 : 0;
    LinkWalkBoxNeighbours(*this);
    mTriangleGrid.Invalidate();
    mbEdgeDataStale = false;
}

bool WalkBoxes::IndicesAreValid() const
{
    const int32_t count = mVerts.GetSize();
    const auto inside = [count](int index) { return index >= 0 && index < count; };
    for (int32_t t = 0; t < mTris.GetSize(); ++t)
        if (!std::all_of(mTris[t].mVerts.begin(), mTris[t].mVerts.end(), inside))
            return false;
    for (int32_t q = 0; q < mQuads.GetSize(); ++q)
        if (!std::all_of(mQuads[q].mVerts.begin(), mQuads[q].mVerts.end(), inside))
            return false;
    return true;
}

bool WalkBoxes::ConvertQuads()
{
    if (mQuads.GetSize() == 0)
    {
        UpdateEdgeInfo();
        return true;
    }
    const std::vector<int32_t> targets = WalkBoxMergeTargets(mVerts);
    const auto corner = [&](int stored) {
        const int32_t found = targets[static_cast<size_t>(stored)];
        // Copied first: adding a vertex may move the array.
        return found >= 0 ? found : FindOrAddVertex(Vector3(mVerts[stored].mPos), false);
    };
    for (int32_t q = 0; q < mQuads.GetSize(); ++q)
    {
        const SArray<int, 4> v = mQuads[q].mVerts;
        const int32_t a = corner(v[0]), b = corner(v[1]), c = corner(v[2]), d = corner(v[3]);
        if (AppendTriangle({a, b, c}) < 0 || AppendTriangle({d, c, b}) < 0)
            return false;
    }
    mQuads.Truncate(0);
    UpdateEdgeInfo();
    return true;
}

void WalkBoxes::EnableAll()
{
    for (int32_t t = 0; t < mTris.GetSize(); ++t)
        mTris[t].mFlags.Clear(eTriFlag_Disabled);
}

bool WalkBoxes::SetVertexPos(int32_t index, const Vector3& position)
{
    if (index < 0 || index >= mVerts.GetSize())
        return false;
    mVerts[index].mPos = position;
    mbEdgeDataStale = true;
    return true;
}

void WalkBoxes::SetAreaAroundAgentEnabled(const BoundingBox& box, const Transform& transform, bool switchOn)
{
    const Quaternion inverse = transform.mRot.Conjugate();
    const auto local = [&](int vert) { return RotateVector(mVerts[vert].mPos - transform.mTrans, inverse); };
    for (int32_t t = 0; t < mTris.GetSize(); ++t)
    {
        Tri& tri = mTris[t];
        if (!box.IntersectsTriangle(local(tri.mVerts[0]), local(tri.mVerts[1]), local(tri.mVerts[2])))
            continue;
        if (switchOn)
            tri.mFlags.Clear(eTriFlag_Disabled);
        else
            tri.mFlags.Set(eTriFlag_Disabled);
    }
}

void WalkBoxes::EnsureEdgeData()
{
    if (mbEdgeDataStale)
        UpdateEdgeInfo();
}

int32_t WalkBoxes::FindTriangle(const Vector3& position)
{
    EnsureEdgeData();
    int32_t best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (int32_t t = 0; t < mTris.GetSize(); ++t)
    {
        const Tri& tri = mTris[t];
        const Vector3 a = mVerts[tri.mVerts[0]].mPos;
        const Vector3 b = mVerts[tri.mVerts[1]].mPos;
        const Vector3 c = mVerts[tri.mVerts[2]].mPos;
        const Vector3 n = Cross(b - a, c - a);
        const float area2 = n.LengthSquared();
        if (!(area2 > 0.0f))
            continue;
        // Signed areas of the projected point against each edge, relative to the whole.
        const float height = Dot(position - a, n) / area2;
        const Vector3 p = position - n * height;
        const float wa = Dot(Cross(c - b, p - b), n) / area2;
        const float wb = Dot(Cross(a - c, p - c), n) / area2;
        const float wc = 1.0f - wa - wb;
        constexpr float kTolerance = -1e-5f;
        if (wa < kTolerance || wb < kTolerance || wc < kTolerance)
            continue;
        const float distance = (position - p).LengthSquared();
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = t;
        }
    }
    return best;
}
