#include "script/ScriptHostLinks.h"

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"

#include "lua.hpp"

#include <cstring>

namespace
{
// The symbol metatable's name in the registry.
constexpr const char* kSymbolMetaTable = "SymbolMetaTable";
constexpr const char* kScriptObjectField = "__ScriptObject";

lua_State* NoMainState()
{
    return nullptr;
}

void CallAsCoroutine(lua_State* L, int functionIndex)
{
    const int top = lua_gettop(L);
    const int argumentCount = top - functionIndex;
    lua_State* thread = lua_newthread(L);
    lua_insert(L, functionIndex); // keeps the thread alive below the values it takes
    lua_xmove(L, thread, argumentCount + 1);
    lua_resume(thread, L, argumentCount);
    lua_settop(L, functionIndex - 1);
}

bool PushGlobal(lua_State* L, const String& name, int* pOutIndex)
{
    lua_getglobal(L, name.c_str());
    if (pOutIndex)
        *pOutIndex = lua_gettop(L);
    return lua_isfunction(L, -1);
}

void PushSymbolUserdata(lua_State* L, Symbol symbol)
{
    void* block = lua_newuserdata(L, sizeof(uint64_t));
    const uint64_t crc = symbol.GetCRC();
    std::memcpy(block, &crc, sizeof(crc));
    luaL_newmetatable(L, kSymbolMetaTable);
    lua_setmetatable(L, -2);
}

bool IsSymbolUserdata(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return false;
    luaL_getmetatable(L, kSymbolMetaTable);
    const bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same;
}

Symbol SymbolOfUserdata(lua_State* L, int index)
{
    uint64_t crc = 0;
    if (const void* block = lua_touserdata(L, index))
        std::memcpy(&crc, block, sizeof(crc));
    return Symbol(crc);
}

void PushBasicValue(lua_State* L, const void* pValue, MetaClassDescription* pType)
{
    if (!pValue || !pType)
        lua_pushnil(L);
    else if (pType == GetMetaClassDescription<int32_t>())
        lua_pushnumber(L, static_cast<lua_Number>(*static_cast<const int32_t*>(pValue)));
    else if (pType == GetMetaClassDescription<float>())
        lua_pushnumber(L, *static_cast<const float*>(pValue));
    else if (pType == GetMetaClassDescription<bool>())
        lua_pushboolean(L, *static_cast<const bool*>(pValue) ? 1 : 0);
    else if (pType == GetMetaClassDescription<String>())
        lua_pushlstring(L, static_cast<const String*>(pValue)->c_str(), static_cast<const String*>(pValue)->length());
    else if (pType == GetMetaClassDescription<Symbol>())
        GetScriptHostLinks().mPushSymbol(L, *static_cast<const Symbol*>(pValue));
    else
        lua_pushnil(L);
}

ScriptObjectTableKind ProxyKind(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TTABLE)
        return ScriptObjectTableKind::None;
    lua_pushstring(L, kScriptObjectField);
    lua_rawget(L, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index);
    const bool proxy = lua_isuserdata(L, -1);
    lua_pop(L, 1);
    return proxy ? ScriptObjectTableKind::Alive : ScriptObjectTableKind::None;
}

constexpr ScriptHostLinks kDefaults = {
    &NoMainState,       &CallAsCoroutine,  &PushGlobal, &PushBasicValue,
    &PushSymbolUserdata, &IsSymbolUserdata, &SymbolOfUserdata, &ProxyKind,
};

ScriptHostLinks sLinks = kDefaults;
} // namespace

ScriptHostLinks& GetScriptHostLinks()
{
    return sLinks;
}

void ResetScriptHostLinks()
{
    sLinks = kDefaults;
}
