// Script values held by the engine: LUAFunction delegates in callback rings (calls, equality,
// removal, release at shutdown), counted LuaRef handles (slots, reuse, restart, calls) and the
// heap-size script function.

#include "../LuaTestState.h"

#include "core/memory/MainHeap.h"
#include "core/object/Callbacks.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "script/functions/HeapScriptFunctions.h"
#include "script/lua/LuaFunction.h"
#include "script/lua/LuaRef.h"

#include <string>

#include "../ScriptRecorderSupport.h"

namespace
{
constexpr const char* kCallbackScript = SCRIPT_RECORD_FUNCTION R"(
    function Other(n) Record('other', n) end
    function Fails() error('stop') end
    notAFunction = {}
)";

// The script host of these tests: the booted main state (whose boot installs the delegate makers
// and makes the value table), with the recorder loaded; the host stops after each test.
struct ScriptCallbacksTest : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(lua.Run(kCallbackScript)) << lua.error; }

    std::string Log() { return RecordedLog(lua.L); }

    // Pushes the global of that name.
    int Global(const char* name)
    {
        lua_getglobal(lua.L, name);
        return lua_gettop(lua.L);
    }

    BootedLuaTestState lua;
};
} // namespace

TEST_F(ScriptCallbacksTest, RingsCallScriptFunctionsWithTheirArgument)
{
    Callbacks ring;
    ASSERT_TRUE(ring.AddLuaCallback(String("Record")));
    ASSERT_TRUE(ring.AddLuaCallbackFromStack(lua.L, Global("Other")));
    lua_pop(lua.L, 1);
    ASSERT_TRUE(ring.AddLuaCallback(String("Fails")));  // stops its own thread only
    ASSERT_TRUE(ring.AddLuaCallback(String("Record"))); // the same name twice: called twice
    const int top = lua_gettop(lua.L);

    int32_t value = 42;
    EXPECT_EQ(ring.Call(&value, GetMetaClassDescription<int32_t>()), 4);
    EXPECT_EQ(Log(), "42|other,42|42");
    EXPECT_EQ(lua_gettop(lua.L), top);
}

TEST_F(ScriptCallbacksTest, DelegatesWithoutAFunctionDoNothing)
{
    Callbacks ring;
    ASSERT_TRUE(ring.AddLuaCallback(String("")));
    ASSERT_TRUE(ring.AddLuaCallback(String("NoSuchGlobal")));
    lua_pushnil(lua.L);
    ASSERT_TRUE(ring.AddLuaCallbackFromStack(lua.L, -1));
    lua_pop(lua.L, 1);
    int32_t value = 1;
    EXPECT_EQ(ring.Call(&value, GetMetaClassDescription<int32_t>()), 3);
    EXPECT_EQ(Log(), "");

    Callbacks::SetLuaDelegateMakers(nullptr, nullptr); // no script host: nothing is added
    EXPECT_FALSE(ring.AddLuaCallback(String("Record")));
    EXPECT_EQ(ring.Count(), 3);
}

TEST_F(ScriptCallbacksTest, DelegatesOfTheSameFunctionAreEqualAndTheFirstIsRemoved)
{
    Callbacks ring;
    ring.AddLuaCallback(String("Record"));
    ring.AddLuaCallback(String("Other"));
    ring.AddLuaCallbackFromStack(lua.L, Global("Record"));

    LUAFunction pattern(lua.L, -1); // the same function, another reference
    lua_pop(lua.L, 1);
    LUAFunction other(String("Other"));
    EXPECT_TRUE(pattern.Equals(&pattern));
    EXPECT_FALSE(pattern.Equals(&other));
    EXPECT_TRUE(ring.Contains(&pattern));

    ASSERT_TRUE(ring.RemoveCallback(&pattern));
    int32_t value = 3;
    ring.Call(&value, GetMetaClassDescription<int32_t>());
    EXPECT_EQ(Log(), "other,3|3");
}

TEST_F(ScriptCallbacksTest, ReleaseAllSilencesEveryDelegate)
{
    Callbacks ring;
    ring.AddLuaCallback(String("Record"));
    LUAFunction held(String("Other"));
    const int32_t before = LUAFunction::GetCount();
    LUAFunction::ReleaseAll();
    EXPECT_EQ(held.GetRef(), LUAFunction::kNoRef);
    int32_t value = 5;
    ring.Call(&value, GetMetaClassDescription<int32_t>());
    held.Call(&value, GetMetaClassDescription<int32_t>());
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(LUAFunction::GetCount(), before); // the objects stay with their owners
}

TEST_F(ScriptCallbacksTest, ADeletedDelegateGivesBackItsReference)
{
    const int32_t before = LUAFunction::GetCount();
    LUAFunction* function = new LUAFunction(String("Record"));
    ASSERT_NE(function, nullptr);
    const int ref = function->GetRef();
    ASSERT_NE(ref, LUAFunction::kNoRef);
    EXPECT_EQ(LUAFunction::GetCount(), before + 1);
    delete function;
    EXPECT_EQ(LUAFunction::GetCount(), before);
    lua_rawgeti(lua.L, LUA_REGISTRYINDEX, ref);
    EXPECT_FALSE(lua_isfunction(lua.L, -1)); // the registry slot is free again
    lua_pop(lua.L, 1);
}

TEST_F(ScriptCallbacksTest, LuaRefSlotsAreCountedAndReused)
{
    lua_pushstring(lua.L, "value");
    LuaRef first(lua.L, -1);
    lua_pop(lua.L, 1);
    ASSERT_TRUE(first.IsSet());
    const int32_t slot = first.GetSlot();
    {
        LuaRef copy(first);
        LuaRef assigned;
        assigned = copy;
        EXPECT_EQ(LuaRef::GetSlotCount(slot), 3);
        first.Push(lua.L);
        EXPECT_STREQ(lua_tostring(lua.L, -1), "value");
        lua_pop(lua.L, 1);
    }
    EXPECT_EQ(LuaRef::GetSlotCount(slot), 1);
    first.Release();
    EXPECT_FALSE(first.IsSet());
    EXPECT_EQ(LuaRef::GetSlotCount(slot), 0);
    first.Release(); // a second release gives back nothing

    lua_pushnumber(lua.L, 2);
    LuaRef next(lua.L, -1);
    lua_pop(lua.L, 1);
    EXPECT_EQ(next.GetSlot(), slot); // the freed slot is reused
    EXPECT_EQ(LuaRef::GetSlotCount(slot), 1);

    lua_pushnil(lua.L);
    EXPECT_FALSE(LuaRef(lua.L, -1).IsSet());
    lua_pop(lua.L, 1);
    EXPECT_TRUE(LuaRef().IsNil(lua.L));
}

TEST_F(ScriptCallbacksTest, LuaRefFromLuaFunctionTakesFunctionsOrTheirGlobalNames)
{
    struct Case
    {
        const char* chunk; // leaves the argument on the stack
        bool set;
    };
    const Case cases[] = {
        {"return Record", true},          {"return 'Record'", true}, {"return 'notAFunction'", false},
        {"return 'NoSuchGlobal'", false}, {"return 12", false},      {"return {}", false},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(lua.Run(c.chunk)) << lua.error;
        const int top = lua_gettop(lua.L);
        EXPECT_EQ(LuaRef::FromLuaFunction(lua.L, -1).IsSet(), c.set) << c.chunk;
        EXPECT_EQ(lua_gettop(lua.L), top) << c.chunk;
        lua_pop(lua.L, 1);
    }
}

TEST_F(ScriptCallbacksTest, LuaRefCallsStartFunctionsWithTheirValues)
{
    lua_getglobal(lua.L, "Record");
    LuaRef record(lua.L, -1);
    lua_pop(lua.L, 1);
    lua_getglobal(lua.L, "notAFunction");
    LuaRef table(lua.L, -1);
    lua_pop(lua.L, 1);
    const int top = lua_gettop(lua.L);

    const int32_t number = 9;
    const String text("text");
    EXPECT_TRUE(record.Call(lua.L));
    EXPECT_TRUE(record.CallWithValue(lua.L, &number, GetMetaClassDescription<int32_t>()));
    EXPECT_TRUE(record.CallWithValues(lua.L, &number, GetMetaClassDescription<int32_t>(), &text,
                                      GetMetaClassDescription<String>()));
    EXPECT_FALSE(table.Call(lua.L));
    EXPECT_FALSE(LuaRef().Call(lua.L));
    EXPECT_EQ(Log(), "|9|9,text");
    EXPECT_EQ(lua_gettop(lua.L), top);
}

TEST_F(ScriptCallbacksTest, LuaRefsKeepTheirSlotsAcrossARestartButReferToNil)
{
    lua_pushstring(lua.L, "before restart");
    LuaRef held(lua.L, -1);
    lua_pop(lua.L, 1);
    const int32_t slot = held.GetSlot();

    LuaRef::ReleaseTable(lua.L);
    ASSERT_TRUE(LuaRef::CreateTable(lua.L));
    EXPECT_EQ(held.GetSlot(), slot);
    EXPECT_EQ(LuaRef::GetSlotCount(slot), 1);
    EXPECT_TRUE(held.IsNil(lua.L));
    EXPECT_TRUE(held.ClearIfNil(lua.L));
    EXPECT_FALSE(held.IsSet());
    EXPECT_EQ(LuaRef::GetSlotCount(slot), 0);

    lua_pushstring(lua.L, "live");
    LuaRef live(lua.L, -1);
    lua_pop(lua.L, 1);
    EXPECT_FALSE(live.ClearIfNil(lua.L));
    EXPECT_TRUE(live.IsSet());
}

TEST(HeapScriptFunctions, GetHeapSizeMBReportsTheBudgetInMegabytes)
{
    LuaTestState lua;
    lua_register(lua.L, "GetHeapSizeMB", &luaGetHeapSizeMB);
    ASSERT_TRUE(lua.Run("return GetHeapSizeMB()")) << lua.error;
    const float expected = static_cast<float>(MainHeap::GetHeapSize()) / 1024.0f / 1024.0f;
    EXPECT_GT(expected, 0.0f);
    EXPECT_EQ(lua_tonumber(lua.L, -1), expected);
}
