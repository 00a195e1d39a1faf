// Scene questions from scripts. A missing scene never raises an error: a function with a result
// gives nil, false or an empty table (SceneGetAgentNames gives no value at all), and the others do
// nothing.

#include "scene/functions/SceneQueryScriptFunctions.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "core/diag/Diagnostics.h"
#include "core/math/Transform.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraLayer.h"
#include "scene/functions/AgentScreenScriptFunctions.h"
#include "scene/functions/AgentScriptArguments.h"
#include "scene/functions/CameraScriptFunctions.h"
#include "scene/functions/SceneScriptArguments.h"
#include "scene/select/Selectable.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

namespace
{
// Past this many camera-change callbacks a scene's list is reported as growing (it is kept).
constexpr size_t kCameraChangeCallbackWarnCount = 64;

int PushSceneBool(lua_State* L, bool value)
{
    lua_pushboolean(L, value);
    return 1;
}

int luaSceneIsActive(lua_State* L)
{
    bool bActive = false;
    if (LuaIsString(L, 1))
    {
        String name;
        LuaReadText(L, 1, name);
        if (name.Extension().empty())
            name.SetExtension("scene");
        bActive = Scene::IsSceneOpen(Symbol(name));
    }
    else if (IsLuaSymbol(L, 1))
    {
        bActive = Scene::IsSceneOpen(GetSymbolFromLua(L, 1));
    }
    else if (const Scene* scene = GetSceneFromLua(L, 1))
    {
        bActive = scene->mbActive;
    }
    lua_settop(L, 0);
    return PushSceneBool(L, bActive);
}

// The name is used as given: it must carry its extension to match.
int luaSceneIsActiveByName(lua_State* L)
{
    String name;
    const bool bName = LuaReadText(L, 1, name);
    lua_settop(L, 0);
    return PushSceneBool(L, bName && Scene::IsSceneOpen(Symbol(name)));
}

int luaSceneGetActiveSceneNames(lua_State* L)
{
    lua_settop(L, 0);
    lua_createtable(L, Scene::OpenScenes().GetCount(), 0);
    lua_Integer key = 0;
    for (Scene* scene = Scene::OpenScenes().GetHead(); scene; scene = LinkedList<Scene>::Next(scene))
    {
        lua_pushstring(L, scene->GetName().c_str());
        lua_rawseti(L, -2, ++key);
    }
    return 1;
}

int luaSceneGetBottomScene(lua_State* L)
{
    lua_settop(L, 0);
    PushSceneToLua(L, Scene::GetBottomScene());
    return 1;
}

int luaSceneFind(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    lua_settop(L, 0);
    PushSceneToLua(L, scene);
    return 1;
}

int luaSceneGetSceneAgent(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    lua_settop(L, 0);
    Agent* agent = scene ? scene->GetSceneAgent() : nullptr;
    if (scene && !agent)
        EngineLog(LogLevel::Ordinary, nullptr, "scene %s has no scene agent\n", scene->GetName().c_str());
    PushAgentToLua(L, agent);
    return 1;
}

int luaSceneGetReferencedScene(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    const int32_t index = lua_gettop(L) >= 2 ? LuaReadInt(L, 2) : 0;
    lua_settop(L, 0);
    Scene* referenced = nullptr;
    if (scene && index >= 0 && index < scene->GetReferencedScenes().GetSize())
        referenced = scene->GetReferencedScenes()[index].GetObject();
    PushSceneToLua(L, referenced);
    return 1;
}

int luaSceneIsHidden(lua_State* L)
{
    const Scene* scene = GetSceneFromLua(L, 1);
    lua_settop(L, 0);
    if (scene)
        lua_pushboolean(L, scene->IsHidden());
    else
        lua_pushnil(L);
    return 1;
}

int luaSceneHide(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    const bool bHidden = lua_toboolean(L, 2) != 0;
    lua_settop(L, 0);
    if (scene)
        scene->SetHidden(bHidden);
    return 0;
}

// Appends the agent to the table on top of the stack.
void AppendAgent(lua_State* L, Agent* agent, lua_Integer& key)
{
    PushAgentToLua(L, agent);
    lua_rawseti(L, -2, ++key);
}

int luaSceneGetAgents(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    lua_settop(L, 0);
    lua_newtable(L);
    if (!scene)
        return 1;
    lua_Integer key = 0;
    for (SceneAgentInfo* info = scene->GetAgentInfos().GetHead(); info; info = LinkedList<SceneAgentInfo>::Next(info))
        if (info->mpAgent)
            AppendAgent(L, info->mpAgent.Get(), key);
    return 1;
}

// Byte order, then length.
struct SceneAgentNameOrder
{
    bool operator()(const String& a, const String& b) const
    {
        const size_t common = std::min(a.size(), b.size());
        const int order = std::memcmp(a.c_str(), b.c_str(), common);
        return order != 0 ? order < 0 : a.size() < b.size();
    }
};

int luaSceneGetAgentNames(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    lua_settop(L, 0);
    if (!scene)
        return 0;
    std::set<String, SceneAgentNameOrder> names;
    for (SceneAgentInfo* info = scene->GetAgentInfos().GetHead(); info; info = LinkedList<SceneAgentInfo>::Next(info))
        names.insert(info->mAgentName);
    lua_createtable(L, static_cast<int>(names.size()), 0);
    lua_Integer key = 0;
    for (const String& name : names)
    {
        lua_pushstring(L, name.c_str());
        lua_rawseti(L, -2, ++key);
    }
    return 1;
}

// The agents of the scene's game-selectable entries in list order; with a camera, only the shown
// ones whose box that camera may see.
void PushSelectableAgents(lua_State* L, Scene* scene, Camera* camera)
{
    lua_newtable(L);
    if (!scene)
        return;
    lua_Integer key = 0;
    for (Selectable* s = Selectable::List().GetHead(); s; s = LinkedList<Selectable, 0>::Next(s))
    {
        Agent* agent = s->GetAgent();
        if (!s->mbGameSelectable || !agent || agent->GetScene() != scene)
            continue;
        if (camera && (agent->IsHidden() ||
                       !camera->IsVisible(s->mBoundingBox, agent->GetNode()->GetGlobalTransform(), Vector3(1, 1, 1))))
            continue;
        AppendAgent(L, agent, key);
    }
}

int luaSceneGetSelectableAgents(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    lua_settop(L, 0);
    PushSelectableAgents(L, scene, nullptr);
    return 1;
}

int luaSceneGetSelectableAgentsInCamera(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    Camera* camera = GetAgentCamera(GetAgentFromLua(L, 2));
    lua_settop(L, 0);
    PushSelectableAgents(L, camera ? scene : nullptr, camera);
    return 1;
}

int luaSceneGetCamera(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    lua_settop(L, 0);
    Camera* camera = scene ? scene->GetCamera() : nullptr;
    PushAgentToLua(L, camera ? camera->GetAgent() : nullptr);
    return 1;
}

int luaSceneGetSceneCamera(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    lua_settop(L, 0);
    CameraLayer* layer = scene ? scene->GetFirstCameraLayer() : nullptr;
    Camera* camera = layer ? layer->GetTopCamera() : nullptr;
    PushAgentToLua(L, camera ? camera->GetAgent() : nullptr);
    return 1;
}

// The scene argument and the function name after it; null without either.
Scene* SceneAndCallbackNameArguments(lua_State* L, String& name)
{
    Scene* scene = GetSceneFromLua(L, 1);
    const bool bName = LuaReadText(L, 2, name);
    lua_settop(L, 0);
    return bName ? scene : nullptr;
}

// The same name may be added more than once; each entry is called.
int luaSceneAddOnCameraChangeCallback(lua_State* L)
{
    String name;
    Scene* scene = SceneAndCallbackNameArguments(L, name);
    if (!scene)
        return 0;
    scene->mCameraChangeCallbacks.push_back(name);
    if (scene->mCameraChangeCallbacks.size() > kCameraChangeCallbackWarnCount)
        EngineLog(LogLevel::Ordinary, "ScriptWarning", "scene %s holds %d camera-change callbacks\n",
                  scene->GetName().c_str(), static_cast<int>(scene->mCameraChangeCallbacks.size()));
    return 0;
}

// Removes the first entry of exactly that name.
int luaSceneRemoveOnCameraChangeCallback(lua_State* L)
{
    String name;
    Scene* scene = SceneAndCallbackNameArguments(L, name);
    if (!scene)
        return PushSceneBool(L, false);
    std::vector<String>& callbacks = scene->mCameraChangeCallbacks;
    auto it = std::find_if(callbacks.begin(), callbacks.end(),
                           [&name](const String& entry) { return std::strcmp(entry.c_str(), name.c_str()) == 0; });
    if (it == callbacks.end())
        return PushSceneBool(L, false);
    callbacks.erase(it);
    return PushSceneBool(L, true);
}

// The light environment of the bottom scene, reported on the console; nothing without a shown scene.
int luaDbgSceneDumpLightInfo(lua_State* L)
{
    lua_settop(L, 0);
    Scene* scene = Scene::GetBottomScene();
    if (LightManager* lights = scene ? scene->GetLightManager() : nullptr)
        lights->DumpLightInfo();
    return 0;
}

// In the order of the interface's list of the scenes category.
const ScriptFunctionEntry kSceneQueryScriptFunctionEntries[] = {
    {"DbgSceneDumpLightInfo", &luaDbgSceneDumpLightInfo},
    {"SceneRemoveOnCameraChangeCallback", &luaSceneRemoveOnCameraChangeCallback},
    {"SceneAddOnCameraChangeCallback", &luaSceneAddOnCameraChangeCallback},
    {"SceneGetSelectableAgentsInCamera", &luaSceneGetSelectableAgentsInCamera},
    {"SceneGetSelectableAgents", &luaSceneGetSelectableAgents},
    {"SceneGetAgents", &luaSceneGetAgents},
    {"SceneGetAgentNames", &luaSceneGetAgentNames},
    {"SceneGetActiveSceneNames", &luaSceneGetActiveSceneNames},
    {"SceneGetBottomScene", &luaSceneGetBottomScene},
    {"SceneIsActiveByName", &luaSceneIsActiveByName},
    {"SceneIsActive", &luaSceneIsActive},
    {"SceneFind", &luaSceneFind},
    {"SceneGetSceneAgent", &luaSceneGetSceneAgent},
    {"SceneGetReferencedScene", &luaSceneGetReferencedScene},
    {"SceneGetSceneCamera", &luaSceneGetSceneCamera},
    {"SceneGetCamera", &luaSceneGetCamera},
    {"SceneIsHidden", &luaSceneIsHidden},
    {"SceneHide", &luaSceneHide},
};

const ScriptFunctionCategory kSceneQueryScriptFunctions = {
    23, nullptr, kSceneQueryScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kSceneQueryScriptFunctionEntries) / sizeof(kSceneQueryScriptFunctionEntries[0]))};
} // namespace

void ContributeSceneQueryScriptFunctions()
{
    AddScriptFunctionContribution(kSceneQueryScriptFunctions);
}

void RemoveSceneQueryScriptFunctions()
{
    RemoveScriptFunctionContribution(kSceneQueryScriptFunctions);
}
