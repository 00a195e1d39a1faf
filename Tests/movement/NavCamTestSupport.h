#pragma once

// Shared by the navigation camera tests: an active scene with a render view of 1280 x 720, the
// camera and navigation camera modules holding their defaults, camera agents that have both modules
// set up (and are their scene's current camera), plain agents to look at, and key writes.

#include <gtest/gtest.h>

#include <cmath>

#include "core/thread/FrameTimer.h"
#include "movement/NavCam.h"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/SceneTestSupport.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraLayer.h"
#include "scene/functions/CameraScriptFunctions.h"
#include "scene/render/RenderView.h"
#include "support/ModulePropertySetsSupport.h"

namespace navcamtest
{
inline void QueryNavCamTestView(RenderViewArea& view)
{
    view = RenderViewArea{1280, 720, 0, 0, true};
}

inline ::testing::AssertionResult NearVector(const Vector3& a, const Vector3& b, float tolerance = 1e-4f)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

class NavCamFixture : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        SetRenderViewQuery(&QueryNavCamTestView);
        ResetRenderDelayFrames();
        FrameTimer::Advance(0.02f);
        ASSERT_NE(ModuleSet(ModuleId::Camera), nullptr);
        ASSERT_NE(ModuleSet(ModuleId::NavCam), nullptr);
        WriteCameraModuleDefaults(*ModuleSet(ModuleId::Camera));
        WriteNavCamModuleDefaults(*ModuleSet(ModuleId::NavCam));
        mScene = mScenes.Make("navcam_test.scene");
        mScene->mbActive = true;
        mScene->FindOrCreateCameraLayer("navcam_test.scene", 0);
        mHero = AddAgent("Hero", Vector3(0.0f, 0.0f, 5.0f));
    }
    void TearDown() override
    {
        // Agent property sets outlive their agents (by name): the next test starts from no keys.
        for (Agent* agent = Agent::AllAgents().GetHead(); agent != nullptr; agent = LinkedList<Agent, 0>::Next(agent))
        {
            if (PropertySet* props = agent->GetAgentProps())
                props->ClearKeys(false);
            if (PropertySet* runtime = agent->GetRuntimeProps())
                runtime->ClearKeys(false);
        }
        mScenes = scenetest::SceneHolder();
        PlaybackController::FlushDeleted();
        SetRenderViewQuery(nullptr);
        ResetRenderDelayFrames();
        ModulePropertySetsTest::TearDown();
    }

    Agent* AddAgent(const char* name, const Vector3& position)
    {
        Agent* agent = scenetest::SceneHolder::AddAgentAt(mScene, name, position);
        EXPECT_NE(agent, nullptr);
        return agent;
    }
    // An agent with the camera module (and the navigation camera module unless told otherwise),
    // both set up; it becomes the scene's current camera.
    Agent* AddCameraAgent(const char* name, const Vector3& position, bool bNavCam = true)
    {
        Agent* agent = AddAgent(name, position);
        if (agent == nullptr)
            return nullptr;
        EXPECT_TRUE(AddModule(*agent->GetAgentProps(), ModuleId::Camera));
        if (bNavCam)
        {
            EXPECT_TRUE(AddModule(*agent->GetAgentProps(), ModuleId::NavCam));
        }
        SetupCameraModule(agent);
        SetupNavCamModule(agent);
        if (Camera* camera = GetAgentCamera(agent))
            mScene->ActivateCamera(camera);
        return agent;
    }
    // Writes the key and runs its callbacks, as the frame's change propagation would.
    template <class T>
    static void SetKey(Agent* agent, const Symbol& key, const T& value)
    {
        agent->GetAgentProps()->SetKeyValue(key, value);
        agent->GetAgentProps()->CallPendingKeyCallbacks(true);
    }
    static void SetMode(Agent* agent, int32_t mode)
    {
        NavCam_EnumMode value;
        value.mVal = mode;
        SetKey(agent, PropertyKeys::NavCamMode, value);
    }
    static const Transform& Written(NavCam* navCam) { return navCam->mpTransformValue->mValue; }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    Agent* mHero = nullptr;
};
} // namespace navcamtest
