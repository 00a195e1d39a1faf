#include "script/lua/ContainerMetatable.h"

#include "script/host/ScriptObject.h"
#include "script/lua/ContainerElementAccess.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaValueConversion.h"

#include "containers/ContainerInterface.h"

#include "lua.hpp"

#include <cstring>

namespace
{
// Pushes element i (and, when withKey, its key first) with the container's element and key types;
// nil when i lies outside the container. Returns the number of values pushed.
int PushElement(lua_State* L, ContainerInterface& container, int32_t index, bool withKey)
{
    if (!InRange(container, index))
    {
        lua_pushnil(L);
        return 1;
    }
    if (withKey)
        ToLua(L, container.GetKey(index), container.GetContainerKeyClassDescription());
    ToLua(L, container.GetElement(index), container.GetContainerDataClassDescription());
    return withKey ? 2 : 1;
}

int luaContainerSize(lua_State* L)
{
    ContainerInterface* container = ContainerArgument(L, 1);
    if (container == nullptr)
        lua_pushnil(L);
    else
        lua_pushnumber(L, static_cast<lua_Number>(container->GetSize()));
    return 1;
}

int luaContainerInsert(lua_State* L)
{
    ContainerInterface* container = ContainerArgument(L, 1);
    if (container == nullptr)
        return 0;
    const int32_t before = container->GetSize();
    if (container->IsKeyed())
        StoreContainerElementFromLua(L, 1, 0, 3, 2);
    else
        StoreContainerElementFromLua(L, 1, 0, 2, 0);
    // The container may have gone while the value was read: look it up again.
    container = ContainerArgument(L, 1);
    if (container == nullptr || container->GetSize() == before)
    {
        lua_pushnil(L);
        return 1;
    }
    return PushElement(L, *container, before, false);
}

// The iterator closure: upvalue 1 the container's table, upvalue 2 the next index. Walking by index
// and checking it against the size at every step keeps the walk sound when scripts change the
// container meanwhile.
int luaContainerIteratorStep(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    ContainerInterface* container = ContainerArgument(L, -1);
    lua_pop(L, 1);
    const int32_t index = LuaReadInt(L, lua_upvalueindex(2));
    if (container == nullptr || !InRange(*container, index))
        return 0;
    lua_pushnumber(L, static_cast<lua_Number>(index) + 1);
    lua_replace(L, lua_upvalueindex(2));
    return PushElement(L, *container, index, container->IsKeyed());
}

int luaContainerIterator(lua_State* L)
{
    lua_settop(L, 1);
    lua_pushnumber(L, 0);
    lua_pushcclosure(L, &luaContainerIteratorStep, 2);
    return 1;
}

int luaContainerIndex(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TSTRING)
    {
        static const luaL_Reg kMethods[] = {
            {"size", &luaContainerSize}, {"insert", &luaContainerInsert}, {"iterator", &luaContainerIterator}};
        const char* key = lua_tostring(L, 2);
        for (const luaL_Reg& method : kMethods)
            if (std::strcmp(key, method.name) == 0)
            {
                lua_pushcfunction(L, method.func);
                return 1;
            }
    }
    ContainerInterface* container = ContainerArgument(L, 1);
    if (container == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    int32_t index = -1;
    if (IsTextKey(L, 2, *container))
        index = FindTextKey(L, 2, *container);
    else if (lua_type(L, 2) == LUA_TNUMBER)
        index = ElementIndex(L, 2, *container);
    return PushElement(L, *container, index, false);
}

int luaContainerNewIndex(lua_State*)
{
    return 0;
}
} // namespace

const luaL_Reg* GetContainerMetatableFields()
{
    static const luaL_Reg kFunctions[] = {{"__index", &luaContainerIndex},
                                          {"__newindex", &luaContainerNewIndex},
                                          {"__tostring", &ScriptObjectToString},
                                          {nullptr, nullptr}};
    return kFunctions;
}

void InstallContainerMetatable(lua_State* L)
{
    luaL_newmetatable(L, "ContainerMetaTable");
    luaL_setfuncs(L, GetContainerMetatableFields(), 0);
    lua_pop(L, 1);
}
