#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/text/Symbol.h"
#include "properties/GlobalPrefs.h"
#include "resources/HandleLock.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"
#include "script/host/ScriptThread.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"

#include "lua.hpp"

#include <cstring>
#include <initializer_list>

namespace
{

// Pushes the global of that name by a raw read of the globals table.
void PushRawGlobal(lua_State* L, const char* name)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

// The preference naming a script, when a location holds that file.
String FindPreferredScript(const char* key)
{
    HandleLock<PropertySet> prefs(GetGlobalPrefs());
    PropertySet* set = prefs.GetObject();
    const String* name = set != nullptr ? set->GetKeyValue<String>(Symbol(key)) : nullptr;
    if (name == nullptr || name->length() == 0 || !ResourceFindLocation(Symbol(name->c_str())))
        return String();
    return *name;
}

void CallProtectedNoResults(lua_State* L, const char* context)
{
    if (lua_pcall(L, 0, 0, 0) != LUA_OK)
    {
        LogScriptError(L, -1, context);
        lua_pop(L, 1);
    }
}

} // namespace

bool ScriptManager::RunScriptFile(const char* name)
{
    ScriptManagerState& state = GetScriptManagerState();
    lua_State* L = state.mainState;
    if (L == nullptr || name == nullptr)
        return false;
    const int top = lua_gettop(L);
    bool ok = false;
    if (LoadScriptFile(L, name) != LUA_OK)
        lua_pop(L, 1);
    else if (lua_pcall(L, 0, 0, 0) != LUA_OK)
    {
        LogScriptError(L, -1, "");
        lua_pop(L, 1);
    }
    else
    {
        lua_getglobal(L, "OnSetupAgent");
        const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
        AddAgentSetupCallback(ref == LUA_REFNIL ? LUA_NOREF : ref);
        state.currentScriptName = name;
        ok = true;
    }
    lua_getglobal(L, "vhSetErrorOnGlobalCreation");
    CallProtectedNoResults(L, "");
    lua_settop(L, top);
    return ok;
}

bool ScriptManager::RunProjectScript()
{
    lua_State* L = GetLuaState();
    if (L == nullptr)
        return false;
    lua_pushboolean(L, 1);
    lua_setglobal(L, "_vhbCollectGlobals");
    return RunScriptFile("_project.lua");
}

bool ScriptManager::RunEngineScript()
{
    const String name = FindPreferredScript("Engine Script");
    return name.length() > 0 && RunScriptFile(name.c_str());
}

bool ScriptManager::RunSystemFile()
{
    lua_State* L = GetLuaState();
    const String name = FindPreferredScript("LUA System File");
    if (L == nullptr || name.length() == 0)
        return false;
    const int top = lua_gettop(L);
    lua_getglobal(L, "vhDoSystemFile");
    lua_pushstring(L, name.c_str());
    const bool ok = lua_pcall(L, 1, 0, 0) == LUA_OK;
    if (!ok)
        LogScriptError(L, -1, "");
    lua_settop(L, top);
    return ok;
}

bool ScriptManager::IsGlobalFunction(const char* name)
{
    lua_State* L = GetLuaState();
    if (L == nullptr || name == nullptr || *name == 0)
        return false;
    PushRawGlobal(L, name);
    const bool function = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return function;
}

int ScriptManager::RefGlobalFunction(const char* name)
{
    lua_State* L = GetLuaState();
    if (L == nullptr || name == nullptr || *name == 0)
        return 0;
    PushRawGlobal(L, name);
    if (!lua_isfunction(L, -1))
        EngineLog(LogLevel::Report, "ScriptOutput", "%s is not a function\n", name);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return ref < 0 ? 0 : ref;
}

bool ScriptManager::PushGlobalFunction(const char* name, int& index)
{
    lua_State* L = GetLuaState();
    if (L == nullptr || name == nullptr)
        return false;
    PushRawGlobal(L, name);
    index = lua_gettop(L);
    if (lua_isfunction(L, -1))
        return true;
    EngineLog(LogLevel::Ordinary, "ScriptError", "%s is not a function\n", name);
    return false;
}

void ScriptManager::CallGlobalFunction(const char* name)
{
    int index = 0;
    if (PushGlobalFunction(name, index))
        CallFunction(GetLuaState(), index);
    else if (index > 0)
        lua_pop(GetLuaState(), 1);
}

void ScriptManager::CallGlobalFunctionMultRet(const char* name)
{
    int index = 0;
    if (!PushGlobalFunction(name, index))
    {
        if (index > 0)
            lua_pop(GetLuaState(), 1);
        return;
    }
    ProtectedCallMultRet(GetLuaState(), index);
}

void ScriptManager::UnrefRegistry(int ref)
{
    if (lua_State* L = GetLuaState())
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

namespace
{
// Pushes the registry function and its text arguments; the function's stack index, 0 without a state.
int PushRefWithTexts(lua_State* L, int ref, std::initializer_list<const char*> texts)
{
    if (L == nullptr)
        return 0;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    const int index = lua_gettop(L);
    for (const char* text : texts)
        lua_pushstring(L, text);
    return index;
}
} // namespace

void ScriptManager::CallRefWithString(int ref, const char* text)
{
    lua_State* L = GetLuaState();
    if (const int index = PushRefWithTexts(L, ref, {text}))
        CallFunction(L, index);
}

void ScriptManager::CallRefWithStrings(int ref, const char* text1, const char* text2)
{
    lua_State* L = GetLuaState();
    if (const int index = PushRefWithTexts(L, ref, {text1, text2}))
        CallFunction(L, index);
}

void ScriptManager::CallRefWithStringProtected(int ref, const char* text)
{
    lua_State* L = GetLuaState();
    if (const int index = PushRefWithTexts(L, ref, {text}))
        ProtectedCallMultRet(L, index);
}

void ScriptManager::CallFunction(lua_State* L, int functionIndex)
{
    if (L == nullptr)
        return;
    functionIndex = lua_absindex(L, functionIndex);
    if (RunFunctionAsThread(L, functionIndex, 0) == nullptr)
        lua_settop(L, functionIndex - 1);
}

bool ScriptManager::ProtectedCall(lua_State* L, int argumentCount, int resultCount)
{
    if (lua_pcall(L, argumentCount, resultCount, 0) == LUA_OK)
        return true;
    LogScriptError(L, -1, "");
    lua_pop(L, 1);
    return false;
}

bool ScriptManager::ProtectedCallMultRet(lua_State* L, int functionIndex)
{
    functionIndex = lua_absindex(L, functionIndex);
    return ProtectedCall(L, lua_gettop(L) - functionIndex, LUA_MULTRET);
}

DCArray<String> ScriptManager::ExecuteForResults(const char* text)
{
    DCArray<String> results;
    ScriptManagerState& state = GetScriptManagerState();
    lua_State* L = state.currentThreadState != nullptr ? state.currentThreadState : state.mainState;
    if (L == nullptr || text == nullptr)
        return results;
    const int top = lua_gettop(L);
    if (luaL_loadbufferx(L, text, std::strlen(text), text, "t") != LUA_OK)
    {
        LogScriptError(L, -1, "");
        results.Push(String("FAILED"));
        lua_settop(L, top);
        return results;
    }
    ScriptThread* thread = RunFunctionAsThread(L, top + 1, LUA_MULTRET);
    if (thread != nullptr)
    {
        for (int i = top + 1; i <= lua_gettop(L); ++i)
            results.Push(LuaValueToString(L, i));
        if (lua_gettop(L) > top)
            thread->Stop(L);
    }
    lua_settop(L, top);
    return results;
}

int ScriptManager::WeakTableAdd(lua_State* L)
{
    ScriptManagerState& state = GetScriptManagerState();
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        return -1;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.weakTableRef);
    lua_rawgeti(L, -1, 0);
    int index = 0;
    if (lua_type(L, -1) == LUA_TNUMBER && lua_tointeger(L, -1) > 0)
    {
        index = LuaReadInt(L, -1);
        lua_rawgeti(L, -2, index);
        lua_rawseti(L, -3, 0);
    }
    else
        index = static_cast<int>(++state.weakTableNextIndex);
    lua_pop(L, 1);
    lua_insert(L, -2);
    lua_rawseti(L, -2, index);
    lua_pop(L, 1);
    return index;
}

void ScriptManager::WeakTablePush(lua_State* L, int index)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, GetScriptManagerState().weakTableRef);
    lua_rawgeti(L, -1, index);
    lua_remove(L, -2);
}

void ScriptManager::WeakTableRemove(lua_State* L, int index)
{
    // Index 0 is the free list's head: it is never an entry.
    if (index < 1)
        return;
    lua_rawgeti(L, LUA_REGISTRYINDEX, GetScriptManagerState().weakTableRef);
    lua_rawgeti(L, -1, 0);
    lua_rawseti(L, -2, index);
    lua_pushinteger(L, index);
    lua_rawseti(L, -2, 0);
    lua_pop(L, 1);
}
