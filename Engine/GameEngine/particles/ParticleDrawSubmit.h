#pragma once

// The main-thread half of a bucket's frame: which views see it, the vertex space and draw of each,
// and the geometry job records the bucket's simulation job hands on. All of it on the frame heap.

#include <cstdint>

#include "core/geometry/BoundingBox.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector4.h"

class ParticleBucket;
struct ParticleGeometryJobParams;
struct ParticleRenderViews;

// The alpha pass ("Main_Alpha"), where particles draw.
constexpr int32_t kParticleDrawPassType = 6;

struct ParticleDrawPlan
{
    ParticleGeometryJobParams** mpJobs = nullptr; // one slot per visible view; null where none
    int32_t mCount = 0;
};

// Whether the box passes all six planes (the corner test; planes of a view that cannot be had let
// everything through). NaN bounds never pass a plane.
bool ParticleBoundsInPlanes(const Vector4 (&planes)[6], const BoundingBox& bounds);

// World planes carried into the space that `localToWorld` maps to world (row vectors): a local point
// has the plane values of its world image.
void ParticlePlanesToLocal(const Vector4 (&world)[6], const Matrix4& localToWorld, Vector4 (&out)[6]);

// Culls the views by the bucket's bounds, and for each visible one reserves its vertices, adds its
// draw, registers SetParticleDrawRanges on the frame's batch and fills its geometry job record (the
// counter is the caller's to set). A view whose vertices cannot be had keeps an empty slot. False
// when a view sees the bucket and its sprite cannot be had.
bool PlanParticleDraws(ParticleBucket& bucket, const ParticleRenderViews& views, int32_t particleCount,
                       ParticleDrawPlan& plan);
