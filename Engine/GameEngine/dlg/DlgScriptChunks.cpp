#include "dlg/DlgScriptChunks.h"

#include <string>
#include <string_view>
#include <strings.h>
#include <unordered_map>

#include "lua.hpp"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"
#include "script/lua/LuaRecords.h"

namespace
{
// Looks texts up without copying them.
struct DlgChunkTextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

struct DlgChunkCache
{
    lua_State* mpMainState = nullptr;
    uint32_t mBootCount = 0;
    // By the script's exact text; LUA_NOREF for a text that does not compile.
    std::unordered_map<std::string, int, DlgChunkTextHash, std::equal_to<>> mRefs;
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

// A blank script: nothing to run.
constexpr int kDlgBlankChunk = LUA_REFNIL;

int CompileDlgChunk(lua_State* L, const String& script)
{
    String text = script;
    text.Trim();
    if (text.empty())
        return kDlgBlankChunk;
    if (text.find("return ") == String::npos)
        text = String("return ") + text + "\n";
    if (luaL_loadbufferx(L, text.c_str(), text.length(), text.c_str(), "t") != LUA_OK)
    {
        LogScriptError(L, -1, "");
        lua_pop(L, 1);
        return LUA_NOREF;
    }
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// A result that hides the object: nil, false, or a value whose text reads so.
bool DlgResultHides(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    if (type == LUA_TNIL)
        return true;
    if (type == LUA_TBOOLEAN)
        return lua_toboolean(L, index) == 0;
    if (type == LUA_TNUMBER)
        return false;
    const String text = LuaValueToString(L, index);
    return strcasecmp(text.c_str(), "false") == 0 || strcasecmp(text.c_str(), "nil") == 0;
}
} // namespace

bool RunDlgVisibilityChunk(const String& script)
{
    ScriptManagerState& state = GetScriptManagerState();
    if (state.mainState == nullptr)
        return true;
    lua_State* L = state.currentThreadState != nullptr ? state.currentThreadState : state.mainState;
    DlgChunkCache& cache = CurrentDlgChunks(state.mainState);
    const std::string_view key(script.c_str(), script.length());
    auto found = cache.mRefs.find(key);
    if (found == cache.mRefs.end())
        found = cache.mRefs.emplace(std::string(key), CompileDlgChunk(L, script)).first;
    if (found->second == LUA_NOREF || found->second == kDlgBlankChunk)
        return true;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, found->second);
    bool visible = true;
    if (ScriptManager::ProtectedCall(L, 0, LUA_MULTRET))
        for (int i = top + 1; i <= lua_gettop(L) && visible; ++i)
            visible = !DlgResultHides(L, i);
    lua_settop(L, top);
    return visible;
}

int32_t GetDlgVisibilityChunkCount()
{
    ScriptManagerState& state = GetScriptManagerState();
    return state.mainState != nullptr ? static_cast<int32_t>(CurrentDlgChunks(state.mainState).mRefs.size()) : 0;
}
