#pragma once

// The metatable of a container's script object ("ContainerMetaTable"): scripts read elements as
// c[i] (from 0) or c["key"] (String-keyed containers), call c:size(), c:insert(...) and
// c:iterator(); writing a field does nothing.

struct lua_State;
struct luaL_Reg;

// The metamethods (a list ended by a null name). A booted state gets them with its engine
// metatables; InstallContainerMetatable fills "ContainerMetaTable" of any other state, making it
// when the state has none yet.
const luaL_Reg* GetContainerMetatableFields();
void InstallContainerMetatable(lua_State* L);
