#include "script/host/LuaInternalStrings.h"

#include "lstate.h"
#include "lstring.h"

void ReserveLuaStrings(lua_State* L, int count)
{
    // Lua doubles the table once it holds as many strings as buckets: the size stays above count.
    int size = G(L)->strt.size;
    while (size <= count && size <= (1 << 28))
        size *= 2;
    if (size > G(L)->strt.size)
        luaS_resize(L, size);
}
