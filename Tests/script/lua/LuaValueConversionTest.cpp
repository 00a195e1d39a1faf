// ToLua and FromLua for the basic described types: what each Lua value can fill, and that a failed
// conversion leaves the target as it was.

#include "../ScriptTestState.h"

#include "script/lua/LuaValueConversion.h"
#include "script/lua/LuaValueConversionHooks.h"

#include "containers/DCArray.h"
#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/TRange.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "meta/ContainerInstantiations.h"
#include "meta/MetaClassDescription.h"

#include <gtest/gtest.h>

namespace
{
// Runs a chunk that leaves one value on the stack and converts it into a fresh T.
template <class T>
bool Convert(ScriptTestState& lua, const char* chunk, T& out)
{
    lua_settop(lua.L, 0);
    EXPECT_EQ(luaL_dostring(lua.L, chunk), 0) << chunk;
    const bool ok = FromLua(lua.L, 1, &out, GetMetaClassDescription<T>());
    lua_settop(lua.L, 0);
    return ok;
}
} // namespace

TEST(LuaValueConversion, FromLuaByLuaType)
{
    ScriptTestState lua;
    struct IntCase
    {
        const char* chunk;
        bool ok;
        int32_t value;
    };
    const IntCase intCases[] = {
        {"return 7.9", true, 7},    {"return -1e30", true, INT32_MIN}, {"return '12'", true, 12},
        {"return true", false, -5}, {"return {}", false, -5},          {"return nil", false, -5},
    };
    for (const IntCase& c : intCases)
    {
        int32_t value = -5;
        EXPECT_EQ(Convert(lua, c.chunk, value), c.ok) << c.chunk;
        EXPECT_EQ(value, c.value) << c.chunk;
    }

    bool flag = false;
    EXPECT_TRUE(Convert(lua, "return true", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(Convert(lua, "return 1", flag)); // a number is no boolean

    String text;
    EXPECT_TRUE(Convert(lua, "return 0.1", text));
    EXPECT_STREQ(text.c_str(), "0.10000000149012");
    EXPECT_FALSE(Convert(lua, "return false", text));

    Vector3 v;
    EXPECT_TRUE(Convert(lua, "return {x = 1, y = 2, z = 3}", v));
    EXPECT_EQ(v.z, 3.0f);
    Vector2 v2;
    EXPECT_TRUE(Convert(lua, "return {x = 4, y = 5}", v2));
    EXPECT_EQ(v2.y, 5.0f);
    Color color;
    EXPECT_TRUE(Convert(lua, "return {r = 0.5, g = 0, b = 1, a = 1}", color));
    EXPECT_EQ(color.r, 0.5f);
    Quaternion q;
    EXPECT_TRUE(Convert(lua, "return {x = 0, y = 0, z = 0, w = -1}", q));
    EXPECT_EQ(q.w, -1.0f);
    TRange<float> range;
    EXPECT_TRUE(Convert(lua, "return {min = 2, max = 3}", range));
    EXPECT_EQ(range.max, 3.0f);
    EXPECT_FALSE(Convert(lua, "return true", range));
    Symbol symbol;
    EXPECT_TRUE(Convert(lua, "return 'name'", symbol));
    EXPECT_EQ(symbol, Symbol("name"));
}

TEST(LuaValueConversion, ToLuaPushesOneValue)
{
    ScriptTestState lua;
    const int32_t number = -3;
    const float fraction = 0.25f;
    const bool flag = true;
    const String text("words");
    const Vector3 v{1, 2, 3};
    struct Case
    {
        const void* value;
        MetaClassDescription* type;
        const char* expected;
    };
    const Case cases[] = {
        {&number, GetMetaClassDescription<int>(), "-3"},  {&fraction, GetMetaClassDescription<float>(), "0.25"},
        {&flag, GetMetaClassDescription<bool>(), "true"}, {&text, GetMetaClassDescription<String>(), "words"},
        {nullptr, GetMetaClassDescription<int>(), "nil"}, {&number, nullptr, "nil"},
    };
    for (const Case& c : cases)
    {
        lua_settop(lua.L, 0);
        ToLua(lua.L, c.value, c.type);
        ASSERT_EQ(lua_gettop(lua.L), 1);
        EXPECT_STREQ(luaL_tolstring(lua.L, 1, nullptr), c.expected);
    }
    lua_settop(lua.L, 0);
    ToLua(lua.L, &v, GetMetaClassDescription<Vector3>());
    EXPECT_TRUE(IsVector3Userdata(lua.L, 1));
    lua_settop(lua.L, 0);
    const TRange<float> range{1, 4};
    ToLua(lua.L, &range, GetMetaClassDescription<TRange<float>>());
    lua_getfield(lua.L, 1, "max");
    EXPECT_EQ(lua_tonumber(lua.L, -1), 4.0f);
    lua_settop(lua.L, 0);
}

// A container's table fills another container of its type with a copy, and its own container with
// nothing to copy (the elements stay as they are).
TEST(LuaValueConversion, AContainerTableFillsItsOwnContainerUnchanged)
{
    ScriptTestState lua;
    DCArray<int> numbers;
    numbers.Push(7);
    numbers.Push(8);
    lua.BindContainer("numbers", numbers);
    DCArray<int> other;
    other.Push(1);
    const struct
    {
        const char* target;
        DCArray<int>* container;
    } cases[] = {{"another container", &other}, {"itself", &numbers}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        lua_settop(lua.L, 0);
        lua_getglobal(lua.L, "numbers");
        EXPECT_TRUE(FromLua(lua.L, 1, c.container, GetMetaClassDescription<DCArray<int>>()));
        ASSERT_EQ(c.container->GetSize(), 2);
        EXPECT_EQ((*c.container)[0], 7);
        EXPECT_EQ((*c.container)[1], 8);
    }
    EXPECT_EQ(numbers.GetSize(), 2);
    lua_settop(lua.L, 0);
}

namespace
{
// A row that carries a double as a plain number and reads it from a table's "v".
Ptr<ScriptObject> DoubleRowToLua(lua_State* L, const void* pValue)
{
    lua_pushnumber(L, static_cast<lua_Number>(*static_cast<const double*>(pValue)));
    return nullptr;
}

bool DoubleRowFromTable(lua_State* L, int index, void* pTarget)
{
    lua_getfield(L, index, "v");
    const bool ok = lua_type(L, -1) == LUA_TNUMBER;
    if (ok)
        *static_cast<double*>(pTarget) = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return ok;
}

const LuaValueConversionRow kDoubleConversionRows[] = {
    {&GetMetaClassDescription<double>, &DoubleRowToLua, &DoubleRowFromTable, nullptr},
};
} // namespace

// A higher layer's row decides how its exact type travels, ahead of the generic rules; with the
// rows taken back the type travels generically again.
TEST(LuaValueConversion, AHigherLayersRowConvertsItsTypeUntilTakenBack)
{
    ScriptTestState lua;
    const double value = 2.5;
    struct Case
    {
        const char* what;
        const LuaValueConversionRow* rows;
        int32_t count;
        int pushedType;
        bool tableFills;
    };
    const Case cases[] = {
        {"with the row", kDoubleConversionRows, 1, LUA_TNUMBER, true},
        {"rows taken back", nullptr, 0, LUA_TUSERDATA, false},
        {"a count of 0", kDoubleConversionRows, 0, LUA_TUSERDATA, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetLuaValueConversions(c.rows, c.count);
        EXPECT_EQ(FindLuaValueConversion(GetMetaClassDescription<double>()) != nullptr, c.tableFills);
        EXPECT_EQ(FindLuaValueConversion(GetMetaClassDescription<float>()), nullptr); // exact types only
        lua_settop(lua.L, 0);
        ToLua(lua.L, &value, GetMetaClassDescription<double>());
        ASSERT_EQ(lua_gettop(lua.L), 1);
        EXPECT_EQ(lua_type(lua.L, 1), c.pushedType);
        double target = -1.0;
        EXPECT_EQ(Convert(lua, "return {v = 4}", target), c.tableFills);
        EXPECT_EQ(target, c.tableFills ? 4.0 : -1.0);
        // Values of the basic types keep their own rules either way.
        float fraction = 0.0f;
        EXPECT_TRUE(Convert(lua, "return 0.5", fraction));
        EXPECT_EQ(fraction, 0.5f);
    }
    SetLuaValueConversions(nullptr, 0);
    lua_settop(lua.L, 0);
}
