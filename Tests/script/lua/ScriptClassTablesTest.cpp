// Values passed to Lua by copy: one class table per type, the copy read back into a value of the
// same type only, destroyed by the collector, and out of the scripts' reach.

#include "../ScriptTestState.h"

#include "script/lua/LuaValueConversion.h"
#include "script/lua/ScriptClassTables.h"

#include "containers/DCArray.h"
#include "core/geometry/BoundingBox.h"
#include "core/math/Transform.h"
#include "meta/ContainerInstantiations.h"
#include "meta/MetaTypeDescriber.h"

#include <gtest/gtest.h>

TEST(ScriptClassTables, ValuesTravelByCopy)
{
    ScriptTestState lua;
    MetaClassDescription* transformType = GetMetaClassDescription<Transform>();
    Transform original;
    original.mTrans = Vector3{1, 2, 3};
    ToLua(lua.L, &original, transformType);
    ASSERT_EQ(GetClassFromLua(lua.L, 1), transformType);
    original.mTrans.x = 50; // the copy is unaffected
    Transform back;
    ASSERT_TRUE(FromLua(lua.L, 1, &back, transformType));
    EXPECT_EQ(back.mTrans.x, 1.0f);
    EXPECT_EQ(back.mTrans.z, 3.0f);
    // A value of another type is refused.
    BoundingBox box;
    EXPECT_FALSE(FromLua(lua.L, 1, &box, GetMetaClassDescription<BoundingBox>()));

    // One class table per type; scripts see no metatable.
    PushValueUserdata(lua.L, &original, transformType);
    ASSERT_TRUE(lua_getmetatable(lua.L, 1));
    ASSERT_TRUE(lua_getmetatable(lua.L, 2));
    EXPECT_TRUE(lua_rawequal(lua.L, -1, -2));
    lua_settop(lua.L, 1);
    lua_setglobal(lua.L, "copy");
    EXPECT_EQ(lua.Run("return getmetatable(copy)"), "false");

    // Userdata made elsewhere names no type, even with a look-alike metatable.
    lua.Run("fake = io.stdout");
    lua_getglobal(lua.L, "fake");
    EXPECT_EQ(GetClassFromLua(lua.L, -1), nullptr);
    EXPECT_EQ(GetValueFromUserdata(lua.L, -1), nullptr);
    lua_settop(lua.L, 0);
}

TEST(ScriptClassTables, CollectorDestroysCopiesWithDestructors)
{
    // A copy owns heap storage: the leak checker of the sanitizer build fails this test unless the
    // collector destroys every copy.
    DCArray<int> numbers;
    for (int i = 0; i < 100; ++i)
        numbers.Push(i);
    ScriptTestState lua;
    for (int i = 0; i < 20; ++i)
    {
        PushValueUserdata(lua.L, &numbers, GetMetaClassDescription<DCArray<int>>());
        lua_pop(lua.L, 1);
    }
    lua_gc(lua.L, LUA_GCCOLLECT, 0);
    PushValueUserdata(lua.L, &numbers, GetMetaClassDescription<DCArray<int>>());
    DCArray<int> back;
    ASSERT_TRUE(FromLua(lua.L, -1, &back, GetMetaClassDescription<DCArray<int>>()));
    EXPECT_EQ(back.GetSize(), 100);
    lua_settop(lua.L, 0);
}
