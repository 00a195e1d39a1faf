#include "dlg/DlgScriptChunks.h"

#include <string>
#include <unordered_map>

#include "lua.hpp"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"
#include "script/host/ScriptThread.h"
#include "script/lua/LuaRecords.h"

namespace
{
struct DlgChunkCache
{
    lua_State* mpMainState = nullptr;
    uint32_t mBootCount = 0;
    // LUA_NOREF for a text that does not compile.
    std::unordered_map<std::string, int> mRefs;
};

DlgChunkCache& DlgChunks()
{
    static DlgChunkCache sCache;
    return sCache;
}

// The cache of the current script state; emptied when the state is not the one it was made in
// (the references died with the old state).
DlgChunkCache& CurrentDlgChunks(lua_State* mainState)
{
    DlgChunkCache& cache = DlgChunks();
    const uint32_t bootCount = GetScriptBootCount();
    if (cache.mpMainState != mainState || cache.mBootCount != bootCount)
    {
        cache.mRefs.clear();
        cache.mpMainState = mainState;
        cache.mBootCount = bootCount;
    }
    return cache;
}

int CompileDlgChunk(lua_State* L, const String& text)
{
    if (luaL_loadbufferx(L, text.c_str(), text.length(), text.c_str(), "t") != LUA_OK)
    {
        lua_pop(L, 1);
        return LUA_NOREF;
    }
    return luaL_ref(L, LUA_REGISTRYINDEX);
}
} // namespace

void RunDlgVisibilityChunk(const String& text, DCArray<String>& results)
{
    ScriptManagerState& state = GetScriptManagerState();
    if (state.mainState == nullptr)
        return;
    lua_State* L = state.currentThreadState != nullptr ? state.currentThreadState : state.mainState;
    DlgChunkCache& cache = CurrentDlgChunks(state.mainState);
    auto found = cache.mRefs.find(std::string(text.c_str(), text.length()));
    if (found == cache.mRefs.end())
        found = cache.mRefs.emplace(std::string(text.c_str(), text.length()), CompileDlgChunk(L, text)).first;
    if (found->second == LUA_NOREF)
    {
        results.Push(String("FAILED"));
        return;
    }
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, found->second);
    ScriptThread* thread = RunFunctionAsThread(L, top + 1, LUA_MULTRET);
    if (thread != nullptr)
    {
        for (int i = top + 1; i <= lua_gettop(L); ++i)
            results.Push(LuaValueToString(L, i));
        if (lua_gettop(L) > top)
            thread->Stop(L);
    }
    lua_settop(L, top);
}

int32_t GetDlgVisibilityChunkCount()
{
    ScriptManagerState& state = GetScriptManagerState();
    return state.mainState != nullptr ? static_cast<int32_t>(CurrentDlgChunks(state.mainState).mRefs.size()) : 0;
}
