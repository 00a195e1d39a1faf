#pragma once

// The per-particle stages of a simulation step, shared by every bucket layout: they touch only the
// part every entry has. Each collider stage acts on the first element that holds the particle;
// stages answer false when the particle dies. Inline: the step runs them for every particle.
//
// Comparisons are written so that NaN takes the branch the step documents: a NaN signed plane value
// is never on the positive side, a NaN collider test counts as inside, and guarded lengths of NaN
// are 1.

#include <cmath>
#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "particles/ParticleAffectorArrays.h"
#include "particles/ParticleEmitterState.h"
#include "particles/ParticleEntry.h"

namespace ParticleSim
{

// The emitter settings a step reads per particle, copied out of the particle's state when it
// differs from the previous particle's: the stages then read locals rather than reload every field
// after each store to a particle (both are floats, so the compiler must assume they may alias).
struct EmitterSettings
{
    float mTimeScale = 1.0f;
    float mLifeUpdate = 1.0f;
    float mGlobalForce = 1.0f;
    float mGlobalAttraction = 1.0f;
    float mGlobalSpeedWeight = 1.0f;
    float mGlobalDrag = 0.0f;
    float mGlobalDragBySpeed = 0.0f;
    float mGlobalBounce = 1.0f;
    float mPPScaleBySpeed = 0.0f;
    float mRenderRadiusBias = 0.0f;
    Vector3 mGlobalAcceleration;
    Vector3 mTeleportOffset;
    bool mbKillAll = false;

    void Read(const ParticleEmitterState& state)
    {
        mTimeScale = state.mTimeScale;
        mLifeUpdate = state.mLifeUpdate;
        mGlobalForce = state.mGlobalForce;
        mGlobalAttraction = state.mGlobalAttraction;
        mGlobalSpeedWeight = state.mGlobalSpeedWeight;
        mGlobalDrag = state.mGlobalDrag;
        mGlobalDragBySpeed = state.mGlobalDragBySpeed;
        mGlobalBounce = state.mGlobalBounce;
        mPPScaleBySpeed = state.mPPScaleBySpeed;
        mRenderRadiusBias = state.mRenderRadiusBias;
        mGlobalAcceleration = state.mGlobalAcceleration;
        mTeleportOffset = state.mTeleportOffset;
        mbKillAll = state.mbKillAll;
    }
};

// What one particle's turn carries from stage to stage.
struct Turn
{
    const EmitterSettings* mpState;
    float mW;       // the emitter's time scale x dt
    float mContact; // 0 or 1
    bool mbMortal;  // the emitter's life update is above 0
};

// sqrt(q) when q - 1e-20 >= 0, else 1 (NaN included).
inline float GuardedLength(float squared)
{
    return squared - 1e-20f >= 0.0f ? std::sqrt(squared) : 1.0f;
}

inline float GuardedLength(const Vector3& v)
{
    return GuardedLength((v.x * v.x + v.y * v.y) + v.z * v.z);
}

inline float PlaneValue(const Vector3& normal, float distance, const Vector3& p)
{
    return ((normal.x * p.x + normal.y * p.y) + normal.z * p.z) + distance;
}

// The 3x3 part applied to a direction (row vector).
inline Vector3 Rotate(const Vector3& v, const Matrix4& m)
{
    return Vector3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                   v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                   v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

// The collider's matrix without its translation, and its inverse.
inline void ColliderAxes(const ParticleColliderParams& collider, Matrix4& axes, Matrix4& inverse)
{
    axes = collider.mMatrix;
    axes.m[3][0] = 0.0f;
    axes.m[3][1] = 0.0f;
    axes.m[3][2] = 0.0f;
    axes.m[3][3] = 1.0f;
    Matrix4::GetInverse(axes, inverse);
}

inline Vector3 Translation(const Matrix4& m)
{
    return Vector3(m.m[3][0], m.m[3][1], m.m[3][2]);
}

// v <- (v - 2 (v . n) n) x b, whatever the direction of travel.
inline Vector3 Reflect(const Vector3& v, const Vector3& n, float bounce)
{
    const float k = -2.0f * Dot(v, n);
    return Vector3((v.x + k * n.x) * bounce, (v.y + k * n.y) * bounce, (v.z + k * n.z) * bounce);
}

inline float BounceProduct(float colliderBounce, const ParticleEntryCommon& p, const Turn& turn)
{
    return (colliderBounce * p.mBounce) * turn.mpState->mGlobalBounce;
}

// False when a mortal particle's drained age passes its life (equal survives).
inline bool DrainLife(ParticleEntryCommon& p, const Turn& turn, float drain)
{
    if (!turn.mbMortal)
        return true;
    p.mAge = (p.mLife * drain) * turn.mW + p.mAge;
    return !(p.mAge > p.mLife);
}

// --- Kill planes ----------------------------------------------------------------------------

// counters: the working copy, refilled for this particle, or null when the step could not get one
// (each hit then recounts the earlier hits of its counter: slower, the same answer). A counter index
// outside the group's counters reads as a counter of 0.
inline bool KillPlanes(const ParticleAffectorArrays& a, uint32_t* counters, const ParticleEntryCommon& p, Turn& turn)
{
    const int32_t count = a.miKillPlaneCount;
    const uint32_t counterCount = static_cast<uint32_t>(a.miKillCounterCount);
    for (int32_t k = 0; k < count; ++k)
    {
        const ParticleKillPlaneParams& plane = a.mpKillPlanes[k];
        const float s = PlaneValue(plane.mNormal, plane.mDistance, p.mPosition);
        if (!(s >= 0.0f))
            continue;
        turn.mContact = 1.0f;
        const uint32_t index = plane.miKillCounter;
        if (index >= counterCount)
            return false;
        if (counters != nullptr)
        {
            const uint32_t left = counters[index];
            if (left == 0)
                return false;
            counters[index] = left - 1;
        }
        else
        {
            uint32_t hits = 1;
            for (int32_t j = 0; j < k; ++j)
            {
                const ParticleKillPlaneParams& earlier = a.mpKillPlanes[j];
                if (earlier.miKillCounter == index &&
                    PlaneValue(earlier.mNormal, earlier.mDistance, p.mPosition) >= 0.0f)
                    ++hits;
            }
            if (hits > a.mpKillCounters[index])
                return false;
        }
    }
    return true;
}

// --- Collision planes ----------------------------------------------------------------------

inline bool CollisionPlanes(const ParticleAffectorArrays& a, ParticleEntryCommon& p, Turn& turn)
{
    const int32_t count = a.miCollisionPlaneCount;
    for (int32_t k = 0; k < count; ++k)
    {
        const ParticleCollisionPlaneParams& plane = a.mpCollisionPlanes[k];
        const float s = PlaneValue(plane.mNormal, plane.mDistance, p.mPosition);
        if (!(s >= 0.0f))
            continue;
        turn.mContact = 1.0f;
        const Vector3 v = p.mVelocity;
        const float length = GuardedLength(v);
        const Vector3 u = v / length;
        const float c = Dot(u, plane.mNormal);
        const float divisor = c - 1e-6f >= 0.0f ? c : 1e-6f;
        const float depth = s / divisor;
        // Deeper than 0.1 along the travel (or travelling along or away from the solid side):
        // the particle went through.
        if (depth > 0.1f)
            return false;
        const float push = depth * 1.01f + 0.001f;
        p.mPosition = Vector3(p.mPosition.x - push * u.x, p.mPosition.y - push * u.y, p.mPosition.z - push * u.z);
        p.mVelocity = Reflect(v, plane.mNormal, BounceProduct(plane.mBounce, p, turn));
        return DrainLife(p, turn, plane.mLifeDrain);
    }
    return true;
}

// --- Boxes ---------------------------------------------------------------------------------

inline bool CollisionBoxes(const ParticleAffectorArrays& a, ParticleEntryCommon& p, Turn& turn)
{
    const int32_t count = a.miCollisionBoxCount;
    const float size = p.mSize;
    for (int32_t k = 0; k < count; ++k)
    {
        const ParticleColliderParams& box = a.mpCollisionBoxes[k];
        const float e[3] = {box.mSize.x + size, box.mSize.y + size, box.mSize.z + size};
        Matrix4 axes;
        Matrix4 inverse;
        ColliderAxes(box, axes, inverse);
        const Vector3 centre = Rotate(Translation(box.mMatrix), inverse);
        const Vector3 local = Rotate(p.mPosition, inverse) - centre;
        float l[3] = {local.x, local.y, local.z};
        if (std::fabs(l[0]) > e[0] || std::fabs(l[1]) > e[1] || std::fabs(l[2]) > e[2])
            continue;
        turn.mContact = 1.0f;
        const float q[3] = {l[0] / e[0], l[1] / e[1], l[2] / e[2]};
        int axis = 0;
        float largest = std::fabs(q[0]) > 0.0f ? std::fabs(q[0]) : 0.0f;
        if (std::fabs(q[1]) > largest)
        {
            axis = 1;
            largest = std::fabs(q[1]);
        }
        if (std::fabs(q[2]) > largest)
            axis = 2;
        float n[3] = {0.0f, 0.0f, 0.0f};
        n[axis] = q[axis] / GuardedLength(q[axis] * q[axis]);
        l[axis] = e[axis] * n[axis];
        p.mPosition = Rotate(centre + Vector3(l[0], l[1], l[2]), axes);
        const Vector3 normal(n[0], n[1], n[2]);
        const Vector3 u = Rotate(p.mVelocity, inverse);
        p.mVelocity = Rotate(Reflect(u, normal, BounceProduct(box.mBounce, p, turn)), axes);
        return DrainLife(p, turn, box.mLifeDrain);
    }
    return true;
}

// --- Spheres, ellipsoids and cylinders -----------------------------------------------------

inline bool CollisionSpheres(const ParticleAffectorArrays& a, ParticleEntryCommon& p, Turn& turn)
{
    const int32_t count = a.miCollisionSphereCount;
    for (int32_t k = 0; k < count; ++k)
    {
        const ParticleColliderParams& sphere = a.mpCollisionSpheres[k];
        const float radius = p.mSize + sphere.mSize.x;
        const Vector3 d = p.mPosition - sphere.mCenter;
        const float length = GuardedLength(d);
        if (length >= radius)
            continue;
        turn.mContact = 1.0f;
        // At the centre the guarded length is 1 and the tiny offset is the normal itself.
        const Vector3 n = d * (1.0f / length);
        p.mPosition = sphere.mCenter + n * radius;
        p.mVelocity = Reflect(p.mVelocity, n, BounceProduct(sphere.mBounce, p, turn));
        return DrainLife(p, turn, sphere.mLifeDrain);
    }
    return true;
}

// The push-out distance of ellipsoids and cylinders in units of the enlarged extents.
inline float PushOutRadius(float size)
{
    return 0.1f * size + (size + 1.0f);
}

inline bool CollisionEllipsoids(const ParticleAffectorArrays& a, ParticleEntryCommon& p, Turn& turn)
{
    const int32_t count = a.miCollisionEllipsoidCount;
    const float size = p.mSize;
    for (int32_t k = 0; k < count; ++k)
    {
        const ParticleColliderParams& ellipsoid = a.mpCollisionEllipsoids[k];
        const Vector3 e(ellipsoid.mSize.x + size, ellipsoid.mSize.y + size, ellipsoid.mSize.z + size);
        Matrix4 axes;
        Matrix4 inverse;
        ColliderAxes(ellipsoid, axes, inverse);
        const Vector3 pl = p.mPosition * inverse;
        const Vector3 cl = Translation(ellipsoid.mMatrix) * inverse;
        const Vector3 u(pl.x / e.x - cl.x / e.x, pl.y / e.y - cl.y / e.y, pl.z / e.z - cl.z / e.z);
        const float length = GuardedLength(u);
        // At the centre the guarded length is 1: not inside.
        if (length >= 1.0f)
            continue;
        turn.mContact = 1.0f;
        const Vector3 n = u / length;
        const float s = PushOutRadius(size);
        const Vector3 q((s * n.x + cl.x / e.x) * e.x, (s * n.y + cl.y / e.y) * e.y, (s * n.z + cl.z / e.z) * e.z);
        p.mPosition = q * axes;
        const Vector3 vl = Rotate(p.mVelocity, inverse);
        p.mVelocity = Rotate(Reflect(vl, n, BounceProduct(ellipsoid.mBounce, p, turn)), axes);
        return DrainLife(p, turn, ellipsoid.mLifeDrain);
    }
    return true;
}

inline bool CollisionCylinders(const ParticleAffectorArrays& a, ParticleEntryCommon& p, Turn& turn)
{
    const int32_t count = a.miCollisionCylinderCount;
    const float size = p.mSize;
    for (int32_t k = 0; k < count; ++k)
    {
        const ParticleColliderParams& cylinder = a.mpCollisionCylinders[k];
        const Vector3 e(cylinder.mSize.x + size, cylinder.mSize.y + size, cylinder.mSize.z + size);
        Matrix4 axes;
        Matrix4 inverse;
        ColliderAxes(cylinder, axes, inverse);
        const Vector3 pl = p.mPosition * inverse;
        const Vector3 cl = Translation(cylinder.mMatrix) * inverse;
        const Vector3 t(pl.x / e.x, pl.y / e.y, pl.z / e.z);
        const Vector3 c(cl.x / e.x, cl.y / e.y, cl.z / e.z);
        const float rx = c.x - t.x;
        const float ry = c.y - t.y;
        if (std::sqrt(rx * rx + ry * ry) >= 1.0f)
            continue;
        if (std::fabs(t.z - c.z) >= 1.0f)
            continue;
        turn.mContact = 1.0f;
        const float dx = t.x - c.x;
        const float dy = t.y - c.y;
        const float r = GuardedLength(dx * dx + dy * dy);
        const Vector3 n(dx / r, dy / r, 0.0f);
        const float s = PushOutRadius(size);
        const Vector3 q((s * n.x + c.x) * e.x, (s * n.y + c.y) * e.y, t.z * e.z);
        p.mPosition = q * axes;
        const Vector3 vl = Rotate(p.mVelocity, inverse);
        p.mVelocity = Rotate(Reflect(vl, n, BounceProduct(cylinder.mBounce, p, turn)), axes);
        return DrainLife(p, turn, cylinder.mLifeDrain);
    }
    return true;
}

// --- Forces, attractors, motion and drag ---------------------------------------------------

// Adds the attractors' pull to the acceleration and drains life; false when the particle dies.
inline bool Attractors(const ParticleAffectorArrays& a, ParticleEntryCommon& p, const Turn& turn, Vector3& acceleration)
{
    const EmitterSettings& e = *turn.mpState;
    const int32_t count = a.miAttractorCount;
    for (int32_t k = 0; k < count; ++k)
    {
        const ParticleAttractorParams& attractor = a.mpAttractors[k];
        const Vector3 d = attractor.mPosition - p.mPosition;
        const float length = GuardedLength(d);
        const Vector3 n = d * (1.0f / length);
        float g = 1.0f - length * attractor.mFalloff;
        if (!(g >= 0.0f))
            g = 0.0f;
        acceleration += n * ((g * attractor.mStrength) * e.mGlobalAttraction);
        if (turn.mbMortal)
        {
            p.mAge = p.mAge + g * attractor.mLifeDrain * p.mLife * turn.mW * std::fabs(e.mGlobalAttraction);
            if (p.mAge > p.mLife)
                return false;
        }
    }
    return true;
}

// Velocity, teleport, rest, move and both drags: every living particle's work, kept in the loop.
[[gnu::always_inline]] inline void Move(ParticleEntryCommon& p, const Turn& turn, const Vector3& acceleration,
                                        bool worldSpace)
{
    const EmitterSettings& e = *turn.mpState;
    const float w = turn.mW;
    const float free = 1.0f - turn.mContact;
    Vector3 v = p.mVelocity;
    v.x = v.x + (acceleration.x * w + (e.mGlobalAcceleration.x * w) * free);
    v.y = v.y + (acceleration.y * w + (e.mGlobalAcceleration.y * w) * free);
    v.z = v.z + (acceleration.z * w + (e.mGlobalAcceleration.z * w) * free);
    if (worldSpace)
        p.mPosition += e.mTeleportOffset;
    if (turn.mContact == 1.0f && !(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) >= 0.05f))
        v = Vector3();
    const float weight = e.mGlobalSpeedWeight;
    p.mPosition.x = p.mPosition.x + (v.x * w) * weight;
    p.mPosition.y = p.mPosition.y + (v.y * w) * weight;
    p.mPosition.z = p.mPosition.z + (v.z * w) * weight;
    // The linear drag divides by the size: a particle of size 0 has none rather than an infinite
    // one that would leave its velocity not a number.
    if (p.mSize != 0.0f)
    {
        const float f = ((-1.0f / p.mSize) * e.mGlobalDrag) * w;
        v = v * f + v;
    }
    const float squared = (v.x * v.x + v.y * v.y) + v.z * v.z;
    const float s = GuardedLength(squared);
    const Vector3 u = v * (1.0f / s);
    const float force = ((s * s * 0.615f) * (e.mGlobalDragBySpeed * 0.47f)) * p.mSize;
    // An overflowing speed, or a velocity that is not a number (whose guarded length would read as
    // 1), is cleared: such a particle would otherwise carry its bucket's bounds out of range.
    if (std::isfinite(s) && s < 1e30f && squared == squared)
        v = v - u * force;
    else
        v = Vector3();
    p.mVelocity = v;
}

// --- Twist and bounds ------------------------------------------------------------------------

[[gnu::always_inline]] inline void Twist(ParticleEntryCommon& p)
{
    const float speed = p.mTwistSpeed;
    if (speed != 0.0f && speed == speed)
        p.mTwist = std::sin((p.mAge * 6.2831855f) * speed);
}

// The working box: min x, y, z then max x, y, z.
struct Bounds
{
    float mMin[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    float mMax[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};

    // The minimum takes v when m - v >= 0; the maximum keeps M when M - v >= 0. NaN keeps the
    // minimum and replaces the maximum.
    static void IncludeMin(float& m, float v) { m = m - v >= 0.0f ? v : m; }
    static void IncludeMax(float& m, float v) { m = m - v >= 0.0f ? m : v; }

    void IncludePoint(const Vector3& point)
    {
        IncludeMin(mMin[0], point.x);
        IncludeMin(mMin[1], point.y);
        IncludeMin(mMin[2], point.z);
        IncludeMax(mMax[0], point.x);
        IncludeMax(mMax[1], point.y);
        IncludeMax(mMax[2], point.z);
    }

    [[gnu::always_inline]] void IncludeParticle(const ParticleEntryCommon& p, const EmitterSettings& e)
    {
        const float margin = (std::fabs(e.mPPScaleBySpeed) + 1.0f) * p.mSize + e.mRenderRadiusBias;
        IncludeMin(mMin[0], p.mPosition.x - margin);
        IncludeMin(mMin[1], p.mPosition.y - margin);
        IncludeMin(mMin[2], p.mPosition.z - margin);
        IncludeMax(mMax[0], p.mPosition.x + margin);
        IncludeMax(mMax[1], p.mPosition.y + margin);
        IncludeMax(mMax[2], p.mPosition.z + margin);
    }
};

} // namespace ParticleSim
