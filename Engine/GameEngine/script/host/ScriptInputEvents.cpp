#include "script/ScriptHostHooks.h"
#include "script/host/ScriptManager.h"

#include "lua.hpp"

namespace
{

struct EventField
{
    LuaKey key;
    int value;
};

// The event table handed to input handlers.
void PushInputEvent(lua_State* L, int code, int type, float x, float y, int controller, Agent* agent)
{
    const ScriptSceneHooks& hooks = GetScriptHostHooks().scene;
    lua_createtable(L, 0, 7);
    // Filled in the order scripts walking the table have always met the keys.
    const EventField integers[] = {{LuaKey::Code, code}, {LuaKey::Type, type}};
    for (const EventField& field : integers)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, GetLuaKeyRef(field.key));
        lua_pushnumber(L, static_cast<lua_Number>(field.value));
        lua_rawset(L, -3);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, GetLuaKeyX());
    lua_pushnumber(L, x);
    lua_rawset(L, -3);
    lua_rawgeti(L, LUA_REGISTRYINDEX, GetLuaKeyY());
    lua_pushnumber(L, y);
    lua_rawset(L, -3);
    lua_rawgeti(L, LUA_REGISTRYINDEX, GetLuaKeyRef(LuaKey::Controller));
    lua_pushnumber(L, static_cast<lua_Number>(controller));
    lua_rawset(L, -3);

    lua_rawgeti(L, LUA_REGISTRYINDEX, GetLuaKeyRef(LuaKey::Agent));
    if (agent == nullptr || hooks.pushAgentScriptObject == nullptr || !hooks.pushAgentScriptObject(L, agent))
        lua_pushnil(L);
    lua_rawset(L, -3);
    lua_rawgeti(L, LUA_REGISTRYINDEX, GetLuaKeyRef(LuaKey::AgentName));
    const String name = agent != nullptr && hooks.getAgentName != nullptr ? hooks.getAgentName(agent) : String();
    lua_pushlstring(L, name.c_str(), name.length());
    lua_rawset(L, -3);
}

} // namespace

void ScriptManager::CallInputEventFunction(int ref, int code, int type, float x, float y, int controller, Agent* agent)
{
    lua_State* L = GetLuaState();
    if (L == nullptr || !lua_checkstack(L, 4))
        return;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    const int function = lua_gettop(L);
    PushInputEvent(L, code, type, x, y, controller, agent);
    CallFunction(L, function);
}

void ScriptManager::CallInputEventMethod(int code, int type, float x, float y, int controller, Agent* agent,
                                         int tableRef, const char* methodName)
{
    lua_State* L = GetLuaState();
    if (L == nullptr || methodName == nullptr || !lua_checkstack(L, 5))
        return;
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
    const int table = lua_gettop(L);
    if (!lua_istable(L, table))
    {
        lua_settop(L, table - 1);
        return;
    }
    lua_pushstring(L, methodName);
    lua_rawget(L, table);
    lua_pushvalue(L, table);
    PushInputEvent(L, code, type, x, y, controller, agent);
    CallFunction(L, table + 1);
    lua_settop(L, table - 1);
}
