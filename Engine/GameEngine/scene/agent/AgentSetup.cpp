// The set-up of new agents, their visibility and their placement through "Scene: Location Info".

#include <vector>

#include "core/jobs/CallbackQueues.h"
#include "core/object/FunctionBase.h"
#include "core/object/HookSlot.h"
#include "lua.hpp"
#include "properties/EnginePropertyKeys.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentPlacementHook.h"
#include "scene/agent/AgentPropertySets.h"
#include "scene/agent/AgentRegistry.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"
#include "script/host/ScriptObject.h"

namespace
{
// A rotation component may differ by this much, a translation by less than the square root of
// the second, before a location change moves a node that is already in place.
constexpr float kLocationRotationTolerance = 0.001f;
constexpr float kLocationTranslationTolerance = 1e-12f;

bool DiffersFrom(const Transform& a, const Transform& b)
{
    const float rotation[4] = {a.mRot.x - b.mRot.x, a.mRot.y - b.mRot.y, a.mRot.z - b.mRot.z, a.mRot.w - b.mRot.w};
    for (float d : rotation)
    {
        if (d > kLocationRotationTolerance || d < -kLocationRotationTolerance)
            return true;
    }
    return (a.mTrans - b.mTrans).LengthSquared() >= kLocationTranslationTolerance;
}

// Names the renamed agent in a location value that attaches to it; false when there is none.
bool RetargetLocation(PropertySet* set, bool bLocalOnly, const Agent& target, const Symbol& oldName)
{
    PropertySet::KeyInfo* info =
        set ? set->FindKeyInfo(PropertyKeys::SceneLocationInfo,
                               bLocalOnly ? PropertySet::eFind_Local : PropertySet::eFind_WithParents)
            : nullptr;
    if (!info || info->mValue.GetType() != GetMetaClassDescription<LocationInfo>())
        return false;
    LocationInfo value = *static_cast<const LocationInfo*>(info->mValue.GetValuePtr());
    value.mAttachmentAgent = target.GetName();
    if (value.mAttachmentNode == oldName)
        value.mAttachmentNode = target.GetNameSymbol();
    set->SetKeyValue(PropertyKeys::SceneLocationInfo, value);
    return true;
}

} // namespace

void Agent::RetargetAttachments(const Symbol& oldName)
{
    Node* root = GetNode();
    if (!root)
        return;
    // The agent's own nodes below its root (its joints among them) carry the attachments too.
    std::vector<Node*> pending;
    for (Node* child = root->mpFirstChild; child; child = child->mpNextSibling)
        pending.push_back(child);
    while (!pending.empty())
    {
        Node* node = pending.back();
        pending.pop_back();
        Agent* owner = node->GetAgent();
        if (owner && owner != this)
        {
            if (owner->mpAgentInfo)
                RetargetLocation(&owner->mpAgentInfo->mAgentSceneProps, false, *this, oldName);
            RetargetLocation(owner->GetRuntimeProps(), true, *this, oldName);
            continue;
        }
        for (Node* child = node->mpFirstChild; child; child = child->mpNextSibling)
            pending.push_back(child);
    }
}

void Agent::BindLocationCallback()
{
    PropertySet* agentProps = GetAgentProps();
    if (!agentProps)
        return;
    MethodOptimizedImpl<Agent, const LocationInfo&> pattern(this, &Agent::OnLocationInfoChanged);
    agentProps->RemoveKeyCallback(PropertyKeys::SceneLocationInfo, &pattern);
    agentProps->AddKeyCallback(PropertyKeys::SceneLocationInfo,
                               NewMethodDelegate<Agent, const LocationInfo&>(this, &Agent::OnLocationInfoChanged));
}

void Agent::AttachToLocationNode()
{
    PropertySet* runtime = GetRuntimeProps();
    const LocationInfo* location =
        runtime ? runtime->GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo) : nullptr;
    if (Node* target = location ? location->GetAttachedNode(mpScene) : nullptr)
        GetNode()->SetParent(target, false);
}

void Agent::InitRuntimeVisible()
{
    PropertySet* runtime = GetRuntimeProps();
    if (!runtime || runtime->ExistKey(PropertyKeys::RuntimeVisible, true))
        return;
    bool visible = true;
    FindBoolKeyDepthFirst(runtime, PropertyKeys::SceneStartVisibility, &visible);
    runtime->SetKeyValue(PropertyKeys::RuntimeVisible, visible);
}

void Agent::SetupCore(bool bIncremental, AgentSetupState* pState)
{
    InitRuntimeVisible();
    if (PropertySet* agentProps = GetAgentProps())
    {
        MethodOptimizedImpl<Agent, bool> pattern(this, &Agent::OnRuntimeVisibleChanged);
        if (!agentProps->HasKeyCallback(PropertyKeys::RuntimeVisible, &pattern))
            agentProps->AddKeyCallback(PropertyKeys::RuntimeVisible,
                                       NewMethodDelegate<Agent, bool>(this, &Agent::OnRuntimeVisibleChanged));
        agentProps->CallAllCallbacks(this);
    }
    if (!bIncremental)
    {
        SetupAgentModulesFully(this);
        if (mbSetupCallbackFlag)
        {
            mbSetupCallbackFlag = false;
            CallLuaSetup();
        }
        return;
    }
    if (pState)
        pState->Reset();
    SetupAgentModules(this);
}

bool Agent::StepSetup(AgentSetupState& state)
{
    return StepRenderableSetup(this, state);
}

void Agent::SetupAllModules()
{
    SetupAllAgentModules(this);
}

void Agent::CallSetupCallbacks()
{
    if (!mbSetupCallbackFlag)
        return;
    mbSetupCallbackFlag = false;
    CallLuaSetup();
}

void Agent::CallLuaSetup()
{
    ScriptManagerState& scripts = GetScriptManagerState();
    lua_State* L = scripts.mainState;
    if (mbSetupCallbackFlag || !mpScene || !L)
        return;
    mbSetupCallbackFlag = true;
    // Copied: a callback may run another script file, which adds to the list.
    std::vector<int32_t> refs;
    for (int32_t i = 0; i < scripts.agentSetupCallbacks.GetSize(); ++i)
        refs.push_back(scripts.agentSetupCallbacks[i]);
    for (int32_t ref : refs)
    {
        // Entries of files without a set-up function, and nil registrations, hold no function.
        if (ref < 0)
            continue;
        const int top = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        Ptr<ScriptObject> object = GetScriptObject();
        if (object)
            object->PushToLua(L);
        else
            lua_pushnil(L);
        ScriptManager::ProtectedCallMultRet(L, top + 1);
        lua_settop(L, top);
    }
}

void Agent::OnRuntimeVisibleChanged(bool bVisible)
{
    SetHidden(!bVisible);
}

void Agent::OnLocationInfoChanged(const LocationInfo& value)
{
    Node* node = GetNode();
    if (!node)
        return;
    Node* target = value.GetAttachedNode(mpScene);
    if (target && node->mpParent == target)
    {
        if (!DiffersFrom(value.mInitialLocalTransform, node->mLocalXform) || node->IsStatic())
            return;
        node->mLocalXform = value.mInitialLocalTransform;
        node->Invalidate();
        CallAgentPlacedHook(this);
        return;
    }
    if (target)
        node->SetParent(target, false);
    else
        node->Detach(false);
    if (node->IsStatic())
        return;
    node->mLocalXform = value.mInitialLocalTransform;
    node->Invalidate();
    CallAgentPlacedHook(this);
}

void Agent::AttachToNode(Node* pTarget, bool bKeepWorld)
{
    PropertySet* runtime = GetRuntimeProps();
    if (!runtime)
        return;
    LocationInfo value;
    if (const LocationInfo* current = runtime->GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo))
        value = *current;
    Agent* targetAgent = pTarget ? pTarget->GetAgent() : nullptr;
    value.mAttachmentAgent = targetAgent ? targetAgent->GetName() : String();
    value.mAttachmentNode = pTarget ? pTarget->mName : Symbol();
    if (bKeepWorld)
    {
        const Transform world = GetNode()->GetGlobalTransform();
        value.mInitialLocalTransform = pTarget ? Transform::Relative(world, pTarget->GetGlobalTransform())
                                               : Transform::Relative(world, Transform());
    }
    runtime->SetKeyValue(PropertyKeys::SceneLocationInfo, value);
    runtime->CallPendingKeyCallbacks(true);
}

void Agent::SetHiddenRecursive(bool bHidden, Node* pStart)
{
    Node* start = pStart ? pStart : GetNode();
    if (!start)
        return;
    for (Node* child = start->mpFirstChild; child; child = child->mpNextSibling)
    {
        Agent* owner = child->GetAgent();
        if (owner && owner != this)
        {
            if (owner->mbHidden != bHidden)
            {
                owner->SetHidden(bHidden);
                if (PropertySet* runtime = owner->GetRuntimeProps())
                    runtime->SetKeyValue(PropertyKeys::RuntimeVisible, !bHidden);
            }
            owner->SetHiddenRecursive(bHidden, owner->GetNode());
        }
        else
        {
            SetHiddenRecursive(bHidden, child);
        }
    }
}

namespace
{
HookSlot<void (*)()> gAgentsSetUpHook;
} // namespace

void SetAgentsSetUpHook(void (*hook)())
{
    gAgentsSetUpHook.Set(hook);
}

void RunAgentsSetUpHook()
{
    if (void (*hook)() = gAgentsSetUpHook.Get())
        hook();
}

void UpdateAgents()
{
    AgentRegistry& registry = AgentRegistry::Get();
    if (registry.mbUpdatingAgents || registry.mNewAgents.IsEmpty())
        return;
    registry.mbUpdatingAgents = true;
    for (Agent* agent = registry.mNewAgents.GetHead(); agent; agent = LinkedList<Agent, eAgentList_New>::Next(agent))
        agent->InitRuntimeVisible();

    std::vector<Agent*> setUp;
    for (Agent* agent = registry.mNewAgents.GetHead(); agent;)
    {
        Agent* next = LinkedList<Agent, eAgentList_New>::Next(agent);
        Scene* scene = agent->GetScene();
        if (scene && !scene->KeepsAgentsOutOfIndex())
        {
            agent->SetupCore(false, nullptr);
            agent->MoveToNewList(nullptr);
            setUp.push_back(agent);
        }
        if (CallbackQueues* queues = GetCallbackQueues())
            queues->Drain(0);
        agent->BindLocationCallback();
        agent = next;
    }

    for (Agent* agent : setUp)
        agent->AttachToLocationNode();
    PropertySet::ProcessModifiedSets();
    registry.mbUpdatingAgents = false;
    RunAgentsSetUpHook();
}
