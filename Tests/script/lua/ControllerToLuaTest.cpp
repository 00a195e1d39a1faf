// Playback controllers in scripts: a controller arrives as the table of its script object, the same
// table however it is handed over (by value, or by pointer as its rings hand it to their
// delegates), and a table that outlives its controller stands for nothing.

#include "../ScriptTestSupport.h"

#include "core/text/String.h"
#include "playback/PlaybackController.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaValueConversion.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
class ControllerToLuaTest : public ScriptStateTest
{
protected:
    void TearDown() override
    {
        mHeld.clear();
        ScriptStateTest::TearDown();
        PlaybackController::KillAll();
    }

    PlaybackController* Make()
    {
        PlaybackController* controller = PlaybackController::New();
        controller->mLength = 2.0f;
        mHeld.emplace_back(controller);
        return controller;
    }

    std::vector<Ptr<PlaybackController>> mHeld;
};

using PushController = std::function<Ptr<ScriptObject>(lua_State*, PlaybackController*)>;

Ptr<ScriptObject> PushByValue(lua_State* L, PlaybackController* controller)
{
    return ToLua(L, controller, GetMetaClassDescription<PlaybackController>());
}

Ptr<ScriptObject> PushByPointer(lua_State* L, PlaybackController* controller)
{
    return ToLua(L, &controller, GetMetaClassDescription<PlaybackController*>());
}
} // namespace

TEST_F(ControllerToLuaTest, AControllerArrivesAsTheSameTableHoweverItIsHandedOver)
{
    PlaybackController* controller = Make();
    const struct
    {
        const char* form;
        PushController push;
    } forms[] = {{"value", &PushByValue}, {"pointer", &PushByPointer}};
    lua_settop(L(), 0);
    ASSERT_TRUE(PushByValue(L(), controller));
    for (const auto& f : forms)
    {
        SCOPED_TRACE(f.form);
        Ptr<ScriptObject> pushed = f.push(L(), controller);
        ASSERT_EQ(lua_gettop(L()), 2);
        ASSERT_TRUE(pushed);
        EXPECT_TRUE(IsScriptObjectTable(L(), 2));
        EXPECT_EQ(pushed->GetObject(), controller);
        EXPECT_EQ(pushed->GetType(), GetMetaClassDescription<PlaybackController>());
        EXPECT_EQ(FindScriptObject(controller).Get(), pushed.Get());
        EXPECT_TRUE(lua_rawequal(L(), 1, 2)) << "a second table for one controller";
        EXPECT_TRUE(controller->mFlags.Test(PlaybackController::eController_ScriptLocked));
        EXPECT_STREQ(luaL_tolstring(L(), 2, nullptr), "\"Controller\"");
        lua_settop(L(), 1);
    }
    lua_settop(L(), 0);
}

TEST_F(ControllerToLuaTest, NoControllerArrivesAsNil)
{
    PlaybackController* none = nullptr;
    const struct
    {
        const char* form;
        const void* value;
        MetaClassDescription* type;
    } cases[] = {
        {"null pointer", &none, GetMetaClassDescription<PlaybackController*>()},
        {"no value", nullptr, GetMetaClassDescription<PlaybackController>()},
        {"no pointer value", nullptr, GetMetaClassDescription<PlaybackController*>()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.form);
        lua_settop(L(), 0);
        EXPECT_EQ(ToLua(L(), c.value, c.type).Get(), nullptr);
        ASSERT_EQ(lua_gettop(L()), 1);
        EXPECT_TRUE(lua_isnil(L(), 1));
    }
    lua_settop(L(), 0);
}

// A script function on any of a controller's rings is called with the controller's table.
TEST_F(ControllerToLuaTest, AScriptCallbackOnARingReceivesTheControllerTable)
{
    ASSERT_EQ(Run("function OnControllerRing(c) gRingController = c end"), "nil");
    const struct
    {
        const char* ring;
        Callbacks& (PlaybackController::*get)();
        void (PlaybackController::*fire)();
    } rings[] = {
        {"end", &PlaybackController::GetEndCallbacks, &PlaybackController::FireEndCallbacks},
        {"play state", &PlaybackController::GetPlayStateCallbacks, &PlaybackController::Play},
        {"stopped", &PlaybackController::GetStoppedCallbacks, &PlaybackController::Complete},
    };
    for (const auto& r : rings)
    {
        SCOPED_TRACE(r.ring);
        PlaybackController* controller = Make();
        ASSERT_EQ(Run("gRingController = nil"), "nil");
        ASSERT_TRUE((controller->*r.get)().AddLuaCallback(String("OnControllerRing")));
        (controller->*r.fire)();
        lua_settop(L(), 0);
        lua_getglobal(L(), "gRingController");
        ASSERT_TRUE(IsScriptObjectTable(L(), 1));
        PushByValue(L(), controller);
        EXPECT_TRUE(lua_rawequal(L(), 1, 2));
        lua_settop(L(), 0);
    }
}

TEST_F(ControllerToLuaTest, ATableThatOutlivesItsControllerStandsForNothing)
{
    PlaybackController* controller = Make();
    lua_settop(L(), 0);
    PushByValue(L(), controller);
    lua_setglobal(L(), "gKeptController");
    mHeld.clear();
    const int before = PlaybackController::CountControllers();
    PlaybackController::FlushDeleted();
    ASSERT_EQ(PlaybackController::CountControllers(), before - 1);

    lua_getglobal(L(), "gKeptController");
    ASSERT_TRUE(lua_istable(L(), 1));
    Ptr<ScriptObject> object = GetScriptObjectFromLua(L(), 1, true);
    EXPECT_TRUE(!object || object->GetObject() == nullptr);
    lua_settop(L(), 0);
}

// Controllers are never copied: a controller's table fills only that controller, and either way
// both controllers stay whole.
TEST_F(ControllerToLuaTest, AControllerTableIsReadBackOnlyIntoItsOwnController)
{
    PlaybackController* source = Make();
    PlaybackController* other = Make();
    source->SetName(Symbol("source"));
    other->SetName(Symbol("other"));
    const struct
    {
        const char* target;
        PlaybackController* controller;
        bool filled;
    } cases[] = {{"itself", source, true}, {"another controller", other, false}};
    const int count = PlaybackController::CountControllers();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        lua_settop(L(), 0);
        PushByValue(L(), source);
        EXPECT_EQ(FromLua(L(), 1, c.controller, GetMetaClassDescription<PlaybackController>()), c.filled);
        EXPECT_EQ(PlaybackController::CountControllers(), count);
        EXPECT_EQ(source->mName, Symbol("source"));
        EXPECT_EQ(other->mName, Symbol("other"));
        EXPECT_EQ(FindScriptObject(source)->GetObject(), source);
    }
    lua_settop(L(), 0);
}

// The follow bit is the following itself: flags copied by a script through the description start
// or end following the parent's time.
TEST_F(ControllerToLuaTest, FlagsWrittenThroughTheDescriptionStartAndEndFollowingTheParent)
{
    PlaybackController* root = Make();
    PlaybackController* follower = Make();
    PlaybackController* other = Make();
    follower->SetParent(Ptr<PlaybackController>(root));
    other->SetParent(Ptr<PlaybackController>(root));
    follower->SyncTimeToParent();
    for (const auto& [name, controller] :
         {std::pair<const char*, PlaybackController*>{"follower", follower}, {"other", other}})
    {
        lua_settop(L(), 0);
        ASSERT_TRUE(PushByValue(L(), controller));
        lua_setglobal(L(), name);
    }
    ASSERT_EQ(Run("local f = MetaDescribedObjectGetMember(follower, 'mFlags')\n"
                  "local o = MetaDescribedObjectGetMember(other, 'mFlags')\n"
                  "MetaDescribedObjectSetMember(other, 'mFlags', f)\n"
                  "MetaDescribedObjectSetMember(follower, 'mFlags', o)"),
              "nil");
    ASSERT_TRUE(other->mFlags.Test(PlaybackController::eController_TimeFollowsParent));
    ASSERT_FALSE(follower->mFlags.Test(PlaybackController::eController_TimeFollowsParent));

    root->SetTime(1.5f);
    EXPECT_EQ(other->mEffectiveTime, 1.5f);
    other->SetTime(0.5f);
    EXPECT_EQ(other->mEffectiveTime, 1.5f) << "a follower keeps its parent's time";
    follower->SetTime(0.25f);
    EXPECT_EQ(follower->mEffectiveTime, 0.25f) << "a controller that stopped following runs on its own time";
    EXPECT_EQ(root->GetTimeFollowingChildCount(), 1);
    lua_settop(L(), 0);
}
