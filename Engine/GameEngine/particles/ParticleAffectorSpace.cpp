#include "particles/ParticleAffectorSpace.h"

#include <cstring>

#include "core/memory/ThreadTempAlloc.h"
#include "particles/ParticleEmitterState.h"

namespace
{

template <class T>
T* CopyToScratch(const T* source, int32_t count, size_t alignment)
{
    T* copy = static_cast<T*>(ThreadTempAlloc(sizeof(T) * static_cast<size_t>(count), alignment));
    if (copy != nullptr)
        std::memcpy(static_cast<void*>(copy), source, sizeof(T) * static_cast<size_t>(count));
    return copy;
}

Vector3 RotateDirection(const Vector3& v, const Matrix4& m)
{
    return Vector3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                   v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                   v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

// (n, d) as a column vector, multiplied by the local-to-world matrix.
void TransformPlane(Vector3& normal, float& distance, const Matrix4& localToWorld)
{
    const float in[4] = {normal.x, normal.y, normal.z, distance};
    float out[4];
    for (int row = 0; row < 4; ++row)
    {
        const float* r = localToWorld.m[row];
        out[row] = ((r[0] * in[0] + r[1] * in[1]) + r[2] * in[2]) + r[3] * in[3];
    }
    normal = Vector3(out[0], out[1], out[2]);
    distance = out[3];
}

// Copies one collider array and moves every record into emitter space; false (the array dropped)
// when the scratch memory is short.
bool MoveColliders(const ParticleColliderParams*& pArray, int32_t& count, const Matrix4& worldToEmitter)
{
    if (count == 0)
        return true;
    ParticleColliderParams* copy = CopyToScratch(pArray, count, 16);
    if (copy == nullptr)
    {
        pArray = nullptr;
        count = 0;
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        copy[i].mCenter = copy[i].mCenter * worldToEmitter;
        copy[i].mMatrix = copy[i].mMatrix * worldToEmitter;
    }
    pArray = copy;
    return true;
}

} // namespace

bool TransformAffectorsToEmitterSpace(ParticleAffectorArrays& arrays, const ParticleEmitterState& localSpaceState)
{
    const Matrix4& localToWorld = localSpaceState.mWorldMatrix;
    Matrix4 worldToEmitter;
    Matrix4::GetInverse(localToWorld, worldToEmitter);
    bool complete = true;

    arrays.mForce = RotateDirection(arrays.mForce, worldToEmitter);

    if (arrays.miAttractorCount != 0)
    {
        ParticleAttractorParams* copy = CopyToScratch(arrays.mpAttractors, arrays.miAttractorCount, 4);
        if (copy != nullptr)
        {
            for (int32_t i = 0; i < arrays.miAttractorCount; ++i)
                copy[i].mPosition = copy[i].mPosition * worldToEmitter;
        }
        else
        {
            arrays.miAttractorCount = 0;
            complete = false;
        }
        arrays.mpAttractors = copy;
    }
    if (arrays.miKillPlaneCount != 0)
    {
        ParticleKillPlaneParams* copy = CopyToScratch(arrays.mpKillPlanes, arrays.miKillPlaneCount, 4);
        if (copy != nullptr)
        {
            for (int32_t i = 0; i < arrays.miKillPlaneCount; ++i)
                TransformPlane(copy[i].mNormal, copy[i].mDistance, localToWorld);
        }
        else
        {
            arrays.miKillPlaneCount = 0;
            complete = false;
        }
        arrays.mpKillPlanes = copy;
    }
    if (arrays.miCollisionPlaneCount != 0)
    {
        ParticleCollisionPlaneParams* copy = CopyToScratch(arrays.mpCollisionPlanes, arrays.miCollisionPlaneCount, 4);
        if (copy != nullptr)
        {
            for (int32_t i = 0; i < arrays.miCollisionPlaneCount; ++i)
                TransformPlane(copy[i].mNormal, copy[i].mDistance, localToWorld);
        }
        else
        {
            arrays.miCollisionPlaneCount = 0;
            complete = false;
        }
        arrays.mpCollisionPlanes = copy;
    }
    complete &= MoveColliders(arrays.mpCollisionBoxes, arrays.miCollisionBoxCount, worldToEmitter);
    complete &= MoveColliders(arrays.mpCollisionSpheres, arrays.miCollisionSphereCount, worldToEmitter);
    complete &= MoveColliders(arrays.mpCollisionEllipsoids, arrays.miCollisionEllipsoidCount, worldToEmitter);
    complete &= MoveColliders(arrays.mpCollisionCylinders, arrays.miCollisionCylinderCount, worldToEmitter);
    return complete;
}
