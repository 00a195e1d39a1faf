// The segmented strip builder of ParticleBucketImpl<N>: a Catmull-Rom ribbon through the listed
// particles, sampled s + 1 times per segment and once more on the last particle. Included only by
// ParticleBucketGeometry.inl.

#include "animation/CatmullRomCoefficients.h"
#include "particles/ParticleStripSegments.h"

namespace particlegeometry
{

// The jitter offset of one control point: three draws, each component weighted by how little the
// weighting direction points along that axis (1 for -1, 0.5 for 0, 0 for +1).
inline Vector3 StripJitterOffset(const Vector3& weighting, float amount, RandomGenerator& random)
{
    const float x = (static_cast<float>(random.Next()) * 2.3283064e-10f * 2.0f - 1.0f) * amount;
    const float y = (static_cast<float>(random.Next()) * 2.3283064e-10f * 2.0f - 1.0f) * amount;
    const float z = (static_cast<float>(random.Next()) * 2.3283064e-10f * 2.0f - 1.0f) * amount;
    return Vector3((1.0f - (weighting.x + 1.0f) * 0.5f) * x, (1.0f - (weighting.y + 1.0f) * 0.5f) * y,
                   (1.0f - (weighting.z + 1.0f) * 0.5f) * z);
}

inline float SquaredLength(const Vector3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

} // namespace particlegeometry

template <int N>
void ParticleBucketImpl<N>::BuildSegmentedStripGeometry(const ParticleGeometryJobParams& params,
                                                        const ParticleBucketImpl& bucket, CornerVertex* pVertices,
                                                        const ParticleDrawRecord* pRecords, uint32_t count,
                                                        const Vector3& emitterPosition, const Vector3& emitterDirection,
                                                        const Vector3& targetPosition, bool stripEndClamp,
                                                        uint32_t segments, RandomGenerator& geometryRandom,
                                                        RandomGenerator& colorRandom)
{
    using particlegeometry::GuardedLength;
    using particlegeometry::SquaredLength;
    using particlegeometry::StripJitterOffset;

    const ParticleEmitterState* pState = bucket.mKey.mpEmitterState;
    if (count < 2 || pState == nullptr || segments < 1)
        return;
    const ParticleEmitterState& state = *pState;
    if (segments > kMaxParticleStripSegments)
        segments = kMaxParticleStripSegments;

    const uint32_t last = count - 1;
    const float placeStep = 1.0f / static_cast<float>(count);
    const float sampleStep = 1.0f / static_cast<float>(segments + 1);
    const float pairStep = 1.0f / static_cast<float>(last * (segments + 1) + 1);
    const float tile = state.mStripUVTileByDistance;
    const float tileFlag = tile > 0.0f ? 1.0f : 0.0f;
    const float lifeFlag = state.mLifeUpdate > 0.0f ? 1.0f : 0.0f;
    const float scroll = std::fmod(state.mTime * state.mTexcoordAnimU, 1.0f);
    const float animationTime = state.mTime * state.mSpriteAnimationRate;
    const float lerp = state.mTargetRenderLerp;
    // Without a pull the samples stay on the spline, also for particles whose age fraction is no
    // number (a lifespan of 0).
    const bool pull = lerp != 0.0f;
    const float turbulence = state.mGeometryTurbulence;
    const bool jitter = turbulence > 0.0f;

    auto entryOf = [&](uint32_t record) -> const ParticleEntry& {
        return bucket.mEntries[pRecords[record].miEntryIndex];
    };
    auto positionOf = [&](uint32_t record) -> const Vector3& { return entryOf(record).mPosition; };

    const Vector3 firstStep = positionOf(1) - positionOf(0);
    const Vector3 firstDirection = firstStep * (1.0f / GuardedLength(SquaredLength(firstStep)));
    Vector3 carried = firstDirection;
    Vector3 previous = emitterPosition - firstDirection;

    Vector3 offsets[4];
    if (jitter)
    {
        offsets[2] = StripJitterOffset(emitterDirection, turbulence, geometryRandom);
        offsets[3] = StripJitterOffset(emitterDirection, turbulence, geometryRandom);
    }
    const Vector3 start = stripEndClamp ? emitterPosition : positionOf(0);
    CatmullRomCoefficients<Vector3> spline(start + offsets[0], start + offsets[1],
                                           positionOf(last < 1 ? last : 1) + offsets[2],
                                           positionOf(last < 2 ? last : 2) + offsets[3]);

    float distance = 0.0f;
    uint32_t pairs = 0;
    Vector3 unit;
    CornerVertex* pOut = pVertices;
    auto writePair = [&](const ParticleEntry& entry, float viewDepth, float u) {
        ClearParticleVertex<N>(pOut[0].mRecord);
        FillVertices(pOut[0].mRecord, entry, params.mpProperties, params.mpSprite, viewDepth, animationTime, u,
                     colorRandom);
        pOut[0].mCorner[0] = 0.0f;
        pOut[0].mCorner[1] = -1.0f;
        pOut[1].mRecord = pOut[0].mRecord;
        pOut[1].mCorner[0] = 0.0f;
        pOut[1].mCorner[1] = 1.0f;
        pOut += 2;
        ++pairs;
    };

    for (uint32_t k = 0; k < last; ++k)
    {
        const uint32_t endRecord = k + 1;
        const ParticleEntry& begin = entryOf(k);
        const ParticleEntry& end = entryOf(endRecord);
        const float beginPlace = static_cast<float>(static_cast<uint32_t>(pRecords[k].miEntryIndex));
        const float endPlace = static_cast<float>(static_cast<uint32_t>(pRecords[endRecord].miEntryIndex));
        const float ageFraction = begin.mAge / begin.mLife;
        const float beginDepth = pRecords[k].mViewDepth;
        const float endDepth = pRecords[endRecord].mViewDepth;

        // One working entry per segment, holding its own counted reference to the start particle's
        // state while the segment's samples are filled; every sample replaces the same fields.
        ParticleEntry sample = begin;
        for (uint32_t i = 0; i <= segments; ++i)
        {
            const float along = static_cast<float>(i) * sampleStep;
            const float v = along < 0.0f ? 0.0f : (along > 1.0f ? 1.0f : along);

            const Vector3 p =
                ((spline.mCubic * v + spline.mQuadratic) * v + spline.mLinear) * v + spline.mConstant;
            const float place = (beginPlace + (endPlace - beginPlace) * along) * placeStep;
            sample.mPosition = p;
            if (pull)
            {
                const Vector3 toTarget = targetPosition - p;
                const Vector3 byPlace = p + toTarget * (lerp * place);
                const Vector3 byAge = p + toTarget * (lerp * ageFraction);
                sample.mPosition = byPlace + (byAge - byPlace) * lifeFlag;
            }

            const Vector3 step = sample.mPosition - previous;
            previous = sample.mPosition;
            const float length = GuardedLength(SquaredLength(step));
            unit = step * (1.0f / length);
            distance = distance + length;
            carried = carried + (step - carried) * SquaredLength(unit);
            sample.mVelocity = carried;

            sample.mColor = Color(begin.mColor.r + (end.mColor.r - begin.mColor.r) * along,
                                  begin.mColor.g + (end.mColor.g - begin.mColor.g) * along,
                                  begin.mColor.b + (end.mColor.b - begin.mColor.b) * along,
                                  begin.mColor.a + (end.mColor.a - begin.mColor.a) * along);
            sample.mScale = Vector2(begin.mScale.x + (end.mScale.x - begin.mScale.x) * along,
                                    begin.mScale.y + (end.mScale.y - begin.mScale.y) * along);
            sample.mLife = begin.mLife + (end.mLife - begin.mLife) * along;
            sample.mSpriteAnimationRate =
                begin.mSpriteAnimationRate + (end.mSpriteAnimationRate - begin.mSpriteAnimationRate) * along;
            sample.mAge = begin.mAge + (end.mAge - begin.mAge) * along;

            const float viewDepth = beginDepth + (endDepth - beginDepth) * along;
            const float byCount = static_cast<float>(pairs) * pairStep;
            const float u = (distance * tile - byCount) * tileFlag + byCount + scroll;
            writePair(sample, viewDepth, u);
        }

        // The window moves on by one record; the end clamp shaped segment 0 only.
        if (jitter)
        {
            offsets[0] = offsets[1];
            offsets[1] = offsets[2];
            offsets[2] = offsets[3];
            offsets[3] = StripJitterOffset(unit, turbulence, geometryRandom);
        }
        const uint32_t window[4] = {k, k + 1, k + 2 < last ? k + 2 : last, k + 3 < last ? k + 3 : last};
        spline = CatmullRomCoefficients<Vector3>(positionOf(window[0]) + offsets[0], positionOf(window[1]) + offsets[1],
                                                 positionOf(window[2]) + offsets[2],
                                                 positionOf(window[3]) + offsets[3]);
    }

    // The ribbon ends on the last particle itself, pulled toward the target.
    ParticleEntry tail = entryOf(last);
    if (pull)
    {
        const Vector3 position = tail.mPosition;
        const Vector3 toTarget = targetPosition - position;
        const Vector3 fullPull = position + toTarget * lerp;
        const Vector3 byAge = position + toTarget * (lerp * (tail.mAge / tail.mLife));
        tail.mPosition = fullPull + (byAge - fullPull) * lifeFlag;
    }
    tail.mVelocity = tail.mPosition - previous;
    const float length = GuardedLength(SquaredLength(tail.mVelocity));
    const float u = ((distance + length) * tile - 1.0f) * tileFlag + 1.0f + scroll;
    writePair(tail, pRecords[last].mViewDepth, u);
}
