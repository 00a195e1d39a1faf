// What an open or an add does besides creating agents: the telemetry of an open, the calls into the
// subsystems that stop with the old scenes, the console line naming a scene that does not load, the
// preload of a scene's preload data, the effect cache's tick and the load generation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "core/diag/EventLog.h"
#include "core/diag/EventLogger.h"
#include "core/diag/EventLoggerEvent.h"
#include "core/thread/FrameTimer.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/preload/PreloadPackage.h"
#include "scene/SceneOpenHooks.h"
#include "script/host/ScriptManager.h"
#include "support/ConsoleCapture.h"

namespace
{
std::vector<std::string> gSceneHookCalls;

// Keeps the "Scene Open" and "Time" values of every delivered event.
class SceneOpenEventLog : public EventLog
{
public:
    int32_t OnEvent(EventLoggerEvent* event) override
    {
        if (const EventKeyGroup* open = event->FindKey(Symbol("Scene Open")))
        {
            mOpened.push_back(open->mpFirstValue->mSymbol);
            const EventKeyGroup* time = event->FindKey(Symbol("Time"));
            mTimeKinds.push_back(time ? time->mpFirstValue->mKind : -1);
        }
        return 1;
    }
    std::vector<uint64_t> mOpened;
    std::vector<int32_t> mTimeKinds;
};

class SceneOpenServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BootScripting(false, false);
        gSceneHookCalls.clear();
        mSavedHooks = GetSceneOpenHooks();
    }
    void TearDown() override
    {
        Scene::RemoveAllScenes();
        for (const ResourceAddress& address : mAddresses)
            ObjCacheMgr::Get()->DropObjectByAddress(address);
        // The hooks the layers' start installed stay for the tests after this one.
        GetSceneOpenHooks() = mSavedHooks;
        ShutdownScripting();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
    }
    SceneOpenHooks mSavedHooks;
    Scene* AddCachedScene(const char* name)
    {
        auto* scene = new Scene();
        scene->SetName(name);
        scene->AddAgentInfo("Someone", Handle<PropertySet>());
        Cache(name, scene, GetMetaClassDescription<Scene>());
        return scene;
    }
    // Cached as a load leaves it: touched in this frame.
    void Cache(const char* name, void* object, MetaClassDescription* type)
    {
        const HandleBase added = ObjCacheMgr::Get()->AddObject(scenetest::LocatorAddress(name), object, type);
        if (HandleObjectInfo* record = added.GetHandleObjectInfo())
            record->TouchFrame();
        mAddresses.push_back(scenetest::LocatorAddress(name));
    }
    // Preload data of the scene that lists one property set.
    void AddPreloadData(const char* sceneName, const char* listedName)
    {
        auto* data = new PreloadPackage::RuntimeDataScene();
        PreloadPackage::ResourceKey key;
        key.mResourceName = Symbol(listedName);
        key.mMetaClassDescriptionCrc = GetMetaClassDescription<PropertySet>()->mHash;
        data->mResources.Push(key);
        const std::string dataName = std::string(sceneName) + ".preloadpackagerts";
        Cache(dataName.c_str(), data, GetMetaClassDescription<PreloadPackage::RuntimeDataScene>());
    }

    std::vector<ResourceAddress> mAddresses;
};

TEST_F(SceneOpenServicesTest, OpeningAMissingSceneNamesItAndLeavesNoSceneOpen)
{
    Scene* open = AddCachedScene("services_old.scene");
    open->StartAdd(false, false, String());
    ConsoleCapture console;
    Scene::RequestOpen(scenetest::LocatorAddress("services_missing.scene"), String(), 1000, "services_missing.scene");
    Scene::UpdateAll(0.1f);
    EXPECT_FALSE(open->IsActive());
    EXPECT_TRUE(Scene::OpenScenes().IsEmpty());
    bool bNamed = false;
    for (const ConsoleCapture::Line& line : console.Lines())
        bNamed = bNamed || line.text.find("services_missing.scene") != std::string::npos;
    EXPECT_TRUE(bNamed);
}

TEST_F(SceneOpenServicesTest, AnOpenIsLoggedWithTheSceneItOpens)
{
    AddCachedScene("services_logged.scene");
    const bool bTelemetryWasUp = EventLogger::IsInitialized();
    if (!bTelemetryWasUp)
        EventLogger::Initialize();
    SceneOpenEventLog log;
    Scene::RequestOpen(scenetest::LocatorAddress("services_logged.scene"), String(), 1000);
    Scene::UpdateAll(0.1f);
    ASSERT_EQ(log.mOpened.size(), 1u);
    EXPECT_EQ(log.mOpened[0], Symbol("services_logged.scene").GetCRC());
    EXPECT_EQ(log.mTimeKinds[0], EventValue::eKind_Int);
    // A request that finds no scene logs nothing.
    Scene::RequestOpen(scenetest::LocatorAddress("services_absent.scene"), String(), 1000);
    Scene::UpdateAll(0.1f);
    EXPECT_EQ(log.mOpened.size(), 1u);
    if (!bTelemetryWasUp)
        EventLogger::Shutdown();
}

TEST_F(SceneOpenServicesTest, SubsystemsStopInOrderBeforeAnOpenAndWhenAllScenesGo)
{
    SceneOpenHooks& hooks = GetSceneOpenHooks();
    hooks.acting.deleteActingPaletteStatus = [] { gSceneHookCalls.push_back("acting"); };
    hooks.dialogs.stopDialogs = [] { gSceneHookCalls.push_back("dialogs"); };
    hooks.triggers.clearSelectableEntries = [] { gSceneHookCalls.push_back("selectables"); };
    hooks.physics.stopPhysicsMoves = [] { gSceneHookCalls.push_back("physics"); };
    hooks.subtitles.clearPendingSubtitles = [] { gSceneHookCalls.push_back("subtitles"); };
    AddCachedScene("services_hooks.scene");
    ASSERT_TRUE(ScriptManager::ExecuteForResults("function EngineOnSceneOpenFinished(h) end").GetSize() >= 0);

    struct Case
    {
        const char* name;
        bool bOpen;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"open", true, {"acting", "dialogs", "selectables", "physics", "subtitles"}},
        {"remove all", false, {"acting", "dialogs", "selectables", "physics"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gSceneHookCalls.clear();
        if (c.bOpen)
        {
            Scene::RequestOpen(scenetest::LocatorAddress("services_hooks.scene"), String(), 1000);
            Scene::UpdateAll(0.1f);
        }
        else
        {
            Scene::RemoveAllScenes();
        }
        EXPECT_EQ(gSceneHookCalls, c.calls);
    }
}

TEST_F(SceneOpenServicesTest, PreloadDataIsPreloadedWhenASceneOpensOrIsAdded)
{
    AddCachedScene("services_opened.scene");
    AddCachedScene("services_added.scene");
    AddCachedScene("services_bare.scene");
    // The open preloads blocking: what it lists is loaded already, so it is only touched.
    auto* loaded = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    Cache("services_listed_loaded.prop", loaded, GetMetaClassDescription<PropertySet>());
    AddPreloadData("services_opened.scene", "services_listed_loaded.prop");
    // A listed name of its own each run: a record made by a preload stays in the cache.
    static int sRun = 0;
    const std::string newName = "services_listed_new" + std::to_string(++sRun) + ".prop";
    AddPreloadData("services_added.scene", newName.c_str());
    HandleObjectInfo* loadedRecord =
        ObjCacheMgr::Get()->Find(scenetest::LocatorAddress("services_listed_loaded.prop")).GetHandleObjectInfo();
    ASSERT_NE(loadedRecord, nullptr);
    loadedRecord->mLastTouchedFrame = -7;

    ConsoleCapture console;
    Scene::RequestOpen(scenetest::LocatorAddress("services_opened.scene"), String(), 1000);
    Scene::UpdateAll(0.1f);
    EXPECT_NE(loadedRecord->mLastTouchedFrame, -7);
    EXPECT_FALSE(ObjCacheMgr::Get()->IsCached(scenetest::LocatorAddress(newName.c_str())));

    // An add names the preload data on the console and queues what it lists; a scene without
    // preload data is added silently.
    Scene::QueueAdd(scenetest::LocatorAddress("services_added.scene"), String(), 1000, false, false);
    Scene::QueueAdd(scenetest::LocatorAddress("services_bare.scene"), String(), 1000, false, false);
    Scene::UpdateAll(0.1f);
    EXPECT_TRUE(ObjCacheMgr::Get()->IsCached(scenetest::LocatorAddress(newName.c_str())));
    std::vector<std::string> preloading;
    for (const ConsoleCapture::Line& line : console.Lines())
    {
        if (line.text.rfind("Preloading", 0) == 0)
            preloading.push_back(line.text);
    }
    EXPECT_EQ(preloading, std::vector<std::string>{
                              "Preloading services_added.scene.preloadpackagerts for scene services_added.scene"});
}

// After an open with preload data the cache collects what went stale before the open and reports
// what stays; a scene queued to be added in the same frame is spared, however stale its record.
TEST_F(SceneOpenServicesTest, APreloadedOpenCollectsTheCacheButNotTheScenesQueuedToBeAdded)
{
    AddCachedScene("services_collecting.scene");
    AddCachedScene("services_plain.scene");
    Scene* queued = AddCachedScene("services_queued.scene");
    auto* listed = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    Cache("services_collect_listed.prop", listed, GetMetaClassDescription<PropertySet>());
    AddPreloadData("services_collecting.scene", "services_collect_listed.prop");
    Scene* stale = AddCachedScene("services_collect_stale.scene");
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    // Held, so that the records stay to be looked at when their objects go.
    const HandleBase staleHeld = cache->Find(scenetest::LocatorAddress("services_collect_stale.scene"));
    const HandleBase queuedHeld = cache->Find(scenetest::LocatorAddress("services_queued.scene"));
    HandleObjectInfo* staleRecord = staleHeld.GetHandleObjectInfo();
    HandleObjectInfo* queuedRecord = queuedHeld.GetHandleObjectInfo();
    ASSERT_NE(staleRecord, nullptr);
    ASSERT_NE(queuedRecord, nullptr);
    const auto makeStale = [](HandleObjectInfo* record) {
        record->mLastTouchedFrame = FrameTimer::GetFrameNumber() - 100;
        record->mPreloadBatch = HandleObjectInfo::smCurrentPreloadBatch.load() - 1;
    };

    // An open without preload data collects nothing.
    makeStale(staleRecord);
    Scene::RequestOpen(scenetest::LocatorAddress("services_plain.scene"), String(), 1000);
    Scene::UpdateAll(0.1f);
    EXPECT_EQ(staleRecord->GetHandleObjectPointer(), stale);

    makeStale(staleRecord);
    makeStale(queuedRecord);
    const int32_t queuedLocks = queuedRecord->GetLockCount();
    ConsoleCapture console;
    Scene::QueueAdd(scenetest::LocatorAddress("services_queued.scene"), String(), 1000, false, false);
    Scene::RequestOpen(scenetest::LocatorAddress("services_collecting.scene"), String(), 1000);
    Scene::UpdateAll(0.1f);
    EXPECT_FALSE(staleRecord->IsLoaded());
    ASSERT_EQ(queuedRecord->GetHandleObjectPointer(), queued);
    EXPECT_TRUE(queued->IsActive());
    EXPECT_EQ(queuedRecord->GetLockCount(), queuedLocks + 1) << "only the lock of the active scene stays";
    EXPECT_EQ(cache->Find(scenetest::LocatorAddress("services_collect_listed.prop"))
                  .GetHandleObjectInfo()
                  ->GetHandleObjectPointer(),
              listed);
    bool reported = false;
    for (const ConsoleCapture::Line& line : console.Lines())
        reported = reported || line.text.rfind("Total: ", 0) == 0;
    EXPECT_TRUE(reported);
}

// Each row: the scene the open asks for, how many load generations it starts, and the calls seen.
TEST_F(SceneOpenServicesTest, TheEffectCacheTicksAroundEveryOpenAndLoadedScenesStartAGeneration)
{
    SceneOpenHooks& hooks = GetSceneOpenHooks();
    hooks.effectCache.beginEffectCacheTick = [] { gSceneHookCalls.push_back("tick begins"); };
    hooks.effectCache.endEffectCacheTick = [] { gSceneHookCalls.push_back("tick ends"); };
    hooks.subtitles.clearPendingSubtitles = [] { gSceneHookCalls.push_back("subtitles"); };
    AddCachedScene("services_tick_first.scene");
    AddCachedScene("services_tick_second.scene");
    struct Case
    {
        const char* scene;
        int32_t generationsAdded;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"services_tick_first.scene", 1, {"tick begins", "subtitles", "tick ends"}},
        {"services_tick_missing.scene", 0, {"tick begins", "tick ends"}},
        {"services_tick_second.scene", 1, {"tick begins", "subtitles", "tick ends"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scene);
        gSceneHookCalls.clear();
        const int32_t generation = HandleObjectInfo::smCurrentPreloadBatch.load();
        Scene::RequestOpen(scenetest::LocatorAddress(c.scene), String(), 1000);
        Scene::UpdateAll(0.1f);
        EXPECT_EQ(gSceneHookCalls, c.calls);
        EXPECT_EQ(HandleObjectInfo::smCurrentPreloadBatch.load() - generation, c.generationsAdded);
    }
    // Frames without an open request tick nothing.
    gSceneHookCalls.clear();
    Scene::UpdateAll(0.1f);
    EXPECT_TRUE(gSceneHookCalls.empty());
}
} // namespace
