// The key-callback script functions: one binding per equal function, by name or by value, the
// multi-key forms, when and with what the bound functions are called, and what becomes of the
// bindings and their script references when they are removed or their set goes.

#include "PropertyScriptTestSupport.h"

#include "properties/PropertyKeyFunction.h"
#include "script/lua/LuaPropertyKeyCallback.h"

namespace
{
class PropertyKeyCallbackScriptFunctionsTest : public PropertyScriptTest
{
protected:
    void SetUp() override
    {
        PropertyScriptTest::SetUp();
        // f records each call as "key=value" (the key as its number).
        ASSERT_EQ(Run("calls = {} function f(k, v) calls[#calls + 1] = SymbolToCRC(k) .. '=' .. tostring(v) end"),
                  "nil");
    }

    static std::string Call(const char* key, const char* value)
    {
        return std::string(Symbol(key).AsString()) + "=" + value;
    }

    std::string Calls() { return Run("return table.concat(calls, ' ')"); }

    // The registry references to the global function f.
    int ReferencesToF()
    {
        lua_State* L = GetLuaState();
        lua_getglobal(L, "f");
        int count = 0;
        lua_pushnil(L);
        while (lua_next(L, LUA_REGISTRYINDEX) != 0)
        {
            count += lua_rawequal(L, -1, -3) ? 1 : 0;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return count;
    }
};
} // namespace

TEST_F(PropertyKeyCallbackScriptFunctionsTest, OneBindingPerEqualFunction)
{
    mSet.SetKeyValue(Symbol("k"), 1.0f);
    ExpectAllTrue({
        "PropertyAddKeyCallback(s, 'k', f) PropertyAddKeyCallback(s, 'k', f) return PropertyHasKeyCallback(s, 'k', f)",
        "PropertyRemoveKeyCallback(s, 'k', f) return not PropertyHasKeyCallback(s, 'k', f)",
        "return not PropertyHasKeyCallback(s, 'k')",
        // By global name and by the value the name held: the same binding.
        "PropertyAddKeyCallback(s, 'k', 'f') return PropertyHasKeyCallback(s, 'k', f)",
        "PropertyRemoveKeyCallback(s, 'k', f) return not PropertyHasKeyCallback(s, 'k', 'f')",
        // Bindings belong to their set and key.
        "PropertyAddKeyCallback(s, 'k', f) return not PropertyHasKeyCallback(p, 'k', f) "
        "and not PropertyHasKeyCallback(s, 'other', f)",
    });
    // Removing a binding that is not there changes nothing.
    EXPECT_EQ(Run("PropertyRemoveKeyCallback(s, 'k', print) return PropertyHasKeyCallback(s, 'k', f)"), "true");
    EXPECT_EQ(mSet.FindKeyCallbacks(Symbol("k"))->mCallbacks.IsEmpty(), false);
}

TEST_F(PropertyKeyCallbackScriptFunctionsTest, AnEngineCallbackCountsWithoutAFunction)
{
    ASSERT_TRUE(mSet.AddKeyCallback(Symbol("watched"), PropertyKeyFunction::Create(&mOther, Symbol("copy"))));
    EXPECT_EQ(Run("return PropertyHasKeyCallback(s, 'watched')"), "true");
    EXPECT_EQ(Run("return PropertyHasKeyCallback(s, 'watched', f)"), "false");
}

TEST_F(PropertyKeyCallbackScriptFunctionsTest, ChangesCallTheFunctionOncePerPropagation)
{
    mSet.SetKeyValue(Symbol("k"), 1.0f);
    Run("PropertyAddKeyCallback(s, 'k', f)");
    // An equal value changes nothing.
    Run("PropertySet(s, 'k', 1)");
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(Calls(), "");
    // Two changes before the propagation: one call, with the value the set has then.
    Run("PropertySet(s, 'k', 2) PropertySet(s, 'k', 3)");
    EXPECT_EQ(Calls(), "");
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(Calls(), Call("k", "3"));
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(Calls(), Call("k", "3"));
}

TEST_F(PropertyKeyCallbackScriptFunctionsTest, InheritedChangesAndNewParentsCallToo)
{
    mGrand.SetKeyValue(Symbol("far"), 1.0f);
    mOther.SetKeyValue(Symbol("fresh"), 7.0f);
    Run("PropertyAddKeyCallback(s, 'far', f) PropertyAddKeyCallback(s, 'fresh', f)");
    Run("PropertySet(g, 'far', 4)");
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(Calls(), Call("far", "4"));
    // Once the set holds its own value, a change in the ancestor is not seen.
    Run("calls = {} PropertySet(s, 'far', 5)");
    PropertySet::ProcessModifiedSets();
    Run("calls = {} PropertySet(g, 'far', 6)");
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(Calls(), "");
    // A parent that makes the key visible calls it.
    Run("PropertyAddGlobal(s, o)");
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(Calls(), Call("fresh", "7"));
}

TEST_F(PropertyKeyCallbackScriptFunctionsTest, ABindingWaitsForItsKeyToExist)
{
    Run("PropertyAddKeyCallback(s, 'later', f)");
    mOther.SetKeyValue(Symbol("later"), 1.0f);
    Run("PropertySet(o, 'later', 2)");
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(Calls(), "");
    Run("PropertyCreate(s, 'later', 'float', 3)");
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(Calls(), Call("later", "3"));
}

TEST_F(PropertyKeyCallbackScriptFunctionsTest, TheNameIsLookedUpWhenBinding)
{
    mSet.SetKeyValue(Symbol("k"), 1.0f);
    Run("PropertyAddKeyCallback(s, 'k', 'f') old = f function f() calls[#calls + 1] = 'new' end");
    Run("PropertySet(s, 'k', 2)");
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(Calls(), Call("k", "2"));
    // A name that names no function binds nothing callable; a second such binding is equal to it.
    Run("PropertyAddKeyCallback(s, 'k', 'nothing_here') PropertyAddKeyCallback(s, 'k', 'nothing_here')");
    EXPECT_EQ(mSet.FindKeyCallbacks(Symbol("k"))->mCallbacks.Count(), 2);
}

TEST_F(PropertyKeyCallbackScriptFunctionsTest, AFailingFunctionDoesNotStopTheOthers)
{
    mSet.SetKeyValue(Symbol("k"), 1.0f);
    Run("PropertyAddKeyCallback(s, 'k', function() error('boom') end) PropertyAddKeyCallback(s, 'k', f)");
    Run("PropertySet(s, 'k', 2)");
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(Calls(), Call("k", "2"));
    EXPECT_FALSE(mLog.TextsOf("ScriptError").empty());
}

TEST_F(PropertyKeyCallbackScriptFunctionsTest, MultiKeyBindingsTakeTheirKeysFromASource)
{
    mGrand.SetKeyValue(Symbol("a"), 1.0f);
    mSet.SetKeyValue(Symbol("b"), 1.0f);
    mOther.SetKeyValue(Symbol("c"), 1.0f);
    const struct
    {
        const char* call;
        const char* bound; // keys with a binding on s afterwards
    } cases[] = {
        {"PropertyAddMultiKeyCallback(s, nil, f)", "a b"},
        {"PropertyAddMultiKeyCallback(s, nil, f, false)", "b"},
        {"PropertyAddMultiKeyCallback(s, o, f)", "c"},
    };
    for (const auto& c : cases)
    {
        Run(c.call);
        EXPECT_EQ(
            Run("local out = {} for _, k in ipairs({'a', 'b', 'c'}) do "
                "if PropertyHasKeyCallback(s, k, f) then out[#out + 1] = k end end return table.concat(out, ' ')"),
            c.bound)
            << c.call;
        EXPECT_EQ(Run("return PropertyHasKeyCallback(o, 'c', f) or PropertyHasKeyCallback(g, 'a', f)"), "false");
        Run((std::string(c.call).replace(8, 3, "Remove")).c_str());
        EXPECT_EQ(Run("return PropertyHasKeyCallback(s, 'a', f) or PropertyHasKeyCallback(s, 'b', f) "
                      "or PropertyHasKeyCallback(s, 'c', f)"),
                  "false")
            << c.call;
    }
    // A key that already has the binding is reported, and the others are still bound.
    Run("PropertyAddKeyCallback(s, 'a', f)");
    mLog.Clear();
    Run("PropertyAddMultiKeyCallback(s, nil, f)");
    EXPECT_EQ(mLog.TextsOf("ScriptError").size(), 1u);
    EXPECT_EQ(Run("return PropertyHasKeyCallback(s, 'b', f)"), "true");
}

TEST_F(PropertyKeyCallbackScriptFunctionsTest, ClearKeyCallbacksKeepsEveryBinding)
{
    Run("PropertyAddKeyCallback(s, 'k', f)");
    EXPECT_EQ(Run("return select('#', PropertyClearKeyCallbacks(s, 'k'))"), "0");
    EXPECT_EQ(Run("return PropertyHasKeyCallback(s, 'k', f)"), "true");
}

TEST_F(PropertyKeyCallbackScriptFunctionsTest, ReferencesOfCallbacksNotKeptAreGivenBack)
{
    mSet.SetKeyValue(Symbol("k"), 1.0f);
    Run("PropertyAddKeyCallback(s, 'k', f)");
    EXPECT_EQ(ReferencesToF(), 1);
    for (int i = 0; i < 20; ++i)
        Run("PropertyAddKeyCallback(s, 'k', f) PropertyHasKeyCallback(s, 'k', f) "
            "PropertyAddMultiKeyCallback(s, nil, f) PropertyRemoveKeyCallback(s, 'k', print)");
    EXPECT_EQ(ReferencesToF(), 1);
    Run("PropertyRemoveKeyCallback(s, 'k', f)");
    EXPECT_EQ(ReferencesToF(), 0);
}

TEST_F(PropertyKeyCallbackScriptFunctionsTest, ASetThatGoesUnbindsItsCallbacks)
{
    const int32_t bound = LUAPropertyKeyCallback::GetBoundCount();
    {
        PropertySet temporary;
        temporary.SetKeyValue(Symbol("k"), 1.0f);
        Bind("temp", temporary);
        Run("PropertyAddKeyCallback(temp, 'k', f) PropertyAddKeyCallback(temp, 'j', f)");
        EXPECT_EQ(LUAPropertyKeyCallback::GetBoundCount(), bound + 2);
        EXPECT_TRUE(temporary.mPropertyFlags.Test(PropertySet::ePropFlag_HasScriptCallbacks));
        Run("temp = nil");
        ForgetScriptObject(temporary);
    }
    EXPECT_EQ(LUAPropertyKeyCallback::GetBoundCount(), bound);
    Run("PropertyAddKeyCallback(s, 'k', f)");
    mSet.Clear(0);
    EXPECT_EQ(LUAPropertyKeyCallback::GetBoundCount(), bound);
    EXPECT_FALSE(mSet.mPropertyFlags.Test(PropertySet::ePropFlag_HasScriptCallbacks));
}

TEST_F(PropertyKeyCallbackScriptFunctionsTest, ScriptingShutdownTakesEveryBindingOffItsKey)
{
    // Bindings on two sets and two keys beside an engine callback: the shutdown takes every script
    // binding off its key (and a key's record with its last callback); the engine's stays.
    mSet.SetKeyValue(Symbol("k"), 1.0f);
    ASSERT_TRUE(mSet.AddKeyCallback(Symbol("k"), PropertyKeyFunction::Create(&mOther, Symbol("copy"))));
    const int32_t bound = LUAPropertyKeyCallback::GetBoundCount();
    Run("PropertyAddKeyCallback(s, 'k', f) PropertyAddKeyCallback(s, 'j', f) PropertyAddKeyCallback(s, 'j', print) "
        "PropertyAddKeyCallback(p, 'k', 'f')");
    ASSERT_EQ(LUAPropertyKeyCallback::GetBoundCount(), bound + 4);
    ASSERT_EQ(mSet.GetKeyCallbackRecordCount(), 2);
    ShutdownScripting();
    EXPECT_EQ(LUAPropertyKeyCallback::GetBoundCount(), 0);
    EXPECT_TRUE(mSet.HasKeyCallback(Symbol("k"), nullptr));
    EXPECT_FALSE(mSet.HasKeyCallback(Symbol("j"), nullptr));
    EXPECT_FALSE(mParent.HasKeyCallback(Symbol("k"), nullptr));
    EXPECT_EQ(mSet.GetKeyCallbackRecordCount(), 1);
    EXPECT_EQ(mParent.GetKeyCallbackRecordCount(), 0);
    // The engine's callback still runs on a change.
    mSet.SetKeyValue(Symbol("k"), 2.0f);
    PropertySet::ProcessModifiedSets();
    const float* copied = mOther.GetKeyValue<float>(Symbol("copy"));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(*copied, 2.0f);
    BootScripting(false, false);
}
