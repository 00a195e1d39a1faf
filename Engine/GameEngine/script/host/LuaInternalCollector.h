#pragma once

// Reaches into Lua's private collector accounting (the file compiles outside the unity batches).
//
// Loading a chunk makes only objects the chunk keeps: the names and constants it interns, its
// prototypes and its closure. A collector stepping meanwhile marks and sweeps the whole state for
// nothing, and a 20 KB boot script gives it some thirty steps. While a pause is held the state's
// allocations bring no collector step; when it ends the state owes the collector what it owed when
// the pause began, so the load's objects count as memory in use (they are) without bringing any
// collection work forward. The collector stays switched on throughout: an allocation that fails
// still gets Lua's emergency collection.

#include <cstdint>

struct lua_State;

class LuaCollectorPause
{
public:
    explicit LuaCollectorPause(lua_State* L);
    ~LuaCollectorPause();
    LuaCollectorPause(const LuaCollectorPause&) = delete;
    LuaCollectorPause& operator=(const LuaCollectorPause&) = delete;

private:
    lua_State* mL;
    int64_t mDebt;
};
