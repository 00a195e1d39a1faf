#pragma once

// Engine code that calls into Lua from outside a script function (a callback ring, the frame's
// drain of queued calls) has no protected call above it: a Lua error there (out of memory while a
// value is pushed) would unwind into the engine. RunLuaProtected runs such work inside lua_pcall,
// so that the error ends at this boundary; the stack is left as it was.

#include <type_traits>
#include <utility>

struct lua_State;

// Runs work(L) in a protected call; true when it ran to its end.
bool RunLuaProtected(lua_State* L, void (*work)(lua_State* L, void* context), void* context);

template <class Work>
bool RunLuaProtected(lua_State* L, Work&& work)
{
    return RunLuaProtected(
        L, [](lua_State* state, void* context) { (*static_cast<std::remove_reference_t<Work>*>(context))(state); },
        &work);
}
