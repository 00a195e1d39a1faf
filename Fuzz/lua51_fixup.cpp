// libFuzzer target of the rewriting of older scripts: every input is given to the fixup as script
// text; a rewritten text must come back as a string. With LUA51_FIXUP_FUZZ_SEEDS=<folder> set, seeds
// are first written there: scripts with generic for loops over names and var-arg functions using arg.
// Dictionary: script_host.dict

#include "FuzzSupport.h"
#include "lua.hpp"
#include "script/ScriptStartUp.h"
#include "script/host/ScriptManager.h"

#include <cstring>

namespace
{
void WriteSeeds(const char* folder)
{
    const char* const seeds[] = {
        "for k, v in items do print(k) end",
        "for _, v in self.list.items do end for i = 1, 3 do end",
        "function f(...) return arg.n end g = function(a, ...) return arg[1] end",
        "function h(... --[[ rest ]]) return arg end",
        "--FIXUP 5.1\nfunction f(...) return arg end",
    };
    int index = 0;
    for (const char* seed : seeds)
        WriteSeedBytes(folder, index++, ".lua", std::vector<uint8_t>(seed, seed + std::strlen(seed)));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToScript(), "start-up table");
    BootScripting(false, false);
    RequireFuzzSetUp(GetLuaState() != nullptr, "script state");
    if (const char* folder = std::getenv("LUA51_FIXUP_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lua_State* L = GetLuaState();
    if (ScriptManager::FixupLua51Script(L, reinterpret_cast<const char*>(data), size) && lua_type(L, -1) != LUA_TSTRING)
        std::abort();
    lua_settop(L, 0);
    return 0;
}
