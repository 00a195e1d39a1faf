// The geometry of one view of ParticleBucketImpl<N>: the draw order, the vertex fill, the strip
// builders, the quad loops and the job that runs them. Included only by ParticleBucketImpl.inl.

#include <cmath>

#include "core/jobs/JobCounter.h"
#include "core/math/Quaternion.h"
#include "core/memory/ThreadTempAlloc.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleEmitterState.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticleGeometryScratch.h"
#include "particles/ParticleStripSegments.h"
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

// The jitter of one quad centre: three draws, x then y then z, each in [-1, 1] x amount.
inline void JitterParticleCentre(Vector3& centre, float amount, RandomGenerator& random)
{
    centre.x += (static_cast<float>(random.Next()) * 2.3283064e-10f * 2.0f - 1.0f) * amount;
    centre.y += (static_cast<float>(random.Next()) * 2.3283064e-10f * 2.0f - 1.0f) * amount;
    centre.z += (static_cast<float>(random.Next()) * 2.3283064e-10f * 2.0f - 1.0f) * amount;
}

// The pull of a quad centre toward the target by w (the age fraction times the target lerp). A
// lerp of 0 leaves the centre where it is, also for a particle whose age fraction is no number.
inline void PullParticleCentre(Vector3& centre, const Vector3& target, float lerp, float fraction)
{
    if (lerp == 0.0f)
        return;
    const float w = fraction * lerp;
    centre.x = (target.x - centre.x) * w + centre.x;
    centre.y = (target.y - centre.y) * w + centre.y;
    centre.z = (target.z - centre.z) * w + centre.z;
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
    // A sheet without cells, or a run without frames, has nothing to step through: frame 0 too.
    const int32_t animation = entry.mSpriteAnimation;
    if (pSprite != nullptr && static_cast<int64_t>(pSprite->mTextureX) * pSprite->mTextureY <= 0)
    {
    }
    else if (animation < 0)
        startFrame = static_cast<float>(~animation);
    else if (pSprite != nullptr && animation < pSprite->mAnimations.GetSize())
    {
        const ParticleSprite::Animation& run = pSprite->mAnimations[animation];
        if (run.mFrameCount > 0)
        {
            frameCount = static_cast<float>(run.mFrameCount);
            startFrame = static_cast<float>(run.mStartFrame);
        }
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

#include "particles/ParticleStripSegmented.inl"

namespace particlegeometry
{

// What one run of the job takes from the bucket's emitter state, the same for every particle.
struct ParticleGeometrySetup
{
    Vector3 mEmitterPosition = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 mEmitterDirection = Vector3(0.0f, 1.0f, 0.0f);
    Vector3 mTargetPosition;
    float mTargetLerp = 0.0f;
    float mJitter = 0.0f;
    bool mbStripEndClamp = false;
};

inline ParticleGeometrySetup MakeParticleGeometrySetup(const ParticleEmitterState* pState)
{
    ParticleGeometrySetup setup;
    if (pState != nullptr)
    {
        if (pState->mpEmitter != nullptr)
        {
            const float* axis = pState->mWorldMatrix.m[2];
            setup.mEmitterPosition = pState->mWorldPosition;
            setup.mEmitterDirection = Vector3(axis[0], axis[1], axis[2]);
        }
        setup.mbStripEndClamp = pState->mbStripEndClamp;
        setup.mJitter = pState->mGeometryTurbulence;
        setup.mTargetLerp = pState->mTargetRenderLerp;
    }
    // The target as the emitter's last update saw it: a job never asks an agent, which the main
    // thread may move or destroy meanwhile.
    setup.mTargetPosition = setup.mEmitterPosition;
    if (pState != nullptr && pState->mbHasTargetPosition)
        setup.mTargetPosition = pState->mTargetPosition;
    return setup;
}

// The corner codes of a quad's four vertices.
inline constexpr float kQuadCorners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};

} // namespace particlegeometry

template <int N>
int32_t ParticleBucketImpl<N>::WriteParticleGeometry(ParticleGeometryJobParams& params)
{
    using particlegeometry::kQuadCorners;
    auto& bucket = *static_cast<ParticleBucketImpl*>(params.mpBucket);
    const ParticleEmitterState* pState = bucket.mKey.mpEmitterState;
    const particlegeometry::ParticleGeometrySetup setup = particlegeometry::MakeParticleGeometrySetup(pState);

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
    ParticleDrawRecord* pRecords = TakeParticleDrawRecords(count);
    if (pRecords == nullptr || params.mpVertices == nullptr)
        return 0;
    const uint32_t drawn = BuildDrawOrder(params, bucket, pRecords, count);
    // The room is counted in the bucket's own vertices, which are bare records with the point flag,
    // so the loops that write cornered vertices measure it in bytes: they can outgrow a point
    // reservation.
    const int64_t roomBytes =
        params.mVertexCapacity * static_cast<int64_t>(bucket.mbPointFlag ? sizeof(Vertex) : sizeof(CornerVertex));
    const auto cornersFit = [roomBytes](int64_t vertices) {
        return vertices * static_cast<int64_t>(sizeof(CornerVertex)) <= roomBytes;
    };

    if (bucket.mKey.IsStrip())
    {
        if (pState == nullptr || drawn < 2)
            return 0;
        const uint32_t segments = ComputeParticleStripSegments(pState->miStripSubdivisions,
                                                               pState->GetLODDivisionScale(bucket.mKey.miLODLevel));
        if (!cornersFit(ParticleStripVertexCount(drawn, segments)))
            return 0;
        auto* pVertices = static_cast<CornerVertex*>(params.mpVertices);
        if (segments >= 1)
            BuildSegmentedStripGeometry(params, bucket, pVertices, pRecords, drawn, setup.mEmitterPosition,
                                        setup.mEmitterDirection, setup.mTargetPosition, setup.mbStripEndClamp,
                                        segments, geometryRandom, colorRandom);
        else
            BuildStripGeometry(params, bucket, pVertices, pRecords, drawn, setup.mEmitterPosition,
                               setup.mEmitterDirection, setup.mTargetPosition, setup.mbStripEndClamp, geometryRandom,
                               colorRandom);
        return static_cast<int32_t>(drawn);
    }

    const bool jitter = setup.mJitter > 0.0f;
    if (bucket.mKey.mGeometryType == eParticleGeometry_Quad && bucket.mKey.mbTwist)
    {
        // Quads folded along their diagonal by the twist and turned by the particle's rotation.
        if (!cornersFit(4 * static_cast<int64_t>(drawn)))
            return 0;
        auto* pVertices = static_cast<CornerVertex*>(params.mpVertices);
        Vertex record;
        for (uint32_t k = 0; k < drawn; ++k)
        {
            const ParticleEntry& entry = bucket.mEntries[pRecords[k].miEntryIndex];
            const float fraction = entry.mAge / entry.mLife;
            ClearParticleVertex<N>(record);
            FillVertices(record, entry, params.mpProperties, params.mpSprite, pRecords[k].mViewDepth, entry.mAge, 0.0f,
                         colorRandom);
            if (jitter)
                particlegeometry::JitterParticleCentre(record.mPosition, setup.mJitter, geometryRandom);
            particlegeometry::PullParticleCentre(record.mPosition, setup.mTargetPosition, setup.mTargetLerp, fraction);

            Quaternion rotation;
            if constexpr ((N & eParticleFeature_Rotation3D) != 0)
                rotation = entry.mOrientation;
            const float x = entry.mScale.x;
            const float y = entry.mScale.y;
            const float t = entry.mTwist;
            const Vector3 corners[4] = {Vector3(-x, -y, 0.0f), Vector3(x - x * t, y * t - y, x * t), Vector3(x, y, 0.0f),
                                        Vector3(x * t - x, y - y * t, x * t)};
            CornerVertex* pQuad = pVertices + 4 * static_cast<size_t>(k);
            for (int corner = 0; corner < 4; ++corner)
            {
                pQuad[corner].mRecord = record;
                pQuad[corner].mRecord.mPosition = record.mPosition + RotateVector(corners[corner], rotation);
                pQuad[corner].mCorner[0] = kQuadCorners[corner][0];
                pQuad[corner].mCorner[1] = kQuadCorners[corner][1];
            }
        }
        return static_cast<int32_t>(drawn);
    }

    if (bucket.mbPointFlag)
    {
        // One record per particle, filled in place.
        if (static_cast<int64_t>(drawn) > params.mVertexCapacity)
            return 0;
        auto* pVertices = static_cast<Vertex*>(params.mpVertices);
        for (uint32_t k = 0; k < drawn; ++k)
        {
            const ParticleEntry& entry = bucket.mEntries[pRecords[k].miEntryIndex];
            const float fraction = entry.mAge / entry.mLife;
            FillVertices(pVertices[k], entry, params.mpProperties, params.mpSprite, pRecords[k].mViewDepth, entry.mAge,
                         0.0f, colorRandom);
            if (jitter)
                particlegeometry::JitterParticleCentre(pVertices[k].mPosition, setup.mJitter, geometryRandom);
            particlegeometry::PullParticleCentre(pVertices[k].mPosition, setup.mTargetPosition,
                                                 setup.mTargetLerp, fraction);
        }
        return static_cast<int32_t>(drawn);
    }

    // Sprites: four copies of the centre, the vertex shader spreads them by their corner codes.
    if (!cornersFit(4 * static_cast<int64_t>(drawn)))
        return 0;
    // The record is filled in the first vertex and copied to the other three.
    auto* pVertices = static_cast<CornerVertex*>(params.mpVertices);
    for (uint32_t k = 0; k < drawn; ++k)
    {
        const ParticleEntry& entry = bucket.mEntries[pRecords[k].miEntryIndex];
        CornerVertex* pQuad = pVertices + 4 * static_cast<size_t>(k);
        Vertex& record = pQuad[0].mRecord;
        ClearParticleVertex<N>(record);
        FillVertices(record, entry, params.mpProperties, params.mpSprite, pRecords[k].mViewDepth, entry.mAge, 0.0f,
                     colorRandom);
        if (jitter)
            particlegeometry::JitterParticleCentre(record.mPosition, setup.mJitter, geometryRandom);
        particlegeometry::PullParticleCentre(record.mPosition, setup.mTargetPosition, setup.mTargetLerp,
                                             entry.mAge / entry.mLife);
        pQuad[0].mCorner[0] = kQuadCorners[0][0];
        pQuad[0].mCorner[1] = kQuadCorners[0][1];
        for (int corner = 1; corner < 4; ++corner)
        {
            pQuad[corner].mRecord = record;
            pQuad[corner].mCorner[0] = kQuadCorners[corner][0];
            pQuad[corner].mCorner[1] = kQuadCorners[corner][1];
        }
    }
    return static_cast<int32_t>(drawn);
}

template <int N>
void ParticleBucketImpl<N>::BuildParticleGeometry(void* pParams)
{
    auto& params = *static_cast<ParticleGeometryJobParams*>(pParams);
    ScopedThreadValue scratch;
    if (params.mpDrawCount != nullptr)
        *params.mpDrawCount = 0;
    const int32_t written = params.mpBucket != nullptr ? WriteParticleGeometry(params) : 0;
    if (params.mpDrawCount != nullptr)
        *params.mpDrawCount = written;
    // Last: the count's decrement is what publishes the vertices and the count to the waiter.
    if (params.mpJobCounter != nullptr)
        params.mpJobCounter->End(true);
}
