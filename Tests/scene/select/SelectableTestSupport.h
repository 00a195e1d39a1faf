#pragma once

// Shared by the selectable tests: a scene with a camera agent at the origin facing +z, agents with
// selectable boxes, and the frame clock driven by hand.

#include <gtest/gtest.h>

#include "../SceneTestSupport.h"
#include "core/thread/FrameTimer.h"
#include "scene/RuntimePropertySets.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/render/RenderView.h"
#include "scene/select/Selectable.h"

namespace selectabletest
{
inline RenderViewArea gSelectableTestView;
inline void QuerySelectableTestView(RenderViewArea& view)
{
    view = gSelectableTestView;
}

class SelectableFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gSelectableTestView = RenderViewArea{1280, 720, 0, 0, true};
        SetRenderViewQuery(&QuerySelectableTestView);
        FrameTimer::ResetForTest();
        FrameTimer::Advance(0.0f);
        mCameraModule = scenetest::MakeClassSet("selectable_test_camera.prop");
        WriteCameraModuleDefaults(*mCameraModule.GetObject());
        mModule = scenetest::MakeClassSet("selectable_test_module.prop");
        WriteSelectableModuleDefaults(*mModule.GetObject());
        mScene = MakeSceneWithCamera("selectable_test.scene", "TestCam");
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        EXPECT_EQ(Selectable::List().GetCount(), 0);
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
        // An agent's runtime properties outlive it under its name: the next test's agent of the same
        // name must not inherit them.
        ClearRuntimePropertySets(true);
        SetRenderViewQuery(nullptr);
        FrameTimer::ResetForTest();
    }

    // A scene whose active camera is a bound camera agent at the origin facing +z (none for a null
    // camera name).
    Scene* MakeSceneWithCamera(const char* sceneName, const char* cameraName, int32_t renderOrder = 0)
    {
        Scene* scene = mScenes.Make(sceneName, 0, renderOrder);
        scene->FindOrCreateCameraLayer(sceneName, 0);
        if (!cameraName)
            return scene;
        Agent* agent = scenetest::SceneHolder::AddAgent(scene, cameraName, mCameraModule);
        if (!agent)
            return scene;
        Camera* camera = new Camera();
        agent->GetNode()->AddObjData(Symbol(), camera);
        camera->BindToAgent(agent);
        scene->ActivateCamera(camera);
        return scene;
    }

    // An agent with a selectable of the given local box standing at `position`.
    Selectable* AddSelectable(Scene* scene, const char* name, const Vector3& min, const Vector3& max,
                              const Vector3& position = Vector3(), bool bGameSelectable = true)
    {
        Agent* agent = scenetest::SceneHolder::AddAgent(scene, name, mModule);
        if (!agent)
            return nullptr;
        PropertySet* props = agent->GetAgentProps();
        props->SetKeyValue(Symbol("Extents Min"), min);
        props->SetKeyValue(Symbol("Extents Max"), max);
        props->SetKeyValue(Symbol("Game Selectable"), bGameSelectable);
        agent->GetNode()->SetWorldPosition(position);
        Selectable* selectable = new Selectable();
        selectable->AttachToAgent(agent);
        agent->GetNode()->AddObjData(Symbol(), selectable);
        return selectable;
    }
    Selectable* AddSelectable(const char* name, const Vector3& position = Vector3(0, 0, 10), bool bGame = true)
    {
        return AddSelectable(mScene, name, Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f), position, bGame);
    }

    template <class T>
    static void SetKey(Selectable* selectable, const char* key, const T& value)
    {
        PropertySet* props = selectable->GetAgent()->GetAgentProps();
        props->SetKeyValue(Symbol(key), value);
        props->CallPendingKeyCallbacks(true);
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    Handle<PropertySet> mCameraModule;
    Handle<PropertySet> mModule;
};
} // namespace selectabletest
