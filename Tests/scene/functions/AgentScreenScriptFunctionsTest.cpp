// Agents and the screen from scripts: projections through the scene camera or a camera agent,
// placement under a screen position or the cursor, the pixel scale, the distance to a box's screen
// outline, and the neutral result of every function given no usable agent.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../camera/CameraTestSupport.h"
#include "AgentScreenScriptTestSupport.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"

using agentscreentest::AgentScreenScriptFixture;
using scenetest::FirstScriptResult;

namespace
{
// Window-less views answer as the headless device does without a game window.
void QueryAgentScreenTestNoWindow(RenderViewArea& view)
{
    view = RenderViewArea{1280, 720, 0, 0, false};
}
} // namespace

class AgentScreenScriptFunctionsTest : public AgentScreenScriptFixture
{
protected:
    void SetUp() override
    {
        AgentScreenScriptFixture::SetUp();
        mCamera = mScene->GetCamera();
        mBox = AddSelectable("Box", Vector3(1, 0, 10));
        ASSERT_TRUE(mCamera && mBox);
    }
    Agent* BoxAgent() { return mBox->GetAgent(); }

    Camera* mCamera = nullptr;
    Selectable* mBox = nullptr;
};

TEST_F(AgentScreenScriptFunctionsTest, EveryFunctionGivesItsNeutralResultWithoutAUsableAgent)
{
    // A stale script object: the agent it stood for is gone.
    SetStaleAgentGlobal("staleAgent");
    agentscreentest::gHasCursor = true;

    // %1: the agent argument.
    ExpectNeutralResults({{"nil", ""}, {"7", ""}, {"'Nobody'", ""}, {"{}", ""}, {"{x = 1}", ""}, {"staleAgent", ""}},
                         {
                             {"AgentIsUnderCursor(%1)", "1 false"},
                             {"IsAgentAtLogicalScreenPos(%1, {x = 0.5, y = 0.5})", "1 false"},
                             {"AgentSelectionIsOccluded(%1)", "1 false"},
                             {"AgentGetScreenPos(%1)", "1 nil"},
                             {"AgentGetLogicalScreenPos(%1)", "1 nil"},
                             {"AgentGetLogicalScreenPos(%1, 'TestCam')", "1 nil"},
                             {"AgentGetSelectionScreenPos(%1)", "1 nil"},
                             {"AgentSetWorldPosFromLogicalScreenPos(%1, {x = 0.5, y = 0.5}, 3)", "0"},
                             {"AgentSetWorldPosFromScreenPos(%1, {x = 0.5, y = 0.5}, 3)", "0"},
                             {"AgentGetWorldPosFromScreenPos(%1, {x = 0.5, y = 0.5}, 3)", "1 nil"},
                             {"AgentSetWorldPosFromCursorPos(%1)", "0"},
                             {"AgentGetWorldPosFromCursorPos(%1)", "1 nil"},
                             {"AgentGetPixelScale(%1)", "1 1"},
                             {"AgentDistanceToScreenPos(%1, Vector3Probe)", "1 inf"},
                             {"AgentGetSelectionCenter(%1, true)", "1 nil"},
                             {"AgentIsOnScreen(%1)", "1 false"},
                             {"AgentGetCorner(%1, 0)", "1 (0,0,0)"},
                             {"AgentCollide(%1, 'Box')", "1 false"},
                             {"AgentCollide('Box', %1)", "1 false"},
                             {"AgentContaining(%1, 'Box')", "1 false"},
                             {"AgentContaining('Box', %1)", "1 false"},
                             {"AgentSetSelectable(%1, false)", "0"},
                         });
    // Nothing above moved the box or changed its flag.
    EXPECT_TRUE(agentscreentest::NearScreenVector(BoxAgent()->GetWorldPosition(), Vector3(1, 0, 10), 0.0f));
    EXPECT_TRUE(mBox->mbGameSelectable);
}

TEST_F(AgentScreenScriptFunctionsTest, ProjectionsGoThroughTheSceneCameraOrACameraAgent)
{
    // The module's camera at 16:9, at the origin facing +z.
    EXPECT_TRUE(agentscreentest::NearScreenVector(ScriptVector("AgentGetScreenPos('Box')"),
                                                  Vector3(0.4321002f, 0.5f, 10.0f), 1e-6f));
    EXPECT_TRUE(agentscreentest::NearScreenVector(ScriptVector("AgentGetLogicalScreenPos('Box')"),
                                                  Vector3(0.4321002f, 0.5f, 10.0f), 1e-6f));

    Camera* side = scenetest::AddBoundCamera(mScene, "SideCam", mCameraModule);
    ASSERT_NE(side, nullptr);
    side->GetAgent()->GetNode()->SetWorldPosition(Vector3(0, 0, 5));
    const Vector3 fromSide = side->WorldPosToScreenPos(Vector3(1, 0, 10));
    EXPECT_FLOAT_EQ(fromSide.z, 5.0f);
    EXPECT_EQ(Describe("AgentGetLogicalScreenPos('Box', 'SideCam')"), "1 " + VectorText(fromSide));
    // A second argument without a camera gives zero, also nil given as the camera.
    EXPECT_EQ(Describe("AgentGetLogicalScreenPos('Box', 'Box')"), "1 (0,0,0)");
    EXPECT_EQ(Describe("AgentGetLogicalScreenPos('Box', nil)"), "1 (0,0,0)");

    // The selection position projects the box's centre, turned and moved with the agent.
    Selectable* offset = AddSelectable(mScene, "Offset", Vector3(0, 0, 0), Vector3(2, 2, 2), Vector3(0, 0, 10));
    ASSERT_NE(offset, nullptr);
    const Quaternion quarter(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    offset->GetAgent()->GetNode()->SetWorldRotation(quarter);
    const Vector3 centre = Vector3(0, 0, 10) + RotateVector(Vector3(1, 1, 1), quarter);
    EXPECT_EQ(Describe("AgentGetSelectionScreenPos('Offset')"),
              "1 " + VectorText(mCamera->WorldPosToScreenPos(centre)));
    // Without a selectable, the agent's own place.
    ASSERT_NE(scenetest::SceneHolder::AddAgent(mScene, "Rock"), nullptr);
    FirstScriptResult("AgentSetWorldPosFromLogicalScreenPos('Rock', {x = 0.25, y = 0.75}, 6)");
    EXPECT_TRUE(agentscreentest::NearScreenVector(ScriptVector("AgentGetSelectionScreenPos('Rock')"),
                                                  Vector3(0.25f, 0.75f, 6.0f), 1e-5f));

    // Without a game window the clamped screen position is zero; the logical one still projects.
    SetRenderViewQuery(&QueryAgentScreenTestNoWindow);
    EXPECT_EQ(Describe("AgentGetScreenPos('Box')"), "1 (0,0,0)");
    EXPECT_TRUE(agentscreentest::NearScreenVector(ScriptVector("AgentGetLogicalScreenPos('Box')"),
                                                  Vector3(0.4321002f, 0.5f, 10.0f), 1e-6f));
}

TEST_F(AgentScreenScriptFunctionsTest, AnAgentOfASceneWithoutCameraProjectsToZero)
{
    Scene* dark = MakeSceneWithCamera("agent_screen_dark.scene", nullptr);
    ASSERT_NE(AddSelectable(dark, "Lost", Vector3(-1, -1, -1), Vector3(1, 1, 1), Vector3(0, 0, 10)), nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"AgentGetScreenPos('Lost')", "1 (0,0,0)"},
        {"AgentGetLogicalScreenPos('Lost')", "1 (0,0,0)"},
        {"AgentGetSelectionScreenPos('Lost')", "1 (0,0,0)"},
        {"AgentGetWorldPosFromScreenPos('Lost', {x = 0.5, y = 0.5})", "1 nil"},
        {"AgentGetPixelScale('Lost')", "1 1"},
        {"AgentDistanceToScreenPos('Lost', {x = 0.5, y = 0.5, z = 0})", "1 inf"},
        {"AgentIsOnScreen('Lost')", "1 false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(c.first), c.second) << c.first;
}

TEST_F(AgentScreenScriptFunctionsTest, PlacingKeepsTheDepthBelowAMinimumAndNeverGoesBeforeTheNearPlane)
{
    Camera* side = scenetest::AddBoundCamera(mScene, "SideCam", mCameraModule);
    ASSERT_NE(side, nullptr);
    side->GetAgent()->GetNode()->SetWorldPosition(Vector3(0, 0, 5));
    ASSERT_NE(scenetest::SceneHolder::AddAgent(mScene, "Rock"), nullptr);
    const float nearClip = mCamera->GetNearClip();
    ASSERT_GT(nearClip, 0.002f);
    const Vector3 start(1, 0, 10);
    struct Case
    {
        const char* call;
        Vector3 expected;
    };
    const Case cases[] = {
        {"AgentSetWorldPosFromLogicalScreenPos('Box', {x = 0.5, y = 0.5}, 20)", Vector3(0, 0, 20)},
        {"AgentSetWorldPosFromLogicalScreenPos('Box', {x = 0.5, y = 0.5})", Vector3(0, 0, 10)},
        {"AgentSetWorldPosFromScreenPos('Box', {x = 0.5, y = 0.5}, 0.0005)", Vector3(0, 0, 10)},
        {"AgentSetWorldPosFromScreenPos('Box', {x = 0.5, y = 0.5}, 0.002)", Vector3(0, 0, nearClip)},
        {"AgentSetWorldPosFromScreenPos('Box', {x = 0, y = 0.5})", mCamera->LogicalScreenPosToWorldPos(0, 0.5f, 10)},
        {"AgentSetWorldPosFromLogicalScreenPos('Box', {x = 0.5, y = 0.5}, 4, 'SideCam')", Vector3(0, 0, 9)},
        // The camera agent's own depth of the box is 5.
        {"AgentSetWorldPosFromLogicalScreenPos('Box', {x = 0.5, y = 0.5}, 0, 'SideCam')", Vector3(0, 0, 10)},
        // No camera, or a position or depth that is not finite: the box stays.
        {"AgentSetWorldPosFromLogicalScreenPos('Box', {x = 0.5, y = 0.5}, 4, 'Rock')", start},
        {"AgentSetWorldPosFromScreenPos('Box', {x = 0/0, y = 0.5}, 4)", start},
        {"AgentSetWorldPosFromScreenPos('Box', {x = 0.5, y = 1/0}, 4)", start},
        {"AgentSetWorldPosFromScreenPos('Box', {x = 0.5, y = 0.5}, 1/0)", start},
        // An unusable position is reported and read as (0, 0).
        {"AgentSetWorldPosFromScreenPos('Box', 'left', 10)", mCamera->LogicalScreenPosToWorldPos(0, 0, 10)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        BoxAgent()->GetNode()->SetWorldPosition(start);
        EXPECT_EQ(Describe(c.call), "0");
        EXPECT_TRUE(agentscreentest::NearScreenVector(BoxAgent()->GetWorldPosition(), c.expected, 1e-4f));
    }
}

TEST_F(AgentScreenScriptFunctionsTest, TheScreenPositionGetterMovesTheAgentAndGivesThePoint)
{
    const float nearClip = mCamera->GetNearClip();
    struct Case
    {
        const char* call;
        bool bPlaced;
        Vector3 expected;
    };
    const Case cases[] = {
        {"AgentGetWorldPosFromScreenPos('Box', {x = 0.5, y = 0.5})", true, Vector3(0, 0, nearClip)},
        {"AgentGetWorldPosFromScreenPos('Box', {x = 0.5, y = 0.5}, 7)", true, Vector3(0, 0, 7)},
        {"AgentGetWorldPosFromScreenPos('Box', {x = 0.5, y = 0.5}, 0)", true, Vector3(0, 0, 10)},
        {"AgentGetWorldPosFromScreenPos('Box', {x = 0.5, y = 0/0}, 7)", false, Vector3(1, 0, 10)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        BoxAgent()->GetNode()->SetWorldPosition(Vector3(1, 0, 10));
        const std::string result = Describe(c.call);
        if (c.bPlaced)
            EXPECT_TRUE(agentscreentest::NearScreenVector(
                ScriptVector(std::string("(function() BoxAgentPlaced = ") + c.call + " return BoxAgentPlaced end)()"),
                c.expected, 1e-4f))
                << result;
        else
            EXPECT_EQ(result, "1 nil");
        EXPECT_TRUE(agentscreentest::NearScreenVector(BoxAgent()->GetWorldPosition(), c.expected, 1e-4f));
    }
}

TEST_F(AgentScreenScriptFunctionsTest, TheCursorPlacesAtTheAgentsDepthClampedToTheView)
{
    struct Case
    {
        bool bCursor;
        int32_t x, y;
        RenderViewArea view;
        const char* expected; // "" for the point at the view's centre at depth 10
    };
    agentscreentest::gHasCursor = true;
    agentscreentest::gCursorX = -50;
    agentscreentest::gCursorY = 5000;
    const Vector3 corner = mCamera->ScreenPixelToWorldPos(0, 720, 10);
    const Case cases[] = {
        {true, 640, 360, RenderViewArea{1280, 720, 0, 0, true}, "1 (0,0,10)"},
        // The view sits at (100, 0) in a wider back buffer.
        {true, 740, 360, RenderViewArea{1280, 720, 100, 0, true}, "1 (0,0,10)"},
        {true, -50, 5000, RenderViewArea{1280, 720, 0, 0, true}, nullptr},
        {true, 640, 360, RenderViewArea{1280, 720, 0, 0, false}, "1 (0,0,0)"},
        {false, 640, 360, RenderViewArea{1280, 720, 0, 0, true}, "1 nil"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << (c.bCursor ? "" : " (no cursor)"));
        agentscreentest::gHasCursor = c.bCursor;
        agentscreentest::gCursorX = c.x;
        agentscreentest::gCursorY = c.y;
        selectabletest::gSelectableTestView = c.view;
        BoxAgent()->GetNode()->SetWorldPosition(Vector3(1, 0, 10));
        const std::string expected = c.expected ? c.expected : "1 " + VectorText(corner);
        EXPECT_EQ(Describe("AgentGetWorldPosFromCursorPos('Box')"), expected);
        EXPECT_EQ(Describe("AgentSetWorldPosFromCursorPos('Box')"), "0");
        if (c.bCursor)
            EXPECT_EQ("1 " + VectorText(BoxAgent()->GetWorldPosition()), expected);
        else
            EXPECT_TRUE(agentscreentest::NearScreenVector(BoxAgent()->GetWorldPosition(), Vector3(1, 0, 10), 0.0f));
    }
}

TEST_F(AgentScreenScriptFunctionsTest, PixelScaleAndDistanceToTheScreenOutline)
{
    EXPECT_FLOAT_EQ(std::stof(FirstScriptResult("return AgentGetPixelScale('Box')")),
                    mCamera->GetPixelScale(Vector3(1, 0, 10)));
    ASSERT_NE(scenetest::SceneHolder::AddAgent(mScene, "Rock"), nullptr);
    Selectable* behind = AddSelectable("Behind", Vector3(0, 0, -10));
    ASSERT_NE(behind, nullptr);
    BoxAgent()->GetNode()->SetWorldPosition(Vector3(0, 0, 10));
    // The unit box at depth 10: its outline on screen is the front face's square.
    const Vector3 frontLeft = mCamera->WorldPosToScreenPos(Vector3(0.5f, 0.0f, 9.5f));
    const Vector3 frontTop = mCamera->WorldPosToScreenPos(Vector3(0.0f, 0.5f, 9.5f));
    ASSERT_LT(frontLeft.x, 0.5f);
    struct Case
    {
        const char* call;
        float expected;
    };
    const Case cases[] = {
        {"AgentDistanceToScreenPos('Box', {x = 0.5, y = 0.5, z = 3})", 0.0f},
        {"AgentDistanceToScreenPos('Box', {x = 0, y = 0.5, z = 0})", frontLeft.x},
        {"AgentDistanceToScreenPos('Box', {x = 0.5, y = 0, z = 0})", frontTop.y},
        {"AgentDistanceToScreenPos('Box', {x = frontLeftX, y = frontTopY - 0.1, z = 0})", 0.1f},
        // Wholly behind the camera: no outline, so no distance.
        {"AgentDistanceToScreenPos('Behind', {x = 0, y = 0, z = 0})", 0.0f},
        {"AgentDistanceToScreenPos('Rock', {x = 0.5, y = 0.5, z = 0})", INFINITY},
    };
    lua_State* L = GetLuaState();
    lua_pushnumber(L, frontLeft.x);
    lua_setglobal(L, "frontLeftX");
    lua_pushnumber(L, frontTop.y);
    lua_setglobal(L, "frontTopY");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        const float distance = std::stof(FirstScriptResult((std::string("return ") + c.call).c_str()));
        if (std::isinf(c.expected))
            EXPECT_TRUE(std::isinf(distance));
        else
            EXPECT_NEAR(distance, c.expected, 1e-5f);
    }
    // A box that crosses the camera's plane is cut there and still has an outline.
    BoxAgent()->GetNode()->SetWorldPosition(Vector3(3, 0, 0.2f));
    EXPECT_GT(std::stof(FirstScriptResult("return AgentDistanceToScreenPos('Box', {x = 0.5, y = 0.5, z = 0})")), 0.0f);
}
