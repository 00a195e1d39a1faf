// The animation layer's values across the Lua boundary through ToLua and FromLua: Polar as a table
// {r, yaw, pitch}, AnimOrChore as the script object of its clip's record; bad input fails and
// leaves the target as it was; without the layer's rows both travel by the generic rules.

#include <gtest/gtest.h>

#include "animation/AnimOrChore.h"
#include "animation/AnimationLuaConversion.h"
#include "animation/Polar.h"
#include "core/math/Vector3.h"
#include "lua.hpp"
#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaValueConversion.h"
#include "script/lua/LuaValueConversionHooks.h"

namespace
{
class AnimationLuaConversionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BootScripting(false, false);
        L = GetLuaState();
        ASSERT_NE(L, nullptr);
    }
    void TearDown() override { ShutdownScripting(); }

    // Runs a chunk that returns one value and leaves it on top of the stack.
    void PushChunk(const char* chunk)
    {
        ASSERT_EQ(luaL_loadstring(L, chunk), 0) << chunk;
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << chunk;
    }

    // The record behind the script object on top of the stack; null for anything else.
    HandleObjectInfo* RecordOnTop()
    {
        ScriptObject* object = lua_istable(L, -1) ? ScriptObjectOfLua(L, -1, true) : nullptr;
        if (object == nullptr || object->GetType() != GetMetaClassDescription<HandleObjectInfo>())
            return nullptr;
        return static_cast<HandleObjectInfo*>(object->GetObject());
    }

    lua_State* L = nullptr;
};

// Clips and other resources that can be had: objects listed in the cache, owned by the test.
Animation gConversionAnimation;
Chore gConversionChore;
PropertySet gConversionProps;
AnimOrChore gConversionClipResource;

template <class T>
Handle<T> ListedConversionResource(const char* name, T& object)
{
    HandleBase handle = ObjCacheMgr::Get()->RegisterEmbeddedObject(Symbol(name), &object, GetMetaClassDescription<T>());
    return Handle<T>(handle.GetHandleObjectInfo());
}

// Sets the conversion rows back however a test ends.
struct ConversionRowsRestorer
{
    ~ConversionRowsRestorer() { InstallAnimationLuaConversions(); }
};

bool SamePolar(const Polar& a, const Polar& b)
{
    return a.mR == b.mR && a.mTheta == b.mTheta && a.mPhi == b.mPhi;
}
} // namespace

TEST_F(AnimationLuaConversionTest, PolarTravelsAsATableOfItsThreeFloats)
{
    const Polar polars[] = {{1.0f, 0.0f, 0.0f}, {2.5f, -0.75f, 1.5f}, {0.0f, 3.0e6f, -1.0e-3f}};
    for (const Polar& polar : polars)
    {
        const int top = lua_gettop(L);
        ToLua(L, &polar, GetMetaClassDescription<Polar>());
        ASSERT_EQ(lua_gettop(L), top + 1);
        ASSERT_TRUE(lua_istable(L, -1));
        const float expected[] = {polar.mR, polar.mTheta, polar.mPhi};
        const char* const fields[] = {"r", "yaw", "pitch"};
        for (int i = 0; i < 3; ++i)
        {
            lua_getfield(L, -1, fields[i]);
            EXPECT_EQ(static_cast<float>(lua_tonumber(L, -1)), expected[i]) << fields[i];
            lua_pop(L, 1);
        }
        // And back: the table fills a Polar with the same floats.
        Polar back{9.0f, 9.0f, 9.0f};
        EXPECT_TRUE(FromLua(L, -1, &back, GetMetaClassDescription<Polar>()));
        EXPECT_TRUE(SamePolar(back, polar));
        lua_settop(L, top);
    }
}

TEST_F(AnimationLuaConversionTest, PolarIsFilledByTablesAndItsTextOnly)
{
    const Polar kUnchanged{9.0f, 8.0f, 7.0f};
    struct Case
    {
        const char* chunk;
        bool ok;
        Polar expected;
    };
    const Case cases[] = {
        {"return {r = 2, yaw = 0.5, pitch = -0.25}", true, {2.0f, 0.5f, -0.25f}},
        // Fields are read as numbers: missing ones and non-numbers read as 0, as Lua converts them.
        {"return {r = 3}", true, {3.0f, 0.0f, 0.0f}},
        {"return {}", true, {0.0f, 0.0f, 0.0f}},
        {"return {r = 'x', yaw = '1.5', pitch = true}", true, {0.0f, 1.5f, 0.0f}},
        // Fields are read with metamethods.
        {"return setmetatable({}, {__index = function(t, k) return #k end})", true, {1.0f, 3.0f, 5.0f}},
        // A text goes through the type's own text form.
        {"return '1,2,3'", true, {1.0f, 2.0f, 3.0f}},
        {"return nil", false, kUnchanged},
        {"return 5", false, kUnchanged},
        {"return true", false, kUnchanged},
        {"return function() end", false, kUnchanged},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        const int top = lua_gettop(L);
        PushChunk(c.chunk);
        Polar polar = kUnchanged;
        EXPECT_EQ(FromLua(L, -1, &polar, GetMetaClassDescription<Polar>()), c.ok);
        EXPECT_TRUE(SamePolar(polar, c.expected)) << polar.mR << ", " << polar.mTheta << ", " << polar.mPhi;
        lua_settop(L, top);
    }
    // A Vector3 userdata fills vectors only.
    Polar polar = kUnchanged;
    PushVector3(L, Vector3{1.0f, 2.0f, 3.0f});
    EXPECT_FALSE(FromLua(L, -1, &polar, GetMetaClassDescription<Polar>()));
    EXPECT_TRUE(SamePolar(polar, kUnchanged));
    lua_pop(L, 1);
}

TEST_F(AnimationLuaConversionTest, AnimOrChoreTravelsAsTheRecordOfItsClip)
{
    const Handle<Animation> hAnim = ListedConversionResource("conversion-push.anm", gConversionAnimation);
    const Handle<Chore> hChore = ListedConversionResource("conversion-push.chore", gConversionChore);
    // Named, but nothing exists under the name: its record holds no object.
    const Handle<Chore> hMissingChore(ResourceAddress(Symbol("conversion-missing.chore")));
    ASSERT_EQ(hMissingChore.GetHandleObjectInfo()->GetObject(), nullptr);
    struct Case
    {
        const char* what;
        const Handle<Animation>* anim;
        const Handle<Chore>* chore;
        HandleObjectInfo* expected; // null: nil
    };
    const Case cases[] = {
        {"empty", nullptr, nullptr, nullptr},
        {"animation only", &hAnim, nullptr, hAnim.GetHandleObjectInfo()},
        {"chore only", nullptr, &hChore, hChore.GetHandleObjectInfo()},
        {"both: the chore wins while it is there", &hAnim, &hChore, hChore.GetHandleObjectInfo()},
        {"both, the chore missing", &hAnim, &hMissingChore, hAnim.GetHandleObjectInfo()},
        {"only a missing chore", nullptr, &hMissingChore, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimOrChore clip;
        if (c.anim != nullptr)
            clip.mhAnim = *c.anim;
        if (c.chore != nullptr)
            clip.mhChore = *c.chore;
        const int top = lua_gettop(L);
        ToLua(L, &clip, GetMetaClassDescription<AnimOrChore>());
        ASSERT_EQ(lua_gettop(L), top + 1);
        if (c.expected == nullptr)
            EXPECT_TRUE(lua_isnil(L, -1));
        else
            EXPECT_EQ(RecordOnTop(), c.expected);
        lua_settop(L, top);
    }
}

TEST_F(AnimationLuaConversionTest, AnimOrChoreIsSetFromAnAnimationOrChoreRecordOnly)
{
    const Handle<Animation> hAnim = ListedConversionResource("conversion-read.anm", gConversionAnimation);
    const Handle<Chore> hChore = ListedConversionResource("conversion-read.chore", gConversionChore);
    const Handle<PropertySet> hProps = ListedConversionResource("conversion-read.prop", gConversionProps);
    const Handle<AnimOrChore> hClipResource = ListedConversionResource("conversion-read.clip", gConversionClipResource);
    HandleObjectInfo* emptyRecord = HandleObjectInfo::GetSharedEmptyRecord();
    ASSERT_NE(emptyRecord, nullptr);
    // The clip starts with both handles set, so every outcome shows in them.
    const Handle<Animation> hStartAnim = ListedConversionResource("conversion-start.anm", gConversionAnimation);
    const Handle<Chore> hStartChore = ListedConversionResource("conversion-start.chore", gConversionChore);
    struct Case
    {
        const char* what;
        HandleObjectInfo* record; // null: the chunk's value
        const char* chunk;
        bool ok;
        HandleObjectInfo* anim;
        HandleObjectInfo* chore;
    };
    HandleObjectInfo* const startAnim = hStartAnim.GetHandleObjectInfo();
    HandleObjectInfo* const startChore = hStartChore.GetHandleObjectInfo();
    const Case cases[] = {
        {"animation record", hAnim.GetHandleObjectInfo(), nullptr, true, hAnim.GetHandleObjectInfo(), nullptr},
        {"chore record", hChore.GetHandleObjectInfo(), nullptr, true, nullptr, hChore.GetHandleObjectInfo()},
        {"the empty record clears", emptyRecord, nullptr, true, nullptr, nullptr},
        {"record of another type", hProps.GetHandleObjectInfo(), nullptr, false, startAnim, startChore},
        {"record of the clip type itself", hClipResource.GetHandleObjectInfo(), nullptr, false, startAnim, startChore},
        {"nil", nullptr, "return nil", false, startAnim, startChore},
        {"number", nullptr, "return 1", false, startAnim, startChore},
        {"plain table", nullptr, "return {mhAnim = 1}", false, startAnim, startChore},
        {"boolean", nullptr, "return true", false, startAnim, startChore},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimOrChore clip;
        clip.mhAnim = hStartAnim;
        clip.mhChore = hStartChore;
        const int top = lua_gettop(L);
        if (c.record != nullptr)
        {
            Ptr<ScriptObject> object = GetHandleScriptObject(c.record);
            ASSERT_TRUE(object);
            object->PushToLua(L);
        }
        else
            PushChunk(c.chunk);
        EXPECT_EQ(FromLua(L, -1, &clip, GetMetaClassDescription<AnimOrChore>()), c.ok);
        EXPECT_EQ(clip.mhAnim.GetHandleObjectInfo(), c.anim);
        EXPECT_EQ(clip.mhChore.GetHandleObjectInfo(), c.chore);
        lua_settop(L, top);
    }
}

// A value that travels out and back names the same clip.
TEST_F(AnimationLuaConversionTest, AnimOrChoreRoundTripsThroughLua)
{
    AnimOrChore clip;
    clip.SetChore(ListedConversionResource("conversion-trip.chore", gConversionChore));
    ToLua(L, &clip, GetMetaClassDescription<AnimOrChore>());
    AnimOrChore back;
    EXPECT_TRUE(FromLua(L, -1, &back, GetMetaClassDescription<AnimOrChore>()));
    lua_pop(L, 1);
    EXPECT_EQ(back.mhChore, clip.mhChore);
    EXPECT_TRUE(back.mhAnim.IsNull());
}

// The layer's start-up hands its rows over; without them both types travel generically.
TEST_F(AnimationLuaConversionTest, WithoutTheLayersRowsTheValuesTravelGenerically)
{
    ASSERT_NE(FindLuaValueConversion(GetMetaClassDescription<Polar>()), nullptr);
    ASSERT_NE(FindLuaValueConversion(GetMetaClassDescription<AnimOrChore>()), nullptr);
    ConversionRowsRestorer restorer;
    RemoveAnimationLuaConversions();
    EXPECT_EQ(FindLuaValueConversion(GetMetaClassDescription<Polar>()), nullptr);

    const Polar polar{2.0f, 1.0f, 0.5f};
    const int top = lua_gettop(L);
    ToLua(L, &polar, GetMetaClassDescription<Polar>());
    EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);
    PushChunk("return {r = 4, yaw = 0, pitch = 0}");
    Polar target = polar;
    EXPECT_FALSE(FromLua(L, -1, &target, GetMetaClassDescription<Polar>()));
    EXPECT_TRUE(SamePolar(target, polar));
    lua_settop(L, top);
}
