#pragma once

// Shared by the simulation tests: buckets without a scene, particles placed by hand with a counted
// state reference (and the state's live count raised, as spawning does), and one step.

#include <gtest/gtest.h>

#include <cstdint>

#include "ParticleTestSupport.h"
#include "particles/ParticleAffectorGroup.h"
#include "particles/ParticleBucketImpl.h"

namespace particletest
{

struct ParticleSpec
{
    Vector3 position;
    Vector3 velocity;
    float life = 10.0f;
    float age = 0.0f;
    float size = 0.0f;
    float bounce = 1.0f;
};

template <int N>
ParticleEntryOf<N>& AddParticle(ParticleBucketImpl<N>& bucket, ParticleEmitterState* pState, const ParticleSpec& spec)
{
    ParticleEntryOf<N>* entry = bucket.mEntries.AddDefault();
    entry->mpEmitterState = pState;
    if (pState != nullptr)
        ++pState->miLiveCount;
    entry->mPosition = spec.position;
    entry->mVelocity = spec.velocity;
    entry->mLife = spec.life;
    entry->mAge = spec.age;
    entry->mSize = spec.size;
    entry->mBounce = spec.bounce;
    return *entry;
}

// A state whose particles stand still unless a collider moves them (speed weight 0).
inline Ptr<ParticleEmitterState> MakeStillState()
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    state->mGlobalSpeedWeight = 0.0f;
    return state;
}

inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace particletest
