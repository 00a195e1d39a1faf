#pragma once

// WalkBoxes: a scene's walkable area ("wbox"), a triangle mesh over which agents walk. Vertices are
// shared between triangles; every triangle knows its three edges, the neighbour across each edge,
// and derived data (unit normal, edge directions, corner bisectors and scales, clearance radii)
// held as indices into one pool of unit vectors, `mNormals`.
//
// Authored quads are stored in `mQuads`; reading a walk box turns each quad (a, b, c, d) into the
// triangles (a, b, c) and (d, c, b), empties `mQuads` and rebuilds the derived data once
// (scene/WalkBoxesDescriptions.cpp). Data that names a vertex outside `mVerts` fails the read.
//
// Edits that move vertices mark the derived data stale; the next search rebuilds it. Snapping finds
// its triangle through a grid of them (scene/WalkBoxTriangleGrid.h), built by the first snap after
// the derived data is rebuilt.

#include <cstdint>
#include <vector>

#include "containers/DCArray.h"
#include "containers/SArray.h"
#include "core/math/Vector3.h"
#include "core/object/Flags.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "scene/WalkBoxTriangleGrid.h"
#include "sound/SoundFootsteps.h"

struct BoundingBox;
struct Transform;

class WalkBoxes
{
public:
    enum : uint32_t
    {
        eTriFlag_Disabled = 0x20,
        eTriFlag_Degenerate = 0x40,
        eEdgeFlag_HasNeighbour = 0x2,
    };

    struct Edge
    {
        uint32_t mFlags = 0; // never stored: rebuilt with the connectivity
        int32_t mV1 = 0;
        int32_t mV2 = 0;
        int32_t mEdgeDest = 0;
        int32_t mEdgeDestEdge = 0;
        int32_t mEdgeDir = 0;
        float mMaxRadius = 0.0f;
    };

    struct Tri
    {
        SoundFootsteps::EnumMaterial mFootstepMaterial{};
        Flags mFlags;
        int32_t mNormal = -1;
        int32_t mQuadBuddy = -1;
        float mMaxRadius = 0.0f;
        SArray<int, 3> mVerts;
        SArray<Edge, 3> mEdgeInfo;
        SArray<int, 3> mVertOffsets;
        SArray<float, 3> mVertScales;
    };

    struct Vert
    {
        Flags mFlags;
        Vector3 mPos;
    };

    struct Quad
    {
        SArray<int, 4> mVerts;
    };

    String mName;
    DCArray<Tri> mTris;
    DCArray<Vert> mVerts;
    DCArray<Vector3> mNormals;
    DCArray<Quad> mQuads;
    bool mbEdgeDataStale = false;      // not stored
    WalkBoxTriangleGrid mTriangleGrid; // not stored: the snapping search's cells, rebuilt with the edge data
    std::vector<uint8_t> mTriHasArea;  // not stored: per triangle, whether its corners span an area, likewise

    // Appends the triangle (a, b, c), its corners found or added with FindOrAddVertex, and
    // rebuilds the connectivity. Returns its index, or -1 when an array cannot grow.
    int32_t AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, bool merge);

    // With `merge`, the first vertex within squared distance 1e-12 of the position; otherwise (or
    // when none is) a new vertex at it. -1 when the array cannot grow.
    int32_t FindOrAddVertex(const Vector3& position, bool merge);

    // Rebuilds every derived field from the vertex positions: the unit vector pool, each
    // triangle's normal, degenerate flag, edges and neighbours, corner bisectors and scales, and
    // the clearance radii. Needs every triangle's vertex indices inside `mVerts`.
    void UpdateEdgeInfo();

    // True when every triangle's and every quad's vertex indices lie inside `mVerts`.
    bool IndicesAreValid() const;

    // Turns the quads into triangle pairs (after the stored triangles, in quad order), empties
    // `mQuads` and rebuilds the connectivity once. False when an array cannot grow.
    bool ConvertQuads();

    // Clears the switched-off flag of every triangle.
    void EnableAll();

    // Moves one vertex; the derived data is rebuilt by the next search. False for an index
    // outside `mVerts`.
    bool SetVertexPos(int32_t index, const Vector3& position);

    // The triangle whose plane projection of the position lies inside it (the nearest such
    // projection when several do), -1 when none. Triangle flags are not considered.
    int32_t FindTriangle(const Vector3& position);

    // Switches on (or off) every triangle whose corners, taken into the space of `transform`
    // (the inverse rotation of their offset from its translation), form a triangle meeting `box`.
    void SetAreaAroundAgentEnabled(const BoundingBox& box, const Transform& transform, bool switchOn);

    // Rebuilds the derived data when an edit left it stale.
    void EnsureEdgeData();

    // Whether a search may use the triangle: it has area and, unless `includeDisabled`, is not
    // switched off.
    bool IsUsableTriangle(int32_t tri, bool includeDisabled) const;

    // The point of the walk boxes nearest `position` (the search of walking's end points): over
    // the usable triangles, and with `height` of 0 or more only those whose nearest point lies
    // within `height` of the position vertically. With a `radius`, a point nearer than it (or than
    // its triangle's inscribed radius) to an outer edge (no usable neighbour across it) is moved
    // inward, staying in its triangle. False
    // (and `*result` untouched) when no triangle qualifies or the position is not finite. The
    // triangle of the point goes to `*triangle` when given.
    bool PosOnWalkBoxes(const Vector3& position, float radius, Vector3* result, bool includeDisabled, float height,
                        int32_t* triangle = nullptr);

    // Where the ray from `origin` along `direction` first meets a usable triangle, snapped as
    // PosOnWalkBoxes does with `radius` and `height`; false when it meets none.
    bool GetClickPos(const Vector3& origin, const Vector3& direction, float radius, Vector3* result,
                     bool includeDisabled, float height);

    // The point of triangle `tri` nearest `position`.
    Vector3 ClosestPointOnTriangle(int32_t tri, const Vector3& position) const;

private:
    // Appends a default triangle on three vertex indices; -1 when one is -1 or the array cannot grow.
    int32_t AppendTriangle(const int32_t (&indices)[3]);
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<WalkBoxes>)
{
    return "WalkBoxes";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<WalkBoxes::Edge>)
{
    return "WalkBoxes::Edge";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<WalkBoxes::Tri>)
{
    return "WalkBoxes::Tri";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<WalkBoxes::Vert>)
{
    return "WalkBoxes::Vert";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<WalkBoxes::Quad>)
{
    return "WalkBoxes::Quad";
}

template <>
MetaClassDescription* GetMetaClassDescription<WalkBoxes>();
template <>
MetaClassDescription* GetMetaClassDescription<WalkBoxes::Edge>();
template <>
MetaClassDescription* GetMetaClassDescription<WalkBoxes::Tri>();
template <>
MetaClassDescription* GetMetaClassDescription<WalkBoxes::Vert>();
template <>
MetaClassDescription* GetMetaClassDescription<WalkBoxes::Quad>();
