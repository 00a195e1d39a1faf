// A scene's agent records from scripts. A record is what the scene creates (or restores) an agent
// from: values written here take effect then, never on an agent that exists already. A missing
// scene, record or resource writes nothing and gives nil where a result is due.

#include "scene/functions/SceneRecordScriptFunctions.h"

#include "containers/Set.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/LocationInfo.h"
#include "scene/functions/AgentScriptArguments.h"
#include "scene/functions/SceneScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

namespace
{
const Symbol kSceneRenderPriorityKey("Scene Render Priority");

// The record named by the text at the index; null without scene, text or record.
SceneAgentInfo* RecordByNameArgument(lua_State* L, Scene* scene, int index)
{
    String name;
    if (!scene || !LuaReadText(L, index, name))
        return nullptr;
    return scene->FindAgentInfo(Symbol(name));
}

// The record of a name, or of an agent's script object (by the agent's name).
SceneAgentInfo* RecordByNameOrAgentArgument(lua_State* L, Scene* scene, int index)
{
    if (!scene)
        return nullptr;
    if (LuaIsString(L, index))
        return RecordByNameArgument(L, scene, index);
    if (!IsScriptObjectTable(L, index))
        return nullptr;
    Agent* agent = GetAgentFromScriptObject(L, index);
    return agent ? scene->FindAgentInfo(agent->GetNameSymbol()) : nullptr;
}

// The record's location through its parents, or the empty one.
LocationInfo RecordLocation(SceneAgentInfo& info)
{
    const LocationInfo* found = info.mAgentSceneProps.GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo);
    return found ? *found : LocationInfo();
}

int luaSceneGetAgentAttachAgent(lua_State* L)
{
    SceneAgentInfo* info = RecordByNameArgument(L, GetSceneFromLua(L, 1), 2);
    lua_settop(L, 0);
    Agent* attached = nullptr;
    if (info)
    {
        const LocationInfo location = RecordLocation(*info);
        if (!location.mAttachmentAgent.empty())
            attached = Agent::FindAgent(Symbol(location.mAttachmentAgent));
    }
    PushAgentToLua(L, attached);
    return 1;
}

int luaSceneRestoreAllAgents(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    lua_settop(L, 0);
    if (scene)
        scene->RestoreAllAgents(Scene::eCapture_All);
    return 0;
}

// Written into the scene agent's own set; nothing without a scene agent.
int luaSceneSetRenderPriority(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    const int32_t priority = LuaReadInt(L, 2);
    lua_settop(L, 0);
    Agent* sceneAgent = scene ? scene->GetSceneAgent() : nullptr;
    if (PropertySet* props = sceneAgent ? sceneAgent->GetAgentProps() : nullptr)
        props->SetKeyValue(kSceneRenderPriorityKey, priority);
    return 0;
}

// The names of the direct parents of the record's scene set, one Symbol result each.
int luaSceneGetAgentScenePropNames(lua_State* L)
{
    SceneAgentInfo* info = RecordByNameOrAgentArgument(L, GetSceneFromLua(L, 1), 2);
    lua_settop(L, 0);
    if (!info)
    {
        lua_pushnil(L);
        return 1;
    }
    Set<Handle<PropertySet>, std::less<Handle<PropertySet>>> parents;
    info->mAgentSceneProps.GetParents(parents, false);
    // One result per parent: the stack grows for a set with more parents than a call may push
    // unchecked, and the names end where it cannot.
    for (const Handle<PropertySet>& parent : parents)
    {
        if (!lua_checkstack(L, 1))
            break;
        PushSymbol(L, parent.GetObjectName());
    }
    return lua_gettop(L);
}

int luaSceneGetAgentSceneProps(lua_State* L)
{
    SceneAgentInfo* info = RecordByNameOrAgentArgument(L, GetSceneFromLua(L, 1), 2);
    lua_settop(L, 0);
    if (info)
        PushHandle(L, info->mAgentSceneProps.GetHandle());
    else
        lua_pushnil(L);
    return 1;
}

int luaSceneDeleteAgent(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    SceneAgentInfo* info = RecordByNameArgument(L, scene, 2);
    lua_settop(L, 0);
    if (info)
        scene->DeleteAgentInfo(info);
    return 0;
}

// Replaces the translation or the rotation of the record's start transform (as given: a rotation
// is not normalised).
int SetRecordStart(lua_State* L, bool bRotation)
{
    SceneAgentInfo* info = RecordByNameArgument(L, GetSceneFromLua(L, 1), 2);
    const float x = LuaReadNumber(L, 3);
    const float y = LuaReadNumber(L, 4);
    const float z = LuaReadNumber(L, 5);
    const float w = LuaReadNumber(L, 6);
    lua_settop(L, 0);
    if (!info)
        return 0;
    LocationInfo location = RecordLocation(*info);
    if (bRotation)
        location.mInitialLocalTransform.mRot = Quaternion(x, y, z, w);
    else
        location.mInitialLocalTransform.mTrans = Vector3(x, y, z);
    info->mAgentSceneProps.SetKeyValue(PropertyKeys::SceneLocationInfo, location);
    return 0;
}

int luaSceneSetAgentStartQuaternion(lua_State* L)
{
    return SetRecordStart(L, true);
}

int luaSceneSetAgentStartPosition(lua_State* L)
{
    return SetRecordStart(L, false);
}

// A record for the name with the class set as its parent; no agent is made.
int luaSceneAddAgent(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    String name;
    const bool bName = LuaReadText(L, 2, name);
    Handle<PropertySet> hProps;
    GetHandleFromLua(hProps, L, 3);
    lua_settop(L, 0);
    if (scene && bName && hProps.GetObject())
        scene->AddAgentInfo(name, hProps);
    return 0;
}

int luaSceneAddReference(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    Handle<Scene> hReferenced;
    GetHandleFromLua(hReferenced, L, 2);
    lua_settop(L, 0);
    if (scene && hReferenced.GetObject())
        scene->AddReference(hReferenced);
    return 0;
}

// Everything unless the third argument truncates to exactly one of the two capture bits.
int luaSceneCaptureAgentInfo(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    Agent* agent = GetAgentFromLua(L, 2);
    uint32_t mask = Scene::eCapture_All;
    if (!lua_isnoneornil(L, 3))
    {
        const int32_t what = LuaReadInt(L, 3);
        if (what == Scene::eCapture_Location || what == Scene::eCapture_Visibility)
            mask = static_cast<uint32_t>(what);
    }
    lua_settop(L, 0);
    if (scene && agent)
        scene->CaptureAgentInfo(agent, mask);
    return 0;
}

// In the order of the interface's list of the scenes category.
const ScriptFunctionEntry kSceneRecordScriptFunctionEntries[] = {
    {"SceneGetAgentAttachAgent", &luaSceneGetAgentAttachAgent},
    {"SceneRestoreAllAgents", &luaSceneRestoreAllAgents},
    {"SceneSetRenderPriority", &luaSceneSetRenderPriority},
    {"SceneGetAgentScenePropNames", &luaSceneGetAgentScenePropNames},
    {"SceneGetAgentSceneProps", &luaSceneGetAgentSceneProps},
    {"SceneDeleteAgent", &luaSceneDeleteAgent},
    {"SceneSetAgentStartQuaternion", &luaSceneSetAgentStartQuaternion},
    {"SceneSetAgentStartPosition", &luaSceneSetAgentStartPosition},
    {"SceneAddAgent", &luaSceneAddAgent},
    {"SceneAddReference", &luaSceneAddReference},
    {"SceneCaptureAgentInfo", &luaSceneCaptureAgentInfo},
};

const ScriptFunctionCategory kSceneRecordScriptFunctions = {
    23, nullptr, kSceneRecordScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kSceneRecordScriptFunctionEntries) / sizeof(kSceneRecordScriptFunctionEntries[0]))};
} // namespace

void ContributeSceneRecordScriptFunctions()
{
    AddScriptFunctionContribution(kSceneRecordScriptFunctions);
}

void RemoveSceneRecordScriptFunctions()
{
    RemoveScriptFunctionContribution(kSceneRecordScriptFunctions);
}
