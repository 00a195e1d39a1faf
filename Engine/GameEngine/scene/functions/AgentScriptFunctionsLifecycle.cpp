// Agents from scripts: creating, copying, finding, renaming, reordering, restoring and destroying
// them, and script callbacks on their destruction. A missing agent is no error by itself: the
// function gives its neutral result; only the functions that cannot do what they were asked for
// (nothing created, nothing found, no function given) report it.

#include "scene/functions/AgentScriptFunctions.h"

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "meta/MetaOperations.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/functions/AgentScriptArguments.h"
#include "scene/functions/SceneScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptError.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

namespace
{
constexpr float kAgentCreateDegreesToRadians = 0.017453292f;

// The Vector3 value at the index into `out`; texts and tables are not taken.
bool ReadVector3Value(lua_State* L, int index, Vector3& out)
{
    if (!IsVector3Userdata(L, index))
        return false;
    return GetVector3FromLuaCopy(L, index, out);
}

// The optional arguments of a create count only up to the argument count, and only in the
// combinations a script can give them: position alone; rotation and position; then the scene, the
// start-hidden flag and the transient flag.
int luaAgentCreate(lua_State* L)
{
    const int count = lua_gettop(L);
    String name;
    LuaReadText(L, 1, name);
    Handle<PropertySet> hProps;
    GetHandleFromLua(hProps, L, 2);
    Vector3 position;
    Quaternion rotation;
    Scene* scene = nullptr;
    bool bHidden = false;
    bool bTransient = true;
    if (count == 3)
    {
        ReadVector3Value(L, 3, position);
    }
    else if (count >= 4 && count <= 7)
    {
        Vector3 degrees;
        if (ReadVector3Value(L, 4, degrees))
            QuaternionFromEuler(rotation, degrees.x * kAgentCreateDegreesToRadians,
                                degrees.y * kAgentCreateDegreesToRadians, degrees.z * kAgentCreateDegreesToRadians);
        ReadVector3Value(L, 3, position);
        if (count >= 5)
            scene = GetSceneFromLua(L, 5);
        if (count >= 6)
            bHidden = LuaReadBool(L, 6);
        if (count == 7)
            bTransient = LuaReadBool(L, 7);
    }
    lua_settop(L, 0);
    if (!scene)
        scene = Scene::GetBottomScene();
    Agent* agent = nullptr;
    if (scene && hProps.GetObject())
        agent = scene->CreateAgent(name, hProps, position, rotation, bTransient, bHidden, nullptr);
    if (!agent)
        LogScriptError(L, "could not create agent \"%s\"", name.c_str());
    PushAgentToLua(L, agent);
    return 1;
}

// The naming function stays on the stack while the copy is made, so the stack is cleared after it.
int luaAgentDuplicate(lua_State* L)
{
    const int count = lua_gettop(L);
    String name;
    LuaReadText(L, 1, name);
    Agent* source = GetAgentFromLua(L, 2);
    Scene::DuplicateOptions options;
    options.mPrefix = name;
    options.mbCopyAttachments = count >= 3 && LuaReadBool(L, 3);
    const bool bAttachToParent = count >= 4 && LuaReadBool(L, 4);
    options.mbCopySceneProps = count >= 5 && LuaReadBool(L, 5);
    options.mbKeepAllClassSets = count >= 6 && LuaReadBool(L, 6);
    options.mbFollowReferences = count >= 7 && LuaReadBool(L, 7);
    Scene* scene = count >= 8 ? GetSceneFromLua(L, 8) : nullptr;
    if (count >= 9 && lua_isfunction(L, 9))
    {
        options.mpNamingState = L;
        options.mNamingFunctionIndex = 9;
    }
    Agent* copy = nullptr;
    if (source)
    {
        if (!scene)
            scene = source->GetScene();
        if (scene && bAttachToParent && scene == source->GetScene())
            options.mpTargetNode = source->GetNode()->mpParent;
        if (scene)
            copy = scene->DuplicateAgent(source, name, options);
    }
    lua_settop(L, 0);
    if (!copy)
        LogScriptError(L, "could not duplicate agent as \"%s\"", name.c_str());
    PushAgentToLua(L, copy);
    return 1;
}

int luaAgentDestroy(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    if (agent && agent->GetScene())
        agent->GetScene()->DestroyAgent(agent);
    return 0;
}

// Asks every object on the agent's node to request the resources it refers to; objects of types
// without the operation are passed over.
int luaAgentPreLoad(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    Node* node = agent ? agent->GetNode() : nullptr;
    if (!node)
        return 0;
    MetaOperationPreloadReferences options;
    for (ObjData* data = node->GetFirstObjData(); data; data = LinkedList<ObjData>::Next(data))
        PerformMetaOperation(data->mpObj, data->mpObjDescription, nullptr, eMetaOpId_PreloadReferences,
                             &MetaOperation_PreloadReferences_Default, &options);
    return 0;
}

// Without a mask everything is restored; a number below 2 restores the location, any other the
// visibility.
int luaAgentRestore(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    uint32_t mask = Scene::eCapture_All;
    if (!lua_isnoneornil(L, 2))
        mask = LuaReadNumber(L, 2) < 2.0f ? Scene::eCapture_Location : Scene::eCapture_Visibility;
    lua_settop(L, 0);
    if (agent && agent->GetScene())
        agent->GetScene()->RestoreAgent(agent, mask);
    return 0;
}

int luaAgentInsert(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Agent* before = GetAgentFromLua(L, 2);
    lua_settop(L, 0);
    if (agent && before && before->GetScene())
        before->GetScene()->MoveAgentInfoBefore(agent->GetName(), before->GetName());
    return 0;
}

// Name lookups: the global name index, or one scene's own agents. An empty name is not looked up.
Agent* FindScriptAgent(const Symbol& name, Scene* pScene, bool bInScene)
{
    if (name.IsEmpty())
        return nullptr;
    if (!bInScene)
        return Agent::FindAgent(name);
    return pScene ? FindAgentInScene(name, pScene, false) : nullptr;
}

int AgentFindCommon(lua_State* L, bool bInScene)
{
    const Symbol name = GetSymbolFromLua(L, 1);
    const String nameText = LuaNameText(L, 1);
    Scene* scene = bInScene ? GetSceneFromLua(L, 2) : nullptr;
    lua_settop(L, 0);
    Agent* agent = FindScriptAgent(name, scene, bInScene);
    if (!agent)
        LogScriptError(L, "no agent %s", nameText.c_str());
    PushAgentToLua(L, agent);
    return 1;
}

int luaAgentFind(lua_State* L)
{
    return AgentFindCommon(L, false);
}

int luaAgentFindInScene(lua_State* L)
{
    return AgentFindCommon(L, true);
}

int AgentExistsCommon(lua_State* L, bool bInScene)
{
    const Symbol name = GetSymbolFromLua(L, 1);
    Scene* scene = bInScene ? GetSceneFromLua(L, 2) : nullptr;
    lua_settop(L, 0);
    lua_pushboolean(L, FindScriptAgent(name, scene, bInScene) != nullptr);
    return 1;
}

int luaAgentExists(lua_State* L)
{
    return AgentExistsCommon(L, false);
}

int luaAgentExistsInScene(lua_State* L)
{
    return AgentExistsCommon(L, true);
}

// True, or nil (never false).
int luaAgentIsValid(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    if (agent)
        lua_pushboolean(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

int luaAgentIsReferenced(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    if (agent)
        lua_pushboolean(L, agent->mbReferenced);
    else
        lua_pushnil(L);
    return 1;
}

int luaAgentGetName(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    lua_pushstring(L, agent ? agent->GetName().c_str() : "");
    return 1;
}

// An agent without a scene keeps its name, and so does any agent given no text to take.
int luaAgentSetName(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    String name;
    const bool bHasName = LuaReadText(L, 2, name) && !name.empty();
    lua_settop(L, 0);
    if (!agent)
    {
        LogScriptError(L, "no agent to rename as \"%s\"", name.c_str());
        return 0;
    }
    if (!bHasName)
    {
        LogScriptError(L, "agent %s: no new name", agent->GetName().c_str());
        return 0;
    }
    if (agent->GetScene())
        agent->SetName(name);
    return 0;
}

int luaAgentGetScene(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    Scene* scene = agent ? agent->GetScene() : nullptr;
    if (scene)
        PushHandle(L, scene->GetSceneHandle());
    else
        lua_pushnil(L);
    return 1;
}

int luaAgentAddOnDestroyCallback(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    if (!lua_isfunction(L, 2))
        LogScriptError(L, "a destroy callback must be a function, got %s", luaL_typename(L, 2));
    else if (agent)
        agent->mDestroyCallbacks.AddLuaCallbackFromStack(L, 2);
    lua_settop(L, 0);
    return 0;
}

// In the order of the interface's list of the agents category.
const ScriptFunctionEntry kAgentLifecycleScriptFunctionEntries[] = {
    {"AgentAddOnDestroyCallback", &luaAgentAddOnDestroyCallback},
    {"AgentIsValid", &luaAgentIsValid},
    {"AgentIsReferenced", &luaAgentIsReferenced},
    {"AgentGetScene", &luaAgentGetScene},
    {"AgentRestore", &luaAgentRestore},
    {"AgentInsert", &luaAgentInsert},
    {"AgentSetName", &luaAgentSetName},
    {"AgentGetName", &luaAgentGetName},
    {"AgentExistsInScene", &luaAgentExistsInScene},
    {"AgentExists", &luaAgentExists},
    {"AgentFindInScene", &luaAgentFindInScene},
    {"AgentFind", &luaAgentFind},
    {"AgentPreLoad", &luaAgentPreLoad},
    {"AgentDestroy", &luaAgentDestroy},
    {"AgentDuplicate", &luaAgentDuplicate},
    {"AgentCreate", &luaAgentCreate},
};

const ScriptFunctionCategory kAgentLifecycleScriptFunctions = {
    3, nullptr, kAgentLifecycleScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kAgentLifecycleScriptFunctionEntries) /
                         sizeof(kAgentLifecycleScriptFunctionEntries[0]))};
} // namespace

void ContributeAgentLifecycleScriptFunctions()
{
    AddScriptFunctionContribution(kAgentLifecycleScriptFunctions);
}

void RemoveAgentLifecycleScriptFunctions()
{
    RemoveScriptFunctionContribution(kAgentLifecycleScriptFunctions);
}
