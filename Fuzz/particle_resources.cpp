// libFuzzer target of particle property curves ("particle"): the bytes are read as a binary meta
// stream into a ParticleProperties. No animation or sample count is ever larger than the bytes
// could carry, every sample can be taken at any position without reading outside its curve, and
// whatever reads must write and read back to the same bytes. With PARTICLE_RESOURCES_FUZZ_SEEDS=
// <folder> set, the engine's writer puts a resource of two animations there first.

#include "FuzzSupport.h"
#include "particles/ParticleProperties.h"
#include "particles/ParticlesStartUp.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
void WriteSeeds(const char* folder)
{
    ParticleProperties properties;
    ParticleProperties::Animation* fade = properties.mAnimations.AddDefault();
    fade->mName = Symbol("fade");
    for (int s = 0; s < 3; ++s)
    {
        ParticlePropertySample sample;
        for (int i = 0; i < 12; ++i)
            sample.mValues[i] = static_cast<float>(s * 12 + i) * 0.25f;
        fade->mSamples.mSamples.push_back(sample);
    }
    properties.mAnimations.AddDefault()->mName = Symbol("still");
    WriteSeedBytes(folder, 0, ".bin", StreamBytes(WriteFuzzObject(properties)));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToParticles);
    if (const char* folder = std::getenv("PARTICLE_RESOURCES_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadWriteAndCompareFuzzObject<ParticleProperties>(data, size, [&](ParticleProperties& properties) {
        RequireFuzzSetUp(static_cast<size_t>(properties.mAnimations.GetSize()) <= size, "animations within the bytes");
        for (int32_t a = 0; a < properties.mAnimations.GetSize(); ++a)
        {
            const ParticlePropertySamples& samples = properties.mAnimations[a].mSamples;
            RequireFuzzSetUp(static_cast<size_t>(samples.GetSampleCount()) * 48u <= size, "samples within the bytes");
            float out[12];
            for (const float t : {-1.0f, 0.0f, 0.5f, static_cast<float>(samples.GetSampleCount()), 1e30f, NAN})
                samples.Sample(out, t);
        }
    });
    return 0;
}
