// Opening, adding and removing scenes: the request queues, the per-frame scene update, the creation
// of a scene's agents, and the add and remove state machines that spend a budgeted share of each
// frame.

#include <vector>

#include "core/diag/Diagnostics.h"
#include "core/diag/EngineClock.h"
#include "core/diag/EventLogger.h"
#include "core/thread/FrameTimer.h"
#include "lua.hpp"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/GlobalPrefs.h"
#include "resources/HandleLock.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "scene/SceneOpenHooks.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentPropertySets.h"
#include "scene/agent/AgentRegistry.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"
#include "script/host/ScriptObject.h"

namespace
{
// The states of an asynchronous add (0 to 4) and remove (5 to 7).
enum : int32_t
{
    eAsync_CreateAgents = 0,
    eAsync_CoreSetup = 1,
    eAsync_AllModules = 2,
    eAsync_SetupCallbacks = 3,
    eAsync_Added = 4,
    eAsync_ReleaseMaterials = 5,
    eAsync_DestroyAgents = 6,
    eAsync_Removed = 7,
};

constexpr float kWrappedTimePeriod = 21600.0f;
// Where the telemetry of a scene open says it comes from.
constexpr const char kSceneTelemetryFile[] = "Engine/GameEngine/Scene";
constexpr int32_t kSceneOpenTelemetryLine = 1003;
// The level of both values, and how each combines with an earlier value of its key.
constexpr int32_t kSceneOpenValueLevel = 10;
constexpr int32_t kSceneOpenTimeMode = 2;
constexpr int32_t kSceneOpenNameMode = 0;

struct SceneRequests
{
    bool mbOpenPending = false;
    ResourceAddress mOpenAddress;
    String mOpenScript;
    String mOpenName;
    int32_t mOpenPriority = 0;
    std::vector<Scene::AddSceneInfo> mAdds;
    std::vector<Scene::RemoveSceneInfo> mRemoves;
    LinkedList<Scene> mAdding;
    LinkedList<Scene> mRemoving;
    float mAddBudget = 0.12f;
    float mRemoveBudget = 0.12f;
    float mEngineTimeScale = 1.0f;
};

SceneRequests& Requests()
{
    static SceneRequests sRequests;
    return sRequests;
}

lua_State* MainState()
{
    return GetScriptManagerState().mainState;
}

// The loaded scene of an address in the object cache, or null.
Scene* LoadedScene(const ResourceAddress& address)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (!cache)
        return nullptr;
    // A scene not asked for before gets its record here and is loaded on demand below.
    HandleBase handle = cache->FindOrCreate(address, GetMetaClassDescription<Scene>());
    if (handle.GetTypeDescription() != GetMetaClassDescription<Scene>())
        return nullptr;
    Scene* scene = static_cast<Scene*>(handle.GetObject());
    if (scene && !scene->mpHandleObjectInfo)
        scene->SetSceneRecord(handle.GetHandleObjectInfo());
    return scene;
}

// Starts the global script function, when there is one, as a script thread with the scene's
// handle as its argument.
void StartSceneHook(const char* functionName, Scene* scene)
{
    lua_State* L = MainState();
    if (!L || !ScriptManager::IsGlobalFunction(functionName))
        return;
    int index = 0;
    if (!ScriptManager::PushGlobalFunction(functionName, index))
    {
        lua_settop(L, index - 1);
        return;
    }
    Ptr<ScriptObject> handle = GetHandleScriptObject(scene->mpHandleObjectInfo);
    if (handle)
        handle->PushToLua(L);
    else
        lua_pushnil(L);
    ScriptManager::CallFunction(L, index);
}

void RunSceneScript(const String& script)
{
    if (!script.empty() && MainState())
        ScriptManager::ExecuteForResults(script.c_str());
}

// Runs steps until the final state or until the budget (a share of the frame delta) is spent;
// always at least one step.
template <class Step>
void RunBudgeted(Scene* scene, float dt, float fraction, int32_t finalState, Step step)
{
    const double budget = static_cast<double>(dt) * static_cast<double>(fraction);
    const uint64_t start = GetPerformanceCounter();
    do
    {
        (scene->*step)();
        if (scene->mAsyncState == finalState)
            return;
    } while (ElapsedSecondsSince(start) < budget);
}

// Infos whose agent the scene creates itself as it opens: not transient, not brought by a
// referenced scene, and without an agent yet.
bool CreatesOwnAgent(Scene::AgentInfo& info)
{
    return !info.mpAgent && !Scene::IsTransient(info) && !info.mhReferencedScene.IsLoaded();
}

Agent* NextPending(Agent* agent)
{
    return LinkedList<Agent, eAgentList_New>::Next(agent);
}

// The requested scene's name as the script gave it, else its name's number.
String RequestedName(const SceneRequests& requests)
{
    if (!requests.mOpenName.empty())
        return requests.mOpenName;
    return String(requests.mOpenAddress.GetResourceName().AsString());
}

String PreloadDataText(const Scene* scene)
{
    return scene->GetName() + ".preloadpackagerts";
}

void RunSceneOpenHook(void (*hook)())
{
    if (hook)
        hook();
}

// After a preloaded open the object cache collects what the open left stale and reports its
// memory. The scenes queued to be added in this frame are locked meanwhile: they are about to be
// used, and a record only an address names would otherwise be taken.
void CollectAfterPreloadedOpen(const SceneRequests& requests, int32_t openFrames)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (!cache)
        return;
    std::vector<HandleLock<Scene>> queued;
    queued.reserve(requests.mAdds.size());
    for (const Scene::AddSceneInfo& add : requests.mAdds)
    {
        if (!cache->IsCached(add.mAddress))
            continue;
        HandleBase found = cache->Find(add.mAddress);
        queued.emplace_back(Handle<Scene>(found.GetHandleObjectInfo()));
    }
    cache->ReportMemory(openFrames, true);
}

// Opens the loaded scene of the open request: created, set up and live at once, then its scripts,
// the preload of its preload data and of what its agents' objects refer to, and a new load
// generation for what loads after it.
void OpenRequestedScene(Scene* scene, const SceneRequests& requests)
{
    EventLogger::BeginEvent(kSceneTelemetryFile, kSceneOpenTelemetryLine);
    EventLogger::AddValue(Symbol("Time"), static_cast<int64_t>(FrameTimer::GetGameClock()), kSceneOpenValueLevel,
                          kSceneOpenTimeMode);
    EventLogger::AddValue(Symbol("Scene Open"), requests.mOpenAddress.GetResourceName(), kSceneOpenValueLevel,
                          kSceneOpenNameMode);
    EventLogger::EndEvent();

    const int32_t openStartFrame = FrameTimer::GetFrameNumber();
    scene->mAgentPriority = requests.mOpenPriority;
    scene->mbCallSetupCallbacks = true;
    scene->mbAsync = false;
    scene->mbAgentSetupInProgress = false;
    scene->mAfterAddScript = String();
    if (!scene->mbActive)
    {
        scene->CreateAgentsFromInfos();
        scene->FinishOpen();
    }
    RunSceneScript(requests.mOpenScript);
    StartSceneHook("EngineOnSceneOpenFinished", scene);
    RunSceneOpenHook(GetSceneOpenHooks().subtitles.clearPendingSubtitles);
    PreloadPackage::RuntimeDataScene* data = scene->GetPreloadData().GetObject();
    if (data)
        data->Preload(0.0f, 0, false, true, false);
    scene->PreloadAgentObjects();
    // The frames of the open, its own included.
    if (data)
        CollectAfterPreloadedOpen(requests, FrameTimer::GetFrameNumber() - openStartFrame + 1);
    // What loads from here on belongs to the new scene's generation.
    HandleObjectInfo::smCurrentPreloadBatch.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// --- Requests -----------------------------------------------------------------------------------------

void Scene::RequestOpen(const ResourceAddress& address, const String& script, int32_t agentPriority, const String& name)
{
    SceneRequests& requests = Requests();
    requests.mbOpenPending = true;
    requests.mOpenName = name;
    requests.mOpenAddress = address;
    requests.mOpenScript = script;
    requests.mOpenPriority = agentPriority;
}

bool Scene::HasOpenRequest()
{
    return Requests().mbOpenPending;
}

void Scene::QueueAdd(const ResourceAddress& address, const String& script, int32_t agentPriority,
                     bool bCallSetupCallbacks, bool bAsync)
{
    for (const AddSceneInfo& queued : Requests().mAdds)
    {
        if (queued.mAddress == address)
            return;
    }
    Requests().mAdds.push_back({address, script, agentPriority, bCallSetupCallbacks, bAsync});
}

void Scene::QueueRemove(const Symbol& name, bool bAsync, int callbackRef)
{
    Requests().mRemoves.push_back({name, bAsync, callbackRef});
}

int32_t Scene::GetQueuedAddCount()
{
    return static_cast<int32_t>(Requests().mAdds.size());
}

bool Scene::GetOpenRequest(AddSceneInfo& out)
{
    const SceneRequests& requests = Requests();
    if (!requests.mbOpenPending)
        return false;
    out = AddSceneInfo{requests.mOpenAddress, requests.mOpenScript, requests.mOpenPriority, true, false};
    return true;
}

const std::vector<Scene::AddSceneInfo>& Scene::GetQueuedAdds()
{
    return Requests().mAdds;
}

const std::vector<Scene::RemoveSceneInfo>& Scene::GetQueuedRemoves()
{
    return Requests().mRemoves;
}

void Scene::SetEngineTimeScale(float scale)
{
    Requests().mEngineTimeScale = scale;
}

void Scene::SetAsyncAddSpeed(float fraction)
{
    Requests().mAddBudget = fraction;
}

void Scene::SetAsyncRemoveSpeed(float fraction)
{
    Requests().mRemoveBudget = fraction;
}

float Scene::GetAsyncAddSpeed()
{
    return Requests().mAddBudget;
}

float Scene::GetAsyncRemoveSpeed()
{
    return Requests().mRemoveBudget;
}

LinkedList<Scene>& Scene::AddingScenes()
{
    return Requests().mAdding;
}

LinkedList<Scene>& Scene::RemovingScenes()
{
    return Requests().mRemoving;
}

// --- The per-frame update -------------------------------------------------------------------------

void Scene::UpdateAll(float dt)
{
    SceneRequests& requests = Requests();
    for (Scene* scene = OpenScenes().GetHead(); scene; scene = LinkedList<Scene>::Next(scene))
        scene->mSceneTime += (scene->mbActive ? scene->mTimeScale : 0.0f) * requests.mEngineTimeScale * dt;
    for (Scene* scene = OpenScenes().GetHead(); scene;)
    {
        Scene* next = LinkedList<Scene>::Next(scene);
        scene->ProcessPendingAgentDeletes();
        scene = next;
    }

    // A pending open finishes every add and remove in this frame.
    do
    {
        for (Scene* scene = requests.mAdding.GetHead(); scene;)
        {
            Scene* next = LinkedList<Scene>::Next(scene);
            scene->UpdateAsyncAdd(dt);
            scene = next;
        }
    } while (requests.mbOpenPending && !requests.mAdding.IsEmpty());
    do
    {
        for (Scene* scene = requests.mRemoving.GetHead(); scene;)
        {
            Scene* next = LinkedList<Scene>::Next(scene);
            scene->UpdateAsyncRemove(dt);
            scene = next;
        }
    } while (requests.mbOpenPending && !requests.mRemoving.IsEmpty());

    for (Scene* scene = OpenScenes().GetHead(); scene; scene = LinkedList<Scene>::Next(scene))
    {
        scene->mWrappedTime += (scene->mbActive ? scene->mTimeScale : 0.0f) * dt;
        if (scene->mWrappedTime >= kWrappedTimePeriod)
            scene->mWrappedTime -= kWrappedTimePeriod;
    }

    // Opens and adds run scripts: without a script state only the removes are served.
    if (MainState() && requests.mbOpenPending)
    {
        StopSceneActivities(true);
        while (Scene* open = OpenScenes().GetHead())
            open->Delete();
        RunSceneOpenHook(GetSceneOpenHooks().effectCache.beginEffectCacheTick);
        if (Scene* scene = LoadedScene(requests.mOpenAddress))
            OpenRequestedScene(scene, requests);
        else
            EngineLog(LogLevel::Ordinary, nullptr, "SceneOpen: there is no scene %s: no scene is open\n",
                      RequestedName(requests).c_str());
        requests.mbOpenPending = false;
        requests.mOpenAddress = ResourceAddress();
        requests.mOpenScript = String();
        requests.mOpenName = String();
        RunSceneOpenHook(GetSceneOpenHooks().effectCache.endEffectCacheTick);
    }

    std::vector<AddSceneInfo> adds;
    if (MainState())
        adds.swap(requests.mAdds);
    for (const AddSceneInfo& add : adds)
    {
        Scene* scene = LoadedScene(add.mAddress);
        if (!scene)
            continue;
        if (!scene->mbActive)
        {
            scene->mAgentPriority = add.mAgentPriority;
            scene->StartAdd(add.mbCallSetupCallbacks, add.mbAsync, add.mScript);
            if (PreloadPackage::RuntimeDataScene* data = scene->GetPreloadData().GetObject())
            {
                EngineLog(LogLevel::Ordinary, nullptr, "Preloading %s for scene %s\n", PreloadDataText(scene).c_str(),
                          scene->GetName().c_str());
                data->Preload(0.0f, 0, false, false, true);
            }
            scene->PreloadAgentObjects();
        }
        if (!add.mbAsync)
            scene->OnAddFinished();
    }

    std::vector<RemoveSceneInfo> removes;
    removes.swap(requests.mRemoves);
    for (const RemoveSceneInfo& remove : removes)
    {
        Scene* scene = FindScene(remove.mName);
        if (scene && remove.mbAsync)
        {
            // The remove machine keeps the callback and releases it when the scene is gone.
            scene->StartAsyncRemove(remove.mCallbackRef);
            continue;
        }
        if (scene)
            scene->Delete();
        if (remove.mCallbackRef >= 0)
            ScriptManager::UnrefRegistry(remove.mCallbackRef);
    }
}

// --- Creating a scene's agents ----------------------------------------------------------------------

void Scene::CreateAgentsFromInfos()
{
    mbDeleting = false;
    const bool wasAsync = mbAsync;
    mbAsync = false;
    if (mpHandleObjectInfo)
    {
        mpHandleObjectInfo->ModifyRefCount(1);
        mpHandleObjectInfo->ModifyLockCount(1);
    }
    bool legacy = true;
    if (PropertySet* prefs = GetGlobalPrefs().GetObject())
    {
        if (const bool* value = prefs->GetKeyValue<bool>(PropertyKeys::LegacyChoreCameraLayers))
            legacy = *value;
    }
    SetLegacyChoreCameraLayers(legacy);
    FindOrCreateCameraLayer(mName, 0);
    if (AgentInfo* own = FindAgentInfo(Symbol(mName)))
    {
        if (!own->mpAgent)
            CreateAgentFromInfo(own, mbCallSetupCallbacks);
        mpSceneAgent = own->mpAgent;
    }
    ModifyReferenceLocks(1);
    // A copy: adding agents may reach scripts that change the references.
    const DCArray<HandleLock<Scene>> referenced = mReferencedScenes;
    for (int32_t i = 0; i < referenced.GetSize(); ++i)
        AddReferencedAgents(referenced[i]);
    if (wasAsync)
    {
        mAsyncState = eAsync_CreateAgents;
        mpNextAgentInfo = mAgentList.GetHead();
        JoinSceneList(Requests().mAdding);
    }
    else
    {
        for (AgentInfo* info = mAgentList.GetHead(); info; info = LinkedList<AgentInfo>::Next(info))
        {
            if (CreatesOwnAgent(*info))
                CreateAgentFromInfo(info, mbCallSetupCallbacks);
        }
    }
    mbAsync = wasAsync;
}

void Scene::StartAdd(bool bCallSetupCallbacks, bool bAsync, const String& script)
{
    mbCallSetupCallbacks = bCallSetupCallbacks;
    mbAsync = bAsync;
    mbAgentSetupInProgress = false;
    mAfterAddScript = script;
    if (mbActive)
        return;
    CreateAgentsFromInfos();
    if (!bAsync)
        FinishOpen();
}

void Scene::FinishOpen()
{
    InsertIntoOpenScenes();
    if (mbAsync)
    {
        BindAddedAgents();
        SortAgentsByPriority();
    }
    else
    {
        UpdateAgents();
    }
    FindLightGroup(Symbol("default"), true);
}

void Scene::BindAddedAgents()
{
    for (Agent* agent = mPendingAgents.GetHead(); agent; agent = NextPending(agent))
        agent->BindLocationCallback();
    for (Agent* agent = mPendingAgents.GetHead(); agent; agent = NextPending(agent))
        agent->AttachToLocationNode();
    while (Agent* agent = mPendingAgents.GetHead())
        agent->MoveToNewList(nullptr);
    PropertySet::ProcessModifiedSets();
    RunAgentsSetUpHook();
}

void Scene::OnAddFinished()
{
    if (!mAfterAddScript.empty())
    {
        const String script = mAfterAddScript;
        mAfterAddScript = String();
        RunSceneScript(script);
    }
    StartSceneHook("EngineOnSceneAddFinished", this);
}

// --- The add state machine ------------------------------------------------------------------------

void Scene::StepAsyncAdd()
{
    if (!mbAsync)
        return;
    // The scene's own agent is set up by UpdateAgents when the scene goes live.
    while (mpCurrentAgent && mpCurrentAgent == mpSceneAgent.Get() && mAsyncState >= eAsync_CoreSetup &&
           mAsyncState <= eAsync_SetupCallbacks)
        mpCurrentAgent = NextPending(mpCurrentAgent);
    switch (mAsyncState)
    {
    case eAsync_CreateAgents:
        if (!mpNextAgentInfo)
        {
            mAsyncState = eAsync_CoreSetup;
            mpCurrentAgent = mPendingAgents.GetHead();
            break;
        }
        if (CreatesOwnAgent(*mpNextAgentInfo))
        {
            if (Agent* agent = CreateAgentFromInfo(mpNextAgentInfo, mbCallSetupCallbacks))
            {
                agent->MoveToNewList(&mPendingAgents);
            }
        }
        mpNextAgentInfo = LinkedList<AgentInfo>::Next(mpNextAgentInfo);
        break;
    case eAsync_CoreSetup:
        if (!mpCurrentAgent)
        {
            mAsyncState = eAsync_AllModules;
            mpCurrentAgent = mPendingAgents.GetHead();
            break;
        }
        if (!mbAgentSetupInProgress)
        {
            mpCurrentAgent->PrepareSetup(mAgentSetupState);
            mbAgentSetupInProgress = true;
        }
        else if (mpCurrentAgent->StepSetup(mAgentSetupState))
        {
            mbAgentSetupInProgress = false;
            mpCurrentAgent = NextPending(mpCurrentAgent);
        }
        break;
    case eAsync_AllModules:
        if (!mpCurrentAgent)
        {
            mAsyncState = mbCallSetupCallbacks ? eAsync_SetupCallbacks : eAsync_Added;
            mpCurrentAgent = mPendingAgents.GetHead();
            break;
        }
        mpCurrentAgent->SetupAllModules();
        mpCurrentAgent = NextPending(mpCurrentAgent);
        break;
    case eAsync_SetupCallbacks:
        if (!mpCurrentAgent)
        {
            mAsyncState = eAsync_Added;
            break;
        }
        mpCurrentAgent->CallSetupCallbacks();
        mpCurrentAgent = NextPending(mpCurrentAgent);
        break;
    default: break;
    }
}

void Scene::UpdateAsyncAdd(float dt)
{
    RunBudgeted(this, dt, Requests().mAddBudget, eAsync_Added, &Scene::StepAsyncAdd);
    if (mAsyncState == eAsync_Added)
    {
        FinishOpen();
        OnAddFinished();
    }
}

void Scene::FinishAsyncAdd()
{
    if (!mbAsync || mbActive || mpSceneList != &Requests().mAdding)
        return;
    while (mAsyncState != eAsync_Added)
        StepAsyncAdd();
    FinishOpen();
    OnAddFinished();
}

// --- Removal ------------------------------------------------------------------------------------------

void Scene::StartAsyncRemove(int callbackRef)
{
    mbActive = false;
    JoinSceneList(Requests().mRemoving);
    mbAsync = true;
    while (Agent* agent = mPendingAgents.GetHead())
        agent->MoveToNewList(nullptr);
    mOnDeleteCallbackRef = callbackRef;
    for (AgentInfo* info = mAgentList.GetHead(); info; info = LinkedList<AgentInfo>::Next(info))
    {
        Agent* agent = info->mpAgent.Get();
        if (!agent)
            continue;
        AgentRegistry::Get().mAllAgents.Remove(agent);
        agent->MoveToNewList(&mPendingAgents);
    }
    SortAgentsByPriority();
    mpCurrentAgent = mPendingAgents.GetHead();
    mAsyncState = eAsync_ReleaseMaterials;
    miRemoveStep = 0;
}

void Scene::StepAsyncRemove()
{
    if (mAsyncState == eAsync_ReleaseMaterials)
    {
        if (!mpCurrentAgent)
        {
            mAsyncState = eAsync_DestroyAgents;
            mpCurrentAgent = mPendingAgents.GetHead();
            mpSceneAgent = nullptr;
            return;
        }
        // No mesh object holds material instances yet: each agent's release ends at once.
        ++miRemoveStep;
        mpCurrentAgent = NextPending(mpCurrentAgent);
        miRemoveStep = 0;
        return;
    }
    if (mAsyncState != eAsync_DestroyAgents)
        return;
    if (!mpCurrentAgent)
    {
        mAsyncState = eAsync_Removed;
        return;
    }
    Agent* agent = mpCurrentAgent;
    mpCurrentAgent = NextPending(agent);
    agent->MoveToNewList(nullptr);
    AgentInfo* info = InfoOf(agent);
    Ptr<Agent> doomed = agent;
    ::DestroyAgent(doomed);
    if (!info)
        return;
    ReleaseAgentRuntimeProps(*info, mSceneFlags.Test(0x1));
    if (info->mpAgent.Get() == agent)
        info->mpAgent = nullptr;
    if (IsTransient(*info))
        FreeAgentInfo(info);
}

void Scene::UpdateAsyncRemove(float dt)
{
    RunBudgeted(this, dt, Requests().mRemoveBudget, eAsync_Removed, &Scene::StepAsyncRemove);
    if (mAsyncState != eAsync_Removed)
        return;
    LeaveSceneList();
    // Active again for a moment, so that deleting releases the scene's hold on its record.
    mbActive = true;
    Delete();
}

void Scene::Delete()
{
    mbDeleting = true;
    mCameraChangeCallbacks.clear();
    PlaybackController::FlushDeleted();
    DeleteLightGroups();
    mbShadowLayersDirty = true;
    if (mbActive)
        ModifyReferenceLocks(-1);
    for (AgentInfo* info = mAgentList.GetHead(); info; info = LinkedList<AgentInfo>::Next(info))
    {
        if (info->mhReferencedScene.IsLoaded())
            RemoveReferenceParents(*info);
    }
    ProcessPendingAgentDeletes();
    mpSceneAgent = nullptr;
    for (AgentInfo* info = mAgentList.GetHead(); info;)
    {
        AgentInfo* next = LinkedList<AgentInfo>::Next(info);
        if (info->mpAgent)
        {
            Ptr<Agent> doomed = info->mpAgent;
            info->mpAgent = nullptr;
            ::DestroyAgent(doomed);
            ReleaseAgentRuntimeProps(*info, mSceneFlags.Test(0x1));
            if (IsTransient(*info))
                FreeAgentInfo(info);
        }
        info = next;
    }
    PropertySet::ProcessModifiedSets();
    if (mpSceneList == &OpenScenes())
        LeaveSceneList();
    DeleteCameraLayers();
    if (mbActive && mpHandleObjectInfo)
    {
        mpHandleObjectInfo->ModifyLockCount(-1);
        mpHandleObjectInfo->ModifyRefCount(-1);
    }
    mbActive = false;
    if (mOnDeleteCallbackRef >= 0)
    {
        if (lua_State* L = MainState())
        {
            const int top = lua_gettop(L);
            lua_rawgeti(L, LUA_REGISTRYINDEX, mOnDeleteCallbackRef);
            if (lua_isfunction(L, -1))
                ScriptManager::ProtectedCall(L, 0, 0);
            lua_settop(L, top);
        }
        ScriptManager::UnrefRegistry(mOnDeleteCallbackRef);
        mOnDeleteCallbackRef = -1;
    }
    mbHidden = false;
}

void Scene::RemoveAllScenes()
{
    StopSceneActivities(false);
    while (Scene* scene = OpenScenes().GetHead())
        scene->Delete();
}
