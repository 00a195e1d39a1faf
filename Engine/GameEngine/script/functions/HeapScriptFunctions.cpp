#include "script/functions/HeapScriptFunctions.h"

#include "core/memory/MainHeap.h"

#include "lua.hpp"

int luaGetHeapSizeMB(lua_State* L)
{
    constexpr float kPerKilo = 1.0f / 1024.0f;
    lua_pushnumber(L, static_cast<float>(MainHeap::GetHeapSize()) * kPerKilo * kPerKilo);
    return 1;
}
