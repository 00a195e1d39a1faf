#pragma once

// Property sets made in the test and named in the booted script state as globals (their records'
// script objects): a child "s" with a parent "p", which has its own parent "g", and a spare set "o".
// The script objects go before the sets do.

#include "../ScriptTestSupport.h"

#include "properties/PropertySet.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaResourceArguments.h"

#include <string>
#include <vector>

class PropertyScriptTest : public ScriptStateTest
{
protected:
    void SetUp() override
    {
        ScriptStateTest::SetUp();
        Bind("s", mSet);
        Bind("p", mParent);
        Bind("g", mGrand);
        Bind("o", mOther);
        ASSERT_TRUE(mParent.AddParent(mGrand.GetHandle(), false, true, false, false));
        ASSERT_TRUE(mSet.AddParent(mParent.GetHandle(), false, true, false, false));
    }

    void TearDown() override
    {
        for (PropertySet* set : {&mSet, &mParent, &mGrand, &mOther})
            ForgetScriptObject(*set);
        ScriptStateTest::TearDown();
    }

    // Deletes the script object of the set's record (the lookup's reference is gone first).
    static void ForgetScriptObject(PropertySet& set)
    {
        ScriptObject* object = FindScriptObject(set.GetHandle().GetHandleObjectInfo()).Get();
        DeleteScriptObject(object);
    }

    void Bind(const char* global, PropertySet& set)
    {
        PushHandle(L(), set.GetHandle());
        lua_setglobal(L(), global);
    }

    // Runs each chunk, expecting "true".
    void ExpectAllTrue(const std::vector<const char*>& chunks)
    {
        for (const char* chunk : chunks)
            EXPECT_EQ(Run(chunk), "true") << chunk;
    }

    PropertySet mSet;
    PropertySet mParent;
    PropertySet mGrand;
    PropertySet mOther;
};
