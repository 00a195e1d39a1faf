// What an open does around its scene for the caches: the objects of the scene's agents are asked to
// preload what they refer to, the effect cache ticks around the open request, and every open of a
// scene starts a new load generation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Node.h"
#include "scene/SceneOpenHooks.h"

using scenetest::SceneHolder;

namespace
{
std::vector<float> gPreloadPriorities;
std::vector<std::string> gEffectCacheTicks;

struct PreloadingObject
{
    int32_t mId = 0;
};
struct PlainObject
{
    int32_t mId = 0;
};

int32_t RecordPreload(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    gPreloadPriorities.push_back(static_cast<MetaOperationPreloadReferences*>(pUserData)->mPriority);
    return eMetaOp_Succeed;
}

void GivePreloadingObjectsTheirOperation()
{
    static MetaOperationDescription sOperation{eMetaOpId_PreloadReferences, &RecordPreload, nullptr};
    MetaClassDescription* type = GetMetaClassDescription<PreloadingObject>();
    if (type->GetOperation(eMetaOpId_PreloadReferences) == nullptr)
        type->AddOperation(&sOperation);
}

class ScenePreloadAgentObjectsTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        GivePreloadingObjectsTheirOperation();
        gPreloadPriorities.clear();
    }
};

// Each row: whether the scene is preloadable, and per agent of the scene how many objects of each
// kind it owns (an agent with -1 preloading objects has an info but was never created).
TEST_F(ScenePreloadAgentObjectsTest, OnlyObjectsOfCreatedAgentsWithAnOperationAreAsked)
{
    struct AgentRow
    {
        int32_t preloading;
        int32_t plain;
    };
    struct Case
    {
        const char* name;
        bool bPreloadable;
        std::vector<AgentRow> agents;
        size_t expectedCalls;
    };
    const Case cases[] = {
        {"one object of each kind", true, {{1, 1}}, 1},
        {"several agents", true, {{2, 0}, {0, 3}, {1, 1}}, 3},
        {"not preloadable", false, {{2, 1}}, 0},
        {"an info without an agent", true, {{-1, 0}, {1, 0}}, 1},
        {"no agents", true, {}, 0},
    };
    int32_t sceneNumber = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string sceneName = "preload_objects" + std::to_string(++sceneNumber) + ".scene";
        Scene* scene = mScenes.Make(sceneName.c_str());
        scene->mbPreloadReferences = c.bPreloadable;
        int32_t agentNumber = 0;
        for (const AgentRow& row : c.agents)
        {
            const std::string agentName = sceneName + "_agent" + std::to_string(++agentNumber);
            if (row.preloading < 0)
            {
                scene->AddAgentInfo(agentName.c_str(), Handle<PropertySet>());
                continue;
            }
            Agent* agent = SceneHolder::AddAgent(scene, agentName.c_str());
            ASSERT_NE(agent, nullptr);
            for (int32_t i = 0; i < row.preloading; ++i)
                agent->GetNode()->AddObjData(Symbol(("p" + std::to_string(i)).c_str()), new PreloadingObject{i});
            for (int32_t i = 0; i < row.plain; ++i)
                agent->GetNode()->AddObjData(Symbol(("q" + std::to_string(i)).c_str()), new PlainObject{i});
        }
        gPreloadPriorities.clear();
        scene->PreloadAgentObjects();
        EXPECT_EQ(gPreloadPriorities, std::vector<float>(c.expectedCalls, 1.0f));
    }
}

class SceneOpenCacheStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BootScripting(false, false);
        gEffectCacheTicks.clear();
        SceneOpenHooks& hooks = GetSceneOpenHooks();
        hooks.beginEffectCacheTick = [] { gEffectCacheTicks.push_back("begin"); };
        hooks.endEffectCacheTick = [] { gEffectCacheTicks.push_back("end"); };
        hooks.clearPendingSubtitles = [] { gEffectCacheTicks.push_back("subtitles"); };
    }
    void TearDown() override
    {
        Scene::RemoveAllScenes();
        for (const ResourceAddress& address : mAddresses)
            ObjCacheMgr::Get()->DropObjectByAddress(address);
        GetSceneOpenHooks() = SceneOpenHooks();
        ShutdownScripting();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
    }
    void AddCachedScene(const char* name)
    {
        auto* scene = new Scene();
        scene->SetName(name);
        scene->AddAgentInfo("Someone", Handle<PropertySet>());
        ObjCacheMgr::Get()->AddObject(scenetest::LocatorAddress(name), scene, GetMetaClassDescription<Scene>());
        mAddresses.push_back(scenetest::LocatorAddress(name));
    }

    std::vector<ResourceAddress> mAddresses;
};

// Each row: the scene the open asks for, whether it loads, and the steps seen.
TEST_F(SceneOpenCacheStepsTest, TheEffectCacheTicksAroundEveryOpenAndLoadedScenesStartAGeneration)
{
    AddCachedScene("cache_steps_first.scene");
    AddCachedScene("cache_steps_second.scene");
    struct Case
    {
        const char* scene;
        int32_t generationsAdded;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"cache_steps_first.scene", 1, {"begin", "subtitles", "end"}},
        {"cache_steps_missing.scene", 0, {"begin", "end"}},
        {"cache_steps_second.scene", 1, {"begin", "subtitles", "end"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scene);
        gEffectCacheTicks.clear();
        const int32_t generation = HandleObjectInfo::smCurrentPreloadBatch.load();
        Scene::RequestOpen(scenetest::LocatorAddress(c.scene), String(), 1000);
        Scene::UpdateAll(0.1f);
        EXPECT_EQ(gEffectCacheTicks, c.steps);
        EXPECT_EQ(HandleObjectInfo::smCurrentPreloadBatch.load() - generation, c.generationsAdded);
    }
    // Frames without an open request tick nothing.
    gEffectCacheTicks.clear();
    Scene::UpdateAll(0.1f);
    EXPECT_TRUE(gEffectCacheTicks.empty());
}
} // namespace
