#include "script/lua/ScriptClassTables.h"

#include "meta/MetaClassDescription.h"

#include "lua.hpp"

#include <cstdint>

namespace
{
constexpr uintptr_t kAlignment = 16;

void* AlignedValue(void* block)
{
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(block) + kAlignment - 1) & ~(kAlignment - 1));
}

// The block holds the value and, in its last byte, whether the value is alive: a finaliser of
// another object may still reach the userdata after its own "__gc" destroyed the copy.
size_t BlockSize(const MetaClassDescription* pType)
{
    return static_cast<size_t>(pType->mClassSize) + kAlignment;
}

unsigned char& AliveFlag(lua_State* L, int index)
{
    return static_cast<unsigned char*>(lua_touserdata(L, index))[lua_rawlen(L, index) - 1];
}

// "__gc" of class tables of types with a destructor: the copy dies with its userdata.
int luaValueUserdataGc(lua_State* L)
{
    MetaClassDescription* pType = GetClassFromLua(L, 1);
    void* pValue = GetValueFromUserdata(L, 1);
    if (pType != nullptr && pValue != nullptr)
    {
        AliveFlag(L, 1) = 0;
        pType->Destroy(pValue);
    }
    return 0;
}
} // namespace

void PushClassTable(lua_State* L, MetaClassDescription* pType)
{
    lua_pushlightuserdata(L, pType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 3);
    lua_pushlightuserdata(L, pType);
    lua_setfield(L, -2, "__Class");
    // Scripts see no metatable, so they cannot call "__gc" themselves.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    if (pType->mpVTable != nullptr && pType->mpVTable->mpDestroy != nullptr)
    {
        lua_pushcfunction(L, &luaValueUserdataGc);
        lua_setfield(L, -2, "__gc");
    }
    lua_pushlightuserdata(L, pType);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void PushValueUserdata(lua_State* L, const void* pValue, MetaClassDescription* pType)
{
    if (pValue == nullptr || pType == nullptr || pType->mClassSize <= 0 || pType->mpVTable == nullptr ||
        pType->mpVTable->mpCopyConstruct == nullptr)
    {
        lua_pushnil(L);
        return;
    }
    void* block = lua_newuserdata(L, BlockSize(pType));
    // The metatable comes after the copy: a copy that raises leaves a userdata without __gc.
    pType->CopyConstruct(AlignedValue(block), pValue);
    static_cast<unsigned char*>(block)[BlockSize(pType) - 1] = 1;
    PushClassTable(L, pType);
    lua_setmetatable(L, -2);
}

MetaClassDescription* GetClassFromLua(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return nullptr;
    lua_getfield(L, -1, "__Class");
    auto* pType = static_cast<MetaClassDescription*>(lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr);
    lua_pop(L, 2);
    if (pType == nullptr)
        return nullptr;
    // Only a class table made here names a type: check the registry holds this very table.
    lua_getmetatable(L, index);
    lua_pushlightuserdata(L, pType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool ours = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    if (!ours || lua_rawlen(L, index) != BlockSize(pType))
        return nullptr;
    return pType;
}

void* GetValueFromUserdata(lua_State* L, int index)
{
    if (GetClassFromLua(L, index) == nullptr || AliveFlag(L, index) == 0)
        return nullptr;
    return AlignedValue(lua_touserdata(L, index));
}
