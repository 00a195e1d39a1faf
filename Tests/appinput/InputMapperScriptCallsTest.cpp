// What a mapping calls in scripts: global functions by name (with "<AGENT>" resolved per agent),
// handler tables' methods, the event table, and the references the mapper lets go of.

#include "InputMapperTestSupport.h"

#include "app/input/InputCodes.h"

#include "lua.hpp"

namespace
{
using inputtest::InputMapperFixture;
using inputtest::InputScriptResult;

class InputMapperScriptCalls : public InputMapperFixture
{
protected:
    void SetUp() override
    {
        InputMapperFixture::SetUp();
        BootScripting(false, false);
        ASSERT_NE(GetLuaState(), nullptr);
        InputScriptResult("InputTestCalls = {}");
    }

    void TearDown() override
    {
        InputMapperFixture::TearDown();
        ShutdownScripting();
    }

    static std::string Calls() { return InputScriptResult("return table.concat(InputTestCalls, ' ')"); }

    static void Frame(int32_t code, int32_t type, Agent* agent, int32_t controller = -1)
    {
        InputMapper::QueueEvent(code, type, 0.25f, 0.5f, agent, controller, nullptr);
        InputMapper::ProcessEvents();
    }
};

TEST(InputAgentSubstitution, FirstMarkerThenEverySpace)
{
    EXPECT_STREQ(SubstituteInputAgentName("Click_<AGENT>", "Big Door").c_str(), "Click_Big_Door");
    EXPECT_STREQ(SubstituteInputAgentName("On <AGENT> x<AGENT>", "A B").c_str(), "On_A_B_x<AGENT>");
    EXPECT_STREQ(SubstituteInputAgentName("No marker here", "A").c_str(), "No marker here");
}

TEST_F(InputMapperScriptCalls, AgentMarkerResolvesPerAgent)
{
    InputScriptResult("function Click_Big_Door(e) table.insert(InputTestCalls, 'door:' .. e.agentName) end "
                      "function Click_Small_Box(e) table.insert(InputTestCalls, 'box:' .. e.agentName) end");
    InputMapper mapper;
    mapper.AddEvent(13, 0, "Click_<AGENT>", -1);
    InputMapper::SetActive(&mapper, true);
    Agent* door = MakeAgent("Big Door");
    Agent* box = MakeAgent("Small Box");
    Frame(13, 0, door);
    Frame(13, 0, box);
    Frame(13, 0, door);
    EXPECT_EQ(Calls(), "door:Big Door box:Small Box door:Big Door");
}

TEST_F(InputMapperScriptCalls, EventTableCarriesTheMappingAndTheOverride)
{
    InputScriptResult("function OnKey(e) table.insert(InputTestCalls, string.format('%d %d %.2f %.2f %d %s [%s]', "
                      "e.code, e.type, e.x, e.y, e.controller, tostring(e.agent == nil), e.agentName)) end");
    InputMapper mapper;
    const int32_t index = mapper.AddEvent(13, 1, "OnKey", -1);
    InputMapper::SetActive(&mapper, true);
    Frame(13, 1, nullptr, 3);
    mapper.SetMappingControllerOverride(index, 7);
    Frame(13, 1, nullptr, 3);
    EXPECT_EQ(Calls(), "13 1 0.25 0.50 3 true [] 13 1 0.25 0.50 7 true []");
}

TEST_F(InputMapperScriptCalls, MissingGlobalIsLookedUpAgainAndReactivationResolvesAfresh)
{
    InputMapper mapper;
    mapper.AddEvent(13, 0, "OnKey", -1);
    InputMapper::SetActive(&mapper, true);
    Frame(13, 0, nullptr);
    EXPECT_EQ(mapper.GetMapping(0)->mScriptFunctionRef, 0);
    InputScriptResult("function OnKey(e) table.insert(InputTestCalls, 'first') end");
    Frame(13, 0, nullptr);
    EXPECT_NE(mapper.GetMapping(0)->mScriptFunctionRef, 0);
    // The first resolution holds while the mapper stays active...
    InputScriptResult("function OnKey(e) table.insert(InputTestCalls, 'second') end");
    Frame(13, 0, nullptr);
    // ... and is let go of when its state changes.
    InputMapper::SetActive(&mapper, false);
    EXPECT_EQ(mapper.GetMapping(0)->mScriptFunctionRef, 0);
    InputMapper::SetActive(&mapper, true);
    Frame(13, 0, nullptr);
    EXPECT_EQ(Calls(), "first first second");
}

TEST_F(InputMapperScriptCalls, HandlerTablesGetTheMethodWithThemselves)
{
    InputScriptResult("InputTestHandler = { name = 'h' } "
                      "function InputTestHandler.OnKey(self, e) table.insert(InputTestCalls, self.name .. e.code) end "
                      "function OnKey(e) table.insert(InputTestCalls, 'global') end");
    lua_State* L = GetLuaState();
    lua_getglobal(L, "InputTestHandler");
    const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
    InputMapper mapper;
    mapper.AddEvent(13, 0, "OnKey", -1);
    InputMapper::AddHandler(&mapper, reference);
    EXPECT_TRUE(mapper.IsActive());
    Frame(13, 0, nullptr);
    EXPECT_EQ(mapper.GetMapping(0)->mScriptFunctionRef, 0);
    InputMapper::RemoveHandler(&mapper, reference);
    EXPECT_FALSE(mapper.IsActive());
    EXPECT_TRUE(mapper.GetHandlers().empty());
    InputScriptResult("InputTestHandler = nil");
    EXPECT_EQ(Calls(), "h13");
}

TEST_F(InputMapperScriptCalls, SetMappingCallbackCutsAtTheLastParenthesis)
{
    InputMapper mapper;
    mapper.AddEvent(13, 0, "Old", -1);
    struct Case
    {
        std::string given;
        std::string stored;
    };
    const Case cases[] = {{"OnPress(x)", "OnPress"}, {"A(B(C))", "A(B"}, {"Plain", "Plain"}, {"(", ""}};
    for (const Case& c : cases)
    {
        mapper.SetMappingCallback(0, c.given.c_str());
        EXPECT_EQ(mapper.GetMapping(0)->mScriptFunction.c_str(), c.stored) << c.given;
    }
    const std::string longName(1200, 'x');
    mapper.SetMappingCallback(0, (longName + "(1)").c_str());
    EXPECT_EQ(mapper.GetMapping(0)->mScriptFunction.length(), InputMapper::kMaxCallbackTextLength);
    mapper.SetMappingCallbackAndReference(0, "Named(1)", -1);
    EXPECT_EQ(mapper.GetMapping(0)->mScriptFunctionRef, -1);
    EXPECT_STREQ(mapper.GetMapping(0)->mScriptFunction.c_str(), "Named");
    // A set-out index changes nothing.
    mapper.SetMappingCallback(5, "Other");
    EXPECT_EQ(mapper.GetMappingCount(), 1);
}

TEST_F(InputMapperScriptCalls, CopyTakesNameAndMappingsWithoutReferences)
{
    InputScriptResult("function OnKey(e) end");
    InputMapper mapper;
    mapper.SetName("keys.imap");
    mapper.AddEvent(13, 1, "OnKey", 4);
    InputMapper::SetActive(&mapper, true);
    Frame(13, 1, nullptr);
    ASSERT_NE(mapper.GetMapping(0)->mScriptFunctionRef, 0);
    const InputMapper copy(mapper);
    EXPECT_STREQ(copy.GetName().c_str(), "keys.imap");
    ASSERT_EQ(copy.GetMappingCount(), 1);
    EXPECT_EQ(copy.GetMapping(0)->mInputCode, 13);
    EXPECT_EQ(copy.GetMapping(0)->mEvent, 1);
    EXPECT_EQ(copy.GetMapping(0)->mControllerIndexOverride, 4);
    EXPECT_EQ(copy.GetMapping(0)->mScriptFunctionRef, 0);
    EXPECT_FALSE(copy.IsActive());
}

} // namespace
