#include "script/lua/LuaProtectedCall.h"

#include "lua.hpp"

namespace
{
struct ProtectedWork
{
    void (*work)(lua_State* L, void* context);
    void* context;
};

int RunWork(lua_State* L)
{
    const ProtectedWork* work = static_cast<const ProtectedWork*>(lua_touserdata(L, 1));
    lua_pop(L, 1);
    work->work(L, work->context);
    return 0;
}
} // namespace

bool RunLuaProtected(lua_State* L, void (*work)(lua_State* L, void* context), void* context)
{
    if (!L || !work)
        return false;
    const int top = lua_gettop(L);
    ProtectedWork protectedWork{work, context};
    bool ran = false;
    if (lua_checkstack(L, 2))
    {
        lua_pushcfunction(L, &RunWork);
        lua_pushlightuserdata(L, &protectedWork);
        ran = lua_pcall(L, 1, 0, 0) == LUA_OK;
    }
    lua_settop(L, top);
    return ran;
}
