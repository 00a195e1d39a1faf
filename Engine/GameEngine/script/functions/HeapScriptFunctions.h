#pragma once

// Script functions that report the engine heap.

struct lua_State;

// GetHeapSizeMB(): the heap's budget in megabytes (bytes as a float, times 1/1024 twice).
int luaGetHeapSizeMB(lua_State* L);
