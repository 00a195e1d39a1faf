// The navigation camera's part of the cameras category: settling from scripts and asking whether a
// camera has settled, with and without a navigation camera, and the neutral results without a
// usable camera agent.

#include <gtest/gtest.h>

#include <string>

#include "NavCamTestSupport.h"
#include "scene/functions/CameraNeutralResults.h"
#include "script/host/ScriptManager.h"

namespace
{
using navcamtest::NavCamFixture;
using navcamtest::NearVector;
using scenetest::FirstScriptResult;

class NavCamScriptFunctionsTest : public NavCamFixture
{
protected:
    void SetUp() override
    {
        NavCamFixture::SetUp();
        BootScripting(false, false);
    }
    void TearDown() override
    {
        ShutdownScripting();
        NavCamFixture::TearDown();
    }
};

TEST_F(NavCamScriptFunctionsTest, SettlingWithoutANavigationCameraIsSettled)
{
    ASSERT_NE(AddCameraAgent("Lens", Vector3(), false), nullptr);
    for (const char* call : {"CameraSettle('Lens')", "CameraSettle('Lens', false)", "CameraSettle(nil)"})
    {
        FirstScriptResult(call);
        EXPECT_EQ(FirstScriptResult("return tostring(CameraGetSettled('Lens'))"), "true") << call;
    }
}

TEST_F(NavCamScriptFunctionsTest, SettleSnapsTheNavigationCameraAndGetSettledReportsItsMotion)
{
    Agent* cam = AddCameraAgent("NavLens", Vector3(1.0f, 0.0f, 0.0f));
    NavCam* navCam = GetAgentNavCam(cam);
    ASSERT_NE(navCam, nullptr);
    SetMode(cam, NavCam::eScenePosition);
    SetKey(cam, PropertyKeys::NavCamResetOnActivate, false);
    navCam->mbMoving = true;
    EXPECT_EQ(FirstScriptResult("return tostring(CameraGetSettled('NavLens'))"), "false");

    // Without the flag: the next update only; nothing runs now.
    navCam->mpTransformValue->mValue.mTrans = Vector3(9.0f, 9.0f, 9.0f);
    FirstScriptResult("CameraSettle('NavLens', false)");
    EXPECT_FALSE(navCam->mbResetPending);
    EXPECT_EQ(Written(navCam).mTrans, Vector3(9.0f, 9.0f, 9.0f));

    // Absent flag: a snap at once, reaching the node in the same call.
    SetKey(cam, PropertyKeys::NavCamResetOnActivate, true);
    FirstScriptResult("CameraSettle('NavLens')");
    EXPECT_TRUE(NearVector(Written(navCam).mTrans, Vector3()));
    EXPECT_TRUE(NearVector(cam->GetNode()->mLocalXform.mTrans, Vector3()));
    EXPECT_EQ(FirstScriptResult("return tostring(CameraGetSettled('NavLens'))"), "true");
}

// Without a usable camera agent: how many results and what they are.
TEST_F(NavCamScriptFunctionsTest, SettlingGivesItsNeutralResultWithoutACamera)
{
    scenetest::DefineCameraResultDescriber();
    const scenetest::CameraNeutralCase cases[] = {
        {"CameraSettle", "0", true},
        {"CameraGetSettled", "1 true", true},
    };
    Agent* plain = AddAgent("Pebble", Vector3());
    ASSERT_NE(plain, nullptr);
    scenetest::ExpectCameraNeutralResults(cases, "Pebble");
    EXPECT_EQ(plain->GetAgentProps()->GetKeyValue<bool>(PropertyKeys::NavCamResetOnActivate), nullptr);
    EXPECT_EQ(GetRenderDelayFrames(), 0);
}
} // namespace
