// Bucket keys: which fields decide equality, and copies that keep the state counts right.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ParticleTestSupport.h"
#include "particles/ParticleBucketKey.h"

using particletest::MakeEmitterState;

namespace
{

TEST(ParticleBucketKeyTest, EveryComparedFieldSeparatesKeysAndTheOthersDoNot)
{
    Ptr<ParticleEmitterState> stateA = MakeEmitterState();
    Ptr<ParticleEmitterState> stateB = MakeEmitterState();
    ASSERT_TRUE(stateA && stateB);
    struct Case
    {
        const char* field;
        std::function<void(ParticleBucketKey&)> change;
        bool equal;
    };
    const Case cases[] = {
        {"LOD level", [](ParticleBucketKey& k) { k.miLODLevel = 1; }, false},
        {"sort mode", [](ParticleBucketKey& k) { k.mSortMode = eParticleSortMode_None; }, false},
        {"geometry", [](ParticleBucketKey& k) { k.mGeometryType = eParticleGeometry_Quad; }, false},
        {"render layer", [](ParticleBucketKey& k) { k.miRenderLayer = 3; }, false},
        {"alpha mode", [](ParticleBucketKey& k) { k.mAlphaMode = 2; }, false},
        {"pivot within 1e-6 squared", [](ParticleBucketKey& k) { k.mPivotX = 0.0009f; }, true},
        {"pivot at 1e-3 apart", [](ParticleBucketKey& k) { k.mPivotY = 0.0011f; }, false},
        {"alpha ref", [](ParticleBucketKey& k) { k.mAlphaRef = 0.5f; }, false},
        {"alpha ref NaN", [](ParticleBucketKey& k) { k.mAlphaRef = std::nanf(""); }, true},
        {"face direction", [](ParticleBucketKey& k) { k.mbPPFaceDirection = true; }, false},
        {"fog", [](ParticleBucketKey& k) { k.mbFog = true; }, false},
        {"smooth sprite animation", [](ParticleBucketKey& k) { k.mbSpriteAnimationSmooth = true; }, false},
        {"low resolution", [](ParticleBucketKey& k) { k.mbLowResolution = true; }, false},
        {"soft depth test", [](ParticleBucketKey& k) { k.mbSoftDepthTest = true; }, false},
        {"local-space state", [&](ParticleBucketKey& k) { k.mpLocalSpaceState = stateA; }, false},
        {"environment light group", [](ParticleBucketKey& k) { k.miEnvLightGroup = 1; }, false},
        {"mask test", [](ParticleBucketKey& k) { k.miMaskTest = 1; }, false},
        {"lighting group", [](ParticleBucketKey& k) { k.mLightingGroup = Symbol("lights"); }, false},
        {"particle group", [](ParticleBucketKey& k) { k.mParticleGroup = Symbol("group"); }, false},
        {"linear depth write", [](ParticleBucketKey& k) { k.mbForceLinearDepthWrite = true; }, false},
        {"render depth test", [](ParticleBucketKey& k) { k.mbRenderDepthTest = true; }, false},
        {"twist", [](ParticleBucketKey& k) { k.mbTwist = true; }, false},
        {"lighting enable", [](ParticleBucketKey& k) { k.mbLightingEnable = true; }, false},
        // Not compared.
        {"unique state", [&](ParticleBucketKey& k) { k.mpEmitterState = stateB; }, true},
        {"unique byte", [](ParticleBucketKey& k) { k.mbUnique = true; }, true},
        {"linear depth alpha scale bias",
         [](ParticleBucketKey& k) {
             k.mForceLinearDepthAlphaScaleBias[0] = k.mForceLinearDepthAlphaScaleBias[1] = 4.0f;
         },
         true},
    };
    for (const Case& c : cases)
    {
        const ParticleBucketKey base;
        ParticleBucketKey changed;
        c.change(changed);
        EXPECT_EQ(base == changed, c.equal) << c.field;
        EXPECT_EQ(changed == base, c.equal) << c.field;
        EXPECT_TRUE(changed == changed) << c.field;
    }
}

TEST(ParticleBucketKeyTest, CopiesTakeStateReferencesBeforeDroppingTheOldOnes)
{
    Ptr<ParticleEmitterState> local = MakeEmitterState();
    Ptr<ParticleEmitterState> unique = MakeEmitterState();
    ASSERT_TRUE(local && unique);
    EXPECT_EQ(local->GetRefCount(), 1);
    {
        ParticleBucketKey key;
        key.mpLocalSpaceState = local;
        key.mpEmitterState = unique;
        key.mPivotX = 2.0f;
        key.mForceLinearDepthAlphaScaleBias[1] = 3.0f;
        key.mbUnique = true;
        key.mParticleGroup = Symbol("sparks");
        EXPECT_EQ(local->GetRefCount(), 2);

        ParticleBucketKey copy(key);
        EXPECT_EQ(local->GetRefCount(), 3);
        EXPECT_EQ(unique->GetRefCount(), 3);
        EXPECT_EQ(copy.mPivotX, 2.0f);
        EXPECT_EQ(copy.mForceLinearDepthAlphaScaleBias[1], 3.0f);
        EXPECT_TRUE(copy.mbUnique);
        EXPECT_EQ(copy.mParticleGroup, Symbol("sparks"));

        ParticleBucketKey other;
        other.mpLocalSpaceState = unique;
        EXPECT_EQ(unique->GetRefCount(), 4);
        other = key; // unique loses the reference other held, local gains one
        EXPECT_EQ(local->GetRefCount(), 4);
        EXPECT_EQ(unique->GetRefCount(), 4);
        const ParticleBucketKey& same = other;
        other = same;
        EXPECT_EQ(local->GetRefCount(), 4);
    }
    EXPECT_EQ(local->GetRefCount(), 1);
    EXPECT_EQ(unique->GetRefCount(), 1);
}

} // namespace
