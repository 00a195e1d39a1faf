// Picking and selection boxes from scripts: the agent under a screen or logical position or the
// cursor, all agents along a logical position, occlusion, and a box's centre, corners, visibility,
// overlap, containment and game-selectable switch.

#include <gtest/gtest.h>

#include <string>

#include "AgentScreenScriptTestSupport.h"
#include "core/math/Quaternion.h"

using agentscreentest::AgentScreenScriptFixture;
using scenetest::FirstScriptResult;

class AgentPickScriptFunctionsTest : public AgentScreenScriptFixture
{
protected:
    Selectable* Cube(Scene* scene, const char* name, const Vector3& at, float h, bool bGame = true)
    {
        return AddSelectable(scene, name, Vector3(-h, -h, -h), Vector3(h, h, h), at, bGame);
    }
};

TEST_F(AgentPickScriptFunctionsTest, PicksUnderAPositionNearestFirst)
{
    ASSERT_TRUE(Cube(mScene, "Far", Vector3(0, 0, 20), 1) && Cube(mScene, "Near", Vector3(0, 0, 10), 1));
    ASSERT_NE(Cube(mScene, "Aside", Vector3(30, 0, 10), 1), nullptr);
    Scene* other = MakeSceneWithCamera("agent_pick_other.scene", "OtherCam");
    Selectable* elsewhere = Cube(other, "Elsewhere", Vector3(0, 0, 5), 1);
    ASSERT_NE(elsewhere, nullptr);
    ASSERT_NE(Cube(mScene, "Plain", Vector3(0, 0, 4), 1, false), nullptr);
    // A scene argument: an agent's script object stands for its scene.
    SetAgentGlobal("elsewhere", elsewhere->GetAgent());
    SetAgentGlobal("far", Agent::FindAgent(Symbol("Far")));
    struct Case
    {
        const char* call;
        const char* result;
    };
    const Case cases[] = {
        {"AgentAtLogicalScreenPos({x = 0.5, y = 0.5})", "1 @Elsewhere"},
        {"AgentAtLogicalScreenPos({x = 0.5, y = 0.5}, true, elsewhere)", "1 @Elsewhere"},
        {"AgentAtLogicalScreenPos({x = 0.5, y = 0.5}, true, far)", "1 @Near"},
        {"AgentAtLogicalScreenPos({x = 0.5, y = 0.5}, false, far)", "1 @Plain"},
        {"AgentAtLogicalScreenPos({x = 0.5, y = 0.5}, nil, far)", "1 @Near"},
        {"AgentAtLogicalScreenPos({x = 0.01, y = 0.01})", "1 nil"},
        {"AgentAtLogicalScreenPos({x = 0.5, y = 0.5}, true, 'missing.scene')", "1 nil"},
        {"AgentsAtLogicalScreenPos({x = 0.5, y = 0.5}, true, far)", "1 #2[Near,Far]"},
        {"AgentsAtLogicalScreenPos({x = 0.5, y = 0.5}, false, far)", "1 #3[Plain,Near,Far]"},
        {"AgentsAtLogicalScreenPos({x = 0.01, y = 0.01})", "1 nil"},
        {"AgentsAtLogicalScreenPos(Vector3Probe)", "1 nil"},
        {"AgentAtScreenPos({x = 0.5, y = 0.5}, true, far)", "1 @Near"},
        {"AgentAtScreenPos({x = 0.5, y = 0.5}, true, elsewhere)", "1 @Elsewhere"},
        {"AgentAtScreenPos({x = 0.01, y = 0.01})", "1 nil"},
        {"IsAgentAtLogicalScreenPos('Far', {x = 0.5, y = 0.5})", "1 true"},
        {"IsAgentAtLogicalScreenPos('Aside', {x = 0.5, y = 0.5})", "1 false"},
        {"IsAgentAtLogicalScreenPos('Far', 'centre')", "1 false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.call), c.result) << c.call;
}

TEST_F(AgentPickScriptFunctionsTest, TheScreenPositionPicksTheViewsCentrePixelInAWiderWindow)
{
    ASSERT_NE(Cube(mScene, "Small", Vector3(0, 0, 10), 0.01f), nullptr);
    for (const RenderViewArea& view : {RenderViewArea{1280, 720, 0, 0, true}, RenderViewArea{1280, 720, 320, 0, true}})
    {
        selectabletest::gSelectableTestView = view;
        EXPECT_EQ(Describe("AgentAtScreenPos({x = 0.5, y = 0.5})"), "1 @Small") << view.mOffsetX;
    }
    // Without a game window nothing is under any pixel.
    selectabletest::gSelectableTestView = RenderViewArea{1280, 720, 0, 0, false};
    EXPECT_EQ(Describe("AgentAtScreenPos({x = 0.5, y = 0.5})"), "1 nil");
}

TEST_F(AgentPickScriptFunctionsTest, BoxesAroundTheCameraAreOneHitAtTheStart)
{
    ASSERT_TRUE(Cube(mScene, "First", Vector3(0, 0, 0.5f), 2) && Cube(mScene, "Second", Vector3(0, 0, 0.2f), 3));
    // Both are entered at 0: only the one earlier in the list (the newer) is kept.
    EXPECT_EQ(Describe("AgentsAtLogicalScreenPos({x = 0.5, y = 0.5})"), "1 #1[Second]");
    // A pixel never picks a box around the camera.
    EXPECT_EQ(Describe("AgentAtScreenPos({x = 0.5, y = 0.5})"), "1 nil");
}

TEST_F(AgentPickScriptFunctionsTest, TheCursorPicksAndTellsWhatIsUnderIt)
{
    ASSERT_TRUE(Cube(mScene, "Near", Vector3(0, 0, 10), 1) && Cube(mScene, "Aside", Vector3(30, 0, 10), 1));
    struct Case
    {
        bool bCursor;
        bool bWindow;
        const char* atCursor;
        const char* nearUnder;
        const char* asideUnder;
    };
    const Case cases[] = {
        {true, true, "1 @Near", "1 true", "1 false"},
        {false, true, "1 nil", "1 false", "1 false"},
        {true, false, "1 nil", "1 true", "1 false"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "cursor " << c.bCursor << ", window " << c.bWindow);
        agentscreentest::gHasCursor = c.bCursor;
        agentscreentest::gCursorX = 640;
        agentscreentest::gCursorY = 360;
        selectabletest::gSelectableTestView.mbHasWindow = c.bWindow;
        EXPECT_EQ(Describe("AgentAtCursorPos()"), c.atCursor);
        EXPECT_EQ(Describe("AgentIsUnderCursor('Near')"), c.nearUnder);
        EXPECT_EQ(Describe("AgentIsUnderCursor('Aside')"), c.asideUnder);
    }
    // Arguments given to the cursor pick come back in front of its result.
    agentscreentest::gHasCursor = true;
    selectabletest::gSelectableTestView.mbHasWindow = true;
    EXPECT_EQ(Describe("AgentAtCursorPos('x', 2)"), "3 x 2 @Near");
}

TEST_F(AgentPickScriptFunctionsTest, ABoxCoveredByANearerBoxIsOccluded)
{
    ASSERT_TRUE(Cube(mScene, "Small", Vector3(0, 0, 20), 0.5f) && Cube(mScene, "Wall", Vector3(0, 0, 10), 3));
    ASSERT_NE(Cube(mScene, "Aside", Vector3(30, 0, 20), 0.5f), nullptr);
    ASSERT_NE(scenetest::SceneHolder::AddAgent(mScene, "Rock"), nullptr);
    FrameTimer::Advance(0.1f);
    const std::pair<const char*, const char*> cases[] = {
        {"AgentSelectionIsOccluded('Small')", "1 true"},
        {"AgentSelectionIsOccluded('Wall')", "1 false"},
        {"AgentSelectionIsOccluded('Aside')", "1 false"},
        {"AgentSelectionIsOccluded('Rock')", "1 false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(c.first), c.second) << c.first;
}

TEST_F(AgentPickScriptFunctionsTest, SelectionBoxCentreAndCorners)
{
    Selectable* box = AddSelectable(mScene, "Crate", Vector3(-1, 0, 2), Vector3(3, 4, 6), Vector3(5, 0, 10));
    ASSERT_NE(box, nullptr);
    const Quaternion quarter(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    box->GetAgent()->GetNode()->SetWorldRotation(quarter);
    const Vector3 world = Vector3(5, 0, 10) + RotateVector(Vector3(1, 2, 4), quarter);
    struct Case
    {
        const char* call;
        std::string result;
    };
    const Case cases[] = {
        {"AgentGetSelectionCenter('Crate')", "1 (1,2,4)"},
        {"AgentGetSelectionCenter('Crate', false)", "1 (1,2,4)"},
        {"AgentGetSelectionCenter('Crate', true)", "1 " + VectorText(world)},
        // The flag counts only with exactly two arguments.
        {"AgentGetSelectionCenter('Crate', true, 0)", "1 (1,2,4)"},
        {"AgentGetCorner('Crate', 0)", "1 (3,4,6)"},
        {"AgentGetCorner('Crate', 7)", "1 (-1,0,2)"},
        {"AgentGetCorner('Crate', 5)", "1 (-1,4,2)"},
        {"AgentGetCorner('Crate', 2.9)", "1 (3,0,6)"},
        {"AgentGetCorner('Crate', 'x')", "1 (3,4,6)"},
        {"AgentGetCorner('TestCam', 7)", "1 (0,0,0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.call), c.result) << c.call;
}

TEST_F(AgentPickScriptFunctionsTest, OnScreenOverlapAndContainment)
{
    ASSERT_TRUE(Cube(mScene, "Big", Vector3(0, 0, 10), 2) && Cube(mScene, "Inner", Vector3(0.5f, 0, 10), 1));
    ASSERT_TRUE(Cube(mScene, "Touching", Vector3(4, 0, 10), 2) && Cube(mScene, "Apart", Vector3(0, 0, 30), 1));
    ASSERT_NE(Cube(mScene, "Behind", Vector3(0, 0, -10), 1), nullptr);
    // Turned by 45 degrees about z its corners reach past the big box's faces.
    Selectable* turned = Cube(mScene, "Turned", Vector3(0, 0, 10), 1.6f);
    ASSERT_NE(turned, nullptr);
    turned->GetAgent()->GetNode()->SetWorldRotation(Quaternion(0.0f, 0.0f, 0.38268343f, 0.92387953f));
    const std::pair<const char*, const char*> cases[] = {
        {"AgentIsOnScreen('Big')", "1 true"},
        {"AgentIsOnScreen('Behind')", "1 false"},
        {"AgentCollide('Big', 'Inner')", "1 true"},
        {"AgentCollide('Big', 'Touching')", "1 true"},
        {"AgentCollide('Big', 'Apart')", "1 false"},
        {"AgentContaining('Big', 'Inner')", "1 true"},
        {"AgentContaining('Inner', 'Big')", "1 false"},
        {"AgentContaining('Big', 'Touching')", "1 false"},
        {"AgentContaining('Big', 'Turned')", "1 false"},
        {"AgentContaining('Big', 'Big')", "1 true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(c.first), c.second) << c.first;
}

TEST_F(AgentPickScriptFunctionsTest, SetSelectableWritesTheKeyAndNilChangesNothing)
{
    Selectable* box = Cube(mScene, "Crate", Vector3(0, 0, 10), 1);
    ASSERT_NE(box, nullptr);
    PropertySet* props = box->GetAgent()->GetAgentProps();
    const struct
    {
        const char* call;
        bool expected;
    } cases[] = {
        {"AgentSetSelectable('Crate', false)", false},
        {"AgentSetSelectable('Crate', nil)", false},
        {"AgentSetSelectable('Crate')", false},
        {"AgentSetSelectable('Crate', true)", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Describe(c.call), "0");
        props->CallPendingKeyCallbacks(true);
        const bool* value = props->GetKeyValue<bool>(Symbol("Game Selectable"));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, c.expected);
        EXPECT_EQ(box->mbGameSelectable, c.expected);
    }
}
