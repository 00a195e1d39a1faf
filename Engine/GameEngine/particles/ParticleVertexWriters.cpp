#include "particles/ParticleVertexWriters.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "particles/ParticleProperties.h"

namespace
{

template <int... N>
constexpr bool EveryRecordHasItsSize(std::integer_sequence<int, N...>)
{
    return ((sizeof(ParticleVertex<N>) == static_cast<size_t>(ParticleVertexRecordBytes(N))) && ...);
}
static_assert(EveryRecordHasItsSize(std::make_integer_sequence<int, 32>{}),
              "every mask's record has the bytes its vertex declaration reads");

constexpr float kIdentityCurveSample[12] = {0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1};

// The curves the entry's animation index names, sampled at its age over its life. An index past
// the list reads the nearest animation; no properties or no animations give the identity sample.
void SampleParticleCurves(float (&sample)[12], const ParticleProperties* pProperties, int32_t animation,
                          const ParticleEntryCommon& entry)
{
    if (pProperties == nullptr || pProperties->mAnimations.GetSize() == 0)
    {
        std::memcpy(sample, kIdentityCurveSample, sizeof(sample));
        return;
    }
    const int32_t last = pProperties->mAnimations.GetSize() - 1;
    const int32_t index = animation < 0 ? 0 : (animation > last ? last : animation);
    const ParticlePropertySamples& curves = pProperties->mAnimations[index].mSamples;
    curves.Sample(sample, static_cast<float>(curves.GetSampleCount()) * entry.mAge / entry.mLife);
}

// One body for the writers without sampling and one for those with it; planar says whether the
// entry has a 2D rotation of its own.
template <bool Sampling>
void WriteParticleVertexBody(ParticleVertexCommon& record, const ParticleEntryCommon& entry,
                             ParticlePropertyAnimationValue<Sampling> propertyAnimation, bool planar, float rotation,
                             float fade, float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                             const Color& multipliers, float angle)
{
    float sample[12];
    if constexpr (Sampling)
        SampleParticleCurves(sample, pProperties, propertyAnimation, entry);
    else
        std::memcpy(sample, kIdentityCurveSample, sizeof(sample));

    record.mPosition =
        Vector3(entry.mPosition.x + sample[0], entry.mPosition.y + sample[1], entry.mPosition.z + sample[2]);
    record.mColorCorrection = colorCorrection;

    float used = angle;
    if (!angleFlag)
    {
        if constexpr (Sampling)
            used = planar ? rotation : 0.0f;
        else
            used = planar ? angle + rotation : angle;
    }
    const float c = std::cos(used);
    const float sn = std::sin(used);
    const float a00 = entry.mScale.x * c;
    const float a01 = -entry.mScale.y * sn;
    const float a10 = entry.mScale.x * sn;
    const float a11 = entry.mScale.y * c;
    if constexpr (Sampling)
    {
        record.mAxes[0] = a00 * sample[4] + a01 * sample[6];
        record.mAxes[1] = a00 * sample[5] + a01 * sample[7];
        record.mAxes[2] = a10 * sample[4] + a11 * sample[6];
        record.mAxes[3] = a10 * sample[5] + a11 * sample[7];
    }
    else
    {
        record.mAxes[0] = a00;
        record.mAxes[1] = a01;
        record.mAxes[2] = a10;
        record.mAxes[3] = a11;
    }

    float red = entry.mColor.r * multipliers.r;
    float green = entry.mColor.g * multipliers.g;
    float blue = entry.mColor.b * multipliers.b;
    float alpha = fade * entry.mColor.a * multipliers.a;
    if constexpr (Sampling)
    {
        red *= sample[8];
        green *= sample[9];
        blue *= sample[10];
        alpha *= sample[11];
    }
    record.mColor = ParticleColorByte(red) | (ParticleColorByte(green) << 8) | (ParticleColorByte(blue) << 16) |
                    (ParticleColorByte(alpha) << 24);

    if constexpr (!Sampling)
    {
        record.mAgeRatio = entry.mAge / entry.mLife;
        std::memcpy(&record.mPropertyAnimation, &propertyAnimation, sizeof(record.mPropertyAnimation));
    }
}

} // namespace

uint32_t ParticleColorByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<uint32_t>(value * 255.0f);
}

void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryPlanar<false>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle)
{
    WriteParticleVertexBody<false>(record, entry, entry.mPropertyAnimation, true, entry.mRotation, fade,
                                   colorCorrection, pProperties, angleFlag, multipliers, angle);
}

void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryPlanar<true>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle)
{
    WriteParticleVertexBody<true>(record, entry, entry.mPropertyAnimation, true, entry.mRotation, fade, colorCorrection,
                                  pProperties, angleFlag, multipliers, angle);
}

void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryPlanarFacing<false>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle)
{
    WriteParticleVertexBody<false>(record, entry, entry.mPropertyAnimation, true, entry.mRotation, fade,
                                   colorCorrection, pProperties, angleFlag, multipliers, angle);
}

void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryPlanarFacing<true>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle)
{
    WriteParticleVertexBody<true>(record, entry, entry.mPropertyAnimation, true, entry.mRotation, fade, colorCorrection,
                                  pProperties, angleFlag, multipliers, angle);
}

void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryOriented<false>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle)
{
    WriteParticleVertexBody<false>(record, entry, entry.mPropertyAnimation, false, 0.0f, fade, colorCorrection,
                                   pProperties, angleFlag, multipliers, angle);
}

void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryOriented<true>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle)
{
    WriteParticleVertexBody<true>(record, entry, entry.mPropertyAnimation, false, 0.0f, fade, colorCorrection,
                                  pProperties, angleFlag, multipliers, angle);
}

void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryOrientedFacing<false>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle)
{
    WriteParticleVertexBody<false>(record, entry, entry.mPropertyAnimation, false, 0.0f, fade, colorCorrection,
                                   pProperties, angleFlag, multipliers, angle);
}

void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryOrientedFacing<true>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle)
{
    WriteParticleVertexBody<true>(record, entry, entry.mPropertyAnimation, false, 0.0f, fade, colorCorrection,
                                  pProperties, angleFlag, multipliers, angle);
}
