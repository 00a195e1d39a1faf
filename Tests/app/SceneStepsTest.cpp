// The scene layer inside an engine life: its rows start before scripting boots, so every booted
// state has the scene functions; shutdown removes the open scenes with their agents, then the
// layer's slots and functions; each life counts scene ids from the same start.

#include "ShellTestSupport.h"

#include "address/ResourceAddress.h"
#include "animation/AnimationRoutingHooks.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/ScriptHostHooks.h"
#include "script/host/ScriptManager.h"

#include <memory>
#include <string>

namespace
{

// The contributed category that holds "SceneOpen", or null.
const ScriptFunctionCategory* FindSceneCategory()
{
    for (const ScriptFunctionCategory* category : GetRegisteredScriptFunctionCategories())
    {
        for (int32_t i = 0; i < category->count; ++i)
        {
            if (std::string(category->entries[i].name) == "SceneOpen")
                return category;
        }
    }
    return nullptr;
}

bool SceneSlotsFilled()
{
    const ScriptSceneHooks& hooks = GetScriptHostHooks().scene;
    return hooks.pushAgentScriptObject && hooks.getAgentName && hooks.getAgentDescription && hooks.getSceneName &&
           hooks.isSceneStalled;
}

bool SceneSlotsEmpty()
{
    const ScriptSceneHooks& hooks = GetScriptHostHooks().scene;
    return !hooks.pushAgentScriptObject && !hooks.getAgentName && !hooks.getAgentDescription && !hooks.getSceneName &&
           !hooks.isSceneStalled;
}

bool IsOpen(const Scene* scene)
{
    for (Scene* open = Scene::OpenScenes().GetHead(); open; open = LinkedList<Scene>::Next(open))
    {
        if (open == scene)
            return true;
    }
    return false;
}

} // namespace

TEST(SceneStepsTest, AStartedEngineHasTheSceneFunctionsInItsScriptState)
{
    ASSERT_FALSE(GameEngine::IsInitialized());
    ASSERT_EQ(FindSceneCategory(), nullptr) << "nothing is contributed before the engine starts";
    ASSERT_TRUE(SceneSlotsEmpty());

    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    EXPECT_TRUE(SceneSlotsFilled());
    const ScriptFunctionCategory* category = FindSceneCategory();
    ASSERT_NE(category, nullptr);
    ASSERT_NE(GetLuaState(), nullptr) << "initialisation boots scripting";
    for (int32_t i = 0; i < category->count; ++i)
    {
        const std::string name = category->entries[i].name;
        const DCArray<String> type = ScriptManager::ExecuteForResults(("return type(" + name + ")").c_str());
        ASSERT_EQ(type.GetSize(), 1) << name;
        EXPECT_STREQ(type[0].c_str(), "function") << name;
    }

    GameEngine::Shutdown();
    EXPECT_EQ(FindSceneCategory(), nullptr);
    EXPECT_TRUE(SceneSlotsEmpty());
}

TEST(SceneStepsTest, ShutdownWithScenesOpenRemovesThemWithTheirAgents)
{
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    const char* const names[] = {"steps_first.scene", "steps_second.scene"};
    const char* const agents[] = {"StepsHero", "StepsGuard"};
    for (int i = 0; i < 2; ++i)
    {
        auto* scene = new Scene();
        scene->SetName(names[i]);
        scene->AddAgentInfo(agents[i], Handle<PropertySet>());
        ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(names[i]), ResourceAddress::eScheme_Locator), scene,
                                      GetMetaClassDescription<Scene>());
        scene->StartAdd(false, false, String());
        ASSERT_TRUE(IsOpen(scene));
        ASSERT_NE(Agent::FindAgent(Symbol(agents[i])), nullptr);
    }

    GameEngine::Shutdown();
    EXPECT_EQ(Scene::OpenScenes().GetHead(), nullptr);
    for (const char* agent : agents)
        EXPECT_EQ(Agent::FindAgent(Symbol(agent)), nullptr) << agent;
    EXPECT_EQ(FindSceneCategory(), nullptr);
    EXPECT_TRUE(SceneSlotsEmpty());
    EXPECT_FALSE(GameEngine::IsInitialized());
}

// Every life also describes the scene handles again, with the stored form of locked ones.
TEST(SceneStepsTest, EveryLifeCountsSceneIdsFromTheSameStart)
{
    int32_t firstIds[2] = {};
    for (int32_t& firstId : firstIds)
    {
        ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
        MetaClassDescription* lock = FindMetaClassDescription(Symbol("HandleLock<Scene>"));
        ASSERT_NE(lock, nullptr);
        EXPECT_NE(lock->GetOperation(eMetaOpId_Serialize), nullptr);
        auto first = std::make_unique<Scene>();
        auto second = std::make_unique<Scene>();
        firstId = first->miSceneId;
        EXPECT_EQ(second->miSceneId, firstId + 1);
        second.reset();
        first.reset();
        GameEngine::Shutdown();
    }
    EXPECT_EQ(firstIds[1], firstIds[0]);
}

// Root motion reaches movers in a running engine, not only where a program starts the movement
// layer itself: every life fills the animation manager's mover routing and empties it at shutdown.
TEST(SceneStepsTest, EveryLifeRoutesRootMotionToMovers)
{
    const AnimationRoutingMoverHooks& mover = GetAnimationRoutingHooks().mover;
    ASSERT_EQ(mover.attachController, nullptr);
    for (int life = 0; life < 2; ++life)
    {
        ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
        EXPECT_NE(mover.attachController, nullptr) << "life " << life;
        EXPECT_NE(mover.addValue, nullptr) << "life " << life;
        GameEngine::Shutdown();
        EXPECT_EQ(mover.attachController, nullptr) << "life " << life;
        EXPECT_EQ(mover.addValue, nullptr) << "life " << life;
    }
}
