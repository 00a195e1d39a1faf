#include "script/host/LuaInternalCollector.h"

#include "lstate.h"

namespace
{
// Far more than any load allocates, far from the type's limits.
constexpr l_mem kPausedDebt = -(MAX_LMEM / 4);
} // namespace

LuaCollectorPause::LuaCollectorPause(lua_State* L) : mL(L), mDebt(G(L)->GCdebt)
{
    // The sum of the two counts (the bytes in use) is kept: only the debt's share of it changes.
    luaE_setdebt(G(L), kPausedDebt);
}

LuaCollectorPause::~LuaCollectorPause()
{
    luaE_setdebt(G(mL), static_cast<l_mem>(mDebt));
}
