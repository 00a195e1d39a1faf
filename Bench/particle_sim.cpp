// A particle bucket's simulation step: 100,000 particles stepped 20 times at 1/60 s, beside a hand
// loop over plain records doing the same arithmetic (ageing, the life test, acceleration, rest,
// move, both drags, rotation, twist test and bounds). Once without affectors (mask 0), once with a
// collision plane, a collision sphere and an attractor that no particle reaches the inside of
// (every test runs, no hit), and once with oriented entries (mask 4), whose rotation is a
// quaternion product and a renormalisation per particle.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "BenchScale.h"
#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector2.h"
#include "particles/ParticleAffectorGroup.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticlesStartUp.h"

// bench goal: ParticleStep HandLoop <= 1.5
// bench goal: ParticleStepAffectors HandLoop <= 1.5
// bench goal: ParticleStepOriented HandLoop <= 1.5

namespace
{

constexpr int kSteps = 20;
constexpr float kDt = 1.0f / 60.0f;

void StartParticles()
{
    static const bool sStarted = StartUpToParticles();
    benchmark::DoNotOptimize(sStarted);
}

Vector3 StartPosition(size_t i)
{
    return Vector3(static_cast<float>(i % 101) * 0.1f, 1.0f + static_cast<float>(i % 7), static_cast<float>(i % 13));
}

Vector3 StartVelocity(size_t i)
{
    return Vector3(0.5f, static_cast<float>(i % 5) * 0.25f, -0.25f);
}

// The group of the affector runs: a floor far below, a sphere and an attractor off to the side.
ParticleAffectorGroup& BenchGroup()
{
    static ParticleAffectorGroup group = [] {
        ParticleAffectorGroup g;
        ParticleAffectorPlacement floor;
        floor.mPosition = Vector3(0, -1000, 0);
        floor.mForward = Vector3(0, 1, 0);
        g.AddCollisionPlane(floor, 0.5f, 0.0f);
        ParticleAffectorPlacement ball;
        ball.mPosition = Vector3(500, 0, 0);
        ball.mMatrix.m[3][0] = 500.0f;
        g.AddCollisionSphere(ball, Vector3(2, 2, 2), 1.0f, 0.0f);
        ParticleAffectorPlacement pull;
        pull.mPosition = Vector3(5, 5, 5);
        g.AddAttractor(pull, 1.0f, 0.0f, 100.0f);
        return g;
    }();
    return group;
}

template <int N>
struct EngineRun
{
    explicit EngineRun(bool affectors) : mBucket(nullptr, false)
    {
        StartParticles();
        mState = ParticleEmitterState::Create();
        mState->mGlobalAcceleration = Vector3(0, -1, 0);
        mState->SetGlobalDrag(0.1f);
        mState->SetGlobalDragBySpeed(0.01f);
        if (affectors)
            mBucket.mpAffectorGroup = &BenchGroup();
        const size_t count = BenchSize(100000);
        for (size_t i = 0; i < count; ++i)
        {
            auto* e = mBucket.mEntries.AddDefault();
            e->mpEmitterState = mState;
            e->mPosition = StartPosition(i);
            e->mVelocity = StartVelocity(i);
            e->mSize = 0.5f;
            e->mBounce = 1.0f;
            e->mLife = 1e9f;
            if constexpr ((N & 4) != 0)
                e->mAngularVelocity = Vector3(0.1f, 0.2f, 0.3f);
            else
                e->mRotationSpeed = 1.0f;
        }
        mState->miLiveCount = static_cast<int32_t>(count);
    }

    Ptr<ParticleEmitterState> mState;
    ParticleBucketImpl<N> mBucket;
};

template <int N>
void RunEngine(benchmark::State& state, bool affectors)
{
    EngineRun<N> run(affectors);
    for (auto _ : state)
    {
        for (int s = 0; s < kSteps; ++s)
            run.mBucket.SimulateParticles(kDt);
        benchmark::DoNotOptimize(run.mBucket.mBounds);
    }
    state.SetItemsProcessed(state.iterations() * kSteps * run.mBucket.GetParticleCount());
}

// --- The hand loops ----------------------------------------------------------------------

// The fields of an entry in an entry's order and size (104 bytes planar, 160 oriented), so that
// both loops stream the same bytes; the hand loop reads its settings from one record instead of
// through each particle's state.
struct HandCommon
{
    const void* mpOwner;
    Color mColor;
    Vector3 mPosition;
    Vector3 mVelocity;
    Vector2 mScale;
    float mSize;
    float mBounce;
    float mLife;
    float mSpriteAnimationRate;
    float mAge;
    float mTwist;
    float mTwistSpeed;
    int32_t mSpriteAnimation;
};

struct HandPlanar : HandCommon
{
    float mPropertyAnimation;
    float mRotation;
    float mRotationSpeed;
};

struct HandOriented : HandCommon
{
    alignas(16) float mPropertyAnimation;
    alignas(16) Quaternion mOrientation;
    alignas(16) Quaternion mBaseOrientation;
    alignas(16) Vector3 mAngularVelocity;
};

static_assert(sizeof(HandPlanar) == sizeof(ParticleEntryOf<0>) && sizeof(HandOriented) == sizeof(ParticleEntryOf<4>));

struct HandSettings
{
    float mTimeScale = 1.0f;
    float mLifeUpdate = 1.0f;
    bool mbKillAll = false;
    float mGlobalForce = 1.0f;
    float mGlobalAttraction = 1.0f;
    Vector3 mGlobalAcceleration{0, -1, 0};
    float mGlobalSpeedWeight = 1.0f;
    float mGlobalDrag = 0.1f;
    float mGlobalDragBySpeed = 0.01f;
    float mGlobalBounce = 1.0f;
    Vector3 mTeleportOffset;
    float mPPScaleBySpeed = 0.0f;
    float mRenderRadiusBias = 0.0f;
};

inline float Guarded(float q)
{
    return q - 1e-20f >= 0.0f ? std::sqrt(q) : 1.0f;
}

template <bool kOriented>
using HandParticle = std::conditional_t<kOriented, HandOriented, HandPlanar>;

template <bool kAffectors, bool kOriented>
void HandStep(std::vector<HandParticle<kOriented>>& particles, const HandSettings& e, float dt, float* box)
{
    const ParticleAffectorGroup& g = BenchGroup();
    float mn[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    float mx[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    const Vector3 force = g.mForce;
    size_t count = particles.size();
    for (size_t i = 0; i < count;)
    {
        HandParticle<kOriented>& p = particles[i];
        if (e.mbKillAll)
            p.mAge = p.mLife;
        const float w = e.mTimeScale * dt;
        float contact = 0.0f;
        const bool mortal = e.mLifeUpdate > 0.0f;
        p.mAge = (mortal ? e.mLifeUpdate * w : w) + p.mAge;
        bool alive = p.mLife > p.mAge || !(mortal || e.mbKillAll);
        Vector3 a = force * e.mGlobalForce;
        if (alive && kAffectors)
        {
            const ParticleCollisionPlaneParams& plane = g.mCollisionPlanes[0];
            const float s = ((plane.mNormal.x * p.mPosition.x + plane.mNormal.y * p.mPosition.y) +
                             plane.mNormal.z * p.mPosition.z) +
                            plane.mDistance;
            if (s >= 0.0f)
                alive = false; // never reached by the bench's particles
            const ParticleColliderParams& sphere = g.mCollisionSpheres[0];
            const Vector3 d = p.mPosition - sphere.mCenter;
            const float length = Guarded((d.x * d.x + d.y * d.y) + d.z * d.z);
            if (length < p.mSize + sphere.mSize.x)
                contact = 1.0f; // never reached either
            const ParticleAttractorParams& at = g.mAttractors[0];
            const Vector3 ad = at.mPosition - p.mPosition;
            const float al = Guarded((ad.x * ad.x + ad.y * ad.y) + ad.z * ad.z);
            const Vector3 n = ad * (1.0f / al);
            float weight = 1.0f - al * at.mFalloff;
            if (!(weight >= 0.0f))
                weight = 0.0f;
            a += n * ((weight * at.mStrength) * e.mGlobalAttraction);
            if (mortal)
            {
                p.mAge = p.mAge + weight * at.mLifeDrain * p.mLife * w * std::fabs(e.mGlobalAttraction);
                alive = alive && !(p.mAge > p.mLife);
            }
        }
        if (!alive)
        {
            p = particles[count - 1];
            --count;
            continue;
        }
        const float free = 1.0f - contact;
        Vector3 v = p.mVelocity;
        v.x = v.x + (a.x * w + (e.mGlobalAcceleration.x * w) * free);
        v.y = v.y + (a.y * w + (e.mGlobalAcceleration.y * w) * free);
        v.z = v.z + (a.z * w + (e.mGlobalAcceleration.z * w) * free);
        p.mPosition += e.mTeleportOffset;
        if (contact == 1.0f && !(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) >= 0.05f))
            v = Vector3();
        p.mPosition.x = p.mPosition.x + (v.x * w) * e.mGlobalSpeedWeight;
        p.mPosition.y = p.mPosition.y + (v.y * w) * e.mGlobalSpeedWeight;
        p.mPosition.z = p.mPosition.z + (v.z * w) * e.mGlobalSpeedWeight;
        if (p.mSize != 0.0f)
        {
            const float f = ((-1.0f / p.mSize) * e.mGlobalDrag) * w;
            v = v * f + v;
        }
        const float q = (v.x * v.x + v.y * v.y) + v.z * v.z;
        const float s = Guarded(q);
        const Vector3 u = v * (1.0f / s);
        const float drag = ((s * s * 0.615f) * (e.mGlobalDragBySpeed * 0.47f)) * p.mSize;
        v = std::isfinite(s) && s < 1e30f && q == q ? v - u * drag : Vector3();
        p.mVelocity = v;
        if constexpr (kOriented)
        {
            Quaternion r;
            QuaternionFromEuler(r, w * p.mAngularVelocity.x, w * p.mAngularVelocity.y, w * p.mAngularVelocity.z);
            p.mOrientation = p.mOrientation * r;
            p.mOrientation.Normalize();
        }
        else
            p.mRotation = w * p.mRotationSpeed + p.mRotation;
        if (p.mTwistSpeed != 0.0f && p.mTwistSpeed == p.mTwistSpeed)
            p.mTwist = std::sin((p.mAge * 6.2831855f) * p.mTwistSpeed);
        const float margin = (std::fabs(e.mPPScaleBySpeed) + 1.0f) * p.mSize + e.mRenderRadiusBias;
        const float lo[3] = {p.mPosition.x - margin, p.mPosition.y - margin, p.mPosition.z - margin};
        const float hi[3] = {p.mPosition.x + margin, p.mPosition.y + margin, p.mPosition.z + margin};
        for (int k = 0; k < 3; ++k)
        {
            mn[k] = mn[k] - lo[k] >= 0.0f ? lo[k] : mn[k];
            mx[k] = mx[k] - hi[k] >= 0.0f ? mx[k] : hi[k];
        }
        ++i;
    }
    particles.resize(count);
    for (int k = 0; k < 3; ++k)
    {
        box[k] = mn[k];
        box[3 + k] = mx[k];
    }
}

template <bool kAffectors, bool kOriented>
void RunHand(benchmark::State& state)
{
    const size_t count = BenchSize(100000);
    std::vector<HandParticle<kOriented>> particles(count);
    for (size_t i = 0; i < count; ++i)
    {
        HandParticle<kOriented>& p = particles[i];
        p = HandParticle<kOriented>{};
        p.mPosition = StartPosition(i);
        p.mVelocity = StartVelocity(i);
        p.mSize = 0.5f;
        p.mBounce = 1.0f;
        p.mLife = 1e9f;
        if constexpr (kOriented)
        {
            p.mOrientation = Quaternion(0, 0, 0, 1);
            p.mAngularVelocity = Vector3(0.1f, 0.2f, 0.3f);
        }
        else
            p.mRotationSpeed = 1.0f;
    }
    const HandSettings settings;
    float box[6];
    for (auto _ : state)
    {
        for (int s = 0; s < kSteps; ++s)
            HandStep<kAffectors, kOriented>(particles, settings, kDt, box);
        benchmark::DoNotOptimize(box);
    }
    state.SetItemsProcessed(state.iterations() * kSteps * static_cast<int64_t>(particles.size()));
}

void BM_ParticleStep_Engine(benchmark::State& state)
{
    RunEngine<0>(state, false);
}

void BM_ParticleStep_HandLoop(benchmark::State& state)
{
    RunHand<false, false>(state);
}

void BM_ParticleStepAffectors_Engine(benchmark::State& state)
{
    RunEngine<0>(state, true);
}

void BM_ParticleStepAffectors_HandLoop(benchmark::State& state)
{
    RunHand<true, false>(state);
}

void BM_ParticleStepOriented_Engine(benchmark::State& state)
{
    RunEngine<4>(state, false);
}

void BM_ParticleStepOriented_HandLoop(benchmark::State& state)
{
    RunHand<false, true>(state);
}

} // namespace

BENCHMARK(BM_ParticleStep_Engine);
BENCHMARK(BM_ParticleStep_HandLoop);
BENCHMARK(BM_ParticleStepAffectors_Engine);
BENCHMARK(BM_ParticleStepAffectors_HandLoop);
BENCHMARK(BM_ParticleStepOriented_Engine);
BENCHMARK(BM_ParticleStepOriented_HandLoop);
