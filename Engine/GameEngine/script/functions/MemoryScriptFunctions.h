#pragma once

// Script functions that report and steer memory: what the engine heap and graphics memory hold,
// reclaims of a size in megabytes through the object cache, and the cache's eviction and reclaim
// tuning (a 0 argument takes the script default). Sizes are computed in 64 bits; a negative size
// reclaims nothing.

struct lua_State;

int luaMemorySetReclaimParams(lua_State* L);
int luaMemorySetIncrementalParams(lua_State* L);
int luaSetBlockedAssetLogging(lua_State* L);
int luaMemoryReclaimVram(lua_State* L);
int luaMemoryReclaimHeap(lua_State* L);
int luaGetVramAllocated(lua_State* L);
int luaGetHeapAllocated(lua_State* L);
