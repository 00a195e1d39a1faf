// The effect system inside an engine life: initialisation builds the technique and parameter tables
// that shaders, groups and draws key by, a restart builds the same tables again, and the render
// teardown stops the effect system.

#include "ShellTestSupport.h"

#include "render/effects/EffectParameterNames.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/effects/EffectStartUp.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/EffectUniformMember.h"

#include <cstring>

TEST(EffectStepTest, EveryLifeBuildsTheParameterTables)
{
    for (int life = 0; life < 2; ++life)
    {
        ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
        EXPECT_EQ(FindEffectParameterType("BufferCamera"), 0) << life;
        EXPECT_EQ(FindEffectParameterType("samp_Sampler_sParticleRotation3DMap"), 121) << life;
        EXPECT_NE(GetEffectParameterDesc(0)->mDefaultBlock, nullptr) << life;
        const int32_t member = FindEffectUniformMember("sSkinningMatrices");
        ASSERT_GE(member, 0) << life;
        EXPECT_EQ(GetEffectUniformMember(member)->mBufferType, 8u) << life;
        GameEngine::Shutdown();
        // The tables outlive the life: nothing frees them.
        EXPECT_EQ(FindEffectParameterType("BufferCamera"), 0) << life;
    }
}

namespace
{
int gEffectCachesCreated = 0;
int gEffectCachesDestroyed = 0;
void CountEffectCacheCreated()
{
    ++gEffectCachesCreated;
}
void CountEffectCacheDestroyed()
{
    ++gEffectCachesDestroyed;
}
} // namespace

TEST(EffectStepTest, EveryLifeBuildsTheTechniqueTablesAndItsTeardownStopsTheEffects)
{
    gEffectCachesCreated = 0;
    gEffectCachesDestroyed = 0;
    SetEffectCacheSlots({&CountEffectCacheCreated, &CountEffectCacheDestroyed});
    for (int life = 0; life < 2; ++life)
    {
        ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
        EXPECT_STREQ(GetEffectTypeName(0), "Mesh") << life;
        EXPECT_STREQ(GetEffectQualityDesc(3)->mSuffix, "_QLO") << life;
        EXPECT_EQ(GetStaticFeatureMask64(), 0x3FFFFFFFFFFFull) << life;
        EXPECT_EQ(gEffectCachesCreated, life + 1);
        EXPECT_EQ(gEffectCachesDestroyed, life);
        GameEngine::Shutdown();
        EXPECT_EQ(gEffectCachesDestroyed, life + 1);
    }
    SetEffectCacheSlots({});
}
