// The frame build's deferred lights, below the render level from which scenes light through their
// light managers: a projected-texture shadow light makes its entry and its apply pass in the main
// view ("Clear occlusion" first in occlusion mode, at quality levels 0 and 3; into the HDR back
// buffer in direct mode), and with nothing to shade the clear pass stays on. Without the deferred
// lights' render flag, or at the platform's level, no light pass is made.

#include "render/frame/FrameGraphFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "address/ResourceAddress.h"
#include "core/diag/EngineClock.h"
#include "render/QXTexture.h"
#include "render/config/RenderFeatures.h"
#include "render/frame/FrameGraphDump.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "scene/light/DeferredLightStats.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/light/LightInstance.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderObjectInterface.h"

namespace
{
class RenderFrameDeferredLightsTest : public FrameGraphFixture
{
protected:
    void SetUp() override
    {
        FrameGraphFixture::SetUp();
        ASSERT_FALSE(RenderFeatures::Exists());
        RenderFeatures::Create();
        GetRenderFrameBuildSettings() = RenderFrameBuildSettings();
        ResetCameraVelocityHistory();
        mScene = mScenes.Make("lights.scene");
        mScene->mbAfterEffectsEnabled = true;
        mScene->InsertIntoOpenScenes();
        mCamera.SetFOV(60.0f);
        mCamera.SetAspectRatio(4.0f / 3.0f);
        mCamera.SetNearClip(0.5f);
        mCamera.SetFarClip(100.0f);
        mCamera.SetPositionAndTarget(Vector3(0, 1, -5), Vector3(0, 1, 5));
        mScene->FindOrCreateCameraLayer("lights.scene", 0);
        mScene->ActivateCamera(&mCamera);

        auto* texture = static_cast<QXTexture*>(GetMetaClassDescription<QXTexture>()->New());
        texture->mWidth = 16;
        texture->mHeight = 16;
        texture->mNumMipLevels = 1;
        mTexture = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("deferred_gobo.d3dtx")), texture,
                                                 GetMetaClassDescription<QXTexture>());
        mLight.mLightType.mLightType = LightType::eGoboShadows;
        mLight.mhSpotTexture = Handle<QXTexture>(mTexture.GetHandleObjectInfo());
        mScene->AddLight(&mLight);
    }
    void TearDown() override
    {
        mScene->RemoveLight(&mLight);
        mLight.mhSpotTexture = Handle<QXTexture>();
        mScenes = scenetest::SceneHolder();
        GetRenderFrameBuildSettings() = RenderFrameBuildSettings();
        ResetCameraVelocityHistory();
        RenderFeatures::Destroy();
        SetEngineClockSource(nullptr, 0);
        // The frame build made the shadow cache's texture: it goes before the device, as at shutdown.
        ReleaseEnvLightShadowCache();
        FrameGraphFixture::TearDown();
    }

    // The dump lines of the light passes, in order.
    std::vector<std::string> LightPasses()
    {
        LinearHeap buildHeap(0x80000, -1, eMiscAlloc);
        RenderFrameGraph graph(mHeap, kFrame + static_cast<int32_t>(++mBuilds), nullptr);
        EXPECT_TRUE(BuildRenderFrame(graph, mTargets, buildHeap, 1.0f / 30.0f));
        std::vector<std::string> lines;
        std::istringstream dump(DumpFrameGraph(graph));
        std::string line;
        while (std::getline(dump, line))
            if (line.find("pass \"Clear occlusion\"") != std::string::npos ||
                line.find("pass \"Apply Deferred Light ") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    Camera mCamera;
    HandleBase mTexture;
    LightInstance mLight;
    int32_t mBuilds = 0;
};

TEST_F(RenderFrameDeferredLightsTest, AProjectedShadowLightGetsItsApplyPassBelowTheLightManagerLevel)
{
    struct Row
    {
        int32_t mQuality;
        uint32_t mFlags;
        int32_t mRenderLevel;
        bool mbClear;        // "Clear occlusion" first
        bool mbApply;        // an apply pass
        const char* mTarget; // of the apply pass
    };
    const Row rows[] = {
        {0, 0x20, 6, true, true, "targets=12:0:0,"},                                              // occlusion mode
        {3, 0x24, 6, true, true, "targets=12:0:0,"}, {1, 0x24, 6, false, true, "targets=2:0:0,"}, // direct mode
        {1, 0x20, 6, false, false, nullptr}, // below high quality without the flag
        {0, 0x00, 6, false, false, nullptr}, // deferred lights off
        {0, 0x20, 7, false, false, nullptr}, // the light managers' level
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.mQuality) + " flags " + std::to_string(row.mFlags) + " level " +
                     std::to_string(row.mRenderLevel));
        RenderFeatures::SetQualityLevel(row.mQuality);
        RenderFeatures::SetFeatureEnabled(eRenderFeature_Shadows, true);
        GetRenderFrameBuildSettings().mRenderLevel = row.mRenderLevel;
        GetRenderFrameBuildSettings().mRenderFlags = row.mFlags;
        ASSERT_NE(mLight.mhSpotTexture.GetObject(), nullptr);
        ASSERT_TRUE(RenderFeatures::IsEnabled(eRenderFeature_Shadows));
        const std::vector<std::string> passes = LightPasses();
        size_t next = 0;
        if (row.mbClear)
        {
            ASSERT_LT(next, passes.size());
            EXPECT_NE(passes[next].find("pass \"Clear occlusion\""), std::string::npos) << passes[next];
            // No shadowed light drew (the light reaches no receiver): the clear runs.
            EXPECT_NE(passes[next].find("enabled=1"), std::string::npos) << passes[next];
            EXPECT_NE(passes[next].find("clear=1001"), std::string::npos) << passes[next];
            ++next;
        }
        if (row.mbApply)
        {
            ASSERT_LT(next, passes.size());
            EXPECT_NE(passes[next].find("pass \"Apply Deferred Light "), std::string::npos) << passes[next];
            EXPECT_NE(passes[next].find(row.mTarget), std::string::npos) << passes[next];
            EXPECT_NE(passes[next].find("draws=0"), std::string::npos) << passes[next];
            ++next;
        }
        EXPECT_EQ(passes.size(), next);
    }
}

// The test's clock: a millisecond a tick, moved on only by the object below.
uint64_t sClockNow = 0;
uint64_t TestClock()
{
    return sClockNow;
}

// An object whose preparing takes the frame build 100 ms of the clock (before the scene's views are
// built), and whose drawing `mMs` (after).
struct SlowObject : RenderObjectInterface
{
    SlowObject(Scene* scene, uint64_t milliseconds) : RenderObjectInterface(scene, kCategoryMesh, 0), mMs(milliseconds)
    {
    }
    bool PrepareFrame(RenderFrameContext&) override
    {
        sClockNow += 100;
        return true;
    }
    void Render(const RenderViewChain&, uint64_t*, const RenderContext&) override { sClockNow += mMs; }
    uint64_t mMs;
};

TEST_F(RenderFrameDeferredLightsTest, TheFrameRecordsTheTimeFromItsLastNoteToTheEndOfTheLightsDraws)
{
    sClockNow = 1000;
    SetEngineClockSource(&TestClock, 1000);
    SlowObject slow(mScene, 7);
    RenderFeatures::SetQualityLevel(0);
    RenderFeatures::SetFeatureEnabled(eRenderFeature_Shadows, true);
    GetRenderFrameBuildSettings().mRenderLevel = 6;
    GetRenderFrameBuildSettings().mRenderFlags = 0x20;
    // The build notes the time again before the scene's view makes its light entry (the objects'
    // preparing is not counted); its objects draw after that (7 ms), then the lights are drawn.
    const std::vector<std::string> passes = LightPasses();
    ASSERT_EQ(passes.size(), 2u) << "the light made its entry";
    const int32_t frameNumber = kFrame + mBuilds;
    EXPECT_DOUBLE_EQ(GetDeferredLightMilliseconds(frameNumber), 7.0);
    EXPECT_EQ(GetDeferredLightMilliseconds(frameNumber + 1), 0.0);

    // Without deferred lights nothing is recorded for the frame.
    GetRenderFrameBuildSettings().mRenderFlags = 0;
    EXPECT_TRUE(LightPasses().empty());
    EXPECT_EQ(GetDeferredLightMilliseconds(kFrame + mBuilds), 0.0);
}
} // namespace
