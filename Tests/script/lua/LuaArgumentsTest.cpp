// Reading arguments: numbers saturate, texts and names never convert a slot in place, symbols and
// vectors travel as tagged userdata, and unusable values give neutral results with a ScriptError
// report that starts at the calling script's line.

#include "../ScriptTestState.h"

#include "support/ConsoleCapture.h"

#include "containers/DCArray.h"
#include "core/math/Vector3.h"
#include "meta/ContainerInstantiations.h"
#include "meta/MetaTypeDescriber.h"
#include "script/lua/LuaTextSymbols.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

TEST(LuaArguments, NumbersReadAsFloatsAndTruncatedIntegers)
{
    ScriptTestState lua;
    struct Case
    {
        double pushed;
        int32_t asInt;
    };
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.5, 0},
        {16777217.0, 16777216},
        {1e30, INT32_MAX},
        {-1e30, INT32_MIN},
        {NAN, 0},
        {INFINITY, INT32_MAX},
        {2147483648.0, INT32_MAX},
    };
    for (const Case& c : cases)
    {
        lua_pushnumber(lua.L, static_cast<lua_Number>(c.pushed));
        EXPECT_EQ(LuaReadInt(lua.L, -1), c.asInt) << c.pushed;
        lua_pop(lua.L, 1);
    }
    // Absent, nil and non-numeric arguments read as 0 and false.
    lua_settop(lua.L, 0);
    lua_pushstring(lua.L, "abc");
    EXPECT_EQ(LuaReadNumber(lua.L, 1), 0.0f);
    EXPECT_EQ(LuaReadInt(lua.L, 5), 0);
    EXPECT_FALSE(LuaReadBool(lua.L, 5));
    EXPECT_TRUE(LuaReadBool(lua.L, 1));
    lua_settop(lua.L, 0);
}

TEST(LuaArguments, NumberReadAsTextKeepsItsSlot)
{
    ScriptTestState lua;
    lua_pushnumber(lua.L, 0.1f);
    String text;
    ASSERT_TRUE(LuaReadText(lua.L, 1, text));
    EXPECT_STREQ(text.c_str(), "0.10000000149012");
    EXPECT_EQ(lua_type(lua.L, 1), LUA_TNUMBER);

    // A number read as a name is the Symbol of its text.
    EXPECT_EQ(GetSymbolFromLua(lua.L, 1), Symbol("0.10000000149012"));
    EXPECT_EQ(lua_type(lua.L, 1), LUA_TNUMBER);

    // Keys read while walking a table with lua_next stay numbers, so the walk completes.
    lua.Run("walked = {[1] = 'a', [2] = 'b', [3] = 'c'}");
    lua_settop(lua.L, 0);
    lua_getglobal(lua.L, "walked");
    int seen = 0;
    lua_pushnil(lua.L);
    while (lua_next(lua.L, 1) != 0)
    {
        EXPECT_FALSE(GetSymbolFromLua(lua.L, -2).IsEmpty());
        ASSERT_TRUE(LuaReadText(lua.L, -2, text));
        lua_pop(lua.L, 1);
        ++seen;
    }
    EXPECT_EQ(seen, 3);
    lua_settop(lua.L, 0);

    lua_pushboolean(lua.L, 1);
    text = "unchanged";
    EXPECT_FALSE(LuaReadText(lua.L, 1, text));
    EXPECT_STREQ(text.c_str(), "unchanged");
    lua_settop(lua.L, 0);
}

TEST(LuaArguments, TextReadIntoAStringAgainReusesItsBlock)
{
    ScriptTestState lua;
    const std::string longText(200, 'x');
    const std::string withNul("a\0b", 3);
    const std::string cases[] = {longText, "short", withNul, std::string(), longText.substr(0, 150)};
    String text;
    ASSERT_TRUE(text.reserve(longText.size()));
    const char* block = text.c_str();
    const size_t capacity = text.capacity();
    for (const std::string& pushed : cases)
    {
        lua_settop(lua.L, 0);
        lua_pushlstring(lua.L, pushed.data(), pushed.size());
        ASSERT_TRUE(LuaReadText(lua.L, 1, text));
        EXPECT_EQ(std::string(text.c_str(), text.size()), pushed);
        // Read where it stands: nothing is left on the stack, and the block is the same one.
        EXPECT_EQ(lua_gettop(lua.L), 1);
        EXPECT_EQ(text.c_str(), block);
        EXPECT_EQ(text.capacity(), capacity);
    }
    // A number after them still converts from a copy into the same block.
    lua_settop(lua.L, 0);
    lua_pushinteger(lua.L, 42);
    ASSERT_TRUE(LuaReadText(lua.L, 1, text));
    EXPECT_STREQ(text.c_str(), "42");
    EXPECT_EQ(text.c_str(), block);
    EXPECT_EQ(lua_type(lua.L, 1), LUA_TNUMBER);
    EXPECT_EQ(lua_gettop(lua.L), 1);
    lua_settop(lua.L, 0);
}

TEST(LuaArguments, SymbolsRoundTripAndReportOtherValues)
{
    ScriptTestState lua;
    PushSymbol(lua.L, Symbol("Agent"));
    EXPECT_TRUE(IsLuaSymbol(lua.L, -1));
    EXPECT_EQ(GetSymbolFromLua(lua.L, -1), Symbol("Agent"));
    lua_setglobal(lua.L, "sym");
    EXPECT_EQ(lua.Run("return sym == sym"), "true");
    EXPECT_EQ(lua.Run("return tostring(sym)"),
              std::string("symbol: \"") + String(Symbol("Agent").GetCRC()).c_str() + "\"");
    lua_settop(lua.L, 0);

    // Userdata of another kind is no symbol, even of the same size.
    lua_newuserdata(lua.L, sizeof(uint64_t));
    EXPECT_FALSE(IsLuaSymbol(lua.L, -1));
    ConsoleCapture capture;
    EXPECT_TRUE(GetSymbolFromLua(lua.L, -1).IsEmpty());
    lua_pushboolean(lua.L, 1);
    EXPECT_TRUE(GetSymbolFromLua(lua.L, -1).IsEmpty());
    EXPECT_EQ(capture.TextsOf("ScriptError").size(), 2u);
    lua_settop(lua.L, 0);
}

TEST(LuaArguments, TextSymbolsAreTheSymbolsOfTheTextsWhereverTheyStand)
{
    // Asked twice, each text gives Symbol's hash: case folded, up to the first zero byte, remembered
    // or not (longer than Lua's interned texts).
    const std::string cases[] = {
        "speed", "SPEED", "", std::string("a\0b", 3), std::string(40, 'k'), std::string(41, 'k'), "Enable V-Sync"};
    for (const std::string& text : cases)
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(SymbolOfLuaText(text.c_str(), text.size()), Symbol(text.c_str())) << text << " pass " << pass;

    // Lua may collect a text and put another at its address: the new text gives its own hash, at
    // the same length or another.
    char slot[48] = {};
    for (const char* text : {"alpha", "omega", "alphabet", "alpha", "OMEGA"})
    {
        std::strcpy(slot, text);
        EXPECT_EQ(SymbolOfLuaText(slot, std::strlen(slot)), Symbol(text)) << text;
    }

    // A text changed in one byte where it stands, at every length that is remembered and every
    // position, gives the new text's hash: no byte escapes the comparison.
    for (size_t length = 1; length <= 40; ++length)
        for (size_t changed = 0; changed < length; ++changed)
        {
            for (size_t i = 0; i < length; ++i)
                slot[i] = static_cast<char>('a' + (i * 7) % 26);
            slot[length] = '\0';
            const std::string before(slot);
            ASSERT_EQ(SymbolOfLuaText(slot, length), Symbol(before.c_str())) << before;
            slot[changed] = slot[changed] == 'z' ? 'y' : 'z';
            ASSERT_EQ(SymbolOfLuaText(slot, length), Symbol(slot)) << slot << " changed at " << changed;
        }

    // More texts than are remembered, at distinct addresses, read back twice.
    std::vector<std::string> many;
    for (int i = 0; i < 1000; ++i)
        many.push_back("key" + std::to_string(i));
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& text : many)
            ASSERT_EQ(SymbolOfLuaText(text.c_str(), text.size()), Symbol(text.c_str())) << text << " pass " << pass;
}

// Each thread remembers texts of its own: many threads read the same texts at once, a thread that
// never met a text reads it as it stands, and threads that end give their texts back (the
// sanitizer builds see any that are kept).
TEST(LuaArguments, ThreadedTextSymbolsAreRememberedByEachThread)
{
    char shared[16] = "before";
    ASSERT_EQ(SymbolOfLuaText(shared, std::strlen(shared)), Symbol("before"));
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i)
        many.push_back("thread key" + std::to_string(i));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&many, &wrong] {
            for (int pass = 0; pass < 2; ++pass)
                for (const std::string& text : many)
                    if (SymbolOfLuaText(text.c_str(), text.size()) != Symbol(text.c_str()))
                        ++wrong;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);

    std::strcpy(shared, "after");
    std::thread changed([&shared, &wrong] {
        if (SymbolOfLuaText(shared, std::strlen(shared)) != Symbol("after"))
            ++wrong;
    });
    changed.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(SymbolOfLuaText(shared, std::strlen(shared)), Symbol("after"));
}

TEST(LuaArguments, Vector3FromTextsTablesAndUserdata)
{
    ScriptTestState lua;
    lua_pushstring(lua.L, "1,2,3");
    const Vector3* v = GetVector3FromLua(lua.L, 1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->y, 2.0f);
    // The argument slot now holds the userdata.
    EXPECT_TRUE(IsVector3Userdata(lua.L, 1));
    lua_settop(lua.L, 0);

    lua.Run("tv = {x = 4, y = 5, z = 6}");
    lua_getglobal(lua.L, "tv");
    Vector3 copy;
    ASSERT_TRUE(GetVector3FromLuaCopy(lua.L, 1, copy));
    EXPECT_EQ(copy.z, 6.0f);
    lua_settop(lua.L, 0);

    ConsoleCapture capture;
    lua_pushboolean(lua.L, 0);
    EXPECT_EQ(GetVector3FromLua(lua.L, 1), nullptr);
    EXPECT_EQ(GetVector3FromLua(lua.L, 7), nullptr);
    EXPECT_EQ(capture.TextsOf("ScriptError").size(), 2u);
    lua_settop(lua.L, 0);
}

TEST(LuaArguments, Vector3Metamethods)
{
    ScriptTestState lua;
    PushVector3(lua.L, Vector3{1, 2, 3});
    lua_setglobal(lua.L, "a");
    PushVector3(lua.L, Vector3{1, 2, 3.00001f});
    lua_setglobal(lua.L, "near");
    PushVector3(lua.L, Vector3{1, 2, 3.001f});
    lua_setglobal(lua.L, "far");
    struct Case
    {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return a.x + a.y + a.z", "6"},
        {"return a.w", "(nil)"},
        {"return a.xy", "(nil)"},
        {"return a * a", "14"},
        {"return type(a * 2)", "userdata"},
        {"return (2 * a).z", "6"},
        {"return (a + a).y", "4"},
        {"return (a - a).x", "0"},
        {"return (-a).x", "-1"},
        {"return a == near", "true"},
        {"return a == far", "false"},
        {"local b = a - a b.x = 9 return b.x", "9"},
        {"return (pcall(function() return a + 1 end))", "false"},
        {"return select(2, pcall(function() return {} - a end)):find('Vector3 expected, got table') ~= nil", "true"},
        {"return select(2, pcall(function() return a * 'x' end)):find('Vector3 expected') ~= nil", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lua.Run(c.chunk), c.expected) << c.chunk;
}

TEST(ScriptObjectArguments, ReadingScriptObjects)
{
    DCArray<int> numbers; // outlives the state, which deletes its script object
    ScriptTestState lua;
    lua.BindContainer("numbers", numbers);
    lua.Run(
        "plain = {} marked = {__ScriptObject = 5} forged = {__ScriptObject = newproxy and newproxy() or io.stdout}");
    struct Case
    {
        const char* global;
        bool quiet;
        bool found;
        size_t reports;
    };
    const Case cases[] = {
        {"numbers", false, true, 0}, {"nothing", false, false, 0}, {"plain", false, false, 1},
        {"plain", true, false, 0},   {"marked", true, false, 1},   {"forged", false, false, 0},
        {"print", false, false, 1},
    };
    for (const Case& c : cases)
    {
        ConsoleCapture capture;
        lua_getglobal(lua.L, c.global);
        Ptr<ScriptObject> object = GetScriptObjectFromLua(lua.L, -1, c.quiet);
        EXPECT_EQ(object.Get() != nullptr, c.found) << c.global;
        EXPECT_EQ(capture.TextsOf("ScriptError").size(), c.reports) << c.global;
        lua_settop(lua.L, 0);
    }
}

TEST(ScriptObjectArguments, TypedAccessChecksTheBoundType)
{
    ScriptTestState lua;
    int value = 5;
    Ptr<ScriptObject> notContainer = GetOrCreateScriptObject(&value, GetMetaClassDescription<int>());
    ScriptObject unbound(nullptr, nullptr);
    ConsoleCapture capture;
    EXPECT_EQ(notContainer->GetContainer(lua.L), nullptr);
    EXPECT_EQ(capture.TextsOf("ScriptError").size(), 1u);
    EXPECT_EQ(unbound.GetContainer(lua.L), nullptr);
    EXPECT_EQ(capture.TextsOf("ScriptError").size(), 1u);

    // A container script function given this object reports and changes nothing.
    notContainer->PushToLua(lua.L);
    lua_setglobal(lua.L, "notContainer");
    EXPECT_EQ(lua.Run("return ContainerGetNumElements(notContainer)"), "0");
    EXPECT_EQ(capture.TextsOf("ScriptError").size(), 2u);
    ScriptObject* raw = notContainer.Get();
    notContainer = nullptr;
    DeleteScriptObject(raw);
    // The deleted object's table reads as nothing, silently.
    capture.Clear();
    EXPECT_EQ(lua.Run("return ContainerGetNumElements(notContainer)"), "0");
    EXPECT_EQ(capture.TextsOf("ScriptError").size(), 1u); // the field is gone: a plain table
}

TEST(ScriptObjectArguments, ReportStartsAtTheCallingLine)
{
    ScriptTestState lua;
    ConsoleCapture capture;
    lua.Run("\n\nContainerGetNumElements(true)");
    const std::vector<std::string> reports = capture.TextsOf("ScriptError");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].find("[string \"...\"]:3:"), 0u) << reports[0];
    EXPECT_EQ(capture.Lines()[0].level, 0);
}
