// The effect system inside an engine life: initialisation builds the parameter tables that shaders,
// groups and draws key by, and a restart builds the same tables again.

#include "ShellTestSupport.h"

#include "render/effects/EffectParameterNames.h"
#include "render/effects/EffectParameterTypes.h"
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
