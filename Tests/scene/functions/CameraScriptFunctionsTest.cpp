// The cameras category from scripts: the camera stack of the agent's scene, the field of view,
// the screen conversions, the navigation camera's keys, and the neutral results of every function
// given no usable camera agent.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../SceneTestSupport.h"
#include "../camera/CameraTestSupport.h"
#include "CameraNeutralResults.h"
#include "meta/EnumWrapperTables.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraLayer.h"
#include "scene/functions/CameraScriptFunctions.h"
#include "scene/render/RenderView.h"
#include "script/host/ScriptManager.h"

using scenetest::FirstScriptResult;
using scenetest::SceneHolder;

namespace
{
void QueryCameraScriptTestView(RenderViewArea& view)
{
    view = RenderViewArea{1280, 720, 0, 0, true};
}

float ScriptNumber(const std::string& chunk)
{
    return std::stof(FirstScriptResult(chunk.c_str()));
}

// The three components of a Vector3 result, read by the script itself.
Vector3 ScriptVector(const std::string& call)
{
    const std::string chunk = "local v = " + call + " return string.format('%.9g %.9g %.9g', v.x, v.y, v.z)";
    Vector3 v;
    const std::string text = FirstScriptResult(chunk.c_str());
    EXPECT_EQ(std::sscanf(text.c_str(), "%f %f %f", &v.x, &v.y, &v.z), 3) << call << " gave '" << text << "'";
    return v;
}

::testing::AssertionResult NearVector(const Vector3& a, const Vector3& b, float tolerance)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

class CameraScriptFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BootScripting(false, false);
        SetRenderViewQuery(&QueryCameraScriptTestView);
        ResetRenderDelayFrames();
        mModule = scenetest::MakeClassSet("camera_script_test_module.prop");
        WriteCameraModuleDefaults(*mModule.GetObject());
        mScene = mScenes.Make("camera_script_test.scene");
        mScene->FindOrCreateCameraLayer("camera_script_test.scene", 0);
        mLens = AddCameraAgent("Lens");
        mOther = AddCameraAgent("OtherLens");
        mRock = SceneHolder::AddAgent(mScene, "Rock");
    }
    void TearDown() override
    {
        mScenes = SceneHolder();
        SetRenderViewQuery(nullptr);
        ResetRenderDelayFrames();
        ShutdownScripting();
    }

    Camera* AddCameraAgent(const char* name) { return scenetest::AddBoundCamera(mScene, name, mModule); }
    std::vector<Camera*> BaseStack() { return scenetest::FirstLayerCameras(mScene); }

    SceneHolder mScenes;
    Scene* mScene = nullptr;
    Handle<PropertySet> mModule;
    Camera* mLens = nullptr;
    Camera* mOther = nullptr;
    Agent* mRock = nullptr;
};

TEST_F(CameraScriptFunctionsTest, TheFieldOfViewIsStoredPlainAndReadScaled)
{
    ASSERT_NE(mLens, nullptr);
    mLens->SetFOVScale(1.5f);
    FirstScriptResult("CameraSetFOV('Lens', 40)");
    EXPECT_EQ(mLens->GetFOV(), 40.0f);
    EXPECT_FLOAT_EQ(ScriptNumber("return CameraGetFOV('Lens')"), 40.0f * 1.5f);
    // The agent may be named by a Symbol as well.
    FirstScriptResult("CameraSetFOV(StringToSymbol('Lens'), 50)");
    EXPECT_EQ(mLens->GetFOV(), 50.0f);
    EXPECT_FLOAT_EQ(ScriptNumber("return CameraGetFOV(StringToSymbol('Lens'))"), 50.0f * 1.5f);
    // An agent without a camera, or no agent, reads 0 and changes nothing.
    EXPECT_EQ(ScriptNumber("CameraSetFOV('Rock', 10) return CameraGetFOV('Rock')"), 0.0f);
    EXPECT_EQ(ScriptNumber("CameraSetFOV('Nobody', 10) return CameraGetFOV('Nobody')"), 0.0f);
    EXPECT_EQ(mLens->GetFOV(), 50.0f);
}

TEST_F(CameraScriptFunctionsTest, ActivatePushAndPopWorkTheScenesFirstLayer)
{
    ASSERT_NE(mOther, nullptr);
    FirstScriptResult("changes = '' function OnCameraScriptTestChange(name) changes = changes .. name .. ';' end");
    mScene->mCameraChangeCallbacks.push_back("OnCameraScriptTestChange");

    FirstScriptResult("CameraActivate('Lens')");
    EXPECT_EQ(BaseStack(), (std::vector<Camera*>{mLens}));
    EXPECT_EQ(GetRenderDelayFrames(), 1);
    EXPECT_EQ(FirstScriptResult("return changes"), "Lens;");

    // Activating the only entry again changes nothing but still delays rendering; a longer pending
    // delay is kept.
    ResetRenderDelayFrames();
    FirstScriptResult("CameraActivate('Lens')");
    EXPECT_EQ(GetRenderDelayFrames(), 1);
    RaiseRenderDelayFrames(3);
    FirstScriptResult("CameraActivate('Lens')");
    EXPECT_EQ(GetRenderDelayFrames(), 3);
    EXPECT_EQ(FirstScriptResult("return changes"), "Lens;");

    FirstScriptResult("CameraPush('OtherLens') CameraPush('OtherLens')");
    EXPECT_EQ(BaseStack(), (std::vector<Camera*>{mOther, mLens}));
    EXPECT_EQ(mScene->GetCamera(), mOther);
    EXPECT_EQ(FirstScriptResult("return changes"), "Lens;OtherLens;");

    // Popping a camera below the top removes it silently; popping the top shows the next one.
    FirstScriptResult("CameraPop('Lens')");
    EXPECT_EQ(BaseStack(), (std::vector<Camera*>{mOther}));
    EXPECT_EQ(FirstScriptResult("return changes"), "Lens;OtherLens;");
    FirstScriptResult("CameraPush('Lens') CameraPop('Lens')");
    EXPECT_EQ(mScene->GetCamera(), mOther);
    EXPECT_EQ(FirstScriptResult("return changes"), "Lens;OtherLens;Lens;OtherLens;");

    // Activating another camera leaves it alone on the stack.
    FirstScriptResult("CameraActivate('Lens')");
    EXPECT_EQ(BaseStack(), (std::vector<Camera*>{mLens}));

    // Agents without a camera, and missing agents, leave the stack and the delay alone.
    ResetRenderDelayFrames();
    FirstScriptResult("CameraActivate('Rock') CameraPush('Rock') CameraPop('Nobody') CameraActivate(7)");
    EXPECT_EQ(BaseStack(), (std::vector<Camera*>{mLens}));
    EXPECT_EQ(GetRenderDelayFrames(), 0);
}

TEST_F(CameraScriptFunctionsTest, ScreenConversionsFollowTheCameraAndRoundTrip)
{
    ASSERT_NE(mLens, nullptr);
    struct Case
    {
        const char* argument;
        Vector3 world;
    };
    const Case cases[] = {
        {"{x = 1, y = 0, z = 10}", {1.0f, 0.0f, 10.0f}},
        {"'-2,1.5,4'", {-2.0f, 1.5f, 4.0f}},
        {"{x = 0.5, y = -3, z = 25}", {0.5f, -3.0f, 25.0f}},
    };
    for (const Case& c : cases)
    {
        const Vector3 expected = mLens->WorldPosToScreenPos(c.world);
        const Vector3 screen = ScriptVector(std::string("CameraGetScreenPosFromWorldPos('Lens', ") + c.argument + ")");
        EXPECT_TRUE(NearVector(screen, expected, 1e-6f)) << c.argument;
        EXPECT_TRUE(NearVector(ScriptVector(std::string("CameraGetLogicalScreenPos('Lens', ") + c.argument + ")"),
                               expected, 1e-6f))
            << c.argument;
        // Back through the returned depth gives the position again.
        char back[160];
        std::snprintf(back, sizeof back, "CameraGetWorldPosFromLogicalScreenPos('Lens', {x = %.9g, y = %.9g}, %.9g)",
                      screen.x, screen.y, screen.z);
        EXPECT_TRUE(NearVector(ScriptVector(back), c.world, 1e-4f)) << c.argument;
    }
    // The point sits in the middle row, left of centre for +X (the camera looks down +Z).
    const Vector3 right = ScriptVector("CameraGetScreenPosFromWorldPos('Lens', {x = 1, y = 0, z = 10})");
    EXPECT_LT(right.x, 0.5f);
    EXPECT_FLOAT_EQ(right.y, 0.5f);
    EXPECT_FLOAT_EQ(right.z, 10.0f);

    // A depth before the near plane, or no number, is taken on the near plane.
    const float nearClip = mLens->GetNearClip();
    ASSERT_GT(nearClip, 0.0f);
    const Vector3 onNear = mLens->LogicalScreenPosToWorldPos(0.25f, 0.75f, nearClip);
    for (const char* depth : {"0", "-5", "0/0", "'deep'"})
        EXPECT_TRUE(NearVector(
            ScriptVector(std::string("CameraGetWorldPosFromLogicalScreenPos('Lens', {x = 0.25, y = 0.75}, ") + depth +
                         ")"),
            onNear, 1e-6f))
            << depth;
}

TEST_F(CameraScriptFunctionsTest, NavigationSettersWriteTheCameraAgentsKeys)
{
    PropertySet* props = mLens->GetAgent()->GetAgentProps();
    ASSERT_NE(props, nullptr);
    FirstScriptResult("CameraSetNavTarget('Lens', 'Rock') CameraSetNavTargetOffset('Lens', 1, 2, 3)"
                      " CameraSetNavHome('Lens', -4, 5) CameraSetNavResetOnActivate('Lens', true)");
    ASSERT_NE(props->GetKeyValue<String>(PropertyKeys::NavCamTargetAgent), nullptr);
    EXPECT_EQ(*props->GetKeyValue<String>(PropertyKeys::NavCamTargetAgent), String("Rock"));
    ASSERT_NE(props->GetKeyValue<Vector3>(PropertyKeys::NavCamTargetOffset), nullptr);
    EXPECT_EQ(*props->GetKeyValue<Vector3>(PropertyKeys::NavCamTargetOffset), Vector3(1.0f, 2.0f, 3.0f));
    ASSERT_NE(props->GetKeyValue<Vector3>(PropertyKeys::NavCamHomePosition), nullptr);
    EXPECT_EQ(*props->GetKeyValue<Vector3>(PropertyKeys::NavCamHomePosition), Vector3(-4.0f, 5.0f, 0.0f));
    ASSERT_NE(props->GetKeyValue<bool>(PropertyKeys::NavCamResetOnActivate), nullptr);
    EXPECT_TRUE(*props->GetKeyValue<bool>(PropertyKeys::NavCamResetOnActivate));

    // A missing target writes nothing over the last one.
    FirstScriptResult("CameraSetNavTarget('Lens', 'Nobody') CameraSetNavTarget('Lens', nil)");
    EXPECT_EQ(*props->GetKeyValue<String>(PropertyKeys::NavCamTargetAgent), String("Rock"));

    // Only the six script modes, by exact name, are written.
    struct ModeCase
    {
        const char* name;
        int32_t expected; // the key's value after the call
    };
    const ModeCase modes[] = {
        {"eOrbit", 3},
        {"eNone", 1},
        {"eAnimation_Pos_ProceduralLookAt", 6},
        {"eScenePosition", 6},
        {"eorbit", 6},
        {"eDynamicConversationCamera", 6},
        {"eLookAt", 2},
        {"eAnimation_Track", 4},
        {"eAnimation_Time", 5},
    };
    for (const ModeCase& mode : modes)
    {
        FirstScriptResult((std::string("CameraSetNavMode('Lens', '") + mode.name + "')").c_str());
        const NavCam_EnumMode* value = props->GetKeyValue<NavCam_EnumMode>(PropertyKeys::NavCamMode);
        ASSERT_NE(value, nullptr) << mode.name;
        EXPECT_EQ(value->mVal, mode.expected) << mode.name;
    }

    // The setters do not ask for a camera: a plain agent gets the keys too.
    FirstScriptResult("CameraSetNavResetOnActivate('Rock', false)");
    ASSERT_NE(mRock->GetAgentProps()->GetKeyValue<bool>(PropertyKeys::NavCamResetOnActivate), nullptr);
    EXPECT_FALSE(*mRock->GetAgentProps()->GetKeyValue<bool>(PropertyKeys::NavCamResetOnActivate));
}

// Every function with no usable camera agent: how many results and what they are.
TEST_F(CameraScriptFunctionsTest, EveryFunctionGivesItsNeutralResultWithoutACamera)
{
    scenetest::DefineCameraResultDescriber();
    const scenetest::CameraNeutralCase cases[] = {
        {"CameraActivate", "0", true},
        {"CameraPush", "0", true},
        {"CameraPop", "0", true},
        {"CameraGetFOV", "1 0", true},
        {"CameraSetFOV", "0", true},
        {"CameraGetScreenPosFromWorldPos", "1 nil", true},
        {"CameraGetLogicalScreenPos", "1 (0 0 0)", true},
        {"CameraGetWorldPosFromLogicalScreenPos", "1 (0 0 0)", true},
        {"CameraSetNavTarget", "0", false},
        {"CameraSetNavTargetOffset", "0", false},
        {"CameraSetNavHome", "0", false},
        {"CameraSetNavMode", "0", false},
        {"CameraSetNavResetOnActivate", "0", false},
    };
    // An agent of its own: runtime keys outlive agents, and another test writes to "Rock".
    Agent* plain = SceneHolder::AddAgent(mScene, "Pebble");
    ASSERT_NE(plain, nullptr);
    scenetest::ExpectCameraNeutralResults(cases, "Pebble");
    // None of it touched a key of the camera-less agent or the stack.
    EXPECT_EQ(plain->GetAgentProps()->GetKeyValue<bool>(PropertyKeys::NavCamResetOnActivate), nullptr);
    EXPECT_TRUE(BaseStack().empty());
    EXPECT_EQ(GetRenderDelayFrames(), 0);
}
} // namespace
