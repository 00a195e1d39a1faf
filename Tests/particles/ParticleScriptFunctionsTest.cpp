// The particle script functions: an agent's emitter's live count and spawn counter, by name, and
// 0 without the agent or without an emitter on it.

#include <gtest/gtest.h>

#include "ParticleEmitterTestSupport.h"
#include "script/host/ScriptManager.h"

namespace
{
using scenetest::FirstScriptResult;

class ParticleScriptFunctionsTest : public emittertest::EmitterFixture
{
protected:
    void SetUp() override
    {
        EmitterFixture::SetUp();
        BootScripting(false, false);
    }
    void TearDown() override
    {
        ShutdownScripting();
        EmitterFixture::TearDown();
    }
};

TEST_F(ParticleScriptFunctionsTest, CountsOfTheAgentsEmitter)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    SetKey("Emitter - PP Life Min", 100.0f);
    SetKey("Emitter - PP Life Max", 100.0f);
    Step(0.5f);
    EXPECT_EQ(FirstScriptResult("return tostring(ParticleEmitterGetCount('Sprayer'))"), "5");
    EXPECT_EQ(FirstScriptResult("return tostring(ParticleEmitterGetAndResetSpawnCounter('Sprayer'))"), "5");
    EXPECT_EQ(FirstScriptResult("return tostring(ParticleEmitterGetAndResetSpawnCounter('Sprayer'))"), "0");
    EXPECT_EQ(FirstScriptResult("return tostring(ParticleEmitterGetCount('Sprayer'))"), "5");
}

TEST_F(ParticleScriptFunctionsTest, WithoutAnAgentOrAnEmitterBothAnswerZero)
{
    Agent* plain = scenetest::SceneHolder::AddAgentAt(mScene, "NoSpray", Vector3());
    ASSERT_NE(plain, nullptr);
    for (const char* call : {"return tostring(ParticleEmitterGetCount('NoSpray'))",
                             "return tostring(ParticleEmitterGetAndResetSpawnCounter('NoSpray'))",
                             "return tostring(ParticleEmitterGetCount('Nobody'))",
                             "return tostring(ParticleEmitterGetAndResetSpawnCounter(nil))"})
        EXPECT_EQ(FirstScriptResult(call), "0") << call;
}
} // namespace
