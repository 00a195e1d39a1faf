// The sample game's scene lit on the recording device: "e2e.scene" opened from the folder the sample
// data writer leaves, one render frame built over it and executed as the render thread executes it
// (the frame's updates applied, then the graph), and the light table read back from the device.
// E2ELight, the scene's one light, is red. The scene's agents hold value types the acting layer
// describes (walk boxes, the navigation camera's keys), so the scene layer's own programs cannot read it.

#include "render/frame/FrameGraphFixture.h"

#include "address/ResourceAddress.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/EventPool.h"
#include "render/GFXTransientPools.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/RenderFrameUpdateList.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/effects/EffectParameterBindings.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/effects/ShaderPack.h"
#include "resources/Handle.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/functions/CameraScriptFunctions.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/LightBufferPacking.h"
#include "scene/light/LightManager.h"
#include "scene/render/RenderFrameBuild.h"
#include "script/host/ScriptManager.h"
#include "streams/MemoryStreams.h"
#include "support/TestFolderLocation.h"

#include "SampleSceneStartUp.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifdef ENGINE_MAKE_E2E_DATA

namespace sample_scene_light_table_test
{
class SampleSceneLightTableTest : public FrameGraphFixture
{
protected:
    static void SetUpTestSuite()
    {
        sGame = std::filesystem::temp_directory_path() / ("e2e-lights-" + std::to_string(getpid()));
        const std::string command = std::string("'") + ENGINE_MAKE_E2E_DATA + "' '" + sGame.string() + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(sGame); }

    void SetUp() override
    {
        FrameGraphFixture::SetUp();
        ASSERT_TRUE(mSkeletons.IsStarted());
        BuildRenderTechniqueTables();
        ASSERT_TRUE(EventPool::Create());
        mbOwnScheduler = JobScheduler::Get() == nullptr && JobScheduler::Create(1);
        QXEffectCache::Destroy();
        ASSERT_TRUE(QXEffectCache::CreateEffectCache());
        ASSERT_TRUE(CreateGFXTransientPools());
        mbOwnFeatures = !RenderFeatures::Exists();
        if (mbOwnFeatures)
            RenderFeatures::Create();
        RenderFeatures::SetQualityLevel(0);
        GetRenderFrameBuildSettings() = RenderFrameBuildSettings();

        // The sample game's programs (the frame's light clustering runs them), and its folder.
        std::ifstream in(sGame / "e2e.qxfxpack", std::ios::binary);
        mPackBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(mPackBytes.empty());
        ASSERT_TRUE(
            LoadShaderPack(CreateBufferStream(ResourceAddress(Symbol("e2e.qxfxpack"), ResourceAddress::eScheme_Memory),
                                              mPackBytes.data(), mPackBytes.size())));
        // The agent modules' sets, from the game's folder, as the engine's start-up points them.
        mpLocation = new TestFolderLocation(sGame);
        ASSERT_TRUE(LoadModulePropertySets());
        BootScripting(false, false);
    }

    void TearDown() override
    {
        // A closed scene keeps its light manager, and with it the light table's device buffer, while
        // the scene stays in the object cache: the table goes before the device is released.
        while (Scene* scene = Scene::OpenScenes().GetHead())
        {
            scene->Delete();
            if (LightManager* lights = scene->GetLightManagerIfAny())
                lights->Shutdown();
        }
        ShutdownScripting();
        ReleaseModulePropertySets();
        mpLocation = nullptr;
        mpFrame.reset();
        GFXTransientPools::ReturnFrameLists(mLists);
        GetRenderFrameBuildSettings() = RenderFrameBuildSettings();
        if (mbOwnFeatures)
            RenderFeatures::Destroy();
        DestroyGFXTransientPools();
        QXEffectCache::Destroy();
        if (mbOwnScheduler)
            JobScheduler::Destroy();
        ReleaseEnvLightShadowCache();
        FrameGraphFixture::TearDown();
    }

    static ResourceAddress SceneAddress()
    {
        return ResourceAddress(Symbol("e2e.scene"), ResourceAddress::eScheme_Locator);
    }

    // Builds one frame over the open scenes into a graph with the fixture's update list, applies the
    // frame's resource work and executes the graph, as the render thread does with a submitted frame.
    bool BuildAndExecuteFrame()
    {
        mpFrame = std::make_unique<RenderFrameGraph>(mHeap, kFrame, &mUpdates);
        const bool visible = BuildRenderFrame(*mpFrame, mTargets, mBuildHeap, 1.0f / 30.0f);
        mBuildHeap.Reset();
        EXPECT_TRUE(visible) << "no visible scene took part in the frame";
        RenderFrameFailedMemory failed;
        const int32_t applied = mUpdates.Apply(failed, eRenderFrameApply_Force, kFrame, 1);
        EXPECT_EQ(applied, eRenderFrameApply_Done) << "the frame's updates: " << failed.mGeneralBytes << " general and "
                                                   << failed.mDeviceBytes << " device bytes short";
        const bool targets = UpdateFrameTargets(mTable, mHeap, mTargets, kFrame);
        EXPECT_TRUE(targets) << "the frame's targets";
        if (!visible || applied != eRenderFrameApply_Done || !targets)
            return false;
        mTable.RegisterTextureViews();
        mTable.ResetUses();
        mpFrame->Finish();
        EffectParameterBindings bindings(mpContext);
        RenderFrameGraph::ExecuteContext context;
        context.mpDevice = mpContext;
        context.mpParameterBindings = &bindings;
        context.mFence = 1;
        context.mpFrameTargets = &mTable;
        context.mpFrameUpdates = &mUpdates;
        context.mpObserver = &mObserver;
        mpFrame->Execute(context);
        return true;
    }

    static inline std::filesystem::path sGame;
    SampleSceneSkeletonLayer mSkeletons;
    GFXTransientFrameLists mLists;
    RenderFrameUpdateList mUpdates{&mHeap, &mLists, kFrame, 0};
    std::unique_ptr<RenderFrameGraph> mpFrame;
    LinearHeap mBuildHeap{0x40000, -1, eMiscAlloc};
    std::vector<uint8_t> mPackBytes;
    Ptr<TestFolderLocation> mpLocation;
    bool mbOwnScheduler = false;
    bool mbOwnFeatures = false;
};

TEST_F(SampleSceneLightTableTest, E2ELightsColourBytesReadBackFromTheDeviceAre255_0_0)
{
    Scene::RequestOpen(SceneAddress(), String(), 0);
    Scene::UpdateAll(0.0f);
    Agent* agent = Agent::FindAgent(Symbol("E2ELight"));
    ASSERT_NE(agent, nullptr);
    Scene* scene = agent->GetScene();
    ASSERT_TRUE(scene != nullptr && scene->IsActive());
    LightManager* lights = scene->GetLightManager();
    ASSERT_NE(lights, nullptr);
    const EnvironmentLight* light = agent->GetNode()->GetObjData<EnvironmentLight>(Symbol());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->mpLightManager, lights);

    // The camera the road shows the scene from, 10 units in front of Hero, as the game's script sets it.
    Agent* cameraAgent = Agent::FindAgent(Symbol("E2ECam"));
    ASSERT_NE(cameraAgent, nullptr);
    Camera* camera = GetAgentCamera(cameraAgent);
    ASSERT_NE(camera, nullptr);
    cameraAgent->GetNode()->SetWorldPosition(Vector3(1.0f, 0.0f, -10.0f));
    scene->ActivateCamera(camera);

    ASSERT_GE(GetRenderFrameBuildSettings().mRenderLevel, 7) << "the platform's level lights";
    ASSERT_TRUE(BuildAndExecuteFrame());

    QXEffectParameterBuffer* table = lights->GetLightDataBuffer();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->mpPlatformBuffer != nullptr && table->mpPlatformBuffer->mpBuffer != nullptr)
        << "the light table never reached the device";
    const std::vector<uint8_t> bytes = d3d11rec::ReadBack(table->mpPlatformBuffer->mpBuffer, 0);
    ASSERT_EQ(bytes.size(), size_t(3072 * 4));
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    LightEnvDataArrays arrays;
    ASSERT_TRUE(GetLightEnvDataArrays(arrays, words.data(), "BufferLightEnvData_High"));

    // A colour entry's first word holds red, green, blue and opacity, a byte each from the lowest.
    // E2ELight is the scene's only light, so one entry is lit, whatever slot it was given.
    std::vector<uint32_t> lit;
    for (uint32_t slot = 0; slot < arrays.mPositionCount; ++slot)
        if (arrays.mpColor[slot * 4] != 0)
            lit.push_back(slot);
    ASSERT_EQ(lit.size(), 1u) << "lit entries in the device's light table";
    const size_t offset = size_t(arrays.mpColor + lit[0] * 4 - words.data()) * 4;
    EXPECT_EQ(int(bytes[offset + 0]), 255) << "red";
    EXPECT_EQ(int(bytes[offset + 1]), 0) << "green";
    EXPECT_EQ(int(bytes[offset + 2]), 0) << "blue";
    EXPECT_EQ(int(bytes[offset + 3]), 255) << "opacity";
}
} // namespace sample_scene_light_table_test

#endif
