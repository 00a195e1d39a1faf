#include <gtest/gtest.h>

#include <string>

#include "animation/LuaAnimatedValue.h"
#include "lua.hpp"
#include "meta/ComputedValue.h"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "script/host/ScriptManager.h"

namespace
{
// A booted script state for each test.
class LuaAnimatedValueTest : public ::testing::Test
{
protected:
    void SetUp() override { BootScripting(false, false); }
    void TearDown() override
    {
        PlaybackController::FlushDeleted();
        ShutdownScripting();
    }
};

// Runs a chunk that returns one value and leaves that value on top of the engine's script state.
void PushChunkResult(lua_State* L, const char* chunk)
{
    ASSERT_EQ(luaL_loadstring(L, chunk), 0) << chunk;
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << chunk;
}

TEST_F(LuaAnimatedValueTest, BindingReadsTheTablesDescription)
{
    lua_State* L = GetLuaState();
    ASSERT_NE(L, nullptr);
    struct Case
    {
        const char* chunk;
        const char* name; // null: the empty symbol
        MetaClassDescription* (*description)();
        uint32_t kind;
        uint32_t behaviourFlags;
        bool bound;
    };
    const Case cases[] = {
        {"return {name='Fade', data_type='float', type=3, behaviour=2}", "Fade", &GetMetaClassDescription<float>, 3,
         eAnimValue_TransientTarget, true},
        {"return {name='Fade', data_type='float', type=258, behaviour=3}", "Fade", &GetMetaClassDescription<float>, 2,
         0, true},
        {"return {name='Step', data_type='bool', behaviour=1}", "Step", &GetMetaClassDescription<bool>, 0,
         LuaAnimatedValueBase::kRefreshBehaviourFlag, true},
        {"return {name=12, type='x', behaviour={}}", "12", nullptr, 0, 0, true},
        {"return {data_type='NoSuchType'}", nullptr, nullptr, 0, 0, true},
        {"return nil", nullptr, nullptr, 0, 0, false},
        {"return 'Fade'", nullptr, nullptr, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        const int top = lua_gettop(L);
        PushChunkResult(L, c.chunk);
        LuaAnimatedValueBase value;
        value.mFlags.Set(eAnimValue_OwnedByHolder);
        value.InitFromTable(L, -1);
        EXPECT_EQ(lua_gettop(L), top + 1);
        lua_pop(L, 1);

        EXPECT_EQ(value.mName, c.name != nullptr ? Symbol(c.name) : Symbol());
        EXPECT_EQ(value.GetValueClassDescription(), c.description != nullptr ? c.description() : nullptr);
        EXPECT_EQ(static_cast<uint32_t>(value.GetValueKind()), c.kind);
        EXPECT_EQ(value.mFlags.mFlags & 0xFFFFFFu, static_cast<uint32_t>(eAnimValue_OwnedByHolder) | c.behaviourFlags);
        EXPECT_EQ(value.miTableRef >= 0, c.bound);
    }
}

TEST_F(LuaAnimatedValueTest, TheTablesFunctionGivesTheValue)
{
    lua_State* L = GetLuaState();
    ASSERT_NE(L, nullptr);
    struct Case
    {
        const char* label;
        const char* dataType;
        const char* function; // the body of ComputeValue(self, controller, t)
        bool withController;
        float time;
        float before;
        float after;
    };
    const Case cases[] = {
        {"a number", "float", "return 2.5", false, 0.0f, 9.0f, 2.5f},
        {"the last of several results", "float", "return 1, 7", false, 0.0f, 9.0f, 7.0f},
        {"the time", "float", "return t * 2", false, 1.5f, 9.0f, 3.0f},
        {"the table itself", "float", "return self.base", false, 0.0f, 9.0f, 6.0f},
        {"the controller", "float", "if controller ~= nil then return 1 end return 0", true, 0.0f, 9.0f, 1.0f},
        {"no controller", "float", "if controller ~= nil then return 1 end return 0", false, 0.0f, 9.0f, 0.0f},
        {"an error", "float", "error('broken')", false, 0.0f, 9.0f, 0.5f},
        {"no result", "float", "return", false, 0.0f, 9.0f, 0.5f},
        {"an unconvertible result", "float", "return {}", false, 0.0f, 9.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string chunk = std::string("return {data_type='") + c.dataType +
                                  "', base=6, ComputeValue=function(self, controller, t) " + c.function + " end}";
        PushChunkResult(L, chunk.c_str());
        LuaAnimatedValueBase value;
        value.InitFromTable(L, -1);
        lua_pop(L, 1);

        Ptr<PlaybackController> controller(c.withController ? PlaybackController::New() : nullptr);
        ComputedValue<float> output;
        output.mValue = c.before;
        output.mContribution = 0.25f;
        const int top = lua_gettop(L);
        value.ComputeScriptValue(&output, controller.Get(), c.time);
        EXPECT_EQ(lua_gettop(L), top);
        EXPECT_EQ(output.mValue, c.after);
        EXPECT_EQ(output.mContribution, 0.25f);
        controller = nullptr;
        PlaybackController::FlushDeleted();
    }
}

TEST_F(LuaAnimatedValueTest, OnlyFloatOutputsArePreset)
{
    lua_State* L = GetLuaState();
    ASSERT_NE(L, nullptr);
    struct Case
    {
        const char* function;
        bool after;
    };
    const Case cases[] = {{"error('broken')", true}, {"return false", false}, {"return 4", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.function);
        const std::string chunk =
            std::string("return {data_type='bool', ComputeValue=function(self, controller, t) ") + c.function + " end}";
        PushChunkResult(L, chunk.c_str());
        LuaAnimatedValueBase value;
        value.InitFromTable(L, -1);
        lua_pop(L, 1);
        ComputedValue<bool> output;
        output.mValue = true;
        value.ComputeScriptValue(&output, nullptr, 0.0f);
        EXPECT_EQ(output.mValue, c.after);
    }
}

TEST_F(LuaAnimatedValueTest, TheOrdinaryComputationLeavesTheOutputAndTheTableGoesWithTheValue)
{
    lua_State* L = GetLuaState();
    ASSERT_NE(L, nullptr);
    PushChunkResult(L, "return {data_type='float', ComputeValue=function() return 3 end}");
    auto* value = new LuaAnimatedValueBase();
    value->InitFromTable(L, -1);
    lua_pop(L, 1);
    const int ref = value->miTableRef;
    ASSERT_GE(ref, 0);

    ComputedValue<float> output;
    output.mValue = 9.0f;
    const float contribution = 1.0f;
    value->ComputeValue(&output, nullptr, 0.0f, &contribution);
    EXPECT_EQ(output.mValue, 9.0f);
    EXPECT_EQ(output.mContribution, 0.0f);
    EXPECT_EQ(value->Clone(), nullptr);
    EXPECT_EQ(value->AsHierarchyNode(), nullptr);
    EXPECT_EQ(value->GetMetaClassDescription(), GetMetaClassDescription<AnimationValueInterfaceBase>());

    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    EXPECT_TRUE(lua_istable(L, -1));
    lua_pop(L, 1);
    delete value;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    EXPECT_FALSE(lua_istable(L, -1));
    lua_pop(L, 1);
}
} // namespace
