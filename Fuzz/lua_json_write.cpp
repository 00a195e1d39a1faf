// libFuzzer target of the script JSON writer: the input is a small program that builds Lua values
// (numbers of any bit pattern, strings of any bytes, booleans, symbols, functions, script-object
// tables, nested and cyclic tables with keys of every kind); the value built is written as JSON,
// and any text written must read back. With LUA_JSON_WRITE_FUZZ_SEEDS=<folder> set, a few
// programs are first written there.

#include "FuzzSupport.h"
#include "core/text/Symbol.h"
#include "resources/ResourcesStartUp.h"
#include "script/json/LuaJson.h"
#include "script/json/LuaJsonWriter.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
lua_State* sState = nullptr;
constexpr int kMaxValues = 200; // values on the stack while building

// Opcodes (byte % 12): 0 number from 4 raw bytes, 1 small whole number, 2 string (length byte then
// bytes), 3 boolean, 4 nil, 5 new table, 6 t[k] = v (table, key, value on top; raw), 7 append to
// table, 8 symbol, 9 function, 10 script-object table, 11 the table below the top stored into
// itself (a cycle).
int Build(lua_State* L)
{
    FuzzProgram& program = *static_cast<FuzzProgram*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    // A C function is only promised LUA_MINSTACK slots; the program may hold kMaxValues.
    if (!lua_checkstack(L, kMaxValues + 8))
        return 0;
    lua_newtable(L);
    while (program.More())
    {
        if (lua_gettop(L) >= kMaxValues)
            lua_settop(L, 1);
        switch (program.Byte() % 12)
        {
        case 0:
        {
            const uint32_t bits = program.Word();
            float value;
            std::memcpy(&value, &bits, sizeof(value));
            lua_pushnumber(L, value);
            break;
        }
        case 1: lua_pushnumber(L, static_cast<float>(static_cast<int8_t>(program.Byte()))); break;
        case 2:
        {
            const size_t length = std::min<size_t>(program.Byte(), program.size - program.at);
            lua_pushlstring(L, reinterpret_cast<const char*>(program.data + program.at), length);
            program.at += length;
            break;
        }
        case 3: lua_pushboolean(L, program.Byte() & 1); break;
        case 4: lua_pushnil(L); break;
        case 5: lua_newtable(L); break;
        case 6:
            if (lua_gettop(L) >= 3 && lua_istable(L, -3) && !lua_isnil(L, -2) &&
                !(lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) != lua_tonumber(L, -2)))
                lua_rawset(L, -3);
            break;
        case 7:
            if (lua_gettop(L) >= 2 && lua_istable(L, -2))
                lua_rawseti(L, -2, static_cast<int>(lua_rawlen(L, -2) + 1));
            break;
        case 8: PushSymbol(L, Symbol(static_cast<uint64_t>(program.Word()) << 32 | program.Word())); break;
        case 9: lua_pushcfunction(L, &Build); break;
        case 10:
            lua_newtable(L);
            lua_pushlightuserdata(L, &program);
            lua_setfield(L, -2, "__ScriptObject");
            break;
        case 11:
            if (lua_gettop(L) >= 1 && lua_istable(L, -1))
            {
                lua_pushvalue(L, -1);
                lua_rawseti(L, -2, static_cast<int>(lua_rawlen(L, -2) + 1));
            }
            break;
        }
    }
    // Everything built goes into the root table, so the writer sees it all.
    while (lua_gettop(L) > 1)
        lua_rawseti(L, 1, static_cast<int>(lua_rawlen(L, 1) + 1));

    LuaJsonWriter writer;
    const String& text = writer.Write(L, 1);
    if (text.empty())
        return 0;
    LuaJson json(L);
    if (!json.Parse(text))
    {
        std::fprintf(stderr, "written JSON does not read back: %s\n%s\n", json.mError.c_str(), text.c_str());
        std::abort();
    }
    return 0;
}

void WriteSeeds(const char* folder)
{
    const std::vector<uint8_t> programs[] = {
        {1, 5, 7, 2, 3, 'a', 'b', 'c', 7},                // [5, "abc"]
        {5, 2, 1, 'k', 0, 0x3f, 0x80, 0, 0, 6, 7},        // {"k": 1}
        {5, 11, 10, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8, 7},     // a cycle, a script object, a symbol
        {5, 5, 5, 1, 1, 7, 7, 7, 0, 0x7f, 0xc0, 0, 0, 7}, // nesting and a NaN
        {5, 3, 1, 1, 9, 6, 2, 2, 0xff, 0xfe, 7},          // a boolean key, bytes that are not UTF-8
    };
    int seed = 0;
    for (const std::vector<uint8_t>& program : programs)
        WriteSeedBytes(folder, seed++, ".bin", program);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToResources(), "start-up table");
    sState = luaL_newstate();
    RequireFuzzSetUp(sState != nullptr, "Lua state");
    luaL_openlibs(sState);
    InstallValueMetatables(sState);
    if (const char* folder = std::getenv("LUA_JSON_WRITE_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    lua_pushcfunction(sState, &Build);
    lua_pushlightuserdata(sState, &program);
    lua_pcall(sState, 1, 0, 0);
    lua_settop(sState, 0);
    lua_gc(sState, LUA_GCSTEP, 0);
    return 0;
}
