#include "scene/render/EffectScriptFunctions.h"

#include "lua.hpp"
#include "render/effects/QXEffectCache.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"

#include <cstdint>

namespace
{
// EffectGetPendingCount() -> the programs still being created (0 without an effect cache).
int luaEffectGetPendingCount(lua_State* L)
{
    lua_settop(L, 0);
    uint32_t counts[2] = {0, 0};
    QXEffectCache::GetPendingCount(counts);
    lua_pushinteger(L, static_cast<lua_Integer>(counts[0]));
    return 1;
}

const ScriptFunctionEntry kEffectScriptEntries[] = {
    {"EffectGetPendingCount", &luaEffectGetPendingCount},
};

const ScriptFunctionCategory kEffectScriptFunctions = {
    58, nullptr, kEffectScriptEntries,
    static_cast<int32_t>(sizeof(kEffectScriptEntries) / sizeof(kEffectScriptEntries[0]))};
} // namespace

bool ContributeEffectScriptFunctions()
{
    AddScriptFunctionContribution(kEffectScriptFunctions);
    return true;
}

void RemoveEffectScriptFunctions()
{
    RemoveScriptFunctionContribution(kEffectScriptFunctions);
}
