#pragma once

// The particle property curves of an emitter's "Emitter - Properties" resource ("particle"), as the
// vertex writers read them: a list of animations, each a run of baked samples of twelve floats
// (offset x, y, z, one unused float, a row-major 2x2 matrix, colour factors r, g, b, a). Stored
// member by member (particles/ParticlePropertiesDescription.cpp): the animations, each its name and
// then its sample count and samples.

#include <cstdint>
#include <vector>

#include "containers/DCArray.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

struct ParticlePropertySample
{
    float mValues[12] = {};
};

struct ParticlePropertySamples
{
    // The sample at position t: the blend of sample floor(t) and the next by t - floor(t). A
    // negative t or NaN reads sample 0; from the last sample on (t at or beyond the count, as for
    // a particle older than its life) the last sample stands. No samples give the identity: no
    // offset, the identity matrix, colour factors 1.
    void Sample(float (&out)[12], float t) const;

    int32_t GetSampleCount() const { return static_cast<int32_t>(mSamples.size()); }

    std::vector<ParticlePropertySample> mSamples;
};

class ParticleProperties
{
public:
    struct Animation
    {
        Symbol mName;
        ParticlePropertySamples mSamples;
    };

    DCArray<Animation> mAnimations;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ParticleProperties>)
{
    return "ParticleProperties";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ParticleProperties::Animation>)
{
    return "ParticleProperties::Animation";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ParticlePropertySamples>)
{
    return "ParticlePropertySamples";
}
template <>
MetaClassDescription* GetMetaClassDescription<ParticleProperties>();
template <>
MetaClassDescription* GetMetaClassDescription<ParticleProperties::Animation>();
template <>
MetaClassDescription* GetMetaClassDescription<ParticlePropertySamples>();

// The descriptions of the resource, its records, their container and Handle<ParticleProperties>
// (a mixed resource handle).
void RegisterParticlePropertiesTypes();
