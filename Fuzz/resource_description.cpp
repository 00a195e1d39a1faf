// libFuzzer target of RegisterResourceDescriptionWithEngine: the input is a small program that
// builds the table a description script hands over (the known keys and others, each given a value
// of any kind: texts of any bytes, numbers of any bit pattern, booleans, nested and self-referring
// tables, tables whose metamethods raise errors); the function must take any of them without a Lua
// error and append exactly one configuration. With RESOURCE_DESCRIPTION_FUZZ_SEEDS=<folder> set, a
// few programs are first written there.
// Dictionary: script_host.dict

#include "FuzzSupport.h"
#include "resources/framer/ResourceFramer.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/ScriptStartUp.h"

#include "lua.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
lua_State* sState = nullptr;

const char* const kKeys[] = {
    "name",
    "setName",
    "descriptionFilenameOverride",
    "logicalName",
    "logicalDestination",
    "priority",
    "localDir",
    "enableMode",
    "version",
    "descriptionPriority",
    "gameDataName",
    "gameDataPriority",
    "gameDataEnableMode",
    "localDirIncludeBase",
    "localDirRecurse",
    "localDirIncludeOnly",
    "localDirExclude",
    "gameDataArchives",
    "Name",
    "",
};
constexpr int kKeyCount = static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0]));

int RaiseError(lua_State* L)
{
    return luaL_error(L, "metamethod called");
}

// Pushes one value built from the program; tables nest up to `depth` levels and may hold the table
// that contains them (index `parent`, 0 for none).
void PushValue(lua_State* L, FuzzProgram& program, int depth, int parent)
{
    switch (program.Byte() % 8)
    {
    case 0:
    {
        const size_t length = program.Byte();
        const size_t available = program.size - program.at;
        const size_t taken = length < available ? length : available;
        lua_pushlstring(L, reinterpret_cast<const char*>(program.data + program.at), taken);
        program.at += taken;
        break;
    }
    case 1:
    {
        const uint32_t bits = program.Word();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        lua_pushnumber(L, value);
        break;
    }
    case 2: lua_pushboolean(L, program.Byte() & 1); break;
    case 3: lua_pushnil(L); break;
    case 4:
    case 5:
    {
        lua_newtable(L);
        const int table = lua_gettop(L);
        const int count = depth > 0 ? program.Byte() % 6 : 0;
        for (int i = 0; i < count && program.More(); ++i)
        {
            PushValue(L, program, depth - 1, table);
            if (lua_isnil(L, -1))
                lua_pop(L, 1);
            else
                lua_rawseti(L, table, i + 1);
        }
        break;
    }
    case 6:
        // A table whose every metamethod raises an error.
        lua_newtable(L);
        lua_newtable(L);
        for (const char* event : {"__index", "__newindex", "__pairs", "__len", "__tostring", "__eq", "__lt"})
        {
            lua_pushcfunction(L, &RaiseError);
            lua_setfield(L, -2, event);
        }
        lua_setmetatable(L, -2);
        break;
    default:
        if (parent != 0)
            lua_pushvalue(L, parent);
        else
            lua_pushinteger(L, static_cast<lua_Integer>(program.Word()));
        break;
    }
}

int Register(lua_State* L)
{
    auto* program = static_cast<FuzzProgram*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_getglobal(L, "RegisterResourceDescriptionWithEngine");
    if (program->Byte() % 16 == 0)
    {
        PushValue(L, *program, 3, 0); // not always a table
    }
    else
    {
        lua_newtable(L);
        const int table = lua_gettop(L);
        while (program->More())
        {
            const uint8_t key = program->Byte();
            if (key % 32 < kKeyCount)
                lua_pushstring(L, kKeys[key % 32 % kKeyCount]);
            else
                lua_pushinteger(L, key);
            PushValue(L, *program, 3, table);
            lua_rawset(L, table);
        }
    }
    lua_call(L, 1, 0);
    return 0;
}

void WriteSeeds(const char* folder)
{
    const std::vector<std::vector<uint8_t>> seeds = {
        {1, 0, 0, 4, 'G', 'a', 'm', 'e', 5, 1, 0x41, 0x20, 0, 0},
        {1, 16, 4, 3, 0, 3, 'a', '/', 0, 1, 'b', 2, 1, 17, 7},
        {1, 9, 1, 0x7f, 0xc0, 0, 0, 13, 2, 1, 6, 6, 6, 1, 0, 200},
        {0, 4, 5},
    };
    int seed = 0;
    for (const std::vector<uint8_t>& bytes : seeds)
        WriteSeedBytes(folder, seed++, ".bin", bytes);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToScript(), "start-up table");
    sState = luaL_newstate();
    RequireFuzzSetUp(sState != nullptr, "Lua state");
    luaL_openlibs(sState);
    RegisterScriptFunctions(sState);
    if (const char* folder = std::getenv("RESOURCE_DESCRIPTION_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResourceFramer::Shutdown();
    ResourceFramer::Initialize();
    FuzzProgram program{data, size};
    lua_pushcfunction(sState, &Register);
    lua_pushlightuserdata(sState, &program);
    if (lua_pcall(sState, 1, 0, 0) != LUA_OK)
    {
        std::fprintf(stderr, "the description raised a Lua error: %s\n", lua_tostring(sState, -1));
        std::abort();
    }
    if (ResourceFramer::Get()->GetConfigurations().size() != 1)
    {
        std::fprintf(stderr, "the description did not append exactly one configuration\n");
        std::abort();
    }
    lua_settop(sState, 0);
    lua_gc(sState, LUA_GCCOLLECT, 0);
    return 0;
}
