#include "particles/ParticleAffectorGroup.h"

#include <algorithm>

#include "particles/ParticleAffectorSettings.h"

namespace ParticleAffectorGroupRecords
{

float StoredBounce(float bounce)
{
    // A negative bounce or NaN is stored as none.
    return bounce >= 0.0f ? bounce : 0.0f;
}

float StoredLifeDrain(float drain)
{
    return drain < 0.0f ? 0.0f : drain;
}

ParticleColliderParams MakeCollider(const ParticleAffectorPlacement& placement, const Vector3& size, float bounce,
                                    float lifeDrain)
{
    ParticleColliderParams collider;
    collider.mMatrix = placement.mMatrix;
    collider.mCenter = placement.mPosition;
    collider.mSize = size;
    collider.mBounce = StoredBounce(bounce);
    collider.mLifeDrain = StoredLifeDrain(lifeDrain);
    return collider;
}

} // namespace ParticleAffectorGroupRecords

using ParticleAffectorGroupRecords::MakeCollider;
using ParticleAffectorGroupRecords::StoredBounce;
using ParticleAffectorGroupRecords::StoredLifeDrain;

void ParticleAffectorGroup::AddMember(const ParticleAffectorSettings* pSettings)
{
    if (pSettings == nullptr || std::find(mMembers.begin(), mMembers.end(), pSettings) != mMembers.end())
        return;
    mMembers.push_back(pSettings);
    mbDirty = true;
}

bool ParticleAffectorGroup::RemoveMember(const ParticleAffectorSettings* pSettings)
{
    const auto found = std::find(mMembers.begin(), mMembers.end(), pSettings);
    if (found == mMembers.end())
        return false;
    mMembers.erase(found);
    mbDirty = true;
    return true;
}

bool ParticleAffectorGroup::Update()
{
    if (!mbDirty)
        return false;
    Clear();
    for (const ParticleAffectorSettings* member : mMembers)
        AddAffectorToGroup(*this, *member);
    mbDirty = false;
    return true;
}

void ParticleAffectorGroup::Clear()
{
    mForce = Vector3();
    mAttractors.mSize = 0;
    mKillPlanes.mSize = 0;
    mCollisionPlanes.mSize = 0;
    mCollisionBoxes.mSize = 0;
    mCollisionSpheres.mSize = 0;
    mCollisionEllipsoids.mSize = 0;
    mCollisionCylinders.mSize = 0;
    mKillCounters.mSize = 0;
}

void ParticleAffectorGroup::AddForce(const ParticleAffectorPlacement& placement, float strength)
{
    mForce += placement.mForward * strength;
}

void ParticleAffectorGroup::AddAttractor(const ParticleAffectorPlacement& placement, float strength, float lifeDrain,
                                         float maxDistance)
{
    ParticleAttractorParams attractor;
    attractor.mPosition = placement.mPosition;
    attractor.mFalloff = maxDistance - 1e-6f >= 0.0f ? 1.0f / maxDistance : 1.0f / 1e-6f;
    attractor.mStrength = strength;
    attractor.mLifeDrain = StoredLifeDrain(lifeDrain);
    mAttractors.Push(attractor);
}

void ParticleAffectorGroup::AddKillPlane(const ParticleAffectorPlacement& placement)
{
    if (!mKillCounters.Push(0u))
        return;
    ParticleKillPlaneParams plane;
    plane.mNormal = -placement.mForward;
    plane.mDistance = -Dot(plane.mNormal, placement.mPosition);
    plane.miKillCounter = static_cast<uint32_t>(mKillCounters.GetSize() - 1);
    if (!mKillPlanes.Push(plane))
        mKillCounters.mSize -= 1; // a counter without its plane would only waste a copy per particle
}

void ParticleAffectorGroup::AddKillBox(const ParticleAffectorPlacement& placement, const Vector3& extents,
                                       bool killInside)
{
    const Matrix4& m = placement.mMatrix;
    const Vector3 centre(m.m[3][0], m.m[3][1], m.m[3][2]);
    const float halves[3] = {extents.x, extents.y, extents.z};
    uint32_t shared = 0;
    if (killInside)
    {
        if (!mKillCounters.Push(5u))
            return;
        shared = static_cast<uint32_t>(mKillCounters.GetSize() - 1);
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        const Vector3 offset = Vector3(m.m[axis][0], m.m[axis][1], m.m[axis][2]) * halves[axis];
        // The face normal is the centre-to-face direction; one too short to normalise (a zero
        // extent) is kept as it is.
        Vector3 direction = offset;
        const float squared = direction.LengthSquared();
        if (squared - 1e-20f >= 0.0f)
            direction = direction * (1.0f / __builtin_sqrtf(squared));
        for (int side = 0; side < 2; ++side)
        {
            const Vector3 outward = side == 0 ? direction : -direction;
            const Vector3 face = side == 0 ? centre + offset : centre - offset;
            ParticleKillPlaneParams plane;
            plane.mNormal = killInside ? -outward : outward;
            plane.mDistance = -Dot(plane.mNormal, face);
            if (killInside)
                plane.miKillCounter = shared;
            else
            {
                if (!mKillCounters.Push(0u))
                    return;
                plane.miKillCounter = static_cast<uint32_t>(mKillCounters.GetSize() - 1);
            }
            mKillPlanes.Push(plane);
        }
    }
}

void ParticleAffectorGroup::AddCollisionPlane(const ParticleAffectorPlacement& placement, float bounce, float lifeDrain)
{
    ParticleCollisionPlaneParams plane;
    plane.mNormal = -placement.mForward;
    plane.mDistance = -Dot(plane.mNormal, placement.mPosition);
    plane.mBounce = StoredBounce(bounce);
    plane.mLifeDrain = StoredLifeDrain(lifeDrain);
    mCollisionPlanes.Push(plane);
}

void ParticleAffectorGroup::AddCollisionBox(const ParticleAffectorPlacement& placement, const Vector3& size,
                                            float bounce, float lifeDrain)
{
    mCollisionBoxes.Push(MakeCollider(placement, size, bounce, lifeDrain));
}

void ParticleAffectorGroup::AddCollisionSphere(const ParticleAffectorPlacement& placement, const Vector3& size,
                                               float bounce, float lifeDrain)
{
    // Neither smaller nor larger counts as equal, so a NaN component does not make an ellipsoid.
    const auto same = [](float a, float b) { return !(a < b) && !(a > b); };
    const bool uniform = same(size.x, size.y) && same(size.y, size.z);
    if (uniform)
        mCollisionSpheres.Push(MakeCollider(placement, size, bounce, lifeDrain));
    else
        mCollisionEllipsoids.Push(MakeCollider(placement, size, bounce, lifeDrain));
}

void ParticleAffectorGroup::AddCollisionCylinder(const ParticleAffectorPlacement& placement, const Vector3& size,
                                                 float bounce, float lifeDrain)
{
    mCollisionCylinders.Push(MakeCollider(placement, size, bounce, lifeDrain));
}

void ParticleAffectorGroup::GetSimulationParams(ParticleAffectorArrays& arrays) const
{
    arrays.mForce = mForce;
    if (mAttractors.GetSize() != 0)
    {
        arrays.mpAttractors = mAttractors.mpStorage;
        arrays.miAttractorCount = mAttractors.GetSize();
    }
    if (mKillPlanes.GetSize() != 0)
    {
        arrays.mpKillPlanes = mKillPlanes.mpStorage;
        arrays.miKillPlaneCount = mKillPlanes.GetSize();
    }
    if (mCollisionPlanes.GetSize() != 0)
    {
        arrays.mpCollisionPlanes = mCollisionPlanes.mpStorage;
        arrays.miCollisionPlaneCount = mCollisionPlanes.GetSize();
    }
    if (mCollisionBoxes.GetSize() != 0)
    {
        arrays.mpCollisionBoxes = mCollisionBoxes.mpStorage;
        arrays.miCollisionBoxCount = mCollisionBoxes.GetSize();
    }
    if (mCollisionSpheres.GetSize() != 0)
    {
        arrays.mpCollisionSpheres = mCollisionSpheres.mpStorage;
        arrays.miCollisionSphereCount = mCollisionSpheres.GetSize();
    }
    if (mCollisionEllipsoids.GetSize() != 0)
    {
        arrays.mpCollisionEllipsoids = mCollisionEllipsoids.mpStorage;
        arrays.miCollisionEllipsoidCount = mCollisionEllipsoids.GetSize();
    }
    if (mCollisionCylinders.GetSize() != 0)
    {
        arrays.mpCollisionCylinders = mCollisionCylinders.mpStorage;
        arrays.miCollisionCylinderCount = mCollisionCylinders.GetSize();
    }
    if (mKillCounters.GetSize() != 0)
    {
        arrays.mpKillCounters = mKillCounters.mpStorage;
        arrays.miKillCounterCount = mKillCounters.GetSize();
    }
}
