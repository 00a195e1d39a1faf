#pragma once

// How the chore script functions read their chore and chore-agent arguments: a chore is a name (to
// which "chore" is added when it has none), a Symbol or a chore resource's script object, loaded on
// demand; a chore agent is named by text, matched as a Symbol (any letter case).

#include "chore/ChoreFwd.h"
#include "resources/Handle.h"

struct lua_State;

// The chore of the argument when it can be had, else null (a resource of another type is none).
Chore* ChoreFromLua(lua_State* L, int index, Handle<Chore>& handle);
// The chore's agent named by the argument, else null.
ChoreAgent* ChoreAgentFromLua(lua_State* L, int index, const Chore* chore);
// Refuses an edit that would pull agents or values from under a playing instance of the chore:
// true (with a script error naming the function) while any instance of it is alive.
bool RefuseEditWhileInUse(lua_State* L, const Chore& chore, const char* function);
