#pragma once

// The convex clipping of the shadow grid: the volume a box's shadow sweeps along the light
// direction, the pyramid of a spot light, and the part of a tile's volume inside either. Boxes and
// tiles give their eight corners in the order of BoundingBox::GetCorners (0-3 at the minimum x,
// 4-7 at the maximum; within each half (y, z) runs (min, min), (min, max), (max, max), (max, min)).
// Pure functions of their arguments: the shadow-grid jobs call them on any worker.

#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

// Planes (normal, offset); a point p is inside when Dot(normal, p) + offset >= 0. A box's shadow
// volume takes up to ten planes (its faces towards the light and the edges of its outline), so
// sixteen leave room for any volume built here.
struct ShadowClipVolume
{
    static constexpr uint32_t kMaxPlanes = 16;
    Vector4 mPlanes[kMaxPlanes];
    uint32_t mCount = 0;

    // False (nothing added) when the volume already holds kMaxPlanes planes.
    bool AddPlane(const Vector3& normal, float offset);
};

// The scratch block ClipTileByVolume takes from the calling thread's scratch buffer.
inline constexpr uint32_t kShadowClipScratchBytes = 3584;

// The twelve edges of a box in corner order, each with the two faces it separates (faces 0-5:
// -x, +x, -y, +y, -z, +z).
struct ShadowBoxEdge
{
    uint8_t mCorners[2];
    uint8_t mFaces[2];
};
extern const ShadowBoxEdge kShadowBoxEdges[12];

// The box swept along the light direction, without end: the planes of the faces the light reaches
// (outward normal . direction < 1e-6, so faces along the direction count too) and, through every
// edge between such a face and one the light does not reach, the plane that holds the edge and the
// direction, facing the box. Faces and edges without extent give no plane (a flat box still gets
// the planes it has). False when a plane did not fit (the volume then holds the first sixteen).
bool BuildShadowVolumePlanes(ShadowClipVolume& volume, const Vector3 (&corners)[8], const Vector3& direction);

// Half of a spot light's full cone angle, kept in [0, just below a quarter turn] (NaN gives 0), so
// that its tangent and planes stay finite.
float ShadowSpotHalfAngle(float coneAngle);

// The four side planes of a spot light's pyramid of the full cone angle (radians) around the
// light's +z, apex at the light: `light` maps the light's space into the space of the planes
// (rows 0-2 its side, up and forward axes, row 3 its position). The angle is taken through
// ShadowSpotHalfAngle.
void BuildSpotVolumePlanes(ShadowClipVolume& volume, const Matrix4& light, float coneAngle);

// Clips the tile's volume (eight corners) by every plane of the volume in turn. False when nothing
// is left; otherwise the bounds of what is left. Should the working points outgrow the scratch
// block (only degenerate volumes can), the clipping stops there and the bounds are those of the
// part clipped so far, which holds the exact part.
bool ClipTileByVolume(const ShadowClipVolume& volume, Vector3& boundsMin, Vector3& boundsMax,
                      const Vector3 (&corners)[8]);
