// The seeds a geometry job draws its turbulence from: a seed of 0 draws as a seed of 1 would,
// instead of a generator stuck at 0.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ParticleSimTestSupport.h"
#include "particles/ParticleGeometryJobParams.h"

using namespace particletest;

namespace
{

constexpr int kParticles = 32;

std::vector<ParticleCornerVertex<0>> DrawWithColorSeed(uint32_t seed)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    state->mColorIntensityTurbulence = 1.0f;
    state->mColorSeed = seed;
    state->mGeometrySeed = seed;
    ParticleBucketImpl<0> bucket(nullptr, false);
    bucket.mKey.mpEmitterState = state;
    bucket.mKey.mSortMode = eParticleSortMode_None;
    for (int i = 0; i < kParticles; ++i)
    {
        auto& entry = AddParticle(bucket, state.Get(), {Vector3(0, 0, -10.0f - static_cast<float>(i))});
        entry.mColor = Color(1, 1, 1, 1);
        entry.mLife = 1.0f;
        entry.mSpriteAnimation = -1;
    }
    std::vector<ParticleCornerVertex<0>> vertices(4 * kParticles);
    int32_t drawn = -1;
    ParticleGeometryJobParams view;
    view.mpBucket = &bucket;
    view.mpVertices = vertices.data();
    view.mVertexCapacity = 4 * kParticles;
    view.mpDrawCount = &drawn;
    ParticleBucketImpl<0>::BuildParticleGeometry(&view);
    EXPECT_EQ(drawn, kParticles);
    return vertices;
}

TEST(ParticleTurbulenceSeedTest, ASeedOfZeroDrawsAsASeedOfOne)
{
    const std::vector<ParticleCornerVertex<0>> zero = DrawWithColorSeed(0);
    const std::vector<ParticleCornerVertex<0>> one = DrawWithColorSeed(1);
    EXPECT_EQ(std::memcmp(zero.data(), one.data(), zero.size() * sizeof(zero[0])), 0);
    // The draws vary: a generator stuck at 0 would give every particle the same colour.
    bool varied = false;
    for (size_t i = 4; i < zero.size(); ++i)
        varied = varied || zero[i].mRecord.mColor != zero[0].mRecord.mColor;
    EXPECT_TRUE(varied);
}

} // namespace
