#include "script/lua/EngineMetatables.h"

#include "script/host/ScriptObject.h"
#include "script/lua/ContainerMetatable.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

namespace
{

constexpr int kCount = static_cast<int>(EngineMetatable::Count);

// Process-wide names, in the order the metatables are made.
const char* const kNames[kCount] = {
    "Vector3",
    "ScriptObjectMetaTable",
    "PropertySetMetaTable",
    "AgentMetaTable",
    "ContainerMetaTable",
    "ContainerIteratorMetaTable",
    "SymbolMetaTable",
    "GarbageCollectedScriptObjectMetaTable",
};

// The fields each table gets unless others were supplied; null where the behaviour is not built.
using FieldsOf = const luaL_Reg* (*)();
const FieldsOf kOwnFields[kCount] = {
    &GetVector3MetatableFields,
    &GetScriptObjectMetatableFields,
    nullptr,
    nullptr,
    &GetContainerMetatableFields,
    nullptr,
    &GetSymbolMetatableFields,
    nullptr,
};

const luaL_Reg* gSuppliedFields[kCount] = {};
int gRefs[kCount] = {LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF};
const void* gVector3Identity = nullptr;

} // namespace

const char* GetEngineMetatableName(EngineMetatable table)
{
    return kNames[static_cast<int>(table)];
}

void SetEngineMetatableFields(EngineMetatable table, const luaL_Reg* fields)
{
    gSuppliedFields[static_cast<int>(table)] = fields;
}

int GetEngineMetatableRef(EngineMetatable table)
{
    return gRefs[static_cast<int>(table)];
}

const void* GetVector3MetatableIdentity()
{
    return gVector3Identity;
}

void CreateEngineMetatables(lua_State* L)
{
    for (int i = 0; i < kCount; ++i)
    {
        luaL_newmetatable(L, kNames[i]);
        const luaL_Reg* fields = gSuppliedFields[i] != nullptr ? gSuppliedFields[i]
                                 : kOwnFields[i] != nullptr    ? kOwnFields[i]()
                                                               : nullptr;
        if (fields != nullptr)
            luaL_setfuncs(L, fields, 0);
        if (i == static_cast<int>(EngineMetatable::Vector3))
            gVector3Identity = lua_topointer(L, -1);
        gRefs[i] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
}

void ReleaseEngineMetatables(lua_State* L)
{
    for (int i = 0; i < kCount; ++i)
    {
        if (L != nullptr)
            luaL_unref(L, LUA_REGISTRYINDEX, gRefs[i]);
        gRefs[i] = LUA_NOREF;
    }
    gVector3Identity = nullptr;
}
