#include "mesh/MovieScriptFunctions.h"

#include "scene/agent/Agent.h"
#include "scene/functions/AgentScriptArguments.h"
#include "scene/render/RenderObject_HLSMovie.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

namespace
{
// Movie status names by status code; codes above the table read "none".
const char* const kMovieStatusNames[] = {"none",   "error",    "preparing", "buffering", "playing",
                                         "paused", "finished", "stopped",   "slow"};
} // namespace

const char* MovieStatusName(int32_t status)
{
    constexpr int32_t count = static_cast<int32_t>(sizeof(kMovieStatusNames) / sizeof(kMovieStatusNames[0]));
    return status >= 0 && status < count ? kMovieStatusNames[status] : kMovieStatusNames[0];
}

namespace
{
int luaMovieGetStatus(lua_State* L)
{
    RenderObject_HLSMovie* movie = GetAgentHLSMovie(GetAgentFromLua(L, 1));
    lua_settop(L, 0);
    lua_pushstring(L, MovieStatusName(movie != nullptr ? movie->GetPlaybackStatus() : 0));
    lua_pushnumber(L, movie != nullptr ? static_cast<lua_Number>(movie->GetPlaybackTime()) : 0);
    return 2;
}

int luaMovieGetTime(lua_State* L)
{
    RenderObject_HLSMovie* movie = GetAgentHLSMovie(GetAgentFromLua(L, 1));
    lua_settop(L, 0);
    lua_pushnumber(L, movie != nullptr ? static_cast<lua_Number>(movie->GetPlaybackTime()) : 0);
    return 1;
}

int luaMovieSetTime(lua_State* L)
{
    RenderObject_HLSMovie* movie = GetAgentHLSMovie(GetAgentFromLua(L, 1));
    const float time = LuaReadNumber(L, 2);
    lua_settop(L, 0);
    if (movie != nullptr)
        movie->SetPlaybackTime(time);
    return 0;
}

int luaMovieGetDuration(lua_State* L)
{
    RenderObject_HLSMovie* movie = GetAgentHLSMovie(GetAgentFromLua(L, 1));
    lua_settop(L, 0);
    lua_pushnumber(L, movie != nullptr ? static_cast<lua_Number>(movie->GetDuration()) : 0);
    return 1;
}

const ScriptFunctionEntry kMovieScriptFunctionEntries[] = {
    {"MovieGetDuration", &luaMovieGetDuration},
    {"MovieSetTime", &luaMovieSetTime},
    {"MovieGetTime", &luaMovieGetTime},
    {"MovieGetStatus", &luaMovieGetStatus},
};

const ScriptFunctionCategory kMovieScriptFunctions = {
    3, nullptr, kMovieScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kMovieScriptFunctionEntries) / sizeof(kMovieScriptFunctionEntries[0]))};
} // namespace

bool ContributeMovieScriptFunctions()
{
    return AddScriptFunctionContribution(kMovieScriptFunctions);
}

void RemoveMovieScriptFunctions()
{
    RemoveScriptFunctionContribution(kMovieScriptFunctions);
}
