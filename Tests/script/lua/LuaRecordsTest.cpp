// Records as tables of named floats, dialog-object id texts, enumeration numbers and the text of
// any Lua value.

#include "../ScriptTestState.h"

#include "support/ConsoleCapture.h"

#include "script/lua/LuaRecords.h"

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/TRange.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/object/DlgObjID.h"

#include <gtest/gtest.h>

TEST(LuaRecords, PushedTablesReadBack)
{
    ScriptTestState lua;
    PushQuaternion(lua.L, Quaternion{1, 2, 3, 4});
    Quaternion q;
    ASSERT_TRUE(GetQuaternionFromLua(lua.L, -1, q));
    EXPECT_EQ(q.w, 4.0f);
    PushColor(lua.L, Color{0.25f, 0.5f, 0.75f, 1});
    Color c;
    ASSERT_TRUE(GetColorFromLua(lua.L, -1, c));
    EXPECT_EQ(c.b, 0.75f);
    PushFloatRange(lua.L, TRange<float>{-1, 2});
    TRange<float> r;
    ASSERT_TRUE(GetFloatRangeFromLua(lua.L, -1, r));
    EXPECT_EQ(r.min, -1.0f);
    EXPECT_EQ(r.max, 2.0f);
    PushVector2(lua.L, Vector2{5, 6});
    Vector2 v;
    ASSERT_TRUE(GetVector2FromLua(lua.L, -1, v));
    EXPECT_EQ(v.y, 6.0f);
    PushVector3(lua.L, Vector3{7, 8, 9});
    ASSERT_TRUE(GetVector2FromLua(lua.L, -1, v));
    EXPECT_EQ(v.x, 7.0f);
    lua_pushstring(lua.L, "0,0,1,0");
    ASSERT_TRUE(GetQuaternionFromLua(lua.L, -1, q));
    EXPECT_EQ(q.z, 1.0f);
    lua_settop(lua.L, 0);
}

TEST(LuaRecords, UnusableValuesLeaveTheTarget)
{
    ScriptTestState lua;
    ConsoleCapture capture;
    lua_pushboolean(lua.L, 1);
    Color c{9, 9, 9, 9};
    EXPECT_FALSE(GetColorFromLua(lua.L, 1, c));
    EXPECT_EQ(c.r, 9.0f);
    Vector2 v{3, 3};
    EXPECT_FALSE(GetVector2FromLua(lua.L, 5, v));
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(capture.TextsOf("ScriptError").size(), 2u);
    lua_settop(lua.L, 0);
}

TEST(LuaRecords, EnumerationNumbers)
{
    ScriptTestState lua;
    struct Case
    {
        const char* chunk;
        int32_t expected;
    };
    const Case cases[] = {{"return 0", 1},  {"return 3", 4},   {"return 4", 0},  {"return 1.5", 0},
                          {"return -1", 0}, {"return '2'", 0}, {"return 0/0", 0}};
    for (const Case& c : cases)
    {
        luaL_dostring(lua.L, c.chunk);
        EXPECT_EQ(GetEnumFromLuaNumber(lua.L, -1), c.expected) << c.chunk;
        lua_settop(lua.L, 0);
    }
}

TEST(LuaRecords, DialogObjectIdTexts)
{
    ScriptTestState lua;
    PushSymbolText(lua.L, DlgObjID(Symbol(uint64_t{18446744073709551615u})));
    EXPECT_STREQ(lua_tostring(lua.L, -1), "dlg_id: 18446744073709551615");
    lua_settop(lua.L, 0);
    struct Case
    {
        const char* text;
        int filled;
        uint64_t value; // the id for 1, the symbol's CRC for 2
    };
    const Case cases[] = {
        {"dlg_id: 42", 1, 42},
        {"dlg_id: 18446744073709551615", 1, UINT64_MAX},
        {"dlg_id: 18446744073709551616", 0, 0}, // does not fit
        {"dlg_id: 4x", 0, 0},
        {"dlg_id: ", 0, 0},
        {"42", 2, Symbol("42").GetCRC()},
        {"", 0, 0},
    };
    for (const Case& c : cases)
    {
        lua_pushstring(lua.L, c.text);
        DlgObjID id;
        Symbol symbol;
        EXPECT_EQ(GetSymbolFromLuaExt(lua.L, -1, id, symbol), c.filled) << c.text;
        const uint64_t filledValue = c.filled == 1 ? id.mID.GetCRC() : (c.filled == 2 ? symbol.GetCRC() : 0);
        EXPECT_EQ(filledValue, c.value) << c.text;
        lua_settop(lua.L, 0);
    }
}

TEST(LuaRecords, ValueTexts)
{
    ScriptTestState lua;
    struct Case
    {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return 'as is'", "as is"},
        {"return 0.1", "0.10000000149012"},
        {"return nil", "nil"},
        {"return false", "false"},
        {"return setmetatable({}, {__tostring = function() return 'named' end})", "named"},
        {"return setmetatable({}, {__tostring = function() error('no') end})", ""},
        {"return setmetatable({}, {__tostring = function() return {} end})", ""},
    };
    for (const Case& c : cases)
    {
        luaL_dostring(lua.L, c.chunk);
        EXPECT_STREQ(LuaValueToString(lua.L, -1).c_str(), c.expected) << c.chunk;
        lua_settop(lua.L, 0);
    }
}
