// The rollover category from Lua: callback names stored per cursor (a missing cursor reported, nothing
// stored), the reset that forgets every rollover without calling anything, an agent's rollover text,
// and the switch of its text colours and mesh between the rollover values and its scene's values;
// and the cursors' look-up of an agent's rollover, which the cursor start-up installs.

#include "GameWindowTestSupport.h"

#include "app/input/InputSteps.h"
#include "core/math/Color.h"
#include "render/D3DMesh.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ObjCacheMgr.h"
#include "scene/agent/Node.h"
#include "support/ConsoleCapture.h"
#include "text/Rollover.h"

#include <string>

namespace
{
using inputtest::InputScriptResult;

Agent* gRollFnPicked = nullptr;

bool RollFnWindow()
{
    return true;
}

bool RollFnCursor(int32_t& x, int32_t& y)
{
    x = 10;
    y = 20;
    return true;
}

Agent* RollFnPick(int32_t, int32_t)
{
    return gRollFnPicked;
}

class RolloverScriptFunctions : public inputtest::InputScriptFixture
{
protected:
    void TearDown() override
    {
        gRollFnPicked = nullptr;
        GetCursorRolloverHooks() = CursorRolloverHooks();
        inputtest::InputScriptFixture::TearDown();
    }

    // An agent whose name no earlier run used: its runtime set, where written keys land, is kept by
    // agent and scene name beyond the agent.
    Agent* MakeFreshAgent(const char* name)
    {
        static int sRun = 0;
        mAgentName = std::string(name) + "_" + std::to_string(++sRun);
        return MakeAgent(mAgentName.c_str());
    }

    // A Rollover on the agent's node holding the cursor property set.
    static Rollover* GiveRollover(Agent* agent, const Handle<PropertySet>& cursorProps)
    {
        auto* rollover = new Rollover();
        rollover->mpAgent = agent;
        rollover->mhCursorProps = cursorProps;
        agent->GetNode()->AddObjData(Symbol(), rollover);
        return rollover;
    }

    std::string Call(const std::string& body) const
    {
        std::string chunk = body;
        for (size_t at = chunk.find('@'); at != std::string::npos; at = chunk.find('@'))
            chunk.replace(at, 1, "'" + mAgentName + "'");
        return InputScriptResult(chunk.c_str());
    }

    std::string mAgentName;
};

TEST_F(RolloverScriptFunctions, CallbackNamesGoToTheNamedCursorAndAMissingOneIsReported)
{
    CreateCursors();
    ASSERT_EQ(GetCursorCount(), 2);
    struct Case
    {
        const char* mpChunk;
        const char* mpOn0;
        const char* mpOff0;
        const char* mpOn1;
        const char* mpOff1;
        size_t mErrors;
    };
    // Cumulative: each case starts from the names the previous ones left.
    const Case cases[] = {
        {"RolloverSetRolledOnCallback('OnA')", "OnA", "", "", "", 0},
        {"RolloverSetRolledOffCallback('OffB', 1)", "OnA", "", "", "OffB", 0},
        {"RolloverSetRolledOnCallback('OnC', 1)", "OnA", "", "OnC", "OffB", 0},
        {"RolloverSetRolledOffCallback('OffD')", "OnA", "OffD", "OnC", "OffB", 0},
        {"RolloverSetRolledOnCallback('f', 5)", "OnA", "OffD", "OnC", "OffB", 1},
        {"RolloverSetRolledOffCallback('f', -1)", "OnA", "OffD", "OnC", "OffB", 1},
        {"RolloverSetRolledOnCallback('', 0)", "", "OffD", "OnC", "OffB", 0},
        {"RolloverSetRolledOffCallback('', 1)", "", "OffD", "OnC", "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpChunk);
        ConsoleCapture console;
        InputScriptResult(c.mpChunk);
        EXPECT_EQ(console.TextsOf("ScriptError").size(), c.mErrors);
        EXPECT_STREQ(GetCursor(0)->mRolledOnCallback.c_str(), c.mpOn0);
        EXPECT_STREQ(GetCursor(0)->mRolledOffCallback.c_str(), c.mpOff0);
        EXPECT_STREQ(GetCursor(1)->mRolledOnCallback.c_str(), c.mpOn1);
        EXPECT_STREQ(GetCursor(1)->mRolledOffCallback.c_str(), c.mpOff1);
    }
}

TEST_F(RolloverScriptFunctions, ResetForgetsTheAgentUnderTheCursorWithoutCallingAnything)
{
    InputFrameSources& sources = GetInputFrameSources();
    sources.hasGameWindow = &RollFnWindow;
    sources.getFirstCursorPixel = &RollFnCursor;
    sources.findAgentAtPixel = &RollFnPick;
    GetCursorRolloverHooks().findRollover = &FindRolloverCursorProps;
    Agent* door = MakeFreshAgent("Door");
    ASSERT_NE(door, nullptr);
    const Handle<PropertySet> look = GetOrCreateCachePropertySet(Symbol("rollfn_door_look.prop"));
    GiveRollover(door, look);
    InputScriptResult("RollCalls = {} "
                      "function OnRollOff(a) table.insert(RollCalls, 'off') end");
    Cursor* cursor = GetFirstCursor();
    cursor->RollOn(door);
    ASSERT_EQ(cursor->GetRolloverAgent(), door);
    ASSERT_EQ(cursor->mhProps.GetObject(), look.GetObject());
    InputScriptResult("RolloverSetRolledOffCallback('OnRollOff')");
    gRollFnPicked = door;
    InputMapper::ProcessEvents();
    ASSERT_EQ(InputMapper::GetRolloverAgent(), door);

    InputScriptResult("RolloverResetStatus()");
    EXPECT_EQ(InputMapper::GetRolloverAgent(), nullptr);
    EXPECT_EQ(cursor->GetRolloverAgent(), nullptr);
    EXPECT_EQ(cursor->mhProps.GetObject(), look.GetObject()) << "the look is left as it was";
    cursor->RollOff();
    EXPECT_EQ(InputScriptResult("return tostring(#RollCalls)"), "0");

    // The agent still under the cursor enters anew in the next pass.
    InputMapper::ProcessEvents();
    EXPECT_EQ(InputMapper::GetRolloverAgent(), door);
}

TEST_F(RolloverScriptFunctions, RolloverTextIsAStringOrNil)
{
    Agent* sign = MakeFreshAgent("Sign");
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(Call("return tostring(RolloverGetText(@))"), "nil");
    sign->GetAgentProps()->SetKeyValue(Symbol("Rollover Text"), String("Open the door"));
    EXPECT_EQ(Call("return RolloverGetText(@)"), "Open the door");
    sign->GetAgentProps()->SetKeyValue(Symbol("Rollover Text"), 7.0f);
    EXPECT_EQ(Call("return tostring(RolloverGetText(@))"), "nil");
    EXPECT_EQ(InputScriptResult("return tostring(RolloverGetText('NoSuchAgent')) .. tostring(RolloverGetText())"),
              "nilnil");
}

TEST_F(RolloverScriptFunctions, ColoursSwitchBetweenTheRolloverValueAndTheScenesValue)
{
    const struct
    {
        const char* mpFunction;
        const char* mpRolloverKey;
        const char* mpValueKey;
    } members[] = {
        {"RolloverEnableTextColor", "Rollover Text Color", "Text Color"},
        {"RolloverEnableTextBackgroundColor", "Rollover Text Background Color", "Text Background Color"},
    };
    const Color scene(0.1f, 0.2f, 0.3f, 1.0f);
    const Color rolled(0.9f, 0.8f, 0.7f, 0.5f);
    for (const auto& m : members)
    {
        SCOPED_TRACE(m.mpFunction);
        Agent* label = MakeFreshAgent("Label");
        ASSERT_NE(label, nullptr);
        ASSERT_NE(label->GetSceneProps(), nullptr);
        label->GetSceneProps()->SetKeyValue(Symbol(m.mpValueKey), scene);
        PropertySet* props = label->GetAgentProps();
        const std::string fn = m.mpFunction;
        auto inUse = [&]() { return props->GetKeyValue<Color>(Symbol(m.mpValueKey)); };
        ASSERT_NE(inUse(), nullptr);

        // No rollover value yet: enabling leaves the colour in use.
        Call(fn + "(@, true)");
        EXPECT_EQ(*inUse(), scene);
        props->SetKeyValue(Symbol(m.mpRolloverKey), rolled);
        Call(fn + "(@, true)");
        EXPECT_EQ(*inUse(), rolled);
        EXPECT_EQ(*label->GetSceneProps()->GetKeyValue<Color>(Symbol(m.mpValueKey)), scene)
            << "the scene's value is not written";
        Call(fn + "(@, false)");
        EXPECT_EQ(*inUse(), scene);
        // A rollover value of another type writes nothing.
        props->SetKeyValue(Symbol(m.mpRolloverKey), String("red"));
        Call(fn + "(@, true)");
        EXPECT_EQ(*inUse(), scene);
        // Nor does a missing agent.
        InputScriptResult((fn + "('NoSuchAgent', true) " + fn + "()").c_str());
    }
}

TEST_F(RolloverScriptFunctions, TheMeshSwitchesOnlyToAMeshHandle)
{
    Agent* prop = MakeFreshAgent("Prop");
    ASSERT_NE(prop, nullptr);
    const Handle<D3DMesh> sceneMesh = Handle<D3DMesh>::HandleFromName(Symbol("rollfn_plain.d3dmesh"));
    const Handle<D3DMesh> rolledMesh = Handle<D3DMesh>::HandleFromName(Symbol("rollfn_glow.d3dmesh"));
    prop->GetSceneProps()->SetKeyValue(Symbol("D3D Mesh"), sceneMesh);
    PropertySet* props = prop->GetAgentProps();
    auto inUse = [&]() { return props->GetKeyValue<Handle<D3DMesh>>(Symbol("D3D Mesh")); };

    props->SetKeyValue(Symbol("Rollover Mesh"), String("rollfn_glow.d3dmesh"));
    Call("RolloverEnableRolloverMesh(@, true)");
    ASSERT_NE(inUse(), nullptr);
    EXPECT_EQ(*inUse(), sceneMesh);
    props->SetKeyValue(Symbol("Rollover Mesh"), rolledMesh);
    Call("RolloverEnableRolloverMesh(@, true)");
    EXPECT_EQ(*inUse(), rolledMesh);
    Call("RolloverEnableRolloverMesh(@, false)");
    EXPECT_EQ(*inUse(), sceneMesh);
}

TEST_F(RolloverScriptFunctions, WritingTheValueKeyRunsItsCallbacks)
{
    Agent* label = MakeFreshAgent("Watched");
    ASSERT_NE(label, nullptr);
    label->GetAgentProps()->SetKeyValue(Symbol("Rollover Text Color"), Color(1.0f, 0.0f, 0.0f, 1.0f));
    struct Seen
    {
        int mCalls = 0;
        Color mLast;
        void Take(Color value)
        {
            ++mCalls;
            mLast = value;
        }
    } seen;
    PropertySet* props = label->GetAgentProps();
    props->AddKeyCallback(Symbol("Text Color"), NewMethodDelegate<Seen, Color>(&seen, &Seen::Take));
    Call("RolloverEnableTextColor(@, true)");
    props->CallPendingKeyCallbacks(true);
    EXPECT_EQ(seen.mCalls, 1);
    EXPECT_EQ(seen.mLast, Color(1.0f, 0.0f, 0.0f, 1.0f));
    // The same value again is no change.
    Call("RolloverEnableTextColor(@, true)");
    props->CallPendingKeyCallbacks(true);
    EXPECT_EQ(seen.mCalls, 1);
    props->RemoveAllCallbacks(&seen, Symbol());
}

// The cursor start-up gives the cursors the rollover look-up: rolling onto an agent with a Rollover
// shows its cursor set, an agent without one changes nothing; the shutdown takes the look-up away.
TEST_F(RolloverScriptFunctions, TheCursorStartUpInstallsTheRolloverLookUp)
{
    ASSERT_TRUE(StartCursorsStep());
    Agent* plain = MakeFreshAgent("Plain");
    Agent* door = MakeFreshAgent("Exit");
    ASSERT_NE(door, nullptr);
    const Handle<PropertySet> look = GetOrCreateCachePropertySet(Symbol("rollfn_exit_look.prop"));
    look.GetObject()->SetKeyValue<float>(Symbol("Cursor Size"), 40.0f);
    GiveRollover(door, look);
    Cursor* cursor = GetFirstCursor();
    cursor->RollOn(plain);
    EXPECT_EQ(cursor->GetRolloverAgent(), nullptr);
    cursor->RollOn(door);
    EXPECT_EQ(cursor->GetRolloverAgent(), door);
    EXPECT_EQ(cursor->mSize, 40.0f);
    ShutdownCursorsAndDevices();
    EXPECT_EQ(GetCursorRolloverHooks().findRollover, nullptr);
}

} // namespace
