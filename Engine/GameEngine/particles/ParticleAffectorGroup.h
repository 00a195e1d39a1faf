#pragma once

// The affectors of one named particle group, shared by the buckets whose keys name it: the sum of
// its forces and the parameter arrays of its attractors, kill planes (kill-plane and kill-box
// affectors), collision planes, boxes, spheres, ellipsoids and cylinders, with the kill counters
// the kill planes draw on. The group keeps its members in joining order; a member joining, leaving
// or changing marks it, and Update then rebuilds every array together on the main thread (Clear,
// then one Add per enabled member in that order). The simulation jobs read the arrays in place, so
// no rebuild runs while a frame's jobs do.

#include <cstdint>
#include <vector>

#include "containers/DArray.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "particles/ParticleAffectorArrays.h"

// Where an affector's agent stands: its world position, forward axis (world rotation applied to
// (0, 0, 1)) and world matrix (rotation and translation, no scale).
struct ParticleAffectorPlacement
{
    Vector3 mPosition;
    Vector3 mForward{0.0f, 0.0f, 1.0f};
    Matrix4 mMatrix;
};

struct ParticleAffectorSettings;

class ParticleAffectorGroup
{
public:
    // Members, in joining order (a second join changes nothing); each change marks the group.
    void AddMember(const ParticleAffectorSettings* pSettings);
    // False when it was not a member.
    bool RemoveMember(const ParticleAffectorSettings* pSettings);
    void MarkDirty() { mbDirty = true; }
    bool IsDirty() const { return mbDirty; }
    // When marked: empties the arrays, files every enabled member by its type and clears the mark.
    // True when it rebuilt.
    bool Update();

    // Empties every array and zeroes the force sum.
    void Clear();

    void AddForce(const ParticleAffectorPlacement& placement, float strength);
    // The falloff is 1 / maxDistance, taken at 1e-6 when maxDistance is below that (or NaN).
    void AddAttractor(const ParticleAffectorPlacement& placement, float strength, float lifeDrain, float maxDistance);
    // One plane facing against the forward axis, with a new counter of 0: what lies behind the
    // affector dies.
    void AddKillPlane(const ParticleAffectorPlacement& placement);
    // The six faces of the box the matrix spans with these half extents. Killing inside, the faces
    // point in and share one counter of 5 (a particle dies only on the inner side of all six);
    // killing outside, they point out with a counter of 0 each. A face normal is the direction from
    // the centre to the face: a zero extent gives two planes of zero normal through the centre,
    // which every position stands on.
    void AddKillBox(const ParticleAffectorPlacement& placement, const Vector3& extents, bool killInside);
    void AddCollisionPlane(const ParticleAffectorPlacement& placement, float bounce, float lifeDrain);
    void AddCollisionBox(const ParticleAffectorPlacement& placement, const Vector3& size, float bounce,
                         float lifeDrain);
    // A sphere when the three size components are equal (NaN compares as equal), else an ellipsoid.
    void AddCollisionSphere(const ParticleAffectorPlacement& placement, const Vector3& size, float bounce,
                            float lifeDrain);
    void AddCollisionCylinder(const ParticleAffectorPlacement& placement, const Vector3& size, float bounce,
                              float lifeDrain);

    // Writes the force sum always, and each array's storage and count only when it is not empty.
    void GetSimulationParams(ParticleAffectorArrays& arrays) const;

    // Sum over the group's enabled force affectors of strength times forward axis.
    Vector3 mForce;
    DArray<ParticleAttractorParams> mAttractors;
    DArray<ParticleKillPlaneParams> mKillPlanes;
    DArray<ParticleCollisionPlaneParams> mCollisionPlanes;
    DArray<ParticleCollisionBoxParams> mCollisionBoxes;
    DArray<ParticleCollisionSphereParams> mCollisionSpheres;
    DArray<ParticleCollisionSphereParams> mCollisionEllipsoids;
    DArray<ParticleCollisionCylinderParams> mCollisionCylinders;
    DArray<uint32_t> mKillCounters;

    std::vector<const ParticleAffectorSettings*> mMembers;
    bool mbDirty = false;
};
