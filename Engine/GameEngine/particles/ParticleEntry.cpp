#include "particles/ParticleEntry.h"

namespace
{

void IntegrateOrientation(Quaternion& orientation, const Vector3& angularVelocity, float dt)
{
    Quaternion increment;
    QuaternionFromEuler(increment, angularVelocity.x * dt, angularVelocity.y * dt, angularVelocity.z * dt);
    orientation = orientation * increment;
    orientation.Normalize();
}

} // namespace

template <bool CpuSampling>
void ParticleEntryOriented<CpuSampling>::IntegrateRotation(float dt)
{
    IntegrateOrientation(mOrientation, mAngularVelocity, dt);
}

template <bool CpuSampling>
void ParticleEntryOrientedFacing<CpuSampling>::IntegrateRotation(float dt)
{
    IntegrateOrientation(mOrientation, mAngularVelocity, dt);
}

template struct ParticleEntryOriented<false>;
template struct ParticleEntryOriented<true>;
template struct ParticleEntryOrientedFacing<false>;
template struct ParticleEntryOrientedFacing<true>;
