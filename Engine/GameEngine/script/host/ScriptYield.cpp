#include "script/host/ScriptYield.h"

#include "lua.hpp"

int RunScriptWaitStep(lua_State* L, ScriptWaitStep step)
{
    const int results = step(L);
    if (results != kScriptYield)
        return results;
    return lua_yield(L, 0);
}
