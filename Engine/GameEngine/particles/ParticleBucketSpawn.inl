// Spawning into and removing from a bucket's entries (ParticleBucketImpl<N>::SpawnParticles and
// RemoveEmitterParticles), included by particles/ParticleBucketImpl.inl. One body serves every
// mask: bit 0 picks how the property animation is stored, bit 1 whether the scale by speed is
// kept, bit 2 which rotation fields are set and aged; bits 3 and 4 change nothing.

#include "particles/ParticleBucketImpl.h"

#include <atomic>
#include <cstdint>

#include "particles/ParticleAffectorGroup.h"
#include "particles/ParticleProperties.h"
#include "particles/ParticleSpawnRecord.h"

namespace ParticleSpawnDetail
{
// Ages below this are taken as none: the record is stored as handed over.
inline constexpr float kMinimumInitialAge = 0.000001f;

inline int32_t SaturateToInt32(int64_t value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}
} // namespace ParticleSpawnDetail

template <int N>
void ParticleBucketImpl<N>::SpawnParticles(const ParticleSpawnRecord* pRecords, int32_t count)
{
    using namespace ParticleSpawnDetail;
    constexpr bool kCpuSampling = (N & eParticleFeature_CpuSampling) != 0;
    constexpr bool kFacing = (N & eParticleFeature_Facing) != 0;
    constexpr bool kOriented = (N & eParticleFeature_Rotation3D) != 0;

    // Fetched the usual way (the resource counts as used this frame and loads on demand), also by
    // the layouts that sample on the CPU and do not read it here.
    const ParticleProperties* properties = mKey.mhProperties.GetObject();
    const Vector3 force = mpAffectorGroup != nullptr ? mpAffectorGroup->mForce : Vector3();

    // One growth for the whole batch, to the reserve count or the new size, whichever is larger.
    if (count < 0)
        count = 0;
    const int64_t wanted = static_cast<int64_t>(mEntries.mSize) + count;
    const int32_t needed = SaturateToInt32(wanted > mReserveCount ? wanted : mReserveCount);
    if (mEntries.mCapacity < needed)
        ResizeParticleEntries<N>(mEntries, needed - mEntries.mCapacity);

    // A missing properties resource (the emitter spawns only when it is loaded) reads as one row.
    float rowStep = 1.0f;
    if constexpr (!kCpuSampling)
    {
        const size_t rows = properties != nullptr ? static_cast<size_t>(properties->mAnimations.GetSize()) : 0;
        rowStep = 1.0f / static_cast<float>(rows > 0 ? rows : 1);
    }

    for (int32_t i = 0; i < count; ++i)
    {
        const ParticleSpawnRecord& record = pRecords[i];
        // A particle without a state could never be stepped or drawn.
        if (record.mpEmitterState == nullptr)
            continue;
        ParticleEntry* entry = mEntries.AddDefault();
        if (entry == nullptr)
            break; // no storage: the rest of the batch is dropped
        entry->mpEmitterState = record.mpEmitterState;
        entry->mColor = Color(record.mColor.r * 0.5f, record.mColor.g * 0.5f, record.mColor.b * 0.5f,
                              record.mColor.a * 0.5f);
        entry->mPosition = record.mPosition;
        entry->mVelocity = record.mVelocity;
        entry->mLife = record.mLife;
        entry->mSpriteAnimationRate = record.mSpriteAnimationRate;
        entry->mBounce = record.mBounce;
        entry->mTwist = record.mTwist;
        entry->mTwistSpeed = record.mTwistSpeed;
        entry->mSpriteAnimation = record.mSpriteAnimation;
        entry->mScale = Vector2(record.mScaleX * mSpriteSize.x, record.mScaleY * mSpriteSize.y);
        entry->mSize = entry->mScale.x - entry->mScale.y >= 0.0f ? entry->mScale.x : entry->mScale.y;
        entry->mAge = record.mInitialAge;
        if constexpr (kCpuSampling)
            entry->mPropertyAnimation = record.mPropertyAnimation;
        else
            entry->mPropertyAnimation = static_cast<float>(record.mPropertyAnimation) * rowStep + rowStep * 0.5f;
        if constexpr (kFacing)
            entry->mScaleBySpeed = record.mScaleBySpeed;
        if constexpr (kOriented)
        {
            entry->mOrientation = record.mOrientation;
            entry->mBaseOrientation = record.mBaseOrientation;
            entry->mAngularVelocity = record.mAngularVelocity;
        }
        else
        {
            entry->mRotation = record.mRotation;
            entry->mRotationSpeed = record.mRotationSpeed;
        }

        const float age = entry->mAge;
        if (age > kMinimumInitialAge)
        {
            const float weight = record.mpEmitterState->mGlobalSpeedWeight;
            const float half = 0.5f * age * age;
            const Vector3 velocity = entry->mVelocity;
            entry->mPosition.x += age * velocity.x + half * weight * force.x;
            entry->mPosition.y += age * velocity.y + half * weight * force.y;
            entry->mPosition.z += age * velocity.z + half * weight * force.z;
            entry->mVelocity.x = velocity.x + age * force.x;
            entry->mVelocity.y = velocity.y + age * force.y;
            entry->mVelocity.z = velocity.z + age * force.z;
            if constexpr (kOriented)
                entry->IntegrateRotation(age);
            else
                entry->mRotation += age * entry->mRotationSpeed;
        }
    }
    mIdleTime = 0.0f;
}

template <int N>
void ParticleBucketImpl<N>::RemoveEmitterParticles(ParticleEmitterState* pState)
{
    int64_t reserve = mReserveCount;
    for (int32_t i = 0; i < mEntries.mSize;)
    {
        ParticleEntry& entry = mEntries.mpStorage[i];
        if (pState != nullptr && entry.mpEmitterState.Get() != pState)
        {
            ++i;
            continue;
        }
        --reserve;
        if (ParticleEmitterState* state = entry.mpEmitterState.Get())
            std::atomic_ref<int32_t>(state->miLiveCount).fetch_sub(1, std::memory_order_relaxed);
        // The last entry takes the freed place (itself when it is the one going) and its old slot
        // gives its reference back; i stays to look at the entry that moved in.
        entry = mEntries.mpStorage[mEntries.mSize - 1];
        mEntries.RemoveLast();
    }
    mReserveCount = static_cast<int32_t>(reserve > 0 ? (reserve > INT32_MAX ? INT32_MAX : reserve) : 0);
}
