// The JSON bridge between script values and text: reading JSON into Lua tables (keys, nulls in
// arrays, symbols, number ranges, nesting, comments, errors) and writing Lua values as JSON that
// always parses (arrays or objects, cycles, symbols, script objects, refused values).

#include "../LuaTestState.h"

#include "core/text/Symbol.h"
#include "meta/MetaTypeDescriber.h"
#include "script/host/ScriptObject.h"
#include "script/json/LuaJson.h"
#include "script/json/LuaJsonWriter.h"

#include <yajl/yajl_gen.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string Describe(lua_State* L, int index);

std::string DescribeNumber(double value)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

// A canonical text of a Lua value: table entries sorted by their key's text.
std::string Describe(lua_State* L, int index)
{
    index = lua_absindex(L, index);
    switch (lua_type(L, index))
    {
    case LUA_TNIL: return "nil";
    case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER: return DescribeNumber(lua_tonumber(L, index));
    case LUA_TSTRING: return "\"" + std::string(lua_tostring(L, index)) + "\"";
    case LUA_TUSERDATA:
        if (IsLuaSymbol(L, index))
        {
            char text[40];
            std::snprintf(text, sizeof(text), "sym:%" PRIx64, GetSymbolFromLua(L, index).GetCRC());
            return text;
        }
        return "userdata";
    case LUA_TTABLE:
    {
        std::vector<std::string> entries;
        lua_pushnil(L);
        while (lua_next(L, index))
        {
            entries.push_back(Describe(L, -2) + "=" + Describe(L, -1));
            lua_pop(L, 1);
        }
        std::sort(entries.begin(), entries.end());
        std::string text = "{";
        for (size_t i = 0; i < entries.size(); ++i)
            text += (i ? "," : "") + entries[i];
        return text + "}";
    }
    default: return lua_typename(L, lua_type(L, index));
    }
}

std::string Nested(int depth, const char* inner)
{
    return std::string(depth, '[') + inner + std::string(depth, ']');
}
} // namespace

TEST(LuaJson, ParsesDocumentsIntoLuaValues)
{
    struct Case
    {
        std::string json;
        const char* expected;
    };
    const Case cases[] = {
        {"[1, null, 2]", "{1=1,2=2}"}, // a null element leaves no gap
        {R"({"10": "a", "x": true})", R"({"x"=true,10="a"})"},
        {R"({"": 1, "007": 2})", "{0=1,7=2}"},
        {R"({"2147483647": 1, "2147483648": 2})", R"({"2147483648"=2,2.14748365e+09=1})"}, // beyond 32 bits: text
        {R"({"a": null, "b": false})", R"({"b"=false})"},
        {R"("#symbol:00000000000000FF")", "sym:ff"},
        {R"("#symbol:abcDEF0123456789")", "sym:abcdef0123456789"},
        {R"("#symbol:")", "sym:0"},
        {R"("#Symbol:FF")", R"("#Symbol:FF")"},
        {R"("#symbol:FG")", R"("#symbol:FG")"},
        {R"("#symbol:00000000000000001")", R"("#symbol:00000000000000001")"}, // seventeen digits
        {"0.1", "0.100000001"},
        {"16777217", "16777216"},
        {"-2147483648", "-2.14748365e+09"},
        {"1e10", "1e+10"},
        {"/* leading */ [1, {\"k\": [2]}] // trailing", "{1=1,2={\"k\"={1=2}}}"},
        {"[]", "{}"},
        {R"("a\u0000b")", "\"a\""}, // the description stops at the zero byte; the value has three bytes
        {Nested(LuaJson::kMaxDepth, ""), ""},
    };
    for (const Case& c : cases)
    {
        LuaTestState lua;
        LuaJson json(lua.L);
        ASSERT_TRUE(json.Parse(String(c.json.c_str(), c.json.size()))) << c.json << ": " << json.mError.c_str();
        ASSERT_EQ(lua_gettop(lua.L), 1) << c.json;
        if (*c.expected)
        {
            EXPECT_EQ(Describe(lua.L, 1), c.expected) << c.json;
        }
    }
}

TEST(LuaJson, RefusesMalformedOrOutOfRangeText)
{
    struct Case
    {
        std::string json;
        const char* reason; // part of mError; null for the parser's own message
    };
    const Case cases[] = {
        {"[1,", nullptr},
        {R"({"a" 1})", nullptr},
        {"", nullptr},
        {"[1] [2]", nullptr},
        {"\"\xff\"", nullptr}, // not UTF-8
        {"2147483648", "32-bit"},
        {"[-2147483649]", "32-bit"},
        {"123456789012345678901234567890", "32-bit"},
        {Nested(LuaJson::kMaxDepth + 1, ""), "nesting"},
        {"{\"a\":" + Nested(LuaJson::kMaxDepth, "1") + "}", "nesting"},
    };
    for (const Case& c : cases)
    {
        LuaTestState lua;
        LuaJson json(lua.L);
        EXPECT_FALSE(json.Parse(String(c.json.c_str(), c.json.size()))) << c.json;
        EXPECT_FALSE(json.mError.empty()) << c.json;
        if (c.reason)
        {
            EXPECT_NE(std::string(json.mError.c_str()).find(c.reason), std::string::npos) << json.mError.c_str();
        }
    }
}

TEST(LuaJson, KeepsTheZeroBytesOfStrings)
{
    LuaTestState lua;
    LuaJson json(lua.L);
    ASSERT_TRUE(json.Parse(String(R"("a\u0000b")")));
    size_t length = 0;
    const char* text = lua_tolstring(lua.L, -1, &length);
    EXPECT_EQ(std::string(text, length), std::string("a\0b", 3));
}

namespace
{
// An allocator that fails once its budget is spent, to raise Lua's memory error mid-parse.
struct Budget
{
    size_t left;
};

void* BudgetAlloc(void* ud, void* block, size_t oldSize, size_t newSize)
{
    Budget& budget = *static_cast<Budget*>(ud);
    if (newSize == 0)
    {
        std::free(block);
        return nullptr;
    }
    const size_t grow = newSize > (block ? oldSize : 0) ? newSize - (block ? oldSize : 0) : 0;
    if (grow > budget.left)
        return nullptr;
    budget.left -= grow;
    return std::realloc(block, newSize);
}

int ParseArgument(lua_State* L)
{
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    LuaJson json(L);
    lua_pushboolean(L, json.Parse(text, length));
    return 1;
}
} // namespace

TEST(LuaJson, LuaMemoryErrorsReachTheProtectedCallAfterTheParserIsFreed)
{
    std::string big = "[";
    for (int i = 0; i < 20000; ++i)
        big += "{\"name\":\"entry\",\"value\":" + std::to_string(i) + "},";
    big += "0]";
    Budget budget{1u << 30};
    lua_State* L = lua_newstate(&BudgetAlloc, &budget);
    ASSERT_NE(L, nullptr);
    lua_pushcfunction(L, &ParseArgument);
    lua_pushlstring(L, big.data(), big.size());
    budget.left = 64 * 1024; // far less than twenty thousand tables
    EXPECT_EQ(lua_pcall(L, 1, 1, 0), LUA_ERRMEM);
    budget.left = 1u << 30;
    lua_close(L); // the sanitizer build reports the parser if it leaked
}

TEST(LuaJsonWriter, WritesLuaValuesAsCompactJson)
{
    struct Case
    {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return {}", "[]"},
        {"return {1, 'two', true}", R"([1,"two",true])"},
        {"return 1234567", "1.23457e+06"},
        {"return 0.1", "0.1"},
        {"return {x = {y = false}}", R"({"x":{"y":false}})"},
        {"return {[3] = true}", R"({"3":true})"},
        {"return {[1.5] = 1}", R"({"1.5":1})"},
        {"return {1, nil, 3}", R"({"1":1,"3":3})"}, // keys 1 and 3 only: an object
        {"return 'a\"b\\n'", R"("a\"b\n")"},
        {"return nil", "null"},
        {"return {print}", "[null]"},
        {"return {coroutine.create(print)}", "[null]"},
        {"local t = {} t[1] = t return t", "[null]"},
        {"local s = {} return {s, s}", "[[],null]"},
        {"return {{__ScriptObject = io.stdout}}", "[null]"}, // a forged proxy: no script object behind it
    };
    for (const Case& c : cases)
    {
        LuaTestState lua;
        ASSERT_TRUE(lua.Run(c.chunk)) << lua.error;
        LuaJsonWriter writer;
        EXPECT_EQ(std::string(writer.Write(lua.L, -1).c_str()), c.expected) << c.chunk;
        EXPECT_EQ(lua_gettop(lua.L), 1) << c.chunk; // the value is not popped
    }
}

TEST(LuaJsonWriter, RefusesValuesWithoutAValidJsonForm)
{
    struct Case
    {
        const char* chunk;
        const char* reason;
    };
    const Case cases[] = {
        {"return 0/0", "NaN"},
        {"return {1, 1/0}", "NaN"},
        {"return {a = -1/0}", "NaN"},
        {"return {[true] = 1}", "key"},
        {"return {[{}] = 1}", "key"},
        {"return {'\\255'}", "UTF-8"},
        {"local t = {} for i = 1, 200 do t = {t} end return t", "deeply"},
    };
    LuaJsonWriter writer; // one writer for all: a refusal leaves it usable
    for (const Case& c : cases)
    {
        LuaTestState lua;
        ASSERT_TRUE(lua.Run(c.chunk)) << lua.error;
        EXPECT_TRUE(writer.Write(lua.L, -1).empty()) << c.chunk;
        EXPECT_NE(std::string(writer.mError.c_str()).find(c.reason), std::string::npos) << writer.mError.c_str();
        EXPECT_EQ(lua_gettop(lua.L), 1) << c.chunk;
        ASSERT_TRUE(lua.Run("return {1, {a = 'b'}}"));
        EXPECT_EQ(std::string(writer.Write(lua.L, -1).c_str()), R"([1,{"a":"b"}])") << "after " << c.chunk;
    }
}

// The writer emits its text itself; strings and numbers must come out byte for byte as yajl's
// generator (compact, UTF-8 checked) and printf's "%g" write them, refusals included.
TEST(LuaJsonWriter, StringsAndNumbersMatchYajlAndPrintf)
{
    LuaTestState lua;
    LuaJsonWriter writer;
    yajl_gen gen = yajl_gen_alloc(nullptr);
    ASSERT_NE(gen, nullptr);
    yajl_gen_config(gen, yajl_gen_beautify, 0);
    yajl_gen_config(gen, yajl_gen_validate_utf8, 1);
    auto checkString = [&](const std::string& text) {
        yajl_gen_reset(gen, nullptr);
        yajl_gen_clear(gen);
        const yajl_gen_status status =
            yajl_gen_string(gen, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        const unsigned char* buffer = nullptr;
        size_t length = 0;
        yajl_gen_get_buf(gen, &buffer, &length);
        const std::string expected =
            status == yajl_gen_status_ok ? std::string(reinterpret_cast<const char*>(buffer), length) : "";
        lua_pushlstring(lua.L, text.data(), text.size());
        const String& written = writer.Write(lua.L, -1);
        lua_pop(lua.L, 1);
        EXPECT_EQ(std::string(written.data(), written.size()), expected) << testing::PrintToString(text);
        return std::string(written.data(), written.size()) == expected;
    };
    // Every byte, then every pair of bytes from those that lead or continue UTF-8 sequences (and
    // the ones escaped), alone, before "x" and before a continuation byte: truncated, overlong and
    // stray sequences.
    for (int byte = 0; byte < 256; ++byte)
        ASSERT_TRUE(checkString(std::string("a") + static_cast<char>(byte) + "z"));
    const unsigned char interesting[] = {0x00, 0x1F, 0x20, '"',  '/',  '\\', 0x7F, 0x80, 0xBF, 0xC0,
                                         0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF7, 0xF8, 0xFF};
    for (unsigned char a : interesting)
        for (unsigned char b : interesting)
            for (const char* tail : {"", "x", "\x80", "\x80\x80", "\x80\x80\x80"})
                ASSERT_TRUE(checkString(std::string{static_cast<char>(a), static_cast<char>(b)} + tail));
    // The generator's nesting limit: 127 open containers, not 128.
    for (int depth = 126; depth <= 129; ++depth)
    {
        yajl_gen_reset(gen, nullptr);
        yajl_gen_clear(gen);
        bool accepted = true;
        for (int i = 0; i < depth; ++i)
            accepted = accepted && yajl_gen_array_open(gen) == yajl_gen_status_ok;
        lua_newtable(lua.L);
        for (int i = 1; i < depth; ++i)
        {
            lua_newtable(lua.L);
            lua_pushvalue(lua.L, -2);
            lua_rawseti(lua.L, -2, 1);
            lua_remove(lua.L, -2);
        }
        EXPECT_EQ(writer.Write(lua.L, -1).empty(), !accepted) << depth;
        lua_pop(lua.L, 1);
    }
    yajl_gen_free(gen);

    // Float bit patterns (script numbers are floats) across all magnitudes, with a fixed seed.
    uint32_t state = 0x2545F491u;
    for (int i = 0; i < 20000; ++i)
    {
        state = state * 1664525u + 1013904223u;
        float value;
        std::memcpy(&value, &state, sizeof(value));
        if (!std::isfinite(value))
            continue;
        char expected[32];
        std::snprintf(expected, sizeof(expected), "%g", static_cast<double>(value));
        lua_pushnumber(lua.L, value);
        ASSERT_EQ(std::string(writer.Write(lua.L, -1).c_str()), expected);
        lua_pop(lua.L, 1);
    }
}

TEST(LuaJsonWriter, DeadScriptObjectsAreNull)
{
    LuaTestState lua;
    int32_t object = 0;
    ScriptObject* scriptObject = GetOrCreateScriptObject(&object, GetMetaClassDescription<int32_t>()).Get();
    ASSERT_NE(scriptObject, nullptr);
    lua_createtable(lua.L, 2, 0);
    scriptObject->PushToLua(lua.L);
    lua_rawseti(lua.L, -2, 1);
    lua_pushnumber(lua.L, 2);
    lua_rawseti(lua.L, -2, 2);
    LuaJsonWriter writer;
    EXPECT_EQ(std::string(writer.Write(lua.L, -1).c_str()), R"(["#scriptObject:1",2])"); // alive: its mark
    // A proxy that outlives its script object (its table was let go, as when a state closes).
    ForgetScriptObjectTables(lua.L);
    DeleteScriptObject(scriptObject);
    EXPECT_EQ(std::string(writer.Write(lua.L, -1).c_str()), "[null,2]");
}

TEST(LuaJson, SymbolsAndTablesSurviveARoundTrip)
{
    LuaTestState lua;
    const Symbol symbol("Characters/Ellie");
    ASSERT_TRUE(lua.Run("return {name = 'x', list = {1, 2.5, -3}, nested = {[10] = 'ten', flag = true}}"));
    PushSymbol(lua.L, symbol);
    lua_setfield(lua.L, -2, "sym");
    LuaJsonWriter writer;
    const String text = writer.Write(lua.L, 1);
    ASSERT_FALSE(text.empty()) << writer.mError.c_str();
    char expectedSymbol[40];
    std::snprintf(expectedSymbol, sizeof(expectedSymbol), "\"#symbol:%016" PRIX64 "\"", symbol.GetCRC());
    EXPECT_NE(std::string(text.c_str()).find(expectedSymbol), std::string::npos) << text.c_str();

    LuaJson json(lua.L);
    ASSERT_TRUE(json.Parse(text)) << json.mError.c_str();
    EXPECT_EQ(Describe(lua.L, -1), Describe(lua.L, 1));
}
