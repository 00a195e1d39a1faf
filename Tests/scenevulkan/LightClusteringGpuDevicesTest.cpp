// Light clustering on the GPU with the sample game's shader pack (written by MakeE2EData) on both
// render devices: on each the pack's "CS_LightClustering" dispatches over the grid's cells; on Mesa's
// software device (behind the recorder) it writes every cell of the frame-local 3D target (the
// environment's valid-light mask, the sample's conservative answer), and "CS_LightDepthParameters"
// derives the depth parameters from a measured depth range.

#include "scene/light/LightClusteringGpuFixture.h"

#include "render/GFXPlatform.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "support/RenderDeviceChoice.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace light_clustering_gpu_devices_test
{
class LightClusteringGpuDeviceTest : public LightClusteringGpuFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    static void SetUpTestSuite()
    {
        sGame = std::filesystem::temp_directory_path() / ("light-gpu-" + std::to_string(getpid()));
        const std::string command = std::string("'") + ENGINE_MAKE_E2E_DATA + "' '" + sGame.string() + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(sGame); }

    void SetUp() override
    {
        ASSERT_TRUE(UseTestRenderDevice(GetParam()));
        LightClusteringGpuFixture::SetUp();
        LoadPackFile((sGame / "e2e.qxfxpack").string());
    }
    void TearDown() override
    {
        LightClusteringGpuFixture::TearDown();
        UseTestRenderDevice("recording");
        const std::vector<std::string> layer = vkdev::TakeValidationMessages();
        EXPECT_TRUE(layer.empty()) << "validation layer: " << layer.front();
    }

    static bool IsVulkan() { return std::strcmp(GetParam(), "vulkan") == 0; }

    static inline std::filesystem::path sGame;
};

TEST_P(LightClusteringGpuDeviceTest, TheSamplePacksClusteringWritesEveryCellOfThe3DTarget)
{
    EffectParameterGroup* environment = MakeEnvironment();
    ASSERT_NE(environment, nullptr);
    const GpuLightClusteringView view = ClusteredView();
    GpuLightClusteringResult result;
    ASSERT_TRUE(SetupGpuLightClustering(*mpFrame, mTargets, &view, 1, environment, nullptr, &result));
    ASSERT_TRUE(KeepGridAfter(*result.mpPass, result.mGridTarget));

    d3d11rec::CallCursor cursor;
    ASSERT_TRUE(ExecuteFrame());
    uint32_t dispatches = 0;
    for (const d3d11rec::CallRecord& call : cursor.Take())
        if (std::strcmp(call.name, "Dispatch") == 0)
        {
            ++dispatches;
            EXPECT_EQ(call.arguments[0], 20u);
            EXPECT_EQ(call.arguments[1], 12u);
            EXPECT_EQ(call.arguments[2], 16u);
        }
    EXPECT_EQ(dispatches, 1u);

    // The recording device keeps the bytes of what it is given but runs no program.
    const std::vector<uint32_t> masks = ReadGridMasks(result.mGridSize);
    ASSERT_EQ(masks.size(), size_t(20 * 12 * 16 * 2));
    if (!IsVulkan())
        return;
    uint32_t wrong = 0;
    for (size_t i = 0; i < masks.size(); i += 2)
        wrong += masks[i] != kValidMask[0] || masks[i + 1] != kValidMask[1] ? 1 : 0;
    EXPECT_EQ(wrong, 0u) << "cells without the valid lights' bits, of " << masks.size() / 2 << "; first cell "
                         << std::hex << masks[0] << " " << masks[1];
}

TEST_P(LightClusteringGpuDeviceTest, AMeasuredDepthRangeGivesTheParametersOnTheGpu)
{
    EffectParameterGroup* environment = MakeEnvironment();
    ASSERT_NE(environment, nullptr);
    Ptr<QXGFXBuffer> range(
        CreateGFXBufferWithStride(eGFXBufferUsage_UnorderedAccess | eGFXBufferUsage_ShaderResource, 6, 4, 4));
    const float measured[6] = {0.5f, 100.0f, 2.0f, 3.0f, 0.0f, 0.0f};
    ASSERT_TRUE(range && range->Upload(6, measured));
    GpuLightClusteringView view = ClusteredView();
    view.mpDepthRange = range.Get();
    GpuLightClusteringResult result;
    ASSERT_TRUE(SetupGpuLightClustering(*mpFrame, mTargets, &view, 1, environment, nullptr, &result));
    ASSERT_EQ(result.mDepthParameterBytes, 24u);
    d3d11rec::CallCursor cursor;
    ASSERT_TRUE(ExecuteFrame());
    std::vector<std::string> dispatches;
    for (const d3d11rec::CallRecord& call : cursor.Take())
        if (std::strcmp(call.name, "Dispatch") == 0)
            dispatches.push_back(std::to_string(call.arguments[0]) + " " + std::to_string(call.arguments[1]) + " " +
                                 std::to_string(call.arguments[2]));
    EXPECT_EQ(dispatches, (std::vector<std::string>{"1 1 1", "20 12 16"}));
    if (!IsVulkan())
        return;

    Ptr<QXGFXBuffer> staging(CreateGFXBufferWithStride(0, 6, 4, 5));
    const float zeros[6] = {};
    ASSERT_TRUE(staging && staging->Upload(6, zeros));
    staging->CopyFrom(*result.mpDepthParameters, 1);
    float parameters[6] = {};
    ASSERT_TRUE(ReadBackBuffer(parameters, sizeof(parameters), staging->GetPlatformBuffer()));
    // The slice mapping of the measured far end (100), then the range's first four floats.
    EXPECT_NEAR(parameters[0], 3.702051f, 1e-4f);
    EXPECT_NEAR(parameters[1], 16.0f, 1e-3f);
    EXPECT_EQ(parameters[2], 0.5f);
    EXPECT_EQ(parameters[3], 100.0f);
    EXPECT_EQ(parameters[4], 2.0f);
    EXPECT_EQ(parameters[5], 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Devices, LightClusteringGpuDeviceTest, ::testing::Values("recording", "vulkan"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
} // namespace light_clustering_gpu_devices_test
