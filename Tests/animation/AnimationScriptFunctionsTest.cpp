// Animations from scripts: playing on an agent with the priority and mode bits each play function
// gives, waiting on the played controller, reading and emptying an animation (refused while it
// plays), adding a script-computed value, and the empty results without an agent or animation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimationManagerTestSupport.h"
#include "animation/LuaAnimatedValue.h"
#include "core/thread/FrameTimer.h"
#include "resources/ObjCacheMgr.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptThread.h"
#include "support/ConsoleCapture.h"

namespace
{
constexpr const char* kAsfAnimationName = "anim_script_wave.anm";
constexpr float kAsfLength = 0.5f;

class AnimationScriptFunctionsTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        BootScripting(false, false);
        mScene = mScenes.Make("anim_script.scene");
        mScene->mbActive = true;
        mAgent = scenetest::SceneHolder::AddAgent(mScene, "Dancer");
        ASSERT_NE(mAgent, nullptr);
        auto* animation = animmanagertest::MakePropertyAnimation(
                              "Wave", {{0.0f, 0.0f, eTangentKnot}, {kAsfLength, 1.0f, eTangentKnot}})
                              .release();
        animation->mName = Symbol("wave");
        HandleBase added = ObjCacheMgr::Get()->AddObject(scenetest::LocatorAddress(kAsfAnimationName), animation,
                                                         GetMetaClassDescription<Animation>());
        animation->SetHandleObjectInfo(added.GetHandleObjectInfo());
        mAnimation = animation;
    }

    void TearDown() override
    {
        if (AnimationManager* manager = AnimationManager::GetOrCreate(mAgent))
            manager->StopAll();
        PlaybackController::KillAll();
        ShutdownScripting();
        ObjCacheMgr::Get()->DropObjectByAddress(scenetest::LocatorAddress(kAsfAnimationName));
        scenetest::SceneHolderTest::TearDown();
    }

    static std::string Run(const std::string& chunk) { return scenetest::FirstScriptResult(chunk.c_str()); }

    // The controller made last (the global list keeps creation order).
    static PlaybackController* NewestController()
    {
        PlaybackController* last = nullptr;
        for (PlaybackController* c = PlaybackController::GetFirstController(); c != nullptr;
             c = PlaybackController::NextController(c))
            last = c;
        return last;
    }

    Scene* mScene = nullptr;
    Agent* mAgent = nullptr;
    Animation* mAnimation = nullptr;
};

TEST_F(AnimationScriptFunctionsTest, EachPlayFunctionSetsItsPriorityAndModeBits)
{
    constexpr uint32_t kLoop = PlaybackController::eController_Looping;
    constexpr uint32_t kMirror = PlaybackController::eController_Mirrored;
    struct Case
    {
        const char* mpArguments;
        const char* mpFunction;
        int32_t mPriority;
        uint32_t mBits;
    };
    const std::vector<Case> cases = {
        {"", "PlayAnimation", 0, 0},
        {", 3.7, true", "PlayAnimation", 3, kLoop},
        {", -2.9, false, true", "PlayAnimation", -2, kMirror},
        {"", "PlayAnimationLooping", 0, kLoop},
        {", true", "PlayAnimationLooping", 0, kLoop | kMirror},
        {"", "PlayAnimationMirrored", 0, kMirror},
        {", true", "PlayAnimationMirrored", 0, kLoop | kMirror},
    };
    for (const Case& c : cases)
    {
        const std::string call = std::string(c.mpFunction) + "('Dancer', 'anim_script_wave'" + c.mpArguments + ")";
        SCOPED_TRACE(call);
        EXPECT_EQ(Run("local c = " + call + " return type(c)"), "table");
        PlaybackController* controller = NewestController();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->mPriority, c.mPriority);
        EXPECT_EQ(controller->mFlags.mFlags & (kLoop | kMirror), c.mBits);
        EXPECT_TRUE(controller->IsPlaying());
        EXPECT_EQ(controller->mName, Symbol("wave"));
        EXPECT_FLOAT_EQ(controller->mLength, kAsfLength);
        // The agent's manager holds it and the animation is locked while it plays.
        EXPECT_EQ(AnimationManager::GetOrCreate(mAgent)->mpControllers.count(Ptr<PlaybackController>(controller)), 1u);
        EXPECT_GE(mAnimation->GetHandleObjectInfo()->GetLockCount(), 1);
    }
    // Every play went through the agent's one manager.
    EXPECT_EQ(AnimationManager::GetOrCreate(mAgent)->mpControllers.size(), cases.size());
}

TEST_F(AnimationScriptFunctionsTest, WithoutAgentOrAnimationNothingPlays)
{
    const int before = PlaybackController::CountControllers();
    for (const char* call : {"PlayAnimation('Nobody', 'anim_script_wave')", "PlayAnimation('Dancer', 'no_such.anm')",
                             "PlayAnimationLooping('Nobody', 'anim_script_wave')",
                             "PlayAnimationMirrored('Dancer', 'no_such')", "PlayAnimationAndWait('Nobody', 'x')"})
    {
        SCOPED_TRACE(call);
        EXPECT_EQ(Run(std::string("local n = select('#', ") + call + ") return n .. ' ' .. tostring(" + call + ")"),
                  "1 nil");
    }
    EXPECT_EQ(PlaybackController::CountControllers(), before);
}

TEST_F(AnimationScriptFunctionsTest, PlayAndWaitReadsItsPriorityOnlyFromExactlyThreeArguments)
{
    struct Case
    {
        const char* mpArguments;
        int32_t mPriority;
    };
    for (const Case& c : {Case{", 5.9", 5}, Case{", 5, true", 0}, Case{"", 0}})
    {
        SCOPED_TRACE(c.mpArguments);
        // The chunk runs as a script thread: it waits, so nothing after the call runs yet.
        EXPECT_EQ(Run(std::string("PlayAnimationAndWait('Dancer', 'anim_script_wave'") + c.mpArguments +
                      ") return 'went on'"),
                  "");
        PlaybackController* controller = NewestController();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->mPriority, c.mPriority);
        EXPECT_FALSE(controller->mFlags.Test(PlaybackController::eController_Looping |
                                             PlaybackController::eController_Mirrored));
    }
}

TEST_F(AnimationScriptFunctionsTest, PlayAndWaitResumesTheThreadWhenTheAnimationEnds)
{
    lua_State* L = GetLuaState();
    ASSERT_EQ(Run("done = false PlayAnimationAndWait('Dancer', 'anim_script_wave') done = true"), "");
    constexpr float kStep = 0.1f;
    int frames = 0;
    while (Run("return tostring(done)") == "false" && frames < 50)
    {
        PlaybackController::UpdateAll(kStep, kStep);
        FrameTimer::Advance(kStep);
        UpdateScriptThreads(L);
        ++frames;
    }
    EXPECT_EQ(Run("return tostring(done)"), "true");
    // Not before the animation's length has passed.
    EXPECT_GE(frames * kStep, kAsfLength - 1e-4f);
    EXPECT_LE(frames, 8);
}

TEST_F(AnimationScriptFunctionsTest, NameAndLengthAreReadFromTheAnimation)
{
    EXPECT_EQ(Run("local n = AnimationGetName('anim_script_wave') return type(n)"), "userdata");
    EXPECT_EQ(Run("return tostring(AnimationGetName('anim_script_wave') == StringToSymbol('wave'))"), "true");
    EXPECT_EQ(Run("return tostring(AnimationGetName('no_such'))"), "nil");
    EXPECT_EQ(Run("return AnimationGetLength('anim_script_wave')"), "0.5");
    EXPECT_EQ(Run("return AnimationGetLength('no_such')"), "0");
    EXPECT_EQ(Run("return tostring(AnimationCreate('anything'))"), "false");
}

TEST_F(AnimationScriptFunctionsTest, ClearEmptiesTheAnimationUnlessItPlays)
{
    ConsoleCapture console;
    ASSERT_EQ(Run("c = PlayAnimation('Dancer', 'anim_script_wave') return type(c)"), "table");
    EXPECT_EQ(Run("return tostring(AnimationClear('anim_script_wave'))"), "false");
    EXPECT_EQ(mAnimation->mValues.GetSize(), 1);
    EXPECT_EQ(console.TextsOf("ScriptError").size(), 1u);

    AnimationManager::GetOrCreate(mAgent)->StopAll();
    PlaybackController::FlushDeleted();
    ASSERT_EQ(mAnimation->GetHandleObjectInfo()->GetLockCount(), 0);
    EXPECT_EQ(Run("return tostring(AnimationClear('anim_script_wave'))"), "true");
    EXPECT_EQ(mAnimation->mValues.GetSize(), 0);
    EXPECT_EQ(mAnimation->mLength, 0.0f);
    EXPECT_EQ(Run("return tostring(AnimationClear('no_such'))"), "false");
    EXPECT_EQ(console.TextsOf("ScriptError").size(), 1u);
}

TEST_F(AnimationScriptFunctionsTest, AddLuaEntryAppendsAValueTheTableDescribes)
{
    EXPECT_EQ(Run("return tostring(AnimationAddLuaEntry('anim_script_wave', {name = 'Glow', data_type = 'float', "
                  "type = 5, behaviour = 2, ComputeValue = function() return 0.25 end}))"),
              "true");
    ASSERT_EQ(mAnimation->mValues.GetSize(), 2);
    auto* value = dynamic_cast<LuaAnimatedValueBase*>(mAnimation->mValues[1].Get());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->mName, Symbol("Glow"));
    EXPECT_EQ(value->GetValueKind(), 5);
    EXPECT_EQ(value->GetValueClassDescription(), GetMetaClassDescription<float>());
    float result = 0.0f;
    value->ComputeScriptValue(&result, nullptr, 0.0f);
    EXPECT_FLOAT_EQ(result, 0.25f);
    // Without an animation nothing is added; the answer is the same.
    EXPECT_EQ(Run("return tostring(AnimationAddLuaEntry('no_such', {name = 'x'}))"), "true");
    EXPECT_EQ(mAnimation->mValues.GetSize(), 2);
}
} // namespace
