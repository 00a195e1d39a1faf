// The frame build over the open scenes: the graph's views and passes at each quality level and
// switch (held against golden dumps), the order of scenes, hidden scenes, the calls every render
// object receives, the velocity pass after a camera change, the requested-frames flag and the
// clears of a second camera at execution.

#include "render/frame/FrameGraphFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../SceneTestSupport.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameUpdateList.h"
#include "render/config/RenderDevice.h"
#include "render/effects/EffectProgramProvider.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/FrameGraphDump.h"
#include "render/frame/PostEffectPasses.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/camera/Camera.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/LightBufferPacking.h"
#include "scene/light/LightManager.h"
#include "scene/render/ApplicationRenderListener.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderJobBatch.h"
#include "scene/render/ScenePasses.h"

namespace
{
constexpr float kFrameTime = 1.0f / 30.0f;

// Notes every call the frame makes, with what it was handed.
struct LoggingObject : RenderObjectInterface
{
    LoggingObject(Scene* scene, const char* tag, std::vector<std::string>& log)
        : RenderObjectInterface(scene, kCategoryMesh, 0), mTag(tag), mpLog(&log)
    {
    }
    bool PrepareFrame(RenderFrameContext& context) override
    {
        Note(context.mpJobBatch != nullptr ? "prepare batch" : "prepare");
        return true;
    }
    void UpdateSkeleton(RenderJobHandleList&, LinearHeap&, bool second, bool hasViews) override
    {
        Note(std::string("skeleton ") + (second ? "2" : "1") + (hasViews ? " views" : ""));
    }
    void Cull(const RenderViewChain& views, uint64_t* visibility) override
    {
        Note("cull " + std::to_string(views.GetCount()));
        *visibility = views.IsEmpty() ? 0 : 1;
    }
    void Render(const RenderViewChain& views, uint64_t* visibility, const RenderContext& context) override
    {
        std::string line = "render " + std::to_string(views.GetCount()) + " mask " + std::to_string(*visibility) +
                           " entry " + std::to_string(context.mEntryNumber) + " index " +
                           std::to_string(context.mEntryIndex) + (context.mpSceneRecord ? " record" : " no record");
        views.ForEach([&line](RenderView& view) { line += std::string(" ") + view.mpName; });
        Note(line);
        if (mpCameraSizes != nullptr)
            views.ForEach([this](RenderView& view) {
                if (view.mParams.mpCamera != nullptr)
                    mpCameraSizes->emplace_back(view.mParams.mpCamera->mTargetWidth,
                                                view.mParams.mpCamera->mTargetHeight);
            });
        // A draw into the view's main pass, so execution has a record to issue.
        if (!views.IsEmpty())
            views.mpNewest->mpViews[0]->NewDraw(5);
        ClearRenderFlags();
    }
    void Note(const std::string& what) { mpLog->push_back(mTag + ": " + what); }

    std::string mTag;
    std::vector<std::string>* mpLog;
    std::vector<std::pair<int32_t, int32_t>>* mpCameraSizes = nullptr; // each view camera's target size
};

// What a helper outside the fixture uses of it.
class FrameGraphFixtureAccess
{
public:
    virtual ~FrameGraphFixtureAccess() = default;
    virtual RenderFrameTargets& Targets() = 0;
    virtual RenderView* View(const char* name) = 0;
    virtual void Run() = 0;
    virtual const std::vector<std::string>& Log() const = 0;
    static RenderTargetDesc TargetDesc(int32_t width, int32_t height)
    {
        RenderTargetDesc desc;
        desc.mWidth = width;
        desc.mHeight = height;
        desc.mUsage = 1;
        return desc;
    }
};

class RenderFrameBuildTest : public FrameGraphFixture, public FrameGraphFixtureAccess
{
public:
    RenderFrameTargets& Targets() override { return mTargets; }
    RenderView* View(const char* name) override { return AddView(name); }
    void Run() override { Execute(); }
    const std::vector<std::string>& Log() const override { return mObserver.mLog; }

protected:
    void SetUp() override
    {
        FrameGraphFixture::SetUp();
        ASSERT_FALSE(RenderFeatures::Exists());
        RenderFeatures::Create();
        Scene::SetLegacyChoreCameraLayers(true);
        GetRenderFrameBuildSettings() = RenderFrameBuildSettings();
        ResetCameraVelocityHistory();
    }
    void TearDown() override
    {
        SetApplicationRenderListener(nullptr, nullptr);
        while (GetRequestedFrameGraphCount() > 0)
            Build();
        mObjects.clear();
        mCameras.clear();
        mScenes = scenetest::SceneHolder();
        GetRenderFrameBuildSettings() = RenderFrameBuildSettings();
        ResetCameraVelocityHistory();
        RenderFeatures::Destroy();
        // The frame build made the shadow cache's texture: it goes before the device, as at shutdown.
        ReleaseEnvLightShadowCache();
        FrameGraphFixture::TearDown();
    }

    // An open scene; with a camera unless asked otherwise ("After Effects Enabled" on).
    Scene* OpenScene(const char* name, int32_t priority = 0, int32_t layer = 0, bool camera = true)
    {
        Scene* scene = mScenes.Make(name, 0, priority);
        scene->miRenderLayer = layer;
        scene->mbAfterEffectsEnabled = true;
        scene->InsertIntoOpenScenes();
        if (camera)
        {
            mCameras.push_back(std::make_unique<Camera>());
            Camera* made = mCameras.back().get();
            made->SetPositionAndTarget(Vector3(0, 1, -5), Vector3(0, 1, 5));
            scene->FindOrCreateCameraLayer(name, 0);
            scene->ActivateCamera(made);
        }
        return scene;
    }

    // Builds into the fixture's graph the first time, then into a fresh graph each time.
    bool Build()
    {
        if (mBuilt)
        {
            mFrames.push_back(
                std::make_unique<RenderFrameGraph>(mHeap, kFrame + static_cast<int32_t>(mFrames.size()) + 1, nullptr));
            mpGraph = mFrames.back().get();
        }
        mBuilt = true;
        const bool visible = BuildRenderFrame(*mpGraph, mTargets, mBuildHeap, kFrameTime);
        mBuildHeap.Reset();
        return visible;
    }

    // The names of the main view's scene passes ("Scene ..." and "Scene Compute"), in order.
    std::vector<std::string> ScenePassNames() const
    {
        std::vector<std::string> names;
        std::istringstream dump(DumpFrameGraph(*mpGraph));
        std::string line;
        while (std::getline(dump, line))
        {
            const size_t at = line.find("pass \"Scene");
            if (at == std::string::npos)
                continue;
            const size_t end = line.find("\" type=", at);
            names.push_back(line.substr(at + 6, end - at - 6));
        }
        return names;
    }
    bool HasPass(const std::string& name) const
    {
        for (const std::string& pass : ScenePassNames())
            if (pass == name)
                return true;
        return false;
    }

    // The graph's dump against Tests/render/golden/<name>.txt; a differing dump is written beside
    // the test's working folder as <name>.actual.
    void ExpectGolden(const char* name)
    {
        const std::string dump = DumpFrameGraph(*mpGraph);
        std::ifstream file(std::string(ENGINE_FRAME_GOLDEN_DIR) + "/" + name + ".txt");
        std::stringstream golden;
        golden << file.rdbuf();
        if (golden.str() != dump)
        {
            std::ofstream actual(std::string(name) + ".actual");
            actual << dump;
        }
        EXPECT_EQ(golden.str(), dump) << name;
    }

    LinearHeap mBuildHeap{0x80000, -1, eMiscAlloc};
    RenderFrameGraph* mpGraph = &mGraph;
    std::vector<std::unique_ptr<RenderFrameGraph>> mFrames;
    bool mBuilt = false;
    scenetest::SceneHolder mScenes;
    std::vector<std::unique_ptr<Camera>> mCameras;
    std::vector<std::unique_ptr<RenderObjectInterface>> mObjects;
    std::vector<std::string> mLog;
};

TEST_F(RenderFrameBuildTest, WithoutAnOpenSceneTheGraphIsEmpty)
{
    EXPECT_FALSE(Build());
    EXPECT_EQ(DumpFrameGraph(*mpGraph), "");
    EXPECT_EQ(mpGraph->GetSceneRecords().mCount, 0u);
}

TEST_F(RenderFrameBuildTest, TheDefaultSceneAtLevel0RunsTheFullPipeline)
{
    RenderFeatures::SetQualityLevel(0);
    OpenScene("level0.scene");
    ASSERT_TRUE(Build());
    const std::vector<std::string> passes = ScenePassNames();
    ASSERT_FALSE(passes.empty());
    EXPECT_EQ(passes.front(), "Scene Compute");
    EXPECT_TRUE(HasPass("Scene \"GBuffer\""));
    EXPECT_TRUE(HasPass("Scene \"SSS\""));
    EXPECT_FALSE(HasPass("Scene \"GBuffer_Simple\""));
    EXPECT_EQ(passes.back(), "Scene \"Main_AfterAntialiasing\"");
    ExpectGolden("frame_level0");
}

TEST_F(RenderFrameBuildTest, Level1TakesTheSimpleGBufferWithoutComputeOrSSS)
{
    RenderFeatures::SetQualityLevel(1);
    OpenScene("level1.scene");
    ASSERT_TRUE(Build());
    EXPECT_FALSE(HasPass("Scene Compute"));
    EXPECT_FALSE(HasPass("Scene \"SSS\""));
    EXPECT_FALSE(HasPass("Scene \"GBuffer\""));
    EXPECT_TRUE(HasPass("Scene \"GBuffer_Simple\""));
    ExpectGolden("frame_level1");
}

struct GoldenCase
{
    const char* golden;
    int32_t level;
    void (*arrange)(Scene&);
};

const GoldenCase kGoldenCases[] = {
    {"frame_level2", 2, [](Scene&) {}},
    {"frame_level3", 3, [](Scene&) {}},
    {"frame_simple_pipeline", 0, [](Scene& scene) { scene.mbAfterEffectsEnabled = false; }},
    {"frame_full_pipeline_off", 0, [](Scene&) { GetRenderFrameBuildSettings().mbFullPipeline = false; }},
    {"frame_glow_off", 0, [](Scene&) { RenderFeatures::SetFeatureEnabled(eRenderFeature_Glow, false); }},
    {"frame_lines", 0,
     [](Scene& scene) {
         scene.mbGenerateNPRLines = true;
         RenderFeatures::SetFeatureEnabled(eRenderFeature_NPRLines, true);
     }},
    {"frame_scaled", 0, [](Scene&) { GetRenderFrameBuildSettings().mExplicitRenderWidth = 640; }},
    {"frame_no_final_resolve", 0,
     [](Scene&) { RenderFeatures::SetFeatureEnabled(eRenderFeature_FinalResolve, false); }},
    {"frame_brush", 0,
     [](Scene& scene) {
         scene.mbFXBrushOutlineEnable = true;
         scene.mbFXBrushDOFEnable = true;
         RenderFeatures::SetFeatureEnabled(eRenderFeature_Brush, true);
     }},
};

void PrintTo(const GoldenCase& c, std::ostream* out)
{
    *out << c.golden;
}

class RenderFrameBuildGoldenTest : public RenderFrameBuildTest, public ::testing::WithParamInterface<GoldenCase>
{
};

TEST_P(RenderFrameBuildGoldenTest, LevelsAndSwitchesMatchTheirGoldenDumps)
{
    const GoldenCase& c = GetParam();
    RenderFeatures::SetQualityLevel(c.level);
    Scene* scene = OpenScene("switches.scene");
    c.arrange(*scene);
    ASSERT_TRUE(Build());
    ExpectGolden(c.golden);
}

INSTANTIATE_TEST_SUITE_P(Switches, RenderFrameBuildGoldenTest, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             return std::string(info.param.golden);
                         });

TEST_F(RenderFrameBuildTest, ScenesAreOrderedByPriorityThenStablyByLayerAndHiddenOnesComeLast)
{
    RenderFeatures::SetQualityLevel(1);
    // Priority orders the open list; layers then sort the visible scenes, equal layers keeping it.
    OpenScene("c_layer1.scene", 3, 1);
    OpenScene("a_layer0.scene", 1, 0);
    Scene* hidden = OpenScene("hidden.scene", 0, 0);
    hidden->SetHidden(true);
    OpenScene("b_layer0.scene", 2, 0);
    ASSERT_TRUE(Build());
    std::vector<std::string> records;
    for (RenderSceneRecord* record = mpGraph->GetSceneRecords().mpHead; record; record = record->mpNext)
        records.push_back(record->mpName);
    // The record list is in item order; the hidden scene has none.
    EXPECT_EQ(records, (std::vector<std::string>{"a_layer0.scene", "b_layer0.scene", "c_layer1.scene"}));
}

// Both scenes ask for the full pipeline; only the first of the sorted order takes it, the other
// draws its main passes.
TEST_F(RenderFrameBuildTest, OnlyTheFirstSortedSceneTakesTheFullPipeline)
{
    RenderFeatures::SetQualityLevel(0);
    OpenScene("second_by_layer.scene", 0, 1);
    OpenScene("first_by_layer.scene", 1, 0);
    ASSERT_TRUE(Build());
    int32_t gbuffers = 0;
    std::vector<std::string> mainViews;
    for (const RenderView* view = mpGraph->GetViews().mpHead; view; view = view->mpNextInFrame)
    {
        if (view->mParams.mViewKind != 0 || std::string(view->mpName) != "Camera")
            continue;
        const bool full = view->GetPass(0) != nullptr;
        gbuffers += full ? 1 : 0;
        mainViews.push_back(std::string(view->mpSceneRecord->mpName) + (full ? " full" : " simple"));
    }
    EXPECT_EQ(gbuffers, 1);
    EXPECT_EQ(mainViews, (std::vector<std::string>{"first_by_layer.scene full", "second_by_layer.scene simple"}));
}

TEST_F(RenderFrameBuildTest, EveryObjectIsPreparedCulledAndRenderedInOrderHiddenScenesWithoutViews)
{
    RenderFeatures::SetQualityLevel(1);
    Scene* shown = OpenScene("shown.scene");
    Scene* hidden = OpenScene("hidden_objects.scene", 5);
    hidden->SetHidden(true);
    mObjects.push_back(std::make_unique<LoggingObject>(shown, "a", mLog));
    auto* invisible = new LoggingObject(shown, "off", mLog);
    mObjects.emplace_back(invisible);
    invisible->SetCategoryFlag(RenderObjectInterface::kCategoryVisible, false);
    auto* excluded = new LoggingObject(shown, "x", mLog);
    mObjects.emplace_back(excluded);
    excluded->mName = Symbol("ExcludedAgent");
    mCameras[0]->SetExcludedAgents(Set<Symbol>{Symbol("ExcludedAgent")});
    mObjects.push_back(std::make_unique<LoggingObject>(hidden, "h", mLog));

    ASSERT_TRUE(Build());
    const std::vector<std::string> expected = {
        "a: prepare batch",
        "x: prepare batch",
        "h: prepare batch",
        "a: skeleton 1",
        "x: skeleton 1",
        "h: skeleton 1",
        "a: cull 1",
        "x: cull 0",
        "h: cull 0",
        "a: skeleton 2 views",
        "x: skeleton 2",
        "h: skeleton 2",
        "a: render 1 mask 1 entry 0 index -1 record Camera",
        "x: render 0 mask 0 entry 1 index -1 record",
        "h: render 0 mask 0 entry 0 index -1 no record",
    };
    EXPECT_EQ(mLog, expected);
}

// The scene camera's values the objects see carry the size the views draw at (the render view's,
// at least 1), which their level-of-detail choice projects into: a size of 0 would make every
// object smaller than a pixel.
TEST_F(RenderFrameBuildTest, ObjectsSeeTheSceneCameraAtTheRenderViewsSize)
{
    RenderFeatures::SetQualityLevel(1);
    Scene* shown = OpenScene("camera_size.scene");
    auto* object = new LoggingObject(shown, "a", mLog);
    mObjects.emplace_back(object);
    std::vector<std::pair<int32_t, int32_t>> sizes;
    object->mpCameraSizes = &sizes;
    ASSERT_TRUE(Build());
    int32_t width = 0;
    int32_t height = 0;
    RenderDevice::GetRenderViewSize(width, height);
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    ASSERT_FALSE(sizes.empty());
    for (const auto& size : sizes)
        EXPECT_EQ(size, std::make_pair(width, height));
}

TEST_F(RenderFrameBuildTest, FinalViewsComeBeforeTheDebugViewAndReachTheApplicationListener)
{
    RenderFeatures::SetQualityLevel(1);
    OpenScene("final.scene");
    struct Seen
    {
        std::string viewport;
        std::string full;
        std::string debug;
        Camera* camera = nullptr;
        uint32_t frame = 0;
        int32_t calls = 0;
    } seen;
    SetApplicationRenderListener(
        [](const ApplicationRenderFrame& frame, void* data) {
            auto* out = static_cast<Seen*>(data);
            out->viewport = frame.mpFinalViewportView ? frame.mpFinalViewportView->mpName : "";
            out->full = frame.mpFinalFullView ? frame.mpFinalFullView->mpName : "";
            out->debug = frame.mpDebugView ? frame.mpDebugView->mpName : "";
            out->camera = frame.mpCamera;
            out->frame = frame.mFrameNumber;
            ++out->calls;
        },
        &seen);
    ASSERT_TRUE(Build());
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.viewport, "Final Viewport");
    EXPECT_EQ(seen.full, "Final");
    EXPECT_EQ(seen.debug, "DebugView");
    EXPECT_EQ(seen.camera, mCameras[0].get());
    EXPECT_EQ(seen.frame, static_cast<uint32_t>(kFrame));
    std::vector<std::string> views;
    for (const RenderView* view = mpGraph->GetViews().mpHead; view; view = view->mpNextInFrame)
        views.push_back(view->mpName);
    ASSERT_GE(views.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(views.end() - 3, views.end()),
              (std::vector<std::string>{"Final", "Final Viewport", "DebugView"}));
}

// With every program answered (the effect cache's provider, each post effect reading its first
// input), the final view's resolve draws into the back buffer and reads the frame's picture: the
// colour target, or its unscaled copy when rendering is scaled.
TEST_F(RenderFrameBuildTest, TheFinalResolveReadsThePictureAndDrawsIntoTheBackBuffer)
{
    BuildRenderTechniqueTables();
    QXEffectCache::Destroy();
    ASSERT_TRUE(QXEffectCache::CreateEffectCache());
    EffectProgramProvider provider;
    for (EffectProgramStub& stub : provider.mTypes)
        stub.mParameterMask.Set(static_cast<uint32_t>(kPostEffectInputParameter));
    SetEffectProgramProvider(&provider);
    // The other tests build without programs.
    struct ProviderOff
    {
        ~ProviderOff()
        {
            SetEffectProgramProvider(nullptr);
            QXEffectCache::Destroy();
        }
    } off;
    RenderFeatures::SetQualityLevel(1);
    OpenScene("resolve.scene");
    for (const bool scaled : {false, true})
    {
        GetRenderFrameBuildSettings().mExplicitRenderWidth = scaled ? 640 : 0;
        ASSERT_TRUE(Build());
        const RenderView* final = nullptr;
        for (const RenderView* view = mpGraph->GetViews().mpHead; view; view = view->mpNextInFrame)
            if (std::string(view->mpName) == "Final")
                final = view;
        ASSERT_NE(final, nullptr);
        const RenderPass* resolve = nullptr;
        for (RenderViewEntry* entry = final->mEntries.mpHead; entry != nullptr; entry = entry->mpNext)
            if (entry->mEntryKind == RenderViewEntry::eKind_Pass &&
                std::string(static_cast<RenderPass*>(entry)->mpName) == "Post Effect \"FX_FinalResolve\", pass 0")
                resolve = static_cast<RenderPass*>(entry);
        ASSERT_NE(resolve, nullptr) << "scaled " << scaled;
        EXPECT_EQ(static_cast<int>(resolve->mParams.mbBackBuffer), 1) << "scaled " << scaled;
        std::vector<int32_t> reads;
        for (auto* node = resolve->mTargetDependencies.mpHead; node != nullptr; node = node->mpNext)
            reads.push_back(node->mID);
        EXPECT_EQ(reads, std::vector<int32_t>{scaled ? 1 : 0}) << "scaled " << scaled;
    }
}

TEST_F(RenderFrameBuildTest, TheFirstFrameAfterACameraChangeDrawsNoVelocity)
{
    RenderFeatures::SetQualityLevel(0);
    RenderFeatures::SetFeatureEnabled(eRenderFeature_MotionBlur, true);
    if (!RenderFeatures::IsEnabled(eRenderFeature_MotionBlur))
        GTEST_SKIP() << "motion blur is not supported at level 0 here";
    Scene* scene = OpenScene("velocity.scene");
    mCameras[0]->mbFXMotionBlurEnabled = true;
    const bool expected[] = {false, true, true};
    for (bool velocity : expected)
    {
        ASSERT_TRUE(Build());
        EXPECT_EQ(HasPass("Scene \"Velocity\""), velocity);
    }
    auto other = std::make_unique<Camera>();
    other->mbFXMotionBlurEnabled = true;
    scene->ActivateCamera(other.get());
    ASSERT_TRUE(Build());
    EXPECT_FALSE(HasPass("Scene \"Velocity\"")) << "a new camera";
    ASSERT_TRUE(Build());
    EXPECT_TRUE(HasPass("Scene \"Velocity\""));
    scene->ActivateCamera(mCameras[0].get());
    mCameras.push_back(std::move(other));
}

TEST_F(RenderFrameBuildTest, RequestedFramesAreFlaggedOnceEachAndTheCountNeverLowers)
{
    OpenScene("requested.scene");
    RequestFrameGraphFlag(3);
    RequestFrameGraphFlag(1);
    EXPECT_EQ(GetRequestedFrameGraphCount(), 3u);
    std::vector<bool> flagged;
    for (int i = 0; i < 4; ++i)
    {
        Build();
        flagged.push_back(mpGraph->IsRequestedFrame());
    }
    EXPECT_EQ(flagged, (std::vector<bool>{true, true, true, false}));
    RequestFrameGraphFlag(0);
    EXPECT_EQ(GetRequestedFrameGraphCount(), 0u);
}

// Camera velocity from the second frame of a camera, within its thresholds; a frame time of 0 or
// less makes no rotation cut.
TEST_F(RenderFrameBuildTest, CameraVelocityFollowsTheThresholds)
{
    Camera camera;
    camera.mbFXMotionBlurEnabled = true;
    camera.SetPositionAndTarget(Vector3(0, 0, 0), Vector3(0, 0, 1));
    EXPECT_FALSE(IsCameraVelocityAllowed(nullptr, &camera, kFrameTime)) << "first frame";
    EXPECT_TRUE(IsCameraVelocityAllowed(nullptr, &camera, kFrameTime));

    camera.mbFXMotionBlurMovementThresholdEnabled = true;
    camera.mFXMotionBlurMovementThreshold = 1.0f;
    camera.SetPositionAndTarget(Vector3(0.5f, 0, 0), Vector3(0.5f, 0, 1));
    EXPECT_TRUE(IsCameraVelocityAllowed(nullptr, &camera, kFrameTime)) << "moved 0.5";
    camera.SetPositionAndTarget(Vector3(2, 0, 0), Vector3(2, 0, 1));
    EXPECT_FALSE(IsCameraVelocityAllowed(nullptr, &camera, kFrameTime)) << "moved 1.5";

    // A turn of 45 degrees in one frame: cut at a threshold of 10 degrees, never with no frame time.
    camera.mbFXMotionBlurRotationThresholdEnabled = true;
    camera.mFXMotionBlurRotationThreshold = 10.0f;
    const Vector3 targets[] = {Vector3(3, 0, 1), Vector3(2, 0, 1), Vector3(3, 0, 1)};
    const float frameTimes[] = {kFrameTime, 0.0f, -1.0f};
    const bool allowed[] = {false, true, true};
    for (int i = 0; i < 3; ++i)
    {
        camera.SetPositionAndTarget(Vector3(2, 0, 0), targets[i]);
        EXPECT_EQ(IsCameraVelocityAllowed(nullptr, &camera, frameTimes[i]), allowed[i]) << frameTimes[i];
    }
    // At 60 degrees the same turn stays within the threshold.
    camera.mFXMotionBlurRotationThreshold = -60.0f;
    camera.SetPositionAndTarget(Vector3(2, 0, 0), Vector3(2, 0, 1));
    EXPECT_TRUE(IsCameraVelocityAllowed(nullptr, &camera, kFrameTime));

    // A delayed motion blur skips one frame (the camera's key is cleared through its agent).
    camera.mbFXDelayMotionBlur = true;
    EXPECT_FALSE(IsCameraVelocityAllowed(nullptr, &camera, kFrameTime)) << "delayed";
    camera.mbFXDelayMotionBlur = false;
    EXPECT_TRUE(IsCameraVelocityAllowed(nullptr, &camera, kFrameTime));
    camera.mbFXMotionBlurEnabled = false;
    EXPECT_FALSE(IsCameraVelocityAllowed(nullptr, &camera, kFrameTime));
    EXPECT_FALSE(IsCameraVelocityAllowed(nullptr, nullptr, kFrameTime));
}

// The clear before a second camera's scene pass runs only when that pass type has records; the
// passes of both cameras are linked into the first camera's view. Answers the passes as executed.
std::vector<std::string> SecondCameraPasses(FrameGraphFixtureAccess& fixture, bool records)
{
    const int32_t local = fixture.Targets().AddTarget(FrameGraphFixtureAccess::TargetDesc(64, 64));
    RenderView* views[2] = {fixture.View("First"), fixture.View("Second")};
    ScenePassRequest request;
    request.mPassType = 6;
    request.mTargets = RenderTargetIDSet(local);
    request.mbClearColor = 1;
    request.mbClearFirstCamera = 1;
    RenderPass* last = AddScenePasses(request, views, 2, fixture.Targets(), "Main_Alpha");
    EXPECT_NE(last, nullptr);
    if (last == nullptr)
        return {};
    EXPECT_EQ(std::string(last->mpName), "Scene \"Main_Alpha\"");
    EXPECT_EQ(last->mpView, views[1]);
    EXPECT_EQ(views[0]->mEntries.mCount, 3u);
    EXPECT_EQ(views[1]->mEntries.mCount, 0u);
    if (records)
        last->NewDraw();
    fixture.Run();
    std::vector<std::string> passes;
    for (const std::string& line : fixture.Log())
        if (line.find("Scene") != std::string::npos)
            passes.push_back(line.substr(0, line.find(" clear")));
    return passes;
}

TEST_F(RenderFrameBuildTest, ASecondCameraClearIsSkippedWhenItsPassHasNoRecords)
{
    const std::vector<std::string> expected = {"pass Scene \"Main_Alpha\"", "skip Scene Clear \"Main_Alpha\"",
                                               "skip Scene \"Main_Alpha\""};
    EXPECT_EQ(SecondCameraPasses(*this, false), expected);
}

TEST_F(RenderFrameBuildTest, ASecondCameraClearRunsOnceItsPassHasRecords)
{
    const std::vector<std::string> expected = {"pass Scene \"Main_Alpha\"", "pass Scene Clear \"Main_Alpha\"",
                                               "pass Scene \"Main_Alpha\""};
    EXPECT_EQ(SecondCameraPasses(*this, true), expected);
}

TEST(RenderJobBatchTest, ThreadedFinishWaitsForTheCountedJobsThenCallsBackOldestFirst)
{
    LinearHeap heap(0x1000, -1, eMiscAlloc);
    std::vector<int> calls;
    struct Call
    {
        std::vector<int>* calls;
        int value;
        RenderJobBatch* batch;
    };
    RenderJobBatch batch(heap);
    batch.Reset();
    Call first{&calls, 1, &batch};
    Call second{&calls, 2, &batch};
    auto record = [](void* data) {
        auto* call = static_cast<Call*>(data);
        call->calls->push_back(call->value);
    };
    // A job ended from another thread, released by the test.
    batch.GetJobs().Begin();
    std::atomic<bool> released{false};
    std::atomic<bool> ended{false};
    std::thread job([&] {
        while (!released.load())
            std::this_thread::yield();
        ended.store(true);
        batch.GetJobs().End(true);
    });
    ASSERT_TRUE(batch.AddCallback(record, &first));
    ASSERT_TRUE(batch.AddCallback(
        [](void* data) {
            auto* call = static_cast<Call*>(data);
            call->calls->push_back(call->value);
            // Queued by a callback: still called before Finish returns.
            static Call sLate;
            sLate = *call;
            sLate.value = 3;
            call->batch->AddCallback(
                [](void* inner) {
                    auto* c = static_cast<Call*>(inner);
                    c->calls->push_back(c->value);
                },
                &sLate);
        },
        &second));
    EXPECT_EQ(batch.GetCallbackCount(), 2u);
    released.store(true);
    batch.Finish();
    EXPECT_TRUE(ended.load()) << "Finish returned before the job ended";
    job.join();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(batch.GetCallbackCount(), 0u);
}
// A frame that starts no job has no counter to wait on: Finish calls back at once. A counter first
// asked for after Reset holds the batch's own count (it cannot reach zero before Finish), and a
// batch left without Finish lets go of that count whether it made its counter or not.
TEST(RenderJobBatchTest, AFrameWithoutJobsCallsBackAtFinishAndALateCounterHoldsTheOwnCount)
{
    LinearHeap heap(0x1000, -1, eMiscAlloc);
    const auto count = [](void* data) { ++*static_cast<int*>(data); };
    {
        RenderJobBatch batch(heap);
        batch.Reset();
        int called = 0;
        ASSERT_TRUE(batch.AddCallback(count, &called));
        batch.Finish();
        EXPECT_EQ(called, 1);
        EXPECT_EQ(batch.GetJobs().GetCount(), 0);
    }
    {
        RenderJobBatch batch(heap);
        batch.Reset();
        EXPECT_EQ(batch.GetJobs().GetCount(), 1);
        batch.Reset(); // held already: no second count
        batch.GetJobs().Begin();
        EXPECT_EQ(batch.GetJobs().GetCount(), 2);
        batch.GetJobs().End(true);
        int called = 0;
        ASSERT_TRUE(batch.AddCallback(count, &called));
        batch.Finish();
        EXPECT_EQ(called, 1);
        EXPECT_EQ(batch.GetJobs().GetCount(), 0);
    }
    {
        RenderJobBatch batch(heap);
        batch.Reset();
    }
    RenderJobBatch batch(heap);
    batch.Reset();
    EXPECT_EQ(batch.GetJobs().GetCount(), 1);
}
// A scene lights through its light manager from render level 7 on: each frame its light table (the
// full one at quality 0) is filled through the frame's update list with the lights its camera sees.
TEST_F(RenderFrameBuildTest, ALitSceneFillsItsLightTableFromRenderLevel7)
{
    RenderFeatures::SetQualityLevel(0);
    EXPECT_GE(GetRenderFrameBuildSettings().mRenderLevel, 7) << "the platform's level lights";
    Scene* scene = OpenScene("lit.scene");
    LightManager* lights = scene->GetLightManager();
    ASSERT_NE(lights, nullptr);
    EnvironmentLight light;
    light.mData.mType = eLightEnvType_Point;
    light.mData.mMobility = eLightEnvMobility_Stationary;
    light.mData.mPosition = Vector3(0.5f, 1.0f, 2.0f); // in front of the camera at (0, 1, -5)
    light.mData.mColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
    light.mData.mIntensity = 1.0f;
    light.mData.mDimmer = 1.0f;
    light.mData.mOpacity = 1.0f;
    light.mData.mRadius = 20.0f;
    light.mData.mStateBits |= EnvLightData::kStateEnabled | EnvLightData::kStateEnabledGroup;
    light.mpLightManager = lights;
    lights->AddEnvironmentLight(&light);

    for (int32_t level : {8, 6})
    {
        GetRenderFrameBuildSettings().mRenderLevel = level;
        RenderFrameUpdateList updates(&mHeap, nullptr, 2, 0);
        RenderFrameGraph graph(mHeap, kFrame + level, &updates);
        ASSERT_TRUE(BuildRenderFrame(graph, mTargets, mBuildHeap, kFrameTime));
        mBuildHeap.Reset();
        const RenderFrameUpdateList::BufferUpdate* update = nullptr;
        for (auto* entry = updates.GetBufferUpdates().GetHead(); entry != nullptr;
             entry = LinkedList<RenderFrameUpdateList::BufferUpdate, 0>::Next(entry))
            if (entry->mpBuffer != nullptr && entry->mpBuffer == lights->GetLightDataBuffer())
                update = entry;
        if (level < 7)
        {
            EXPECT_EQ(update, nullptr) << "below level 7 no scene lights";
            continue;
        }
        ASSERT_NE(update, nullptr);
        EXPECT_EQ(update->mSize, 3072u * 4);
        LightEnvDataArrays arrays;
        ASSERT_TRUE(GetLightEnvDataArrays(arrays, static_cast<uint32_t*>(update->mpData), "BufferLightEnvData_High"));
        // Slot 0, the only light: red 255, green 0, blue 0, opacity 255.
        EXPECT_EQ(arrays.mpColor[0], 0xFF0000FFu);
        EXPECT_EQ(arrays.mpColor[4], 0u);
    }
    lights->RemoveEnvironmentLight(&light);
}
} // namespace
