// libFuzzer target of the engine's command line: every input is a command-line text, interpreted
// as the engine does at the start of a run. The script host is booted with a recording
// LanguageSetDatabase; after each input the only change a text may make to the script globals is
// that recording, which must hold exactly the word after "SetLanguageDatabase": a quote or any other
// script syntax in an argument runs nothing. With COMMAND_LINE_FUZZ_SEEDS=<folder> set, seeds are
// first written there.
// Dictionary: script_host.dict

#include "FuzzSupport.h"
#include "app/commandline/CommandLine.h"
#include "app/commandline/EngineCommands.h"
#include "lua.hpp"
#include "movement/MovementStartUp.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"

#include <cstring>
#include <string>

namespace
{
const char kRecorder[] = "recorded = nil function LanguageSetDatabase(name) recorded = name end";

void WriteSeeds(const char* folder)
{
    const char* const seeds[] = {
        "Run",
        "Run ",
        "run",
        "LoadScript boot.lua",
        "LoadScript",
        "SetLanguageDatabase english.langdb",
        "SetLanguageDatabase a\")os.exit(1)--",
        "SetLanguageDatabase ]]x=1--[[",
        "\tSetLanguageDatabase\n\"\\\" extra",
        "Unknown words here",
    };
    int index = 0;
    for (const char* seed : seeds)
        WriteSeedBytes(folder, index++, ".txt", std::vector<uint8_t>(seed, seed + std::strlen(seed)));
}

int CountGlobals(lua_State* L)
{
    int count = 0;
    lua_pushglobaltable(L);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0)
    {
        ++count;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return count;
}

int gGlobals = 0;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToMovement(), "start-up table");
    BootScripting(false, false);
    lua_State* L = GetLuaState();
    RequireFuzzSetUp(L != nullptr, "script state");
    RequireFuzzSetUp(luaL_dostring(L, kRecorder) == LUA_OK, "recorder");
    RequireFuzzSetUp(RegisterEngineCommands(), "engine commands");
    GetEngineCommandHooks().requestRun = [] {};
    gGlobals = CountGlobals(L);
    if (const char* folder = std::getenv("COMMAND_LINE_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    lua_State* L = GetLuaState();
    lua_pushnil(L);
    lua_setglobal(L, "recorded");

    RunCommandLineAtStart(text.c_str());
    CommandWantsOwnThread(text.c_str());

    // Only the recording may have changed, and only to the first argument of the command.
    DCArray<String> words;
    String::Split(text.c_str(), words, " \t\n\r");
    std::string expected;
    const bool setsLanguage = words.GetSize() > 0 && words[0] == String("SetLanguageDatabase");
    if (setsLanguage)
        expected = words.GetSize() > 1 ? std::string(words[1].c_str(), words[1].length()) : std::string();
    lua_getglobal(L, "recorded");
    size_t length = 0;
    const char* recorded = lua_tolstring(L, -1, &length);
    const bool matches =
        setsLanguage ? recorded != nullptr && std::string(recorded, length) == expected : recorded == nullptr;
    lua_pop(L, 1);
    if (!matches || CountGlobals(L) != gGlobals + (setsLanguage ? 1 : 0) || lua_gettop(L) != 0)
    {
        std::fprintf(stderr, "the command line changed the script state beyond its argument\n");
        std::abort();
    }
    GetScriptManagerState().requestedScript = String();
    return 0;
}
