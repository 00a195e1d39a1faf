// libFuzzer target of the script JSON reader: reads the input into Lua values (inside a protected
// call, as a script function would), then writes what it read back as JSON, which must read again.
// With LUA_JSON_FUZZ_SEEDS=<folder> set, seeds are first written there by the engine's JSON writer.

#include "FuzzSupport.h"
#include "resources/ResourcesStartUp.h"
#include "script/json/LuaJson.h"
#include "script/json/LuaJsonWriter.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
lua_State* sState = nullptr;

struct Input
{
    const char* text;
    size_t length;
};

// Parses, writes and parses the output again; a written text that does not read back is a bug.
int ParseWriteParse(lua_State* L)
{
    const Input* input = static_cast<const Input*>(lua_touserdata(L, 1));
    LuaJson json(L);
    if (!json.Parse(input->text, input->length))
        return 0;
    LuaJsonWriter writer;
    const String& text = writer.Write(L, -1);
    if (text.empty())
        return 0;
    LuaJson again(L);
    if (!again.Parse(text))
    {
        std::fprintf(stderr, "written JSON does not read back: %s\n%s\n", again.mError.c_str(), text.c_str());
        std::abort();
    }
    return 0;
}

void WriteSeeds(const char* folder)
{
    const char* chunks[] = {
        "return {1, 2.5, -3, 'text', true, false}",
        "return {name = 'x', list = {1, {2, {3}}}, flags = {a = true}, [10] = 'ten'}",
        "return {1234567, 0.1, -0.000001, 1e30}",
        "local t = {} for i = 1, 100 do t = {t, i} end return t",
        "return {['']= 0, ['007'] = 7, s = '\\0\\1\\n\"\\\\'}",
    };
    int seed = 0;
    LuaJsonWriter writer;
    for (const char* chunk : chunks)
    {
        if (luaL_dostring(sState, chunk) == LUA_OK)
        {
            const String& text = writer.Write(sState, -1);
            WriteSeedBytes(folder, seed++, ".json", std::vector<uint8_t>(text.c_str(), text.c_str() + text.length()));
        }
        lua_settop(sState, 0);
    }
    const char* texts[] = {
        "/* comment */ [\"#symbol:00000000DEADBEEF\", \"#symbol:\", {\"\": null}] // end",
        "{\"2147483647\": -2147483648, \"99999999999\": [null, 1e10]}",
    };
    for (const char* text : texts)
        WriteSeedBytes(folder, seed++, ".json", std::vector<uint8_t>(text, text + std::strlen(text)));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToResources(), "start-up table");
    sState = luaL_newstate();
    RequireFuzzSetUp(sState != nullptr, "Lua state");
    luaL_openlibs(sState);
    InstallValueMetatables(sState);
    if (const char* folder = std::getenv("LUA_JSON_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input input{reinterpret_cast<const char*>(data), size};
    lua_pushcfunction(sState, &ParseWriteParse);
    lua_pushlightuserdata(sState, &input);
    lua_pcall(sState, 1, 0, 0);
    lua_settop(sState, 0);
    return 0;
}
