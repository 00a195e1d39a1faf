// The engine executable's script interface: in the running game's script state, every listed
// script function that is built (the list minus the pending names) is a function, category 1's
// under their table and every other category's as a global.

#include "support/PendingScriptFunctionsSupport.h"
#include "support/ScriptFunctionListSupport.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{

// The boot script that looks up every built name, grouped by the table that holds it ("_G" for the
// globals), and writes how many it checked and each one that is not a function to "out.txt".
std::string BuiltNamesCheckScript(size_t& checked)
{
    std::map<std::string, std::vector<std::string>> byTable;
    for (const ListedScriptFunctionCategory& category : ListedScriptFunctionCategories())
    {
        for (const std::string& name : category.names)
        {
            if (!GetPendingScriptFunctions().IsPending(category.number, name))
                byTable[category.tableName != nullptr ? category.tableName : "_G"].push_back(name);
        }
    }
    std::ostringstream script;
    script << "local names = {\n";
    checked = 0;
    for (const auto& [table, names] : byTable)
    {
        script << "  [\"" << table << "\"] = {";
        for (const std::string& name : names)
            script << "\"" << name << "\", ";
        script << "},\n";
        checked += names.size();
    }
    script << "}\n"
              "local checked, missing = 0, {}\n"
              "for table, list in pairs(names) do\n"
              "  local holder = _G[table]\n"
              "  for _, name in ipairs(list) do\n"
              "    checked = checked + 1\n"
              "    if type(holder) ~= 'table' or type(holder[name]) ~= 'function' then\n"
              "      missing[#missing + 1] = table .. '.' .. name\n"
              "    end\n"
              "  end\n"
              "end\n"
              "table.sort(missing)\n"
              "local f = io.open('out.txt', 'w')\n"
              "f:write('checked ', checked, ' missing ', #missing, '\\n')\n"
              "for _, name in ipairs(missing) do f:write(name, '\\n') end\n"
              "f:close()\n"
              "EngineQuit()\n";
    return script.str();
}

std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

TEST(ExecutableScriptFunctionsTest, EveryBuiltScriptFunctionIsAFunctionOfTheRunningGame)
{
#ifndef ENGINE_EXECUTABLE_PATH
    GTEST_SKIP() << "no engine executable in this build";
#else
    TempFolder folder{"executable_script_functions"};
    const std::filesystem::path game = folder.mPath / "game";
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(folder.mPath / "home");
    std::ofstream(game / "_resgame.lua") << "local set = CreateSetDescription('Game')\n"
                                            "set.logicalDestination = '<>'\nset.enableMode = 'constant'\n"
                                            "RegisterSetDescription(set)\n";
    size_t checked = 0;
    std::ofstream(game / "_project.lua") << "\n";
    std::ofstream(game / "_boot.lua") << BuiltNamesCheckScript(checked);
    ASSERT_GT(checked, 1000u) << "the list minus the pending names";

    const std::string root = folder.mPath.string();
    const std::string command = "cd '" + game.string() + "' && HOME='" + root +
                                "/home' '" ENGINE_EXECUTABLE_PATH "' --data '" + game.string() + "' --lock-file '" +
                                root + "/engine.lock' --fixed-step 0.0333333 --frame-limit 30 --watchdog 20";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the boot script quits";
    EXPECT_EQ(ReadWholeFile(game / "out.txt"), "checked " + std::to_string(checked) + " missing 0\n");
#endif
}
