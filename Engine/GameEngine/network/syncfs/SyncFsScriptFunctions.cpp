#include "network/syncfs/SyncFsScriptFunctions.h"

#include "network/syncfs/SyncFsService.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

namespace
{

// An absent argument reads as the empty text.
String TextArgument(lua_State* L, int index)
{
    String text;
    if (lua_gettop(L) >= index)
        LuaReadText(L, index, text);
    return text;
}

int luaSyncFsLoad(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

int luaSyncFsCancel(lua_State* L)
{
    lua_settop(L, 0);
    SyncFs::GetSyncFs().Cancel();
    return 0;
}

int luaSyncFsSize(lua_State* L)
{
    const String name = TextArgument(L, 1);
    lua_settop(L, 0);
    const uint64_t size = SyncFs::GetSyncFs().GetSize(name);
    lua_pushnumber(L, static_cast<lua_Number>(size));
    return 1;
}

// SyncFsAsync and SyncFsRefreshAsync: (name, completion function, progress function).
int StartRefresh(lua_State* L)
{
    const String name = TextArgument(L, 1);
    const String completion = TextArgument(L, 2);
    const String progress = TextArgument(L, 3);
    lua_settop(L, 0);
    SyncFs::GetSyncFs().StartAsync(name, completion, progress);
    return 0;
}

int luaSyncFsAsync(lua_State* L)
{
    return StartRefresh(L);
}

int luaSyncFsRefreshAsync(lua_State* L)
{
    return StartRefresh(L);
}

int luaSyncFsErase(lua_State* L)
{
    const String name = TextArgument(L, 1);
    lua_settop(L, 0);
    SyncFs::GetSyncFs().Erase(name);
    return 0;
}

// In the order of the script interface's list.
const ScriptFunctionEntry kSyncFsScriptFunctionEntries[] = {
    {"SyncFsErase", &luaSyncFsErase},   {"SyncFsRefreshAsync", &luaSyncFsRefreshAsync},
    {"SyncFsAsync", &luaSyncFsAsync},   {"SyncFsSize", &luaSyncFsSize},
    {"SyncFsCancel", &luaSyncFsCancel}, {"SyncFsLoad", &luaSyncFsLoad},
};

const ScriptFunctionCategory kSyncFsScriptFunctions = {
    61, nullptr, kSyncFsScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kSyncFsScriptFunctionEntries) / sizeof(kSyncFsScriptFunctionEntries[0]))};

} // namespace

bool ContributeSyncFsScriptFunctions()
{
    return AddScriptFunctionContribution(kSyncFsScriptFunctions);
}

void RemoveSyncFsScriptFunctions()
{
    RemoveScriptFunctionContribution(kSyncFsScriptFunctions);
}
