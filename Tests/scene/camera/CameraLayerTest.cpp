// Camera layers: the base stack, chore layers in both modes, the "Active Camera" key, the refresh
// that tells cameras and scripts, and camera cuts.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "CameraTestSupport.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraLayer.h"

using scenetest::SceneHolder;

namespace
{
// Records every change of its active state.
class RecordingCamera : public Camera
{
public:
    RecordingCamera(Agent* agent, std::vector<std::string>* log, const char* name)
        : Camera(agent), mpLog(log), mName(name)
    {
    }
    void SetActive(bool bActive) override
    {
        Camera::SetActive(bActive);
        mpLog->push_back(mName + (bActive ? "+" : "-"));
    }

private:
    std::vector<std::string>* mpLog;
    std::string mName;
};

class CameraLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Scene::SetLegacyChoreCameraLayers(true);
        ResetRenderDelayFrames();
        mScene = mScenes.Make("stage.scene");
        mScene->FindOrCreateCameraLayer("stage.scene", 0);
        for (const char* name : {"A", "B", "C"})
            mCameras.push_back(std::make_unique<RecordingCamera>(SceneHolder::AddAgent(mScene, name), &mLog, name));
    }
    void TearDown() override { Scene::SetLegacyChoreCameraLayers(true); }

    Camera* Cam(int i) { return mCameras[i].get(); }
    std::vector<Camera*> BaseStack() { return scenetest::FirstLayerCameras(mScene); }

    SceneHolder mScenes;
    Scene* mScene = nullptr;
    std::vector<std::unique_ptr<RecordingCamera>> mCameras;
    std::vector<std::string> mLog;
};

TEST_F(CameraLayerTest, TheBaseStackPushesPopsAndActivates)
{
    Camera* a = Cam(0);
    Camera* b = Cam(1);
    EXPECT_EQ(mScene->GetCamera(), nullptr);
    mScene->ActivateCamera(a);
    EXPECT_EQ(mScene->GetCamera(), a);
    mScene->PushCamera(b);
    EXPECT_EQ(mScene->GetCamera(), b);
    // The refresh first tells the camera it finds (already the new one on an empty cache) that it
    // is inactive, then the recomputed one that it is active.
    EXPECT_EQ(mLog, (std::vector<std::string>{"A-", "A+", "A-", "B+"}));

    // Pushing the top again does nothing; pushing a deeper camera stacks a second entry.
    mLog.clear();
    mScene->PushCamera(b);
    EXPECT_TRUE(mLog.empty());
    mScene->PushCamera(a);
    EXPECT_EQ(BaseStack(), (std::vector<Camera*>{a, b, a}));

    // Popping A removes both entries; popping B leaves nothing.
    mScene->PopCamera(a);
    EXPECT_EQ(BaseStack(), (std::vector<Camera*>{b}));
    EXPECT_EQ(mScene->GetCamera(), b);
    mScene->PopCamera(b);
    EXPECT_EQ(mScene->GetCamera(), nullptr);

    // Activating the only camera does nothing; activating one of two leaves it alone.
    mScene->ActivateCamera(a);
    mLog.clear();
    mScene->ActivateCamera(a);
    EXPECT_TRUE(mLog.empty());
    mScene->PushCamera(b);
    mScene->ActivateCamera(a);
    EXPECT_EQ(BaseStack(), (std::vector<Camera*>{a}));
}

TEST_F(CameraLayerTest, ADeadCameraDropsOutOfTheStack)
{
    auto doomed = std::make_unique<RecordingCamera>(nullptr, &mLog, "D");
    mScene->ActivateCamera(Cam(0));
    mScene->PushCamera(doomed.get());
    EXPECT_EQ(mScene->GetCamera(), doomed.get());
    doomed.reset();
    EXPECT_EQ(mScene->GetCamera(), Cam(0));
    EXPECT_EQ(BaseStack().size(), 1u);
}

TEST_F(CameraLayerTest, AChoreLayerWinsWhileItLives)
{
    struct Case
    {
        bool legacy;
        const char* name;
        int64_t token;
    };
    const Case cases[] = {{true, "walk.chore", 77}, {false, "Chore", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.legacy);
        Scene::SetLegacyChoreCameraLayers(c.legacy);
        ResetRenderDelayFrames();
        mScene->ActivateCamera(Cam(0));
        CameraLayer* chore = mScene->FindOrCreateCameraLayer(c.name, c.token);
        ASSERT_NE(chore, nullptr);
        EXPECT_EQ(mScene->GetCameraLayers().GetHead(), chore);
        chore->PushCamera(Cam(2));
        EXPECT_EQ(mScene->GetCamera(), Cam(2));
        // The base layer's camera stays what the scene camera function reports.
        EXPECT_EQ(mScene->GetFirstCameraLayer()->GetTopCamera(), Cam(0));

        // Shared mode counts a second user; only the last release removes the layer.
        if (!c.legacy)
        {
            EXPECT_EQ(mScene->FindOrCreateCameraLayer(c.name, 0), chore);
            EXPECT_EQ(chore->mOwnerOrUseCount, 2);
            mScene->ReleaseCameraLayer(c.name, 0);
            EXPECT_EQ(mScene->GetCamera(), Cam(2));
        }
        else
        {
            // Another token finds nothing.
            mScene->ReleaseCameraLayer(c.name, 78);
            EXPECT_EQ(mScene->GetCameraLayers().GetCount(), 2);
        }
        mScene->ReleaseCameraLayer(c.name, c.token);
        EXPECT_EQ(mScene->GetCameraLayers().GetCount(), 1);
        EXPECT_EQ(mScene->GetCamera(), Cam(0));
        EXPECT_EQ(GetRenderDelayFrames(), 1);
    }
}

TEST_F(CameraLayerTest, TheActiveCameraKeyPutsAnAgentsCameraOnNamedLayers)
{
    // The cameras belong to their agents as unnamed owned objects.
    for (int i = 0; i < 3; ++i)
        mCameras[i]->GetAgent()->GetNode()->AddObjData(Symbol(), new Camera(mCameras[i]->GetAgent()));
    auto agentCamera = [&](const char* agent) {
        return Agent::FindAgent(Symbol(agent))->GetNode()->GetObjData<Camera>(Symbol());
    };
    struct Case
    {
        bool legacy;
        const char* layer;
        const char* value;
        const char* expectedTop; // on the chore layer; null for empty
        bool baseEmptied;
    };
    const Case cases[] = {
        {true, "intro", "intro:B", "B", false},
        {true, "C", "C", "C", false},
        {true, "intro", "other:B", nullptr, false},
        {false, "Chore", "anything:B", "B", false},
        {false, "Chore", "C", "C", false},
        {true, "stage.scene", "stage.scene:", nullptr, false}, // the base layer is never emptied
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        Scene::SetLegacyChoreCameraLayers(c.legacy);
        mScene->ActivateCamera(Cam(0));
        CameraLayer* layer = c.layer == std::string("stage.scene") ? mScene->GetFirstCameraLayer()
                                                                   : mScene->FindOrCreateCameraLayer(c.layer, 0);
        mScene->SetActiveCameraFromKey(c.value);
        Camera* top = layer->GetTopCamera();
        Camera* expected = c.expectedTop ? agentCamera(c.expectedTop) : nullptr;
        if (layer == mScene->GetFirstCameraLayer())
            expected = Cam(0);
        EXPECT_EQ(top, expected);
        if (layer != mScene->GetFirstCameraLayer())
            mScene->ReleaseCameraLayer(c.layer, 0);
    }
}

TEST_F(CameraLayerTest, CutsCompareMovesAndTurnsWithTheThresholds)
{
    Camera* camera = Cam(0);
    Node* node = camera->GetAgent()->GetNode();
    mScene->mCameraCutPositionThreshold = 2.0f;
    mScene->mCameraCutRotationThreshold = 30.0f;
    EXPECT_EQ(mScene->UpdateCameraCut(nullptr, 5), 5);
    EXPECT_EQ(mScene->UpdateCameraCut(camera, 6), 6); // from zero forward: a turn of 90 degrees

    struct Case
    {
        Vector3 position;
        float turnDegrees;
        bool cut;
    };
    const Case cases[] = {
        {Vector3(2, 0, 0), 0.0f, false},    // exactly the threshold
        {Vector3(4.01f, 0, 0), 0.0f, true}, // 2.01 further
        {Vector3(4.01f, 0, 0), 29.0f, false},
        {Vector3(4.01f, 0, 0), 60.0f, true}, // 31 more
    };
    int frame = 10;
    for (const Case& c : cases)
    {
        const float half = c.turnDegrees * 0.5f / 57.2957763671875f;
        node->mLocalXform = Transform(Quaternion(0, std::sin(half), 0, std::cos(half)), c.position);
        node->Invalidate();
        const int32_t result = mScene->UpdateCameraCut(camera, ++frame);
        EXPECT_EQ(result == frame, c.cut) << c.position.x << " " << c.turnDegrees;
    }
}
} // namespace
