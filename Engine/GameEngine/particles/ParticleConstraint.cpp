#include "particles/ParticleConstraint.h"

#include <cmath>

#include "particles/ParticleEntry.h"

namespace
{

// The smaller and larger of a and b as the particle code selects them (NaN takes the second choice).
float Smaller(float a, float b)
{
    return a - b >= 0.0f ? b : a;
}

float Larger(float a, float b)
{
    return a - b >= 0.0f ? a : b;
}

float Clamp01(float value)
{
    return Smaller(Larger(value, 0.0f), 1.0f);
}

float Length(const Vector3& v)
{
    return std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
}

float GuardedLength(const Vector3& v)
{
    const float squared = (v.x * v.x + v.y * v.y) + v.z * v.z;
    return squared - 1e-20f >= 0.0f ? std::sqrt(squared) : 1.0f;
}

bool InRange(float value)
{
    return std::isfinite(value) && std::fabs(value) < 1e30f;
}

bool InRange(const Vector3& v)
{
    return InRange(v.x) && InRange(v.y) && InRange(v.z);
}

class Chain
{
public:
    Chain(ParticleEntryCommon* pFirst, size_t stride) : mpBytes(reinterpret_cast<char*>(pFirst)), mStride(stride) {}
    ParticleEntryCommon& operator[](int32_t i) const
    {
        return *reinterpret_cast<ParticleEntryCommon*>(mpBytes + static_cast<size_t>(i) * mStride);
    }

private:
    char* mpBytes;
    size_t mStride;
};

void SpringChain(const Chain& chain, int32_t n, const ParticleEmitterState& state, const Vector3& p0, const Vector3& v0,
                 const Vector3& p1, float linkLength, float tension, float dt, float scaledDt)
{
    const float lc = state.mConstraintLength;
    chain[0].mPosition = p0;
    chain[0].mVelocity = v0;
    chain[n - 1].mPosition = p1;
    chain[n - 1].mVelocity = Vector3();

    const float damping = Smaller(40.0f * scaledDt, 1.0f);
    const float ease = dt <= 0.030303031f ? 0.0f : Smaller(33.0f * dt - 1.0f, 1.0f);
    float pull = 1.0f;
    for (int i = 0; i < 200; ++i)
        pull *= tension;
    pull = Smaller(pull, 1.0f);
    const Vector3 gravity = -state.mGlobalAcceleration * scaledDt;
    const float spacing = 1.0f / static_cast<float>(n - 1);

    for (int32_t i = 1; i < n - 1; ++i)
    {
        ParticleEntryCommon& self = chain[i];
        bool ok = true;
        for (int32_t a : {i - 1, i + 1})
        {
            ParticleEntryCommon& other = chain[a];
            const Vector3 d = other.mPosition - self.mPosition;
            const float k = Length(d);
            const float eased = k + (Smaller(k, linkLength) - k) * ease;
            ok = ok && InRange(eased) && eased < lc;
            // The damping term takes the previous particle's velocity in both passes.
            const Vector3 relative = chain[i - 1].mVelocity - self.mVelocity;
            const Vector3 impulse = ((-(d / eased) * (eased - linkLength)) * 15.0f - relative * 0.1f) * damping;
            ok = ok && InRange(impulse);
            other.mVelocity += impulse;
            self.mVelocity -= impulse;
            ok = ok && InRange(self.mVelocity);
        }
        self.mVelocity += (gravity * (1.0f - state.mGlobalDrag)) * tension;
        const float speed = GuardedLength(self.mVelocity);
        self.mVelocity = (self.mVelocity / speed) * Smaller(speed, 5.0f);
        const Vector3 rest = p0 + (p1 - p0) * (static_cast<float>(i) * spacing);
        if (!ok)
        {
            self.mPosition = rest;
            chain[i - 1].mVelocity = Vector3();
            self.mVelocity = Vector3();
            chain[i + 1].mVelocity = Vector3();
        }
        self.mPosition += (rest - self.mPosition) * pull;
        self.mVelocity += (Vector3() - self.mVelocity) * pull;
    }
    chain[0].mPosition = p0;
    chain[n - 1].mPosition = p1;
}

void RigidChain(const Chain& chain, int32_t n, bool pinned, const Vector3& p0, const Vector3& v0, float linkLength)
{
    if (pinned)
    {
        chain[0].mPosition = p0;
        chain[0].mVelocity = v0;
    }
    for (int32_t i = 1; i < n; ++i)
    {
        ParticleEntryCommon& previous = chain[i - 1];
        ParticleEntryCommon& self = chain[i];
        const Vector3 d = self.mPosition - previous.mPosition;
        const float l = GuardedLength(d);
        const float t = Clamp01(linkLength / l);
        self.mVelocity = previous.mVelocity + (self.mVelocity - previous.mVelocity) * t;
        self.mPosition = previous.mPosition + (d / l) * linkLength;
    }
}

} // namespace

bool ApplyParticleConstraint(ParticleEntryCommon* pFirst, int32_t count, size_t entryStride, float dt)
{
    if (count < 2 || pFirst == nullptr)
        return false;
    const Chain chain(pFirst, entryStride);
    const ParticleEmitterState* pState = chain[0].mpEmitterState.Get();
    if (pState == nullptr || pState->mConstraintType == eEmitterConstraintType_None)
        return false;
    const ParticleEmitterState& state = *pState;
    const EnumEmitterConstraintType type = state.mConstraintType;
    if (type != eEmitterConstraintType_0Point && type != eEmitterConstraintType_1Point &&
        type != eEmitterConstraintType_2Point)
        return true;

    const float scaledDt = Smaller(state.mTimeScale, 2.0f) * dt;
    const Vector3 p0(state.mWorldMatrix.m[3][0], state.mWorldMatrix.m[3][1], state.mWorldMatrix.m[3][2]);
    const Vector3 v0 = state.mEmitterVelocity + state.mVelocityTurbulence;
    Vector3 p1 = p0;
    if (type == eEmitterConstraintType_2Point && state.mbHasTargetPosition)
        p1 = state.mTargetPosition;

    const float lc = state.mConstraintLength;
    const float dist = Length(p1 - p0);
    const float ratio = std::fabs(dist / lc);
    const float chainLength = ratio > 1.0f ? dist : lc;
    const float tension = Clamp01(ratio);
    const float linkLength = chainLength / static_cast<float>(count - 1);

    if (type == eEmitterConstraintType_2Point)
        SpringChain(chain, count, state, p0, v0, p1, linkLength, tension, dt, scaledDt);
    else
        RigidChain(chain, count, type == eEmitterConstraintType_1Point, p0, v0, linkLength);
    return true;
}
