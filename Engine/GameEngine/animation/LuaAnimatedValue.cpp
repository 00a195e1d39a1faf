#include "animation/LuaAnimatedValue.h"

#include "core/math/SaturatingConvert.h"
#include "lua.hpp"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaValueConversion.h"

namespace
{
// The symbol of the text of a field of the table on top; empty when the field is neither string
// nor number.
Symbol FieldSymbol(lua_State* L, const char* field)
{
    lua_getfield(L, -1, field);
    const Symbol symbol = lua_isstring(L, -1) ? Symbol(lua_tostring(L, -1)) : Symbol();
    lua_pop(L, 1);
    return symbol;
}

// A field of the table on top as an integer; 0 when it is not a number.
int64_t FieldInteger(lua_State* L, const char* field)
{
    lua_getfield(L, -1, field);
    const int64_t value = lua_isnumber(L, -1) ? SaturatingFloatToInt64(lua_tonumber(L, -1)) : 0;
    lua_pop(L, 1);
    return value;
}
} // namespace

LuaAnimatedValueBase::~LuaAnimatedValueBase()
{
    if (miTableRef >= 0)
        ScriptManager::UnrefRegistry(miTableRef);
    miTableRef = -1;
}

void LuaAnimatedValueBase::InitFromTable(lua_State* L, int index)
{
    if (L == nullptr || !lua_istable(L, index))
        return;
    lua_pushvalue(L, index);
    miTableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_rawgeti(L, LUA_REGISTRYINDEX, miTableRef);

    mName = FieldSymbol(L, "name");
    // The empty symbol finds no description.
    mpValueDescription = FindMetaClassDescription(FieldSymbol(L, "data_type"));
    SetMixFlags(static_cast<uint32_t>(FieldInteger(L, "type")) & 0xFFu);
    switch (FieldInteger(L, "behaviour"))
    {
    case eBehaviour_Refresh: mFlags.Set(kRefreshBehaviourFlag); break;
    case eBehaviour_Transient: mFlags.Set(eAnimValue_TransientTarget); break;
    default: break;
    }
    lua_pop(L, 1);
}

void LuaAnimatedValueBase::ComputeScriptValue(void* pOutput, PlaybackController* pController, float time)
{
    if (pOutput == nullptr)
        return;
    if (mpValueDescription == ::GetMetaClassDescription<float>())
        *static_cast<float*>(pOutput) = 0.5f;
    lua_State* L = GetLuaState();
    if (L == nullptr || miTableRef < 0)
        return;

    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, miTableRef);
    const int table = lua_gettop(L);
    lua_getfield(L, table, "ComputeValue");
    lua_pushvalue(L, table);
    if (pController != nullptr)
        ToLua(L, pController, ::GetMetaClassDescription<PlaybackController>());
    else
        lua_pushnil(L);
    lua_pushnumber(L, time);
    if (lua_pcall(L, 3, LUA_MULTRET, 0) == LUA_OK)
    {
        if (lua_gettop(L) > table && mpValueDescription != nullptr)
            FromLua(L, -1, pOutput, mpValueDescription);
    }
    lua_settop(L, top);
}
