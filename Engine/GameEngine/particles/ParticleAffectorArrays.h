#pragma once

// The flat parameter records of an affector group and the snapshot of them that one simulation step
// walks. The records are plain values: the group keeps them in arrays rebuilt on the main thread,
// and a step reads them in place (or, for a bucket that simulates in its emitter's space, copies of
// them in the worker's scratch memory).

#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"

// Pulls particles toward a point; the weight falls linearly from 1 there to 0 at 1 / mFalloff.
struct ParticleAttractorParams
{
    Vector3 mPosition;
    float mFalloff = 1.0f;
    float mStrength = 1.0f;
    float mLifeDrain = 0.0f;
};

// A particle on the positive side (s >= 0) of the plane draws one from the named kill counter, and
// dies when that counter is already 0.
struct ParticleKillPlaneParams
{
    Vector3 mNormal;
    float mDistance = 0.0f;
    uint32_t miKillCounter = 0;
};

// The positive side is solid: a particle found there is pushed back along its travel and bounced.
struct ParticleCollisionPlaneParams
{
    Vector3 mNormal;
    float mDistance = 0.0f;
    float mBounce = 1.0f;
    float mLifeDrain = 0.0f;
};

// A placed collider: rows 0-2 of mMatrix are its axes, row 3 its centre (row-vector convention).
// mSize is the box's half extents, the sphere's radius (x), the ellipsoid's semi-axes or the
// cylinder's two radii and half height.
struct alignas(16) ParticleColliderParams
{
    Matrix4 mMatrix;
    Vector3 mCenter;
    Vector3 mSize{1.0f, 1.0f, 1.0f};
    float mBounce = 1.0f;
    float mLifeDrain = 0.0f;
};

using ParticleCollisionBoxParams = ParticleColliderParams;
using ParticleCollisionSphereParams = ParticleColliderParams;
using ParticleCollisionCylinderParams = ParticleColliderParams;

// One step's view of an affector group. A pointer is read only when its count is above 0.
struct ParticleAffectorArrays
{
    Vector3 mForce;
    const ParticleAttractorParams* mpAttractors = nullptr;
    const ParticleKillPlaneParams* mpKillPlanes = nullptr;
    const ParticleCollisionPlaneParams* mpCollisionPlanes = nullptr;
    const ParticleCollisionBoxParams* mpCollisionBoxes = nullptr;
    const ParticleCollisionSphereParams* mpCollisionSpheres = nullptr;
    const ParticleCollisionSphereParams* mpCollisionEllipsoids = nullptr;
    const ParticleCollisionCylinderParams* mpCollisionCylinders = nullptr;
    const uint32_t* mpKillCounters = nullptr;
    int32_t miAttractorCount = 0;
    int32_t miKillPlaneCount = 0;
    int32_t miCollisionPlaneCount = 0;
    int32_t miCollisionBoxCount = 0;
    int32_t miCollisionSphereCount = 0;
    int32_t miCollisionEllipsoidCount = 0;
    int32_t miCollisionCylinderCount = 0;
    int32_t miKillCounterCount = 0;
};
