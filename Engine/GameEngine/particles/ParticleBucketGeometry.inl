// The geometry of one view of ParticleBucketImpl<N>: the draw order, the vertex fill and the plain
// strip builder, and the job that runs them. Included only by ParticleBucketImpl.inl.

#include <cmath>

#include "core/jobs/JobCounter.h"
#include "core/memory/ThreadTempAlloc.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleEmitterState.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticleVertexWriters.h"
#include "render/ParticleSprite.h"
#include "scene/agent/Agent.h"

namespace particlegeometry
{

// floor(value) as the frame arithmetic takes it: truncation toward zero, less 1 for a negative
// value that is not whole; a value that no 32-bit integer holds (NaN too) stays as it is.
inline float FloorFrame(float value)
{
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return value;
    const auto whole = static_cast<int32_t>(value);
    const float truncated = static_cast<float>(whole);
    return value < 0.0f && truncated != value ? truncated - 1.0f : truncated;
}

// The length of a vector of squared length q, or 1 when q is below 1e-20 (or NaN).
inline float GuardedLength(float squared)
{
    return squared - 1e-20f >= 0.0f ? std::sqrt(squared) : 1.0f;
}

// A turbulence factor in [1 - amplitude, 1] from one draw.
inline float TurbulenceFactor(float amplitude, RandomGenerator& random)
{
    const float floorValue = 1.0f - amplitude;
    const float u = static_cast<float>(random.Next()) * 2.3283064e-10f;
    return u * (1.0f - floorValue) + floorValue;
}

} // namespace particlegeometry

template <int N>
uint32_t ParticleBucketImpl<N>::BuildDrawOrder(const ParticleGeometryJobParams& params, const ParticleBucketImpl& bucket,
                                               ParticleDrawRecord* pOut, uint32_t count)
{
    const ParticleEntryCommon* pFirst = bucket.mEntries.GetSize() > 0 ? &bucket.mEntries[0] : nullptr;
    return BuildParticleDrawOrder<sizeof(ParticleEntry)>(params, bucket, pFirst, pOut, count);
}

template <int N>
void ParticleBucketImpl<N>::FillVertices(Vertex& record, const ParticleEntry& entry,
                                         const ParticleProperties* pProperties, const ParticleSprite* pSprite,
                                         float viewDepth, float animationTime, float stripCoord,
                                         RandomGenerator& colorRandom)
{
    const ParticleEmitterState* pState = entry.mpEmitterState;
    if (pState == nullptr)
        return;
    const ParticleEmitterState& state = *pState;

    // Sprite frames. A negative value is a fixed frame (its complement); an animation index the
    // sheet does not have, or no sheet, shows frame 0.
    float frameCount = 1.0f;
    float startFrame = 0.0f;
    const int32_t animation = entry.mSpriteAnimation;
    if (animation < 0)
        startFrame = static_cast<float>(~animation);
    else if (pSprite != nullptr && animation < pSprite->mAnimations.GetSize())
    {
        const ParticleSprite::Animation& run = pSprite->mAnimations[animation];
        frameCount = static_cast<float>(run.mFrameCount);
        startFrame = static_cast<float>(run.mStartFrame);
    }
    float position = std::fmod(animationTime * entry.mSpriteAnimationRate, frameCount);
    if (position - (frameCount - 0.01f) >= 0.0f)
        position = frameCount - 0.01f;
    const float next = std::fmod(particlegeometry::FloorFrame(position) + 1.0f, frameCount);

    const float fade = ParticleEmitterState::ComputeFade(viewDepth, state);

    float intensity = 1.0f;
    float alpha = 1.0f;
    if (state.mColorIntensityTurbulence > 0.0f)
        intensity = particlegeometry::TurbulenceFactor(state.mColorIntensityTurbulence, colorRandom);
    if (state.mColorAlphaTurbulence > 0.0f)
        alpha = particlegeometry::TurbulenceFactor(state.mColorAlphaTurbulence, colorRandom);
    const Color multipliers(intensity * state.mGlobalTint.r, intensity * state.mGlobalTint.g,
                            intensity * state.mGlobalTint.b, alpha * state.mGlobalTint.a);

    float ownAngle = 0.0f;
    if constexpr ((N & eParticleFeature_Rotation3D) == 0)
        ownAngle = entry.mRotation;
    const float angle = state.mGeometryRotationPP * ownAngle + state.mGeometryRotation;

    record.mFrame = startFrame + position;
    record.mNextFrame = startFrame + next;
    // Plain and lit sprites (0, 1, 16, 17) let the writer add the entry's own angle.
    constexpr bool kAngleFlag = (N & 0x0E) != 0;
    WriteParticleVertex(record, entry, fade, state.mColorCorrection, pProperties, kAngleFlag, multipliers, angle);

    if constexpr ((N & eParticleFeature_Facing) != 0)
    {
        record.mVelocity = entry.mVelocity;
        record.mScaleBySpeed = entry.mScaleBySpeed;
    }
    if constexpr ((N & eParticleFeature_Rotation3D) != 0)
        record.mOrientation = entry.mOrientation;
    if constexpr ((N & eParticleFeature_Strip) != 0)
        record.mStripCoord = stripCoord;
    if constexpr ((N & eParticleFeature_Lit) != 0)
        record.mLightingContribution = state.mLightingContribution;
}

template <int N>
void ParticleBucketImpl<N>::BuildStripGeometry(const ParticleGeometryJobParams& params, const ParticleBucketImpl& bucket,
                                               CornerVertex* pVertices, const ParticleDrawRecord* pRecords,
                                               uint32_t count, const Vector3& emitterPosition,
                                               const Vector3& emitterDirection, const Vector3& targetPosition,
                                               bool stripEndClamp, RandomGenerator& geometryRandom,
                                               RandomGenerator& colorRandom)
{
    const ParticleEmitterState* pState = bucket.mKey.mpEmitterState;
    if (count < 2 || pState == nullptr)
        return;
    const ParticleEmitterState& state = *pState;

    const float tileFlag = state.mStripUVTileByDistance > 0.0f ? 1.0f : 0.0f;
    const float inverse = 1.0f / static_cast<float>(count - 1);
    float clamp = stripEndClamp ? 1.0f : 0.0f;
    float distance = 0.0f;

    const Vector3 firstStep = bucket.mEntries[pRecords[1].miEntryIndex].mPosition -
                              bucket.mEntries[pRecords[0].miEntryIndex].mPosition;
    const Vector3 firstDirection =
        firstStep *
        (1.0f / particlegeometry::GuardedLength(firstStep.x * firstStep.x + firstStep.y * firstStep.y +
                                                firstStep.z * firstStep.z));
    Vector3 previous = emitterPosition - firstDirection;
    Vector3 direction = emitterDirection;
    Vector3 unitStep = firstDirection;
    const float scroll = std::fmod(state.mTime * state.mTexcoordAnimU, 1.0f);
    const float animationTime = state.mTime * state.mSpriteAnimationRate;
    const float ageFlag = state.mLifeUpdate > 0.0f ? 1.0f : 0.0f;
    const float turbulence = state.mGeometryTurbulence;

    for (uint32_t k = 0; k < count; ++k)
    {
        const auto index = static_cast<uint32_t>(pRecords[k].miEntryIndex);
        ParticleEntry entry = bucket.mEntries[static_cast<int32_t>(index)];
        Vector3 p = entry.mPosition;
        const float t = static_cast<float>(index) * inverse;
        const float ageRatio = entry.mAge / entry.mLife;

        if (turbulence > 0.0f && index != 0 && index < count - 1)
        {
            const float weights[3] = {1.0f - (unitStep.x * 0.5f + 0.5f), 1.0f - (unitStep.y * 0.5f + 0.5f),
                                      1.0f - (unitStep.z * 0.5f + 0.5f)};
            float* axes[3] = {&p.x, &p.y, &p.z};
            for (int axis = 0; axis < 3; ++axis)
            {
                const float v = (static_cast<float>(geometryRandom.Next()) * 2.3283064e-10f) * 2.0f - 1.0f;
                *axes[axis] += weights[axis] * (v * turbulence);
            }
        }

        p = p + (emitterPosition - p) * clamp;
        const Vector3 toTarget = targetPosition - p;
        const Vector3 byIndex = toTarget * (state.mTargetRenderLerp * t) + p;
        const Vector3 byAge = toTarget * (state.mTargetRenderLerp * ageRatio) + p;
        p = (byAge - byIndex) * ageFlag + byIndex;
        entry.mPosition = p;
        clamp = 0.0f;

        const Vector3 step = p - previous;
        previous = p;
        const float length = particlegeometry::GuardedLength(step.x * step.x + step.y * step.y + step.z * step.z);
        unitStep = step * (1.0f / length);
        distance = distance + length;

        const float weight = unitStep.x * unitStep.x + unitStep.y * unitStep.y + unitStep.z * unitStep.z;
        direction = direction + (step - direction) * weight;
        entry.mVelocity = direction;

        const float u = (distance * state.mStripUVTileByDistance - t) * tileFlag + t + scroll;

        CornerVertex& first = pVertices[2 * static_cast<size_t>(k)];
        CornerVertex& second = pVertices[2 * static_cast<size_t>(k) + 1];
        ClearParticleVertex<N>(first.mRecord);
        FillVertices(first.mRecord, entry, params.mpProperties, params.mpSprite, pRecords[k].mViewDepth, animationTime,
                     u, colorRandom);
        first.mCorner[0] = 0.0f;
        first.mCorner[1] = -1.0f;
        second.mRecord = first.mRecord;
        second.mCorner[0] = 0.0f;
        second.mCorner[1] = 1.0f;
    }
}

template <int N>
void ParticleBucketImpl<N>::BuildParticleGeometry(void* pParams)
{
    auto& params = *static_cast<ParticleGeometryJobParams*>(pParams);
    // Ends the job's count on every way out, after the vertices and the count are written.
    struct CounterEnd
    {
        JobCounter* mpCounter;
        ~CounterEnd()
        {
            if (mpCounter != nullptr)
                mpCounter->End(true);
        }
    } counterEnd{params.mpJobCounter};
    if (params.mpDrawCount != nullptr)
        *params.mpDrawCount = 0;
    auto& bucket = *static_cast<ParticleBucketImpl*>(params.mpBucket);
    const ParticleEmitterState* pState = bucket.mKey.mpEmitterState;

    // This view's own generators, seeded as every view of the frame seeds them.
    RandomGenerator geometryRandom = bucket.mGeometryRandom;
    RandomGenerator colorRandom = bucket.mColorRandom;
    if (pState != nullptr)
    {
        // A seed of 0 would leave the generator at 0 for ever (every draw 0): it counts as 1.
        geometryRandom.Seed(pState->mGeometrySeed != 0 ? pState->mGeometrySeed : 1u, 0, 0, 0);
        colorRandom.Seed(pState->mColorSeed != 0 ? pState->mColorSeed : 1u, 0, 0, 0);
    }

    const auto count = static_cast<uint32_t>(bucket.mEntries.GetSize());
    ScopedThreadValue scratch;
    auto* pRecords = static_cast<ParticleDrawRecord*>(
        ThreadTempAlloc(sizeof(ParticleDrawRecord) * (count > 0 ? count : 1), alignof(ParticleDrawRecord)));
    if (pRecords == nullptr || params.mpVertices == nullptr)
        return;
    const uint32_t drawn = BuildDrawOrder(params, bucket, pRecords, count);

    int32_t written = 0;
    if (bucket.mKey.IsStrip())
    {
        // Sub-divided strips come with the segmented builder; until then they draw nothing.
        const float divisions =
            pState != nullptr
                ? std::floor(static_cast<float>(pState->miStripSubdivisions) *
                                 pState->GetLODDivisionScale(bucket.mKey.miLODLevel) +
                             0.5f)
                : 0.0f;
        if (pState != nullptr && drawn >= 2 && divisions == 0.0f &&
            2 * static_cast<int64_t>(drawn) <= params.mVertexCapacity)
        {
            Vector3 emitterPosition(0.0f, 0.0f, 0.0f);
            Vector3 emitterDirection(0.0f, 1.0f, 0.0f);
            Vector3 targetPosition;
            if (pState->mpEmitter != nullptr)
            {
                const float* axis = pState->mWorldMatrix.m[2];
                emitterPosition = pState->mWorldPosition;
                emitterDirection = Vector3(axis[0], axis[1], axis[2]);
            }
            targetPosition = emitterPosition;
            if (Agent* pTarget = pState->mTargetAgent.Get())
                targetPosition = pTarget->GetWorldPosition();
            BuildStripGeometry(params, bucket, static_cast<CornerVertex*>(params.mpVertices), pRecords, drawn,
                               emitterPosition, emitterDirection, targetPosition, pState->mbStripEndClamp,
                               geometryRandom, colorRandom);
            written = static_cast<int32_t>(drawn);
        }
    }
    else if (bucket.mbPointFlag)
    {
        // One vertex per particle, written in place.
        if (static_cast<int64_t>(drawn) <= params.mVertexCapacity)
        {
            auto* pVertices = static_cast<Vertex*>(params.mpVertices);
            for (uint32_t k = 0; k < drawn; ++k)
                FillVertices(pVertices[k], bucket.mEntries[pRecords[k].miEntryIndex], params.mpProperties,
                             params.mpSprite, pRecords[k].mViewDepth, bucket.mEntries[pRecords[k].miEntryIndex].mAge,
                             0.0f, colorRandom);
            written = static_cast<int32_t>(drawn);
        }
    }
    else if (4 * static_cast<int64_t>(drawn) <= params.mVertexCapacity)
    {
        static constexpr float kCorners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
        auto* pVertices = static_cast<CornerVertex*>(params.mpVertices);
        Vertex record;
        for (uint32_t k = 0; k < drawn; ++k)
        {
            const ParticleEntry& entry = bucket.mEntries[pRecords[k].miEntryIndex];
            ClearParticleVertex<N>(record);
            FillVertices(record, entry, params.mpProperties, params.mpSprite, pRecords[k].mViewDepth, entry.mAge, 0.0f,
                         colorRandom);
            for (int corner = 0; corner < 4; ++corner)
            {
                CornerVertex& vertex = pVertices[4 * static_cast<size_t>(k) + static_cast<size_t>(corner)];
                vertex.mRecord = record;
                vertex.mCorner[0] = kCorners[corner][0];
                vertex.mCorner[1] = kCorners[corner][1];
            }
        }
        written = static_cast<int32_t>(drawn);
    }
    if (params.mpDrawCount != nullptr)
        *params.mpDrawCount = written;
}
