#include "script/functions/MemoryScriptFunctions.h"

#include <cstdint>

#include "core/math/SaturatingConvert.h"
#include "resources/MemoryFigures.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ObjCacheSettings.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

namespace
{
// A setting argument: the number, or 0 (the script default) when absent or not a number.
float MemorySettingArgument(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(L, index)) : 0.0f;
}

// Megabytes as bytes in 64 bits; nothing below 0.
uint64_t ReclaimBytesArgument(lua_State* L)
{
    const float megabytes = MemorySettingArgument(L, 1);
    const int64_t whole = megabytes > 0.0f ? SaturatingFloatToInt64(megabytes) : 0;
    return static_cast<uint64_t>(whole) << 20;
}
} // namespace

int luaMemorySetReclaimParams(lua_State* L)
{
    GetReclaimSettings().SetFromScript(MemorySettingArgument(L, 1), MemorySettingArgument(L, 2),
                                       MemorySettingArgument(L, 3), MemorySettingArgument(L, 4));
    lua_settop(L, 0);
    return 0;
}

int luaMemorySetIncrementalParams(lua_State* L)
{
    GetIncrementalEvictionSettings().SetFromScript(
        MemorySettingArgument(L, 1), SaturatingFloatToInt32(MemorySettingArgument(L, 2)),
        SaturatingFloatToInt32(MemorySettingArgument(L, 3)), MemorySettingArgument(L, 4), MemorySettingArgument(L, 5),
        MemorySettingArgument(L, 6));
    lua_settop(L, 0);
    return 0;
}

int luaSetBlockedAssetLogging(lua_State* L)
{
    // The arguments are read and the switch has no effect here.
    LuaReadBool(L, 1);
    LuaReadBool(L, 2);
    lua_settop(L, 0);
    return 0;
}

int luaMemoryReclaimVram(lua_State* L)
{
    const uint64_t bytes = ReclaimBytesArgument(L);
    lua_settop(L, 0);
    if (ObjCacheMgr* cache = ObjCacheMgr::Get(); cache != nullptr && bytes > 0)
        cache->ReclaimVram(bytes, true);
    return 0;
}

int luaMemoryReclaimHeap(lua_State* L)
{
    const uint64_t bytes = ReclaimBytesArgument(L);
    lua_settop(L, 0);
    if (ObjCacheMgr* cache = ObjCacheMgr::Get(); cache != nullptr && bytes > 0)
        cache->Evict(bytes, -1, true);
    return 0;
}

int luaGetVramAllocated(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnumber(L, static_cast<float>(GetVramAllocatedBytes()));
    return 1;
}

int luaGetHeapAllocated(lua_State* L)
{
    lua_settop(L, 0);
    // Graphics memory in use counts here while it has no budget of its own.
    lua_pushnumber(L, static_cast<float>(GetHeapAllocatedBytes(-1)));
    return 1;
}
