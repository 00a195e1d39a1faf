// The scene's managers, particle steps, viewports, render-texture listeners, automatic focus and the
// render queries that combine scene keys with render settings.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../SceneTestSupport.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "scene/render/RenderTexture.h"
#include "scene/render/SceneParticleHooks.h"
#include "scene/render/SceneRenderRecords.h"
#include "support/SceneTestMesh.h"

using scenetest::SceneHolder;

namespace
{
TEST(SceneRenderManagersTest, ManagersAreMadeOnFirstRequestAndKept)
{
    Scene scene;
    EXPECT_EQ(scene.GetLightManagerIfAny(), nullptr);
    LightManager* lights = scene.GetLightManager();
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->mpScene, &scene);
    EXPECT_EQ(scene.GetLightManager(), lights);
    EXPECT_EQ(scene.GetLightManagerIfAny(), lights);
}

// A particle manager as the scene sees it: an opaque object reached through the particle hooks. The
// fake records what the hooks did with it.
struct FakeParticleManagerLog
{
    Scene* madeFor = nullptr;
    int32_t made = 0;
    int32_t updates = 0;
    float lastStep = 0.0f;
    int32_t destroyed = 0;
};
FakeParticleManagerLog gFakeParticleManagerLog;
int32_t gFakeParticleManagerObject = 0;

ParticleManager* FakeMakeParticleManager(Scene* pScene)
{
    gFakeParticleManagerLog.madeFor = pScene;
    ++gFakeParticleManagerLog.made;
    return reinterpret_cast<ParticleManager*>(&gFakeParticleManagerObject);
}
void FakeUpdateParticleManager(ParticleManager*, float step)
{
    ++gFakeParticleManagerLog.updates;
    gFakeParticleManagerLog.lastStep = step;
}
void FakeDestroyParticleManager(ParticleManager*)
{
    ++gFakeParticleManagerLog.destroyed;
}

class SceneParticleHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = GetSceneParticleHooks();
        gFakeParticleManagerLog = {};
        GetSceneParticleHooks() = {&FakeMakeParticleManager, &FakeUpdateParticleManager, &FakeDestroyParticleManager};
    }
    void TearDown() override { GetSceneParticleHooks() = mSaved; }
    SceneParticleHooks mSaved;
};

TEST_F(SceneParticleHooksTest, WithoutAParticleLayerASceneHasNoManager)
{
    GetSceneParticleHooks() = {};
    Scene scene;
    EXPECT_EQ(scene.GetParticleManager(), nullptr);
    scene.UpdateParticles(0.5f);
    scene.DestroyParticleManager();
}

TEST_F(SceneParticleHooksTest, TheManagerIsMadeOnFirstRequestKeptAndDestroyedWithTheScene)
{
    {
        Scene scene;
        EXPECT_EQ(scene.GetParticleManagerIfAny(), nullptr);
        ParticleManager* particles = scene.GetParticleManager();
        ASSERT_NE(particles, nullptr);
        EXPECT_EQ(gFakeParticleManagerLog.madeFor, &scene);
        EXPECT_EQ(scene.GetParticleManager(), particles);
        EXPECT_EQ(gFakeParticleManagerLog.made, 1);
        EXPECT_EQ(gFakeParticleManagerLog.destroyed, 0);
    }
    EXPECT_EQ(gFakeParticleManagerLog.destroyed, 1);
    {
        Scene untouched; // no manager was made: none is destroyed
    }
    EXPECT_EQ(gFakeParticleManagerLog.destroyed, 1);
}

TEST_F(SceneParticleHooksTest, ParticlesStepByTheScaledDeltaOnlyWhileShownAndActive)
{
    Scene scene;
    scene.UpdateParticles(0.5f); // no manager: none is made
    EXPECT_EQ(gFakeParticleManagerLog.made, 0);
    ASSERT_NE(scene.GetParticleManager(), nullptr);
    EXPECT_EQ(gFakeParticleManagerLog.updates, 0);

    struct Case
    {
        bool active;
        bool hidden;
        float timeScale;
        float delta;
        int32_t expectedUpdates;
        float expectedStep;
    };
    const Case cases[] = {
        {true, false, 2.0f, 0.25f, 1, 0.5f},
        {false, false, 2.0f, 0.25f, 2, 0.0f},
        {true, true, 2.0f, 0.25f, 2, 0.0f}, // hidden: not updated, the last step stays
        {true, false, 0.5f, 0.1f, 3, 0.05f},
        {true, false, 0.5f, 2.5f, 4, 0.5f}, // a long frame steps one second at most
        {true, false, 1.0f, 1.0f, 5, 1.0f},
    };
    for (const Case& c : cases)
    {
        scene.mbActive = c.active;
        scene.SetHidden(c.hidden);
        scene.mTimeScale = c.timeScale;
        scene.UpdateParticles(c.delta);
        EXPECT_EQ(gFakeParticleManagerLog.updates, c.expectedUpdates);
        EXPECT_FLOAT_EQ(gFakeParticleManagerLog.lastStep, c.expectedStep);
    }
    scene.mbActive = false;
}

TEST(SceneRenderManagersTest, OnlyViewportsOfShownAgentsCount)
{
    SceneHolder scenes;
    Scene* scene = scenes.Make("Viewports");
    Agent* shown = SceneHolder::AddAgent(scene, "Shown");
    Agent* hidden = SceneHolder::AddAgent(scene, "Hidden");
    hidden->SetHidden(true);
    // Each viewport joins its scene's list when made and leaves it when destroyed.
    auto a = std::make_unique<RenderObject_Viewport>(scene);
    auto b = std::make_unique<RenderObject_Viewport>(scene);
    auto c = std::make_unique<RenderObject_Viewport>(scene);
    auto orphan = std::make_unique<RenderObject_Viewport>(scene);
    a->SetAgent(shown);
    b->SetAgent(hidden);
    c->SetAgent(shown);
    EXPECT_EQ(scene->CountVisibleViewports(), 2u);
    a.reset();
    EXPECT_EQ(scene->CountVisibleViewports(), 1u);
    hidden->SetHidden(false);
    EXPECT_EQ(scene->CountVisibleViewports(), 2u);
    b.reset();
    c.reset();
    orphan.reset();
    EXPECT_EQ(scene->CountVisibleViewports(), 0u);
    EXPECT_EQ(scene->GetViewports().GetCount(), 0);
}

TEST(SceneRenderManagersTest, EndingAFrameEndsEveryRenderTextureFrameAndAllowsMarksAgain)
{
    Scene scene;
    {
        RenderTexture first(&scene);
        RenderTexture second(&scene);
        EXPECT_EQ(scene.GetRenderTextures().GetCount(), 2);
        EXPECT_EQ(RenderTexture::GetFirst(&scene), &first);
        EXPECT_EQ(RenderTexture::GetNext(&first), &second);
        first.mTargetID = 51;
        second.mTargetID = 52;
        scene.MarkRenderObjectsDirty(0x8);
        EXPECT_EQ(scene.mRenderDirtyDone, 0x8u);
        scene.EndRenderFrame();
        EXPECT_EQ(scene.mRenderDirtyDone, 0u);
        EXPECT_EQ(first.mTargetID, -1);
        EXPECT_EQ(second.mTargetID, -1);
    }
    // A destroyed record leaves the list.
    EXPECT_EQ(scene.GetRenderTextures().GetCount(), 0);
    scene.EndRenderFrame();
}

// A camera at the origin looking down -z (view = identity moved by `viewZ`), seeing x and y in
// [-10, 10] and z in [-100, -1].
CameraFocusView FocusCamera(float viewZ)
{
    CameraFocusView camera;
    camera.mFarClip = 100.0f;
    camera.mFrustum[0] = Plane(Vector3(1, 0, 0), 10);
    camera.mFrustum[1] = Plane(Vector3(-1, 0, 0), 10);
    camera.mFrustum[2] = Plane(Vector3(0, 1, 0), 10);
    camera.mFrustum[3] = Plane(Vector3(0, -1, 0), 10);
    camera.mFrustum[4] = Plane(Vector3(0, 0, -1), -1);
    camera.mFrustum[5] = Plane(Vector3(0, 0, 1), 100);
    camera.mView.m[3][2] = viewZ;
    return camera;
}

TEST(SceneRenderManagersTest, AutoFocusCoversTheMeshesInsideTheFrustum)
{
    Scene scene;
    float nearDepth = 0.0f;
    float farDepth = 0.0f;
    scene.GetAutoFocusDepthRange(FocusCamera(0), &nearDepth, &farDepth);
    EXPECT_EQ(nearDepth, 100.0f);
    EXPECT_EQ(farDepth, -1.0f);

    RenderObject_Mesh close, deep, aside, straddling;
    close.mWorldBoundingSphere = Sphere(Vector3(0, 0, -10), 1);
    deep.mWorldBoundingSphere = Sphere(Vector3(0, 0, -30), 2);
    aside.mWorldBoundingSphere = Sphere(Vector3(50, 0, -5), 1);
    straddling.mWorldBoundingSphere = Sphere(Vector3(10.5f, 0, -40), 1); // 0.5 past a side, radius 1
    struct Case
    {
        std::function<void(Scene&)> change;
        float viewZ;
        float expectedNear;
        float expectedFar;
    };
    const Case cases[] = {
        {[&](Scene& s) { s.SetAutoFocusObject(&aside, true); }, 0, 100, -1},
        {[&](Scene& s) { s.SetAutoFocusObject(&close, true); }, 0, 9, 11},
        {[&](Scene& s) { s.SetAutoFocusObject(&deep, true); }, 0, 9, 32},
        {[&](Scene& s) { s.SetAutoFocusObject(&straddling, true); }, 0, 9, 41},
        {[&](Scene&) {}, 5, 4, 36}, // the view's translation enters the depth
        {[&](Scene& s) { s.SetAutoFocusObject(&close, false); }, 0, 28, 41},
    };
    for (const Case& c : cases)
    {
        c.change(scene);
        scene.GetAutoFocusDepthRange(FocusCamera(c.viewZ), &nearDepth, &farDepth);
        EXPECT_EQ(nearDepth, c.expectedNear);
        EXPECT_EQ(farDepth, c.expectedFar);
    }
    scene.GetAutoFocusDepthRange(FocusCamera(0), nullptr, &farDepth); // either output may be left out
    EXPECT_EQ(farDepth, 41.0f);
}

class SceneRenderQueryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        RenderFeatures::Destroy();
        RenderDevice::ClearPlatformFeatures();
    }

    // A feature table at the level (none for -1) with the feature switched on or off; platform
    // feature bit 18 decides whether the middle levels support brush effects.
    static void UseFeatures(int32_t level, int32_t feature, bool disabled, bool brushAtMid = true)
    {
        RenderFeatures::Destroy();
        RenderDevice::ClearPlatformFeatures();
        if (brushAtMid)
            RenderDevice::SetPlatformFeature(18);
        if (level < 0)
            return;
        RenderFeatures::Create();
        RenderFeatures::SetQualityLevel(level);
        RenderFeatures::SetFeatureEnabled(feature, !disabled);
    }
};

TEST_F(SceneRenderQueryTest, LightEnvironmentBakeFollowsTheQualityLevel)
{
    struct Case
    {
        int32_t level;
        bool key;
        bool featureDisabled;
        bool expected;
    };
    const Case cases[] = {
        {-1, false, false, true}, {2, false, false, true},  {3, false, true, true},
        {0, true, false, true},   {0, false, false, false}, {0, true, true, false},
    };
    for (const Case& c : cases)
    {
        UseFeatures(c.level, eRenderFeature_BakeLit, c.featureDisabled);
        Scene scene;
        scene.mbLightEnvBakeEnabled = c.key;
        EXPECT_EQ(scene.IsLightEnvBakeActive(), c.expected) << c.level << c.key << c.featureDisabled;
    }
}

TEST_F(SceneRenderQueryTest, LinesAndBrushEffectsNeedTheirFeatures)
{
    struct Case
    {
        int32_t level;
        int32_t feature;
        bool brushAtMid;
        bool featureDisabled;
        std::function<void(Scene&)> keys;
        std::function<bool(const Scene&)> query;
        bool expected;
    };
    const auto lines = [](Scene& s) { s.mbGenerateNPRLines = true; };
    const auto noKeys = [](Scene&) {};
    const auto outline = [](Scene& s) { s.mbFXBrushOutlineEnable = true; };
    const auto dof = [](Scene& s) { s.mbFXBrushDOFEnable = true; };
    const auto npr = [](const Scene& s) { return s.IsNPRLinesActive(); };
    const auto brush = [](const Scene& s) { return s.IsRenderFeature6Enabled(); };
    const Case cases[] = {
        {0, 13, true, false, lines, npr, true},     {0, 13, true, true, lines, npr, false},
        {-1, 13, true, false, lines, npr, false},   {0, 13, true, false, noKeys, npr, false},
        {1, 13, true, false, lines, npr, false},    {1, 6, true, false, outline, brush, true},
        {1, 6, true, false, dof, brush, true},      {1, 6, true, false, noKeys, brush, false},
        {1, 6, true, true, outline, brush, false},  {1, 6, false, false, outline, brush, false},
        {0, 6, false, false, outline, brush, true}, {3, 6, true, false, dof, brush, true},
    };
    for (const Case& c : cases)
    {
        UseFeatures(c.level, c.feature, c.featureDisabled, c.brushAtMid);
        Scene scene;
        c.keys(scene);
        EXPECT_EQ(c.query(scene), c.expected) << c.level << " " << c.feature << c.brushAtMid << c.featureDisabled;
    }
}
} // namespace
