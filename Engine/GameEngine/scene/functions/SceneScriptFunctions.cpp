// Scene opening, adding and removal from scripts. Most functions only leave a request that the
// next scene update serves, so a scene opened or added by a script appears in a later frame.

#include "scene/functions/SceneScriptFunctions.h"

#include "address/ResourceAddressString.h"
#include "resources/preload/PreloadPackage.h"
#include "scene/Scene.h"
#include "scene/ScenePreload.h"
#include "scene/functions/AgentHierarchyScriptFunctions.h"
#include "scene/functions/AgentScreenScriptFunctions.h"
#include "scene/functions/AgentScriptArguments.h"
#include "scene/functions/AgentScriptFunctions.h"
#include "scene/functions/CameraScriptFunctions.h"
#include "scene/functions/RulesScriptFunctions.h"
#include "scene/functions/SceneQueryScriptFunctions.h"
#include "scene/functions/SceneRecordScriptFunctions.h"
#include "scene/functions/SceneScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

#include <cstring>

namespace
{
constexpr int32_t kSceneDefaultAgentPriority = 1000;
constexpr float kSceneMaxAsyncSpeed = 0.999999f;

// The text (or number) at the index as a scene's name, its extension made "scene"; empty when
// there is none.
String SceneNameArgument(lua_State* L, int index)
{
    String name;
    if (LuaReadText(L, index, name))
        name.SetExtension("scene");
    return name;
}

ResourceAddress SceneAddressOf(const String& name)
{
    return ResourceAddress(ResourceAddressString(name, ResourceAddress::eScheme_Locator));
}

// The script run once a scene is added: the call function (when it is a text) with the call
// argument as one quoted text argument, or "()" when the function text holds no parenthesis.
// Positions past the argument count are absent.
String SceneCallText(lua_State* L, int count, int functionIndex, int argumentIndex)
{
    String text;
    if (count < functionIndex || !LuaIsString(L, functionIndex))
        return text;
    LuaReadText(L, functionIndex, text);
    String argument;
    if (count >= argumentIndex && LuaReadText(L, argumentIndex, argument))
        text += String::Format("(\"%s\")", argument.c_str());
    else if (text.find('(') == String::npos)
        text += "()";
    return text;
}

float ClampedAsyncSpeed(lua_State* L)
{
    const lua_Number fraction = lua_tonumber(L, 1);
    if (!(fraction >= 0.0))
        return 0.0f;
    return fraction >= kSceneMaxAsyncSpeed ? kSceneMaxAsyncSpeed : static_cast<float>(fraction);
}

// The script hook that sees a scene's name before it is opened, run now when it is defined.
void CallSceneHookWithName(const char* hookName, const String& sceneName)
{
    if (!ScriptManager::IsGlobalFunction(hookName))
        return;
    const int ref = ScriptManager::RefGlobalFunction(hookName);
    ScriptManager::CallRefWithString(ref, sceneName.c_str());
    ScriptManager::UnrefRegistry(ref);
}

// A scene handle argument: a scene name (text or number, "scene" added when it has no extension) or
// a name Symbol; nothing is loaded. Anything else gives the empty handle, silently.
Handle<Scene> GetSceneHandleFromLua(lua_State* L, int index)
{
    Handle<Scene> hScene;
    if (LuaIsString(L, index) || IsLuaSymbol(L, index))
        GetHandleFromLua(hScene, L, index);
    return hScene;
}

// A named scene is queued with its preload data and preloaded once both have loaded; any other
// scene argument, or a blocking request, preloads the scene's data now.
int luaScenePreload(lua_State* L)
{
    const int count = lua_gettop(L);
    const float priority = static_cast<float>(lua_tonumber(L, 2));
    const int32_t index = count >= 3 ? LuaReadInt(L, 3) : 1;
    const bool bBlocking = count >= 4 && lua_toboolean(L, 4) != 0;
    const Handle<Scene> hScene = GetSceneHandleFromLua(L, 1);
    if (!hScene.IsEmpty() && !bBlocking)
        QueueScenePreload(hScene, priority, index);
    else
        PreloadSceneRuntimeData(GetSceneFromLua(L, 1), priority, index, bBlocking);
    lua_settop(L, 0);
    return 0;
}

int luaSceneCallOnAgentSetupCallbacks(lua_State* L)
{
    Scene* scene = GetSceneFromLua(L, 1);
    lua_settop(L, 0);
    if (scene)
        scene->CallOnAgentSetupCallbacks();
    return 0;
}

int luaSceneGetAgentPriority(lua_State* L)
{
    const Scene* scene = GetSceneFromLua(L, 1);
    lua_settop(L, 0);
    lua_pushinteger(L, scene ? scene->mAgentPriority : 0);
    return 1;
}

// Scene (key) to agent priority (value): a scene still being added over frames is finished first,
// and the agent order is brought up to date once when any priority changed.
int luaSceneSetAgentPriorities(lua_State* L)
{
    bool bChanged = false;
    if (lua_istable(L, 1))
    {
        lua_pushnil(L);
        while (lua_next(L, 1) != 0)
        {
            const int32_t priority = LuaReadInt(L, -1);
            lua_pushvalue(L, -2);
            Scene* scene = GetSceneFromLua(L, lua_gettop(L));
            lua_pop(L, 2);
            if (scene && priority >= 0 && priority != scene->mAgentPriority)
            {
                scene->FinishAsyncAdd();
                scene->mAgentPriority = priority;
                bChanged = true;
            }
        }
    }
    lua_settop(L, 0);
    if (bChanged)
        Scene::SortAgentsByPriority();
    return 0;
}

int luaSceneSetAsyncRemoveSpeed(lua_State* L)
{
    Scene::SetAsyncRemoveSpeed(ClampedAsyncSpeed(L));
    lua_settop(L, 0);
    return 0;
}

int luaSceneSetAsyncAddSpeed(lua_State* L)
{
    Scene::SetAsyncAddSpeed(ClampedAsyncSpeed(L));
    lua_settop(L, 0);
    return 0;
}

int luaSceneSetSkipRenderResroucesDuringPreload(lua_State* L)
{
    PreloadPackage::SetSkipRenderResources(lua_toboolean(L, 1) != 0);
    lua_settop(L, 0);
    return 0;
}

int luaScenePrepareToRender(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

int luaSceneRemoveAll(lua_State* L)
{
    lua_settop(L, 0);
    Scene::RemoveAllScenes();
    return 0;
}

// Removal by name; the asynchronous one keeps its callback (any value but nil) in the registry
// until the scene is gone.
int SceneRemoveCommon(lua_State* L, bool bAsync)
{
    const String name = SceneNameArgument(L, 1);
    int callbackRef = -1;
    if (bAsync && !lua_isnoneornil(L, 2))
    {
        lua_pushvalue(L, 2);
        callbackRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_settop(L, 0);
    Scene::QueueRemove(Symbol(name), bAsync, callbackRef);
    return 0;
}

int luaSceneRemoveAsync(lua_State* L)
{
    return SceneRemoveCommon(L, true);
}

int luaSceneRemove(lua_State* L)
{
    return SceneRemoveCommon(L, false);
}

// The options of an add: only a table is walked, and only its text keys count, compared exactly.
void ReadSceneAddOptions(lua_State* L, int index, int32_t& agentPriority, bool& bCallCallbacks, bool& bAsync)
{
    if (!lua_istable(L, index))
        return;
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        if (lua_type(L, -2) == LUA_TSTRING)
        {
            const char* key = lua_tostring(L, -2);
            if (strcmp(key, "agentPriority") == 0 && lua_type(L, -1) == LUA_TNUMBER)
            {
                const int32_t priority = LuaReadInt(L, -1);
                if (priority >= 0)
                    agentPriority = priority;
            }
            else if (strcmp(key, "callCallbacks") == 0)
            {
                bCallCallbacks = lua_toboolean(L, -1) != 0;
            }
            else if (strcmp(key, "async") == 0)
            {
                bAsync = lua_toboolean(L, -1) != 0;
            }
        }
        lua_pop(L, 1);
    }
}

// Positions of the name, the option table (0: none), the call function and the call argument.
int SceneAddCommon(lua_State* L, int nameIndex, int optionsIndex, int functionIndex, int argumentIndex)
{
    const int count = lua_gettop(L);
    const String name = SceneNameArgument(L, nameIndex);
    const String script = SceneCallText(L, count, functionIndex, argumentIndex);
    int32_t agentPriority = kSceneDefaultAgentPriority;
    bool bCallCallbacks = true;
    bool bAsync = false;
    if (optionsIndex != 0 && count >= optionsIndex)
        ReadSceneAddOptions(L, optionsIndex, agentPriority, bCallCallbacks, bAsync);
    lua_settop(L, 0);
    Scene::QueueAdd(SceneAddressOf(name), script, agentPriority, bCallCallbacks, bAsync);
    return 0;
}

int luaSceneAddWithOptions(lua_State* L)
{
    return SceneAddCommon(L, 1, 2, 3, 4);
}

int luaSceneAdd(lua_State* L)
{
    return SceneAddCommon(L, 1, 0, 2, 3);
}

int luaSceneOpen(lua_State* L)
{
    const int count = lua_gettop(L);
    const String name = SceneNameArgument(L, 1);
    String script;
    if (count < 2)
    {
        script = name;
        script.RemoveExtension();
        script += "()";
    }
    else
    {
        script = SceneCallText(L, count, 2, 3);
    }
    lua_settop(L, 0);
    const ResourceAddressString address(name, ResourceAddress::eScheme_Locator);
    CallSceneHookWithName("EngineOnScenePreOpen", address.GetResourceName());
    Scene::RequestOpen(ResourceAddress(address), script, kSceneDefaultAgentPriority, address.GetResourceName());
    return 0;
}

// In the order of the interface's list of the scenes category.
const ScriptFunctionEntry kSceneScriptFunctionEntries[] = {
    {"SceneSetAsyncRemoveSpeed", &luaSceneSetAsyncRemoveSpeed},
    {"SceneSetAsyncAddSpeed", &luaSceneSetAsyncAddSpeed},
    {"ScenePreload", &luaScenePreload},
    {"SceneSetSkipRenderResroucesDuringPreload", &luaSceneSetSkipRenderResroucesDuringPreload},
    {"ScenePrepareToRender", &luaScenePrepareToRender},
    {"SceneRemoveAll", &luaSceneRemoveAll},
    {"SceneRemoveAsync", &luaSceneRemoveAsync},
    {"SceneRemove", &luaSceneRemove},
    {"SceneGetAgentPriority", &luaSceneGetAgentPriority},
    {"SceneSetAgentPriorities", &luaSceneSetAgentPriorities},
    {"SceneCallOnAgentSetupCallbacks", &luaSceneCallOnAgentSetupCallbacks},
    {"SceneAddWithOptions", &luaSceneAddWithOptions},
    {"SceneAdd", &luaSceneAdd},
    {"SceneOpen", &luaSceneOpen},
};

const ScriptFunctionCategory kSceneScriptFunctions = {
    23, nullptr, kSceneScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kSceneScriptFunctionEntries) / sizeof(kSceneScriptFunctionEntries[0]))};
} // namespace

bool ContributeSceneScriptFunctions()
{
    // A second start (the contribution is still there) is no failure.
    AddScriptFunctionContribution(kSceneScriptFunctions);
    ContributeSaveLoadScriptFunctions();
    ContributeCameraScriptFunctions();
    ContributeAgentLifecycleScriptFunctions();
    ContributeAgentTransformScriptFunctions();
    ContributeAgentPropertyScriptFunctions();
    ContributeRulesScriptFunctions();
    ContributeAgentHierarchyScriptFunctions();
    ContributeAgentScreenScriptFunctions();
    ContributeSceneQueryScriptFunctions();
    ContributeSceneRecordScriptFunctions();
    return true;
}

void RemoveSceneScriptFunctions()
{
    RemoveSceneRecordScriptFunctions();
    RemoveSceneQueryScriptFunctions();
    RemoveAgentScreenScriptFunctions();
    RemoveAgentHierarchyScriptFunctions();
    RemoveRulesScriptFunctions();
    RemoveAgentPropertyScriptFunctions();
    RemoveAgentTransformScriptFunctions();
    RemoveAgentLifecycleScriptFunctions();
    RemoveCameraScriptFunctions();
    RemoveSaveLoadScriptFunctions();
    RemoveScriptFunctionContribution(kSceneScriptFunctions);
}
