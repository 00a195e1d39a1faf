#pragma once

// The engine's named metatables, made at every boot with luaL_newmetatable (so each also sits in the
// registry under its name) and held by registry reference. Those whose behaviour this layer builds
// (vectors, symbols, containers, script objects) get their own fields; the others are made empty
// until the code that gives their values a behaviour supplies fields before a boot.

struct lua_State;
struct luaL_Reg;

enum class EngineMetatable : int
{
    Vector3,
    ScriptObject,
    PropertySet,
    Agent,
    Container,
    ContainerIterator,
    Symbol,
    GarbageCollectedScriptObject,
    Count
};

const char* GetEngineMetatableName(EngineMetatable table);
// Fields (a list ended by a null name) used by the next boots instead of the table's own; null
// goes back to the table's own (none for a table whose behaviour is not built).
void SetEngineMetatableFields(EngineMetatable table, const luaL_Reg* fields);
// Registry reference of the metatable of the current state; -1 without a state.
int GetEngineMetatableRef(EngineMetatable table);
// The Vector3 metatable's address (lua_topointer), how a userdata is known as a Vector3.
const void* GetVector3MetatableIdentity();

// Boot and shutdown of the current state.
void CreateEngineMetatables(lua_State* L);
void ReleaseEngineMetatables(lua_State* L);
