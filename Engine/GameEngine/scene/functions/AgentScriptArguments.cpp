#include "scene/functions/AgentScriptArguments.h"

#include "scene/SceneScriptHooks.h"
#include "scene/agent/Agent.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"

#include "lua.hpp"

Agent* GetAgentFromLua(lua_State* L, int index)
{
    if (LuaIsString(L, index) || IsLuaSymbol(L, index))
        return Agent::FindAgent(GetSymbolFromLua(L, index));
    if (IsScriptObjectTable(L, index))
        return GetAgentFromScriptObject(L, index);
    return nullptr;
}

void PushAgentToLua(lua_State* L, Agent* pAgent)
{
    if (!PushAgentScriptObject(L, pAgent))
        lua_pushnil(L);
}
