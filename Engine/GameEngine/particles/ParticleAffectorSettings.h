#pragma once

// What one particle affector contributes to its groups: its type, whether it is enabled, the keys
// of every type and where its agent stands. The affector module keeps one up to date from its
// agent's keys and node; the groups read it when they rebuild.

#include <cstdint>

#include "particles/ParticleAffectorGroup.h"

// The values of "Affector - Type".
enum ParticleAffectorType : int32_t
{
    eParticleAffector_Force = 1,
    eParticleAffector_Attractor = 2,
    eParticleAffector_KillPlane = 3,
    eParticleAffector_KillBox = 4,
    eParticleAffector_CollisionPlane = 5,
    eParticleAffector_CollisionSphere = 6,
    eParticleAffector_CollisionBox = 7,
    eParticleAffector_CollisionCylinder = 8,
};

struct ParticleAffectorSettings
{
    int32_t miType = eParticleAffector_Attractor;
    bool mbEnabled = true;
    float mForceStrength = 1.0f;
    float mAttractorStrength = 1.0f;
    float mAttractorLifeDrain = 0.0f; // a negative setting is held as 0
    float mAttractorMaxDistance = 10.0f;
    Vector3 mKillExtents{0.5f, 0.5f, 0.5f};
    bool mbKillInside = true;
    float mColliderBounce = 1.0f;
    float mColliderLifeDrain = 0.0f; // a negative setting is held as 0
    Vector3 mColliderSize{1.0f, 1.0f, 1.0f};
    ParticleAffectorPlacement mPlacement;
};

// Files one enabled affector into the group's arrays by its type; a disabled one, or one of an
// unknown type, adds nothing.
void AddAffectorToGroup(ParticleAffectorGroup& group, const ParticleAffectorSettings& settings);
