#pragma once

// The metatable of a container's script object ("ContainerMetaTable"): scripts read elements as
// c[i] (from 0) or c["key"] (String-keyed containers), call c:size(), c:insert(...) and
// c:iterator(); writing a field does nothing.

struct lua_State;

// Fills "ContainerMetaTable" in the registry, making it when the state has none yet.
void InstallContainerMetatable(lua_State* L);
