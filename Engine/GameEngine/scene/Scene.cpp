#include "scene/Scene.h"

#include "properties/EnginePropertyKeys.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "scene/SceneKeys.h"
#include "scene/SceneUniqueIds.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentPropertySets.h"
#include "scene/agent/AgentRegistry.h"
#include "scene/agent/LocationInfo.h"

namespace
{
LinkedList<Scene>& OpenSceneList()
{
    static LinkedList<Scene> sOpenScenes;
    return sOpenScenes;
}
} // namespace

Scene::Scene() : miSceneId(TakeSceneUniqueId()) {}

Scene::~Scene()
{
    mbDeleting = true;
    LeaveSceneList();
    // The walk-box keys' lock counts go with the scene.
    SetLockedWalkBoxes(mhWalkBoxes, Handle<WalkBoxes>());
    SetLockedWalkBoxes(mhFootstepWalkBoxes, Handle<WalkBoxes>());
    DeleteCameraLayers();
    DeleteLightGroups();
    while (AgentInfo* info = mAgentList.GetTail())
    {
        Ptr<Agent> agent = info->mpAgent;
        info->mpAgent = nullptr;
        ::DestroyAgent(agent);
        FreeAgentInfo(info);
    }
    // Agents that left their info (renamed away, or pending a remove) go with the scene as well:
    // none may outlive the scene it points at.
    while (Agent* pending = mPendingAgents.GetHead())
    {
        Ptr<Agent> doomed = pending;
        ::DestroyAgent(doomed);
    }
    for (Agent* agent = Agent::AllAgents().GetHead(); agent;)
    {
        Agent* next = LinkedList<Agent, eAgentList_All>::Next(agent);
        if (agent->GetScene() == this)
        {
            Ptr<Agent> doomed = agent;
            ::DestroyAgent(doomed);
        }
        agent = next;
    }
    // After the agents: their emitters hold buckets of the manager.
    DestroyParticleManager();
    SetSceneRecord(nullptr);
}

// --- Open scenes --------------------------------------------------------------------------------------

LinkedList<Scene>& Scene::OpenScenes()
{
    return OpenSceneList();
}

Scene* Scene::GetBottomScene()
{
    for (Scene* scene = OpenSceneList().GetHead(); scene; scene = LinkedList<Scene>::Next(scene))
    {
        if (!scene->mbHidden)
            return scene;
    }
    return nullptr;
}

Scene* Scene::FindScene(const Symbol& name)
{
    for (Scene* scene = OpenSceneList().GetHead(); scene; scene = LinkedList<Scene>::Next(scene))
    {
        if (Symbol(scene->mName) == name)
            return scene;
    }
    return nullptr;
}

void Scene::LeaveSceneList()
{
    if (mpSceneList)
        mpSceneList->Remove(this);
    mpSceneList = nullptr;
}

void Scene::JoinSceneList(LinkedList<Scene>& list)
{
    LeaveSceneList();
    list.AddTail(this);
    mpSceneList = &list;
}

void Scene::InsertIntoOpenScenes()
{
    LeaveSceneList();
    LinkedList<Scene>& list = OpenSceneList();
    Scene* before = list.GetHead();
    while (before && before->mRenderOrder <= mRenderOrder)
        before = LinkedList<Scene>::Next(before);
    list.InsertBefore(this, before);
    mpSceneList = &list;
    mbActive = true;
}

void Scene::RemoveFromOpenScenes()
{
    if (mpSceneList != &OpenSceneList())
        return;
    LeaveSceneList();
    mbActive = false;
}

void Scene::SetRenderOrder(int32_t order)
{
    mRenderOrder = order;
    if (mbActive)
        InsertIntoOpenScenes();
}

void Scene::SortAgentsByPriority()
{
    AgentRegistry::Get().SortByPriority();
}

// --- Agent infos ------------------------------------------------------------------------------------

Scene::AgentInfo* Scene::FindAgentInfo(const Symbol& name) const
{
    auto found = mAgentIndex.find(name.GetCRC());
    return found != mAgentIndex.end() ? found->second : nullptr;
}

Scene::AgentInfo* Scene::AddAgentInfo(const String& name, const Handle<PropertySet>& hClassProps)
{
    return CreateAgentInternal(name, hClassProps, Vector3(), Quaternion(), false, false);
}

Scene::AgentInfo* Scene::CreateAgentInternal(const String& name, const Handle<PropertySet>& hClassProps,
                                             const Vector3& position, const Quaternion& orientation, bool bTransient,
                                             bool bHidden, const IdleAgentRemap* pIdleRemap)
{
    if (name.empty())
        return nullptr;
    const Symbol symbol(name);
    const Transform placement(orientation, position);
    if (AgentInfo* existing = FindAgentInfo(symbol))
    {
        if (!bTransient)
            return existing;
        PropertySet& props = existing->mAgentSceneProps;
        LocationInfo location;
        if (const LocationInfo* current = props.GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo))
            location = *current;
        location.mInitialLocalTransform = placement;
        props.SetKeyValue(PropertyKeys::SceneLocationInfo, location);
        props.SetKeyValue(PropertyKeys::SceneTransient, true);
        SetAgentClassParents(props, hClassProps);
        return existing;
    }
    AgentInfo* info = AppendNewAgentInfo(name);
    if (!info)
        return nullptr;
    PropertySet& props = info->mAgentSceneProps;
    LocationInfo location;
    location.mInitialLocalTransform = placement;
    props.SetKeyValue(PropertyKeys::SceneLocationInfo, location);
    props.SetKeyValue(PropertyKeys::SceneTransient, bTransient);
    props.SetKeyValue(PropertyKeys::SceneStartVisibility, !bHidden);
    if (pIdleRemap && pIdleRemap->GetSize() > 0)
        props.SetKeyValue(PropertyKeys::IdleAgentRemap, *pIdleRemap);
    props.SetKeyValue(PropertyKeys::SceneQualitySettings, AgentQualitySettings());
    SetAgentClassParents(props, hClassProps);
    return info;
}

Agent* Scene::CreateAgent(const String& name, const Handle<PropertySet>& hClassProps, const Vector3& position,
                          const Quaternion& orientation, bool bTransient, bool bHidden,
                          const IdleAgentRemap* pIdleRemap)
{
    AgentInfo* info = CreateAgentInternal(name, hClassProps, position, orientation, bTransient, bHidden, pIdleRemap);
    if (!info)
        return nullptr;
    if (!info->mpAgent)
        CreateAgentFromInfo(info, true);
    UpdateAgents();
    return info->mpAgent.Get();
}

void Scene::RenameAgentInfo(const Symbol& oldName, const String& newName)
{
    AgentInfo* info = FindAgentInfo(oldName);
    if (!info)
        return;
    mAgentIndex.erase(info->mNameSymbol.GetCRC());
    info->mAgentName = newName;
    info->mNameSymbol = Symbol(newName);
    mAgentIndex[info->mNameSymbol.GetCRC()] = info;
    if (HandleObjectInfo* record = info->mhRuntimeProps.GetHandleObjectInfo())
    {
        if (ObjCacheMgr* cache = ObjCacheMgr::Get())
            cache->RenameObject(record->GetAddress(), RuntimePropertySetName(newName, mName));
    }
    if (Agent* agent = info->mpAgent.Get())
        agent->Rename(newName);
}

void Scene::Rename(const String& newName)
{
    RenameAgentInfo(Symbol(mName), newName);
    mName = newName;
}

void Scene::MoveAgentInfoBefore(const String& name, const String& before)
{
    AgentInfo* info = FindAgentInfo(Symbol(name));
    AgentInfo* target = nullptr;
    for (AgentInfo* other = mAgentList.GetHead(); other; other = LinkedList<AgentInfo>::Next(other))
    {
        if (other->mAgentName == before)
        {
            target = other;
            break;
        }
    }
    if (!info || !target || info == target)
        return;
    mAgentList.Remove(info);
    mAgentList.InsertBefore(info, target);
}

Scene::AgentInfo* Scene::AppendNewAgentInfo(const String& name)
{
    AgentInfo* info = new (std::nothrow) AgentInfo();
    if (!info)
        return nullptr;
    info->mAgentName = name;
    info->mNameSymbol = Symbol(name);
    mAgentList.AddTail(info);
    mAgentIndex[info->mNameSymbol.GetCRC()] = info;
    return info;
}

void Scene::FreeAgentInfo(AgentInfo* pInfo)
{
    mAgentList.Remove(pInfo);
    auto indexed = mAgentIndex.find(pInfo->mNameSymbol.GetCRC());
    if (indexed != mAgentIndex.end() && indexed->second == pInfo)
        mAgentIndex.erase(indexed);
    if (Agent* agent = pInfo->mpAgent.Get())
    {
        if (agent->mpAgentInfo == pInfo)
            agent->mpAgentInfo = nullptr;
    }
    delete pInfo;
}

Scene::AgentInfo* Scene::InfoOf(Agent* pAgent) const
{
    // Only infos of this scene: an agent of another scene is looked up by its name here.
    if (pAgent->mpAgentInfo && pAgent->GetScene() == this)
        return pAgent->mpAgentInfo;
    return FindAgentInfo(pAgent->GetNameSymbol());
}

bool Scene::IsTransient(AgentInfo& info)
{
    const bool* transient = info.mAgentSceneProps.GetKeyValue<bool>(PropertyKeys::SceneTransient);
    return transient && *transient;
}

void Scene::CallOnAgentSetupCallbacks()
{
    for (AgentInfo* info = mAgentList.GetHead(); info; info = LinkedList<AgentInfo>::Next(info))
    {
        if (Agent* agent = info->mpAgent.Get())
            agent->CallLuaSetup();
    }
}

Agent* Scene::GetSceneAgent() const
{
    AgentInfo* info = FindAgentInfo(Symbol(mName));
    return info ? info->mpAgent.Get() : nullptr;
}

Agent* Scene::CreateAgentFromInfo(AgentInfo* pInfo, bool bSetupCallbackFlag)
{
    if (!pInfo || pInfo->mpAgent)
        return nullptr;
    Agent* agent = Agent::Create(pInfo->mAgentName, this, bSetupCallbackFlag);
    if (!agent)
        return nullptr;
    pInfo->mpAgent = agent;
    agent->mpAgentInfo = pInfo;
    pInfo->mAgentSceneProps.mPropertyFlags.Set(kAgentScenePropsFlag);

    // The agent is named after its info, so both sets share the info's name.
    const AgentSetNames setNames = AgentSetNamesOf(pInfo->mAgentName, mName);
    Handle<PropertySet> hAgentProps = CreateAgentPropertySet(setNames.mAgentProps);
    if (PropertySet* agentProps = hAgentProps.GetObject())
        agentProps->AddParent(agent->mAgentTransientProps.GetHandle(), false, false, false, false);

    if (!pInfo->mhRuntimeProps.IsLoaded())
        pInfo->mhRuntimeProps = GetOrCreateCachePropertySet(setNames.mRuntimeProps);
    PropertySet* runtime = pInfo->mhRuntimeProps.GetObject();
    if (runtime)
    {
        runtime->ClearParents(0);
        agent->mAgentTransientProps.AddParent(pInfo->mhRuntimeProps, false, false, false, false);
        runtime->AddParent(pInfo->mAgentSceneProps.GetHandle(), false, false, false, false);
    }
    if (pInfo->mhReferencedScene.IsLoaded())
    {
        AddReferenceParents(*pInfo);
        agent->mbReferenced = true;
    }
    ConvertOlderPlacementKeys(*pInfo);
    if (runtime)
    {
        const bool* transient = pInfo->mAgentSceneProps.GetKeyValue<bool>(PropertyKeys::SceneTransient);
        if (mSceneFlags.Test(0x1) || (transient && *transient))
            runtime->mPropertyFlags.Set(PropertySet::ePropFlag_DontSaveInSaveGames);
    }
    agent->SetPropertyHandles(hAgentProps, pInfo->mhRuntimeProps);

    if (runtime && !agent->GetNode()->IsStatic())
    {
        if (const LocationInfo* location = runtime->GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo))
        {
            agent->GetNode()->mLocalXform = location->mInitialLocalTransform;
            agent->GetNode()->Invalidate();
        }
    }
    return agent;
}

// --- Deferred destruction -------------------------------------------------------------------------------

void Scene::DestroyAgent(Agent* pAgent)
{
    if (mbDeleting || !pAgent)
        return;
    for (const WeakPtr<Agent>& queued : mPendingAgentDeletes)
    {
        if (queued.Get() == pAgent)
            return;
    }
    mPendingAgentDeletes.emplace_back(pAgent);
}

void Scene::ProcessPendingAgentDeletes()
{
    std::vector<WeakPtr<Agent>> pending;
    pending.swap(mPendingAgentDeletes);
    for (const WeakPtr<Agent>& queued : pending)
    {
        Agent* agent = queued.Get();
        if (!agent)
            continue;
        AgentInfo* info = InfoOf(agent);
        if (!info)
            continue;
        if (info->mpAgent)
        {
            Ptr<Agent> doomed = info->mpAgent;
            info->mpAgent = nullptr;
            ::DestroyAgent(doomed);
            ReleaseAgentRuntimeProps(*info, mSceneFlags.Test(0x1));
        }
        FreeAgentInfo(info);
    }
}
