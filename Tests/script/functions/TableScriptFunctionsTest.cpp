// table.find, table.contains and table.getn: searches by equality (metamethods apply), the raw
// length, and the argument error for a first argument that is not a table.

#include "../ScriptTestState.h"

#include <gtest/gtest.h>

TEST(TableScriptFunctions, SearchAndMeasure)
{
    ScriptTestState lua;
    struct Case
    {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return table.find({10, 20, 30}, 20)", "2"},
        {"return table.find({10, 20, 30}, 40)", "(nil)"},
        {"return table.find({}, 1)", "(nil)"},
        {"return table.find({a = 'x'}, 'x')", "a"},
        {"return table.contains({k = 1}, 1)", "true"},
        {"return table.contains({1, 2}, 3)", "false"},
        {"return table.contains({}, nil)", "false"},
        {"return table.getn({1, 2, 3})", "3"},
        {"return table.getn({})", "0"},
        // The raw length: no __len.
        {"return table.getn(setmetatable({1}, {__len = function() return 9 end}))", "1"},
        // Equality runs __eq between tables that share it.
        {"local mt = {__eq = function() return true end} "
         "return table.find({setmetatable({}, mt)}, setmetatable({}, mt))",
         "1"},
        // Extra arguments are ignored; exactly one result.
        {"return select('#', table.find({1}, 1, 'extra', 'more'))", "1"},
        {"return select('#', table.contains({1}, 5))", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lua.Run(c.chunk), c.expected) << c.chunk;
}

TEST(TableScriptFunctions, AbsentValueNeverMatchesTheWalksKey)
{
    ScriptTestState lua;
    // With the value absent the walk must not compare values with its own key slot: a table whose
    // value equals its key (1 = 1) holds no nil value.
    EXPECT_EQ(lua.Run("return table.find({1})"), "(nil)");
    EXPECT_EQ(lua.Run("return table.contains({[2] = 2, [3] = 3})"), "false");
}

TEST(TableScriptFunctions, KeysStayUnconverted)
{
    ScriptTestState lua;
    // A numeric key is returned as a number, and the walk over number keys completes.
    EXPECT_EQ(lua.Run("local k = table.find({5, 6, 7}, 7) return type(k) .. tostring(k)"), "number3");
    EXPECT_EQ(lua.Run("local t = {} for i = 1, 50 do t[i * 1.5] = i end return table.find(t, 50)"), "75");
}

TEST(TableScriptFunctions, NonTableIsALuaArgumentError)
{
    ScriptTestState lua;
    const char* chunks[] = {"return table.find(5, 5)", "return table.contains('x', 'x')", "return table.getn(nil)",
                            "return table.getn()"};
    for (const char* chunk : chunks)
    {
        const std::string result = lua.Run(chunk);
        EXPECT_NE(result.find("error: "), std::string::npos) << chunk;
        EXPECT_NE(result.find("table expected"), std::string::npos) << chunk << ": " << result;
    }
}
