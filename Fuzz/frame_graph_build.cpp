// libFuzzer target of the frame build: the input becomes the quality level, render features and
// build switches, and up to four open scenes (hidden or shown, render priority and layer, the
// pipeline's scene keys, fog start equal to its end, tone white equal to black) with a camera whose
// world and projection come from raw float bits (zero, NaN, huge) and render objects that add
// random draws to random passes of their views. Each frame is built and executed on the recording
// device: no crash, finite camera values from finite input, and every frame-local target back in the
// pool once the frame has run. With FRAME_GRAPH_BUILD_FUZZ_SEEDS=<folder> set, seeds (one plain
// scene, two scenes with objects, a hidden one) are first written there.

#include "FuzzSupport.h"
#include "core/jobs/CallbackQueues.h"
#include "core/memory/LinearHeap.h"
#include "d3d11/recording/RecordingControl.h"
#include "render/FrameTargetTable.h"
#include "render/GFXPlatform.h"
#include "render/QXTexture.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderDeviceCreation.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderTargetPool.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/config/RenderTargetTable.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/Scene.h"
#include "scene/SceneStartUp.h"
#include "scene/camera/Camera.h"
#include "scene/render/RenderFrameBuild.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kFrame = 7;

// Adds draws of the input's keys into passes of the input's types of every view it is given.
class FuzzRenderObject : public RenderObjectInterface
{
public:
    FuzzRenderObject(Scene* scene, FuzzProgram& in) : RenderObjectInterface(scene, kCategoryMesh, in.Byte() % 3)
    {
        mDrawCount = in.Byte() % 8;
        for (uint32_t i = 0; i < mDrawCount; ++i)
        {
            mTypes[i] = static_cast<int32_t>(in.Byte() % 18);
            mKeys[i] = static_cast<uint64_t>(in.Word()) << 32 | in.Word();
        }
        if (in.Byte() & 1)
            SetKindBit(in.Byte() & 1, true);
    }
    void Render(const RenderViewChain& views, uint64_t*, const RenderContext&) override
    {
        views.ForEach([this](RenderView& view) {
            for (uint32_t i = 0; i < mDrawCount; ++i)
                if (DrawCall* draw = view.NewDraw(mTypes[i]))
                {
                    draw->mSortKey = mKeys[i];
                    draw->mPrimitiveKind = static_cast<uint8_t>(mKeys[i] & 7);
                }
        });
        ClearRenderFlags();
    }

private:
    uint32_t mDrawCount = 0;
    int32_t mTypes[8] = {};
    uint64_t mKeys[8] = {};
};

float ReadFloat(FuzzProgram& in)
{
    return std::bit_cast<float>(in.Word());
}

// A matrix of raw float bits; whether every one is finite and within 1e6.
bool ReadMatrix(FuzzProgram& in, Matrix4& matrix)
{
    bool bounded = true;
    for (auto& row : matrix.m)
        for (float& value : row)
        {
            value = ReadFloat(in);
            bounded = bounded && std::isfinite(value) && std::fabs(value) <= 1e6f;
        }
    return bounded;
}

bool IsFinite(const Matrix4& matrix)
{
    for (const auto& row : matrix.m)
        for (float value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

struct FuzzScene
{
    std::unique_ptr<Scene> mpScene;
    std::unique_ptr<Camera> mpCamera;
    std::vector<std::unique_ptr<FuzzRenderObject>> mObjects;
    bool mbBoundedCamera = false;
};

void ReadScene(FuzzProgram& in, int index, FuzzScene& out)
{
    out.mpScene = std::make_unique<Scene>();
    Scene& scene = *out.mpScene;
    static const char* const kNames[] = {"fuzz0.scene", "fuzz1.scene", "fuzz2.scene", "fuzz3.scene"};
    scene.SetName(kNames[index]);
    const uint8_t flags = in.Byte();
    scene.mRenderOrder = static_cast<int8_t>(in.Byte());
    scene.miRenderLayer = static_cast<int8_t>(in.Byte());
    scene.mbAfterEffectsEnabled = (flags & 1) != 0;
    scene.mbFXAntiAliasing = (flags & 2) != 0;
    scene.mbGenerateNPRLines = (flags & 4) != 0;
    scene.mbNPRStencilLines = (flags & 8) != 0;
    scene.mNPRMSAAQuality = in.Byte() % 10;
    scene.mbFXBrushDOFEnable = (flags & 16) != 0;
    scene.mbFXBrushOutlineEnable = (flags & 32) != 0;
    scene.mbFXDOFEnabled = (flags & 64) != 0;
    scene.mbFogEnabled = true;
    scene.mFogNear = scene.mFogFar = ReadFloat(in);
    scene.mFXTonemapWhitePoint = scene.mFXTonemapBlackPoint = ReadFloat(in);
    scene.InsertIntoOpenScenes();
    scene.SetHidden((flags & 128) != 0);
    if (in.Byte() & 1)
    {
        out.mpCamera = std::make_unique<Camera>();
        Matrix4 world;
        Matrix4 projection;
        const bool worldBounded = ReadMatrix(in, world);
        const bool projectionBounded = ReadMatrix(in, projection);
        out.mpCamera->SetMatrices(projection);
        out.mpCamera->SetWorldMatrix(world);
        out.mpCamera->mbFXMotionBlurEnabled = (in.Byte() & 1) != 0;
        out.mbBoundedCamera = worldBounded && projectionBounded;
        scene.FindOrCreateCameraLayer(kNames[index], 0);
        scene.ActivateCamera(out.mpCamera.get());
    }
    const int objects = in.Byte() % 6;
    for (int i = 0; i < objects; ++i)
        out.mObjects.push_back(std::make_unique<FuzzRenderObject>(&scene, in));
}

// Camera values a finite camera gave must be finite.
void CheckCameraValues(const RenderFrameGraph& graph, const std::vector<FuzzScene>& scenes)
{
    for (const RenderView* view = graph.GetViews().mpHead; view; view = view->mpNextInFrame)
    {
        const CameraViewValues* values = view->mParams.mpCamera;
        const Scene* owner = view->mpSceneRecord != nullptr ? view->mpSceneRecord->mpScene : nullptr;
        if (values == nullptr || owner == nullptr)
            continue;
        for (const FuzzScene& scene : scenes)
            if (scene.mpScene.get() == owner && scene.mbBoundedCamera && view->mParams.mViewKind == 0 &&
                (!IsFinite(values->mView) || !std::isfinite(values->mNearClip)))
                std::abort();
    }
}

void WriteFrameGraphSeeds(const char* folder)
{
    std::vector<uint8_t> plain = {0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
    plain.resize(plain.size() + 128, 0);
    plain.push_back(0x00);
    WriteSeedBytes(folder, 0, ".bin", plain);
    std::vector<uint8_t> objects = {0x01, 0x3F, 0x02};
    for (int scene = 0; scene < 2; ++scene)
    {
        for (uint8_t byte : {0x03, 0x01, 0x00, 0x04, 0x3F, 0x80, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0x01})
            objects.push_back(byte);
        objects.resize(objects.size() + 128, 0x3F);
        for (uint8_t byte : {0x00, 0x03, 0x00, 0x04, 0x05, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0x00})
            objects.push_back(byte);
    }
    WriteSeedBytes(folder, 1, ".bin", objects);
    std::vector<uint8_t> hidden = {0x03, 0x00, 0x02, 0x80, 0x00, 0x00, 0x00, 0x7F, 0xC0, 0x00, 0x00};
    hidden.resize(hidden.size() + 64, 0xFF);
    WriteSeedBytes(folder, 2, ".bin", hidden);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToScene);
    RequireFuzzSetUp(CallbackQueues::Create(), "callback queues");
    d3d11rec::ResetRecording();
    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    RequireFuzzSetUp(CreateRenderDevice() && StartGFXPlatform(), "recording render device");
    RenderDevice::SetRenderViewSize(320, 180);
    BuildEffectParameterTables();
    RenderDevice::SetDeviceTextureResolver([](QXTexture* texture) -> QXTexture_DX11* { return texture; });
    RenderFeatures::Create();
    Scene::SetLegacyChoreCameraLayers(true);
    if (const char* folder = std::getenv("FRAME_GRAPH_BUILD_FUZZ_SEEDS"))
        WriteFrameGraphSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram in{data, size};
    const uint8_t level = in.Byte() % 4;
    const uint8_t features = in.Byte();
    RenderFeatures::SetQualityLevel(level);
    BuildRenderTargetTable(level);
    RenderFeatures::SetFeatureEnabled(eRenderFeature_Glow, (features & 1) != 0);
    RenderFeatures::SetFeatureEnabled(eRenderFeature_MotionBlur, (features & 2) != 0);
    RenderFeatures::SetFeatureEnabled(eRenderFeature_Brush, (features & 4) != 0);
    RenderFeatures::SetFeatureEnabled(eRenderFeature_LowResAlpha, (features & 8) != 0);
    RenderFeatures::SetFeatureEnabled(eRenderFeature_LinearDepth, (features & 16) != 0);
    RenderFeatures::SetFeatureEnabled(eRenderFeature_FinalResolve, (features & 32) != 0);
    RenderFeatures::SetFeatureEnabled(eRenderFeature_NPRLines, (features & 64) != 0);
    RenderFrameBuildSettings& settings = GetRenderFrameBuildSettings();
    settings = RenderFrameBuildSettings();
    settings.mbFullPipeline = (features & 128) == 0;
    settings.mExplicitRenderWidth = in.Byte() & 1 ? 640 : 0;
    settings.mRenderFlags = in.Word();

    std::vector<FuzzScene> scenes(in.Byte() % 5);
    for (size_t i = 0; i < scenes.size(); ++i)
        ReadScene(in, static_cast<int>(i), scenes[i]);

    {
        LinearHeap frameHeap(0x40000, -1, eMiscAlloc);
        LinearHeap buildHeap(0x40000, -1, eMiscAlloc);
        RenderFrameTargets targets(frameHeap);
        RenderFrameGraph graph(frameHeap, kFrame, nullptr);
        graph.Setup();
        const bool visible = BuildRenderFrame(graph, targets, buildHeap, ReadFloat(in));
        bool anyShown = false;
        for (const FuzzScene& scene : scenes)
            anyShown = anyShown || !scene.mpScene->IsHidden();
        if (visible != anyShown)
            std::abort();
        CheckCameraValues(graph, scenes);
        graph.Finish();

        FrameTargetTable table;
        if (UpdateFrameTargets(table, frameHeap, targets, kFrame))
        {
            table.RegisterTextureViews();
            table.ResetUses();
            RenderFrameGraph::ExecuteContext context;
            context.mpFrameTargets = &table;
            graph.Execute(context);
            // Frame-local targets went back to the pool as their last pass finished.
            for (int32_t id = RenderFrameTargets::kBuiltInCount;
                 id < RenderFrameTargets::kBuiltInCount + table.GetCount(); ++id)
                if (const FrameTargetTable::Entry* entry = table.GetEntry(id))
                    if (entry->mpCurrent != nullptr && !entry->mbPersistent)
                        std::abort();
        }
        RenderDevice::ReleaseBoundTargets();
        table.ReleaseAll();
        graph.Clear();
        buildHeap.Reset();
        frameHeap.Reset();
    }
    for (FuzzScene& scene : scenes)
        scene.mObjects.clear();
    scenes.clear();
    RenderTargetPool::ReleaseUnused(kFrame + 100);
    return 0;
}
