#include "scene/agent/Agent.h"

#include <climits>
#include <map>

#include "core/Assert.h"
#include "core/memory/ObjectPool.h"
#include "core/thread/ThreadContext.h"
#include "scene/Scene.h"
#include "scene/agent/AgentRegistry.h"
#include "script/host/ScriptObject.h"

namespace
{
constexpr const char* kAgentPoolTag = "Agent";
} // namespace

static_assert(ObjectFitsNamedPool<Agent>(NamedPool::Agent), "Agent outgrew the blocks of its pool");

void* Agent::operator new(size_t size) noexcept
{
    return ObjectPool::GetNamedPool(NamedPool::Agent)->Allocate(size, kAgentPoolTag);
}

void Agent::operator delete(void* pBlock)
{
    if (pBlock)
        ObjectPool::GetNamedPool(NamedPool::Agent)->Free(pBlock);
}

Agent::Agent()
{
    // The transient set is the agent's own: never a class set, never stored.
    mAgentTransientProps.mPropertyFlags.Set(0x80000);
}

Agent::~Agent()
{
    if (mpNode)
        mpNode->DeleteAllObjData();
    AgentRegistry& registry = AgentRegistry::Get();
    registry.mAllAgents.Remove(this);
    // A scene stepping through its pending agents moves past this one.
    if (mpScene && mpScene->mpCurrentAgent == this)
        mpScene->mpCurrentAgent = LinkedList<Agent, eAgentList_New>::Next(this);
    MoveToNewList(nullptr);
    registry.LeaveName(this);
    mhRuntimeProps.Clear();
    mhAgentProps.Clear();
    if (mpNode)
        mpNode->SetAgent(nullptr);
    mpNode = nullptr;
    mDestroyCallbacks.Clear();
}

Agent* Agent::Create(const String& name, Scene* pScene, bool bSetupCallbackFlag)
{
    ENGINE_ASSERT(IsMainThread());
    Agent* agent = new Agent();
    if (!agent)
        return nullptr;
    Ptr<Node> node = Node::Create();
    if (!node)
    {
        delete agent;
        return nullptr;
    }
    AgentRegistry& registry = AgentRegistry::Get();
    agent->mbSetupCallbackFlag = bSetupCallbackFlag;
    agent->mCreationIndex = ++registry.mCreationCount;
    registry.mAllAgents.AddTail(agent);
    agent->MoveToNewList(&registry.mNewAgents);
    agent->mName = name;
    agent->mNameSymbol = Symbol(name);
    agent->mpScene = pScene;
    agent->mpNode = node;
    node->SetAgent(agent);
    node->mName = agent->mNameSymbol;
    registry.JoinName(agent);
    return agent;
}

Agent* Agent::FindAgent(const Symbol& name)
{
    return AgentRegistry::Get().FindEntry(name);
}

LinkedList<Agent, eAgentList_All>& Agent::AllAgents()
{
    return AgentRegistry::Get().mAllAgents;
}

LinkedList<Agent, eAgentList_New>& Agent::NewAgents()
{
    return AgentRegistry::Get().mNewAgents;
}

Callbacks& Agent::AgentDestroyedCallbacks()
{
    return AgentRegistry::Get().mAgentDestroyedCallbacks;
}

void Agent::SetName(const String& newName)
{
    if (!mpScene)
    {
        Rename(newName);
        return;
    }
    if (Symbol(mpScene->GetName()) == mNameSymbol)
        mpScene->Rename(newName);
    else
        mpScene->RenameAgentInfo(mNameSymbol, newName);
}

void Agent::Rename(const String& newName)
{
    AgentRegistry& registry = AgentRegistry::Get();
    registry.LeaveName(this);
    const Symbol oldName = mNameSymbol;
    mName = newName;
    mNameSymbol = Symbol(newName);
    if (mpNode)
        mpNode->mName = mNameSymbol;
    registry.JoinName(this);
    RetargetAttachments(oldName);
}

void Agent::SetHidden(bool bHidden)
{
    if (mbHidden == bHidden)
        return;
    mbHidden = bHidden;
    // The scene's own agent carries the scene's visibility.
    if (mpScene && Symbol(mpScene->GetName()) == mNameSymbol)
        mpScene->SetHidden(bHidden);
}

void Agent::MoveToNewList(LinkedList<Agent, eAgentList_New>* pList)
{
    if (mpNewList)
        mpNewList->Remove(this);
    mpNewList = pList;
    if (pList)
        pList->AddTail(this);
}

Node* Agent::FindNodeAttachment(const Symbol& nodeName) const
{
    Node* root = mpNode.Get();
    if (!root || nodeName == Symbol() || root->mName == nodeName)
        return root;
    // The walk from the first child covers exactly the root's children and their subtrees.
    return root->mpFirstChild ? root->mpFirstChild->FindNode(nodeName) : nullptr;
}

Ptr<ScriptObject> Agent::GetScriptObject()
{
    return GetOrCreateScriptObject(this, GetMetaClassDescription<Agent>());
}

void Agent::SetPropertyHandles(const Handle<PropertySet>& hAgentProps, const Handle<PropertySet>& hRuntimeProps)
{
    mhAgentProps = hAgentProps;
    mhRuntimeProps = hRuntimeProps;
    if (PropertySet* agentProps = GetAgentProps())
        agentProps->mhRedirect = hRuntimeProps;
}

PropertySet* Agent::GetAgentProps() const
{
    return static_cast<PropertySet*>(mhAgentProps.GetObject());
}

PropertySet* Agent::GetRuntimeProps() const
{
    return static_cast<PropertySet*>(mhRuntimeProps.GetObject());
}

PropertySet* Agent::GetSceneProps() const
{
    return mpAgentInfo != nullptr ? &mpAgentInfo->mAgentSceneProps : nullptr;
}

void DestroyAgent(Ptr<Agent>& pAgent)
{
    Agent* agent = pAgent.Get();
    pAgent = nullptr;
    if (!agent)
        return;
    // Attachments of other agents move up to the root node's parent; the agent's own sub-nodes,
    // and everything when there is no parent, become roots. Then the root leaves its parent, even
    // when it is static.
    if (Node* node = agent->GetNode())
    {
        node->DetachChildren(true);
        node->Detach(true, true);
    }
    MetaClassDescription* type = GetMetaClassDescription<Agent>();
    Agent::AgentDestroyedCallbacks().Call(agent, type);
    agent->mDestroyCallbacks.Call(agent, type);
    if (Node* node = agent->GetNode())
        node->DeleteAllObjData();
    if (agent->mScriptLockCount > 0)
    {
        // No counted pointer may outlive the deletion: its release would touch the freed object.
        if (ScriptObject* object = FindScriptObject(agent).Get())
            DeleteScriptObject(object);
    }
    ReleaseAgentPropertySet(agent);
    // The scene's info no longer names a living agent.
    if (Scene::AgentInfo* info = agent->mpAgentInfo)
    {
        if (info->mpAgent.Get() == agent)
            info->mpAgent = nullptr;
    }
    delete agent;
}

Agent* FindAgentInScene(const Symbol& name, Scene* pScene, bool bFallback)
{
    if (pScene)
    {
        if (Scene::AgentInfo* info = pScene->FindAgentInfo(name))
            return info->mpAgent.Get();
    }
    return bFallback ? Agent::FindAgent(name) : nullptr;
}
