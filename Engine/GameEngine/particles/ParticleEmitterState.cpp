#include "particles/ParticleEmitterState.h"

#include <new>

#include "core/memory/ObjectPool.h"
#include "scene/agent/Agent.h"

namespace
{

// The pool of 608-byte blocks, looked up once and shared by allocation and release.
ObjectPool* EmitterStatePool()
{
    return GetPoolForSize<ParticleEmitterState::kBlockSize>();
}

// A value that is not at least lo (NaN too) gives lo; above hi gives hi.
float ClampNaNLow(float value, float lo, float hi)
{
    if (!(value >= lo))
        return lo;
    return value > hi ? hi : value;
}

} // namespace

ParticleEmitterState* ParticleEmitterState::Create()
{
    ObjectPool* pool = EmitterStatePool();
    if (pool == nullptr)
        return nullptr;
    void* block = pool->Allocate(kBlockSize, "ParticleEmitterState");
    if (block == nullptr)
        return nullptr;
    return ::new (block) ParticleEmitterState();
}

void ParticleEmitterState::ModifyRefCount(int32_t delta)
{
    if (mRefCount.fetch_add(delta, std::memory_order_acq_rel) + delta != 0)
        return;
    this->~ParticleEmitterState();
    EmitterStatePool()->Free(this);
}

void ParticleEmitterState::SetLifeUpdate(float value)
{
    mLifeUpdate = value > 0.0f ? value : 0.0f;
}

void ParticleEmitterState::SetTimeScaleKey(float value)
{
    mTimeScaleKey = value >= 0.0f ? value : 0.0f;
}

void ParticleEmitterState::SetGlobalDrag(float value)
{
    mGlobalDrag = ClampNaNLow(value, 0.0f, 10.0f);
}

void ParticleEmitterState::SetGlobalDragBySpeed(float value)
{
    mGlobalDragBySpeed = value < 0.0f ? 0.0f : value;
}

void ParticleEmitterState::SetColorIntensityTurbulence(float value)
{
    mColorIntensityTurbulence = value <= 1.0f ? value : 1.0f;
}

void ParticleEmitterState::SetColorAlphaTurbulence(float value)
{
    mColorAlphaTurbulence = value <= 1.0f ? value : 1.0f;
}

void ParticleEmitterState::SetGeometryRotationPP(bool on)
{
    mGeometryRotationPP = on ? 1.0f : 0.0f;
}

void ParticleEmitterState::SetGeometryRotationDegrees(float degrees)
{
    mGeometryRotation = degrees * 0.017453292f;
}

void ParticleEmitterState::SetLightingContribution(float value)
{
    mLightingContribution = ClampNaNLow(value, 0.0f, 1.0f);
}

void ParticleEmitterState::SetFadeDistances(float nearStart, float nearEnd, float farStart, float farEnd)
{
    mFadeNearStart = nearStart;
    mFadeNearEnd = nearEnd;
    mFadeFarStart = farStart;
    mFadeFarEnd = farEnd;
    const float nearRange = nearStart - nearEnd;
    const float farRange = farEnd - farStart;
    mFadeNearInvRange = 1.0f / (nearRange > 0.001f ? nearRange : 0.001f);
    mFadeFarInvRange = 1.0f / (farRange > 0.001f ? farRange : 0.001f);
}

void ParticleEmitterState::SetConstraintLength(float length, float randomization, float draw)
{
    const float l = length > 0.0f ? length : 1.0f;
    const float r = ClampNaNLow(randomization, 0.0f, 0.99f);
    mConstraintLength = l * (1.0f - r * (1.0f - draw));
}

float ParticleEmitterState::GetLODDivisionScale(int32_t level) const
{
    return mLOD[level >= 0 && level < kLODLevels ? level : 0].mDivisionScale;
}

void ParticleEmitterState::SnapshotTargetPosition()
{
    Agent* pTarget = mTargetAgent.Get();
    mbHasTargetPosition = pTarget != nullptr;
    mTargetPosition = pTarget != nullptr ? pTarget->GetWorldPosition() : Vector3();
}
