// The scene script functions: the requests they leave for the next scene update (addresses, call
// texts, priorities and flags), the pre-open hook, removals with their callbacks, and the switches
// of adding and preloading.

#include <gtest/gtest.h>

#include <string>

#include "../SceneTestSupport.h"
#include "lua.hpp"
#include "resources/ObjCacheMgr.h"
#include "resources/preload/PreloadPackage.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"
#include "script/host/ScriptObject.h"

namespace
{
ResourceAddress SceneScriptTestAddress(const char* name)
{
    return ResourceAddress(Symbol(name), ResourceAddress::eScheme_Locator);
}

// The first result of a chunk run on the booted state, "" when it has none.
std::string RunSceneScript(const char* text)
{
    DCArray<String> results = ScriptManager::ExecuteForResults(text);
    return results.GetSize() > 0 ? std::string(results[0].c_str()) : std::string();
}

class SceneScriptFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override { BootScripting(false, false); }
    void TearDown() override
    {
        Scene::UpdateAll(0.0f); // serves (and so empties) what a test left queued
        Scene::RemoveAllScenes();
        mScenes = scenetest::SceneHolder();
        Scene::SetAsyncAddSpeed(0.12f);
        Scene::SetAsyncRemoveSpeed(0.12f);
        PreloadPackage::SetSkipRenderResources(false);
        ShutdownScripting();
    }

    scenetest::SceneHolder mScenes;
};

TEST_F(SceneScriptFunctionsTest, OpenRequestsTheNamedSceneWithItsCallText)
{
    struct Case
    {
        const char* call;
        const char* scene;
        const char* script;
    };
    const Case cases[] = {
        {"SceneOpen('street')", "street.scene", "street()"},
        {"SceneOpen('street.old', 'Setup')", "street.scene", "Setup()"},
        {"SceneOpen('street', 'Setup(1)')", "street.scene", "Setup(1)"},
        {"SceneOpen('street', 'Setup', 'night')", "street.scene", "Setup(\"night\")"},
        {"SceneOpen('street', 'Setup(1)', 'night')", "street.scene", "Setup(1)(\"night\")"},
        {"SceneOpen('street', nil)", "street.scene", ""},
        {"SceneOpen('street', {})", "street.scene", ""},
        {"SceneOpen(42)", "42.scene", "42()"},
    };
    for (const Case& c : cases)
    {
        RunSceneScript(c.call);
        Scene::AddSceneInfo request;
        ASSERT_TRUE(Scene::GetOpenRequest(request)) << c.call;
        EXPECT_TRUE(request.mAddress == SceneScriptTestAddress(c.scene)) << c.call;
        EXPECT_EQ(std::string(request.mScript.c_str()), c.script) << c.call;
        EXPECT_EQ(request.mAgentPriority, 1000) << c.call;
    }
}

TEST_F(SceneScriptFunctionsTest, EveryOpenRunsThePreOpenHookAndTheLastRequestWins)
{
    RunSceneScript("seen = '' function EngineOnScenePreOpen(name) seen = seen .. name .. ';' end");
    RunSceneScript("SceneOpen('first') SceneOpen('second.x', 'Go')");
    EXPECT_EQ(RunSceneScript("return seen"), "first.scene;second.scene;");
    Scene::AddSceneInfo request;
    ASSERT_TRUE(Scene::GetOpenRequest(request));
    EXPECT_TRUE(request.mAddress == SceneScriptTestAddress("second.scene"));
    EXPECT_EQ(std::string(request.mScript.c_str()), "Go()");

    // A scene that does not load: the request still goes, and the update leaves no scene open.
    Scene* open = mScenes.Make("open.scene");
    open->StartAdd(false, false, String());
    Scene::UpdateAll(0.0f);
    EXPECT_FALSE(Scene::HasOpenRequest());
    EXPECT_TRUE(Scene::OpenScenes().IsEmpty());
}

TEST_F(SceneScriptFunctionsTest, AddsQueueTheirOptions)
{
    struct Case
    {
        const char* call;
        const char* script;
        int32_t agentPriority;
        bool bCallCallbacks;
        bool bAsync;
    };
    const Case cases[] = {
        {"SceneAdd('street')", "", 1000, true, false},
        {"SceneAdd('street', 'Setup', 'night')", "Setup(\"night\")", 1000, true, false},
        {"SceneAdd('street', nil, 'night')", "", 1000, true, false},
        {"SceneAddWithOptions('street', {agentPriority = -5, async = 1})", "", 1000, true, true},
        {"SceneAddWithOptions('street', {AgentPriority = 7, agentPriority = 12.9, callCallbacks = false})", "", 12,
         false, false},
        {"SceneAddWithOptions('street', {agentPriority = 'high', [1] = 3, [true] = 1}, 'Go')", "Go()", 1000, true,
         false},
        {"SceneAddWithOptions('street', 'not a table', 'Go', 'x')", "Go(\"x\")", 1000, true, false},
        {"SceneAddWithOptions('street')", "", 1000, true, false},
    };
    for (const Case& c : cases)
    {
        RunSceneScript(c.call);
        const std::vector<Scene::AddSceneInfo>& adds = Scene::GetQueuedAdds();
        ASSERT_EQ(adds.size(), 1u) << c.call;
        EXPECT_TRUE(adds[0].mAddress == SceneScriptTestAddress("street.scene")) << c.call;
        EXPECT_EQ(std::string(adds[0].mScript.c_str()), c.script) << c.call;
        EXPECT_EQ(adds[0].mAgentPriority, c.agentPriority) << c.call;
        EXPECT_EQ(adds[0].mbCallSetupCallbacks, c.bCallCallbacks) << c.call;
        EXPECT_EQ(adds[0].mbAsync, c.bAsync) << c.call;
        Scene::UpdateAll(0.0f); // the scene does not load: the request is dropped
        EXPECT_EQ(Scene::GetQueuedAddCount(), 0) << c.call;
    }

    // The same scene twice before the update is one request.
    RunSceneScript("SceneAdd('street') SceneAdd('street.scene', 'Again')");
    EXPECT_EQ(Scene::GetQueuedAddCount(), 1);
}

TEST_F(SceneScriptFunctionsTest, RemovalsQueueByNameAndKeepTheirCallback)
{
    RunSceneScript("SceneRemove('street', function() end) SceneRemoveAsync('alley.x') "
                   "SceneRemoveAsync('yard', function() return 7 end)");
    const std::vector<Scene::RemoveSceneInfo>& removes = Scene::GetQueuedRemoves();
    ASSERT_EQ(removes.size(), 3u);
    EXPECT_EQ(removes[0].mName, Symbol("street.scene"));
    EXPECT_FALSE(removes[0].mbAsync);
    EXPECT_EQ(removes[0].mCallbackRef, -1);
    EXPECT_EQ(removes[1].mName, Symbol("alley.scene"));
    EXPECT_TRUE(removes[1].mbAsync);
    EXPECT_EQ(removes[1].mCallbackRef, -1);
    EXPECT_TRUE(removes[2].mbAsync);
    ASSERT_GE(removes[2].mCallbackRef, 0);
    lua_State* L = GetScriptManagerState().mainState;
    lua_rawgeti(L, LUA_REGISTRYINDEX, removes[2].mCallbackRef);
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_pop(L, 1);
}

TEST_F(SceneScriptFunctionsTest, AnAsynchronousRemovalCallsBackOnceTheSceneIsGone)
{
    Scene* scene = mScenes.Make("leave.scene");
    scene->AddAgentInfo("Walker", Handle<PropertySet>());
    scene->StartAdd(false, false, String());
    RunSceneScript("removed = 0 SceneRemoveAsync('leave', function() removed = removed + 1 end)");
    for (int frame = 0; frame < 100 && (frame == 0 || !Scene::RemovingScenes().IsEmpty()); ++frame)
        Scene::UpdateAll(0.0f);
    EXPECT_FALSE(scene->IsActive());
    EXPECT_EQ(Agent::FindAgent(Symbol("Walker")), nullptr);
    EXPECT_EQ(RunSceneScript("return removed"), "1");
}

TEST_F(SceneScriptFunctionsTest, RemoveAllRemovesEveryOpenSceneAtOnce)
{
    mScenes.Make("one.scene")->StartAdd(false, false, String());
    mScenes.Make("two.scene")->StartAdd(false, false, String());
    ASSERT_EQ(Scene::OpenScenes().GetCount(), 2);
    RunSceneScript("SceneRemoveAll()");
    EXPECT_TRUE(Scene::OpenScenes().IsEmpty());
}

TEST_F(SceneScriptFunctionsTest, AsyncSpeedsAreClampedToAFraction)
{
    struct Case
    {
        const char* value;
        float expected;
    };
    const Case cases[] = {{"2", 0.999999f}, {"0.999999", 0.999999f}, {"0.5", 0.5f},
                          {"-1", 0.0f},     {"0/0", 0.0f},           {"'x'", 0.0f}};
    for (const Case& c : cases)
    {
        const std::string add = std::string("SceneSetAsyncAddSpeed(") + c.value + ")";
        const std::string remove = std::string("SceneSetAsyncRemoveSpeed(") + c.value + ")";
        Scene::SetAsyncAddSpeed(0.25f);
        Scene::SetAsyncRemoveSpeed(0.25f);
        RunSceneScript(add.c_str());
        EXPECT_FLOAT_EQ(Scene::GetAsyncAddSpeed(), c.expected) << c.value;
        EXPECT_FLOAT_EQ(Scene::GetAsyncRemoveSpeed(), 0.25f) << c.value;
        RunSceneScript(remove.c_str());
        EXPECT_FLOAT_EQ(Scene::GetAsyncRemoveSpeed(), c.expected) << c.value;
    }
}

TEST_F(SceneScriptFunctionsTest, SkipRenderResourcesSwitchTakesTheTruthOfItsArgument)
{
    const std::pair<const char*, bool> cases[] = {{"true", true}, {"nil", false}, {"0", true}, {"false", false}};
    for (const auto& [value, expected] : cases)
    {
        const std::string call = std::string("SceneSetSkipRenderResroucesDuringPreload(") + value + ")";
        RunSceneScript(call.c_str());
        EXPECT_EQ(PreloadPackage::GetSkipRenderResources(), expected) << value;
    }
    // Preparing to render leaves everything as it was.
    EXPECT_EQ(RunSceneScript("ScenePrepareToRender() return 'done'"), "done");
}
} // namespace

namespace
{
// Scenes in the object cache, open, each with one agent: what scene arguments name. Deleted and
// dropped from the cache when the test ends.
class SceneArgumentsTest : public SceneScriptFunctionsTest
{
protected:
    Scene* AddCachedScene(const char* name, const char* agent, int32_t agentPriority, bool bAsync = false)
    {
        auto* scene = new Scene();
        scene->SetName(name);
        scene->AddAgentInfo(agent, Handle<PropertySet>());
        scene->mAgentPriority = agentPriority;
        ObjCacheMgr::Get()->AddObject(SceneScriptTestAddress(name), scene, GetMetaClassDescription<Scene>());
        scene->StartAdd(false, bAsync, String());
        mCached.push_back(scene);
        return scene;
    }
    // Sets the global to the script object of the named agent.
    void BindAgentGlobal(const char* global, const char* agent)
    {
        lua_State* L = GetScriptManagerState().mainState;
        Agent* found = Agent::FindAgent(Symbol(agent));
        ASSERT_NE(found, nullptr);
        found->GetScriptObject()->PushToLua(L);
        lua_setglobal(L, global);
    }
    void TearDown() override
    {
        for (Scene* scene : mCached)
        {
            scene->FinishAsyncAdd();
            const ResourceAddress address = SceneScriptTestAddress(scene->GetName().c_str());
            scene->Delete();
            ObjCacheMgr::Get()->DropObjectByAddress(address);
        }
        SceneScriptFunctionsTest::TearDown();
    }

    std::vector<Scene*> mCached;
};

TEST_F(SceneArgumentsTest, AgentPriorityOfEveryKindOfSceneArgument)
{
    AddCachedScene("ranked.scene", "Walker", 7);
    BindAgentGlobal("walker", "Walker");
    struct Case
    {
        const char* call;
        const char* result;
    };
    const Case cases[] = {
        {"return SceneGetAgentPriority('ranked')", "7"},
        {"return SceneGetAgentPriority('ranked.scene')", "7"},
        {"return SceneGetAgentPriority(StringToSymbol('ranked.scene'))", "7"},
        {"return SceneGetAgentPriority(walker)", "7"},
        {"return SceneGetAgentPriority('absent')", "0"},
        {"return SceneGetAgentPriority(nil)", "0"},
        {"return SceneGetAgentPriority({})", "0"},
        {"return SceneGetAgentPriority()", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunSceneScript(c.call), c.result) << c.call;
}

TEST_F(SceneArgumentsTest, SetAgentPrioritiesChangesValidEntriesAndReordersAgents)
{
    Scene* low = AddCachedScene("low.scene", "Twin", 1);
    Scene* high = AddCachedScene("high.scene", "Twin", 2);
    Scene* pending = AddCachedScene("pending.scene", "Late", 3, true);
    ASSERT_EQ(Agent::FindAgent(Symbol("Twin"))->GetScene(), high);
    ASSERT_FALSE(pending->IsActive());
    BindAgentGlobal("twinOfHigh", "Twin");

    // A negative priority, a priority equal to the current one, a missing scene and a key that is no
    // scene change nothing; a non-table argument is ignored.
    RunSceneScript("SceneSetAgentPriorities({low = 10, [twinOfHigh] = -3, absent = 50, [1] = 4}) "
                   "SceneSetAgentPriorities('low') SceneSetAgentPriorities({pending = 3})");
    EXPECT_EQ(low->mAgentPriority, 10);
    EXPECT_EQ(high->mAgentPriority, 2);
    EXPECT_FALSE(pending->IsActive());
    EXPECT_EQ(Agent::FindAgent(Symbol("Twin"))->GetScene(), low);

    // A scene still being added over frames is finished before its priority changes.
    RunSceneScript("SceneSetAgentPriorities({[StringToSymbol('pending.scene')] = 20})");
    EXPECT_TRUE(pending->IsActive());
    EXPECT_EQ(pending->mAgentPriority, 20);
    EXPECT_NE(Agent::FindAgent(Symbol("Late")), nullptr);
}
} // namespace

namespace
{
TEST_F(SceneArgumentsTest, SetupCallbacksRunOnceForEveryLivingAgentInListOrder)
{
    Scene* scene = AddCachedScene("crowd.scene", "First", 5); // added without set-up callbacks
    scene->CreateAgentFromInfo(scene->AddAgentInfo("Second", Handle<PropertySet>()), false);
    scene->AddAgentInfo("Unborn", Handle<PropertySet>()); // an info without an agent
    RunSceneScript("seen = '' function OnSetupAgentForTest(agent) seen = seen .. tostring(agent) .. ';' end");
    const int ref = ScriptManager::RefGlobalFunction("OnSetupAgentForTest");
    ASSERT_GT(ref, 0);
    GetScriptManagerState().agentSetupCallbacks.Push(ref); // released when scripting shuts down
    ASSERT_EQ(RunSceneScript("return seen"), "");

    RunSceneScript("SceneCallOnAgentSetupCallbacks('absent') SceneCallOnAgentSetupCallbacks(nil)");
    EXPECT_EQ(RunSceneScript("return seen"), "");
    RunSceneScript("SceneCallOnAgentSetupCallbacks('crowd') SceneCallOnAgentSetupCallbacks('crowd')");
    BindAgentGlobal("first", "First");
    BindAgentGlobal("second", "Second");
    EXPECT_EQ(RunSceneScript("return seen == tostring(first) .. ';' .. tostring(second) .. ';'"), "true")
        << RunSceneScript("return seen");
}
} // namespace
