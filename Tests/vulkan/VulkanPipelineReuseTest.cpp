// Pipelines are made once per key: a second frame of the same scene makes none, a new key makes one,
// and a device made anew (a restart of the render device) makes the same pipelines once again, no
// more. On devices of their own (no recorder in front), so that each device's count shows.

#include "dxbcasm/TestShaders.h"
#include "vulkan/VulkanDeviceObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
template <class T>
void ReleaseIfMade(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// A device and the objects of a small scene: a target, two programs, two blend states (the resolve
// and a blended cursor, as an idle frame draws) and a compute program.
struct PipelineScene
{
    std::shared_ptr<vkdev::Core> core;
    vkdev::Device* device = nullptr;
    ID3D11DeviceContext1* context = nullptr;
    ID3D11Texture2D* target = nullptr;
    ID3D11RenderTargetView* targetView = nullptr;
    ID3D11VertexShader* vertex = nullptr;
    ID3D11PixelShader* pixel = nullptr;
    ID3D11ComputeShader* compute = nullptr;
    ID3D11BlendState* blends[2] = {};
    ID3D11Buffer* constants = nullptr;

    bool Make()
    {
        std::string missing;
        if (FAILED(vkdev::Core::Make(false, false, core, missing)))
            return false;
        device = new vkdev::Device(core, D3D_FEATURE_LEVEL_11_1);
        device->GetImmediateContext1(&context);
        const std::vector<uint8_t> vs = dxbcasm::MakeTestShader(dxbcasm::TestShader::EmptyInputVertex);
        const std::vector<uint8_t> ps = dxbcasm::MakeTestShader(dxbcasm::TestShader::ConstantBufferPixel);
        const std::vector<uint8_t> cs = dxbcasm::MakeTestShader(dxbcasm::TestShader::ThreadGroupCompute);
        const D3D11_TEXTURE2D_DESC targetDesc{
            16, 16, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
        const D3D11_BUFFER_DESC constantDesc{
            256, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
        D3D11_BLEND_DESC blend[2]{};
        for (int i = 0; i < 2; ++i)
            for (D3D11_RENDER_TARGET_BLEND_DESC& each : blend[i].RenderTarget)
                each = {i == 1 ? TRUE : FALSE,     D3D11_BLEND_SRC_ALPHA,
                        D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD,
                        D3D11_BLEND_ONE,           D3D11_BLEND_ZERO,
                        D3D11_BLEND_OP_ADD,        D3D11_COLOR_WRITE_ENABLE_ALL};
        return device->CreateVertexShader(vs.data(), vs.size(), nullptr, &vertex) == S_OK &&
               device->CreatePixelShader(ps.data(), ps.size(), nullptr, &pixel) == S_OK &&
               device->CreateComputeShader(cs.data(), cs.size(), nullptr, &compute) == S_OK &&
               device->CreateBlendState(&blend[0], &blends[0]) == S_OK &&
               device->CreateBlendState(&blend[1], &blends[1]) == S_OK &&
               device->CreateBuffer(&constantDesc, nullptr, &constants) == S_OK &&
               device->CreateTexture2D(&targetDesc, nullptr, &target) == S_OK &&
               device->CreateRenderTargetView(target, nullptr, &targetView) == S_OK;
    }

    // One frame: the target cleared, a draw of each blend state, a dispatch, the work submitted.
    // With `topology` other than a strip, the second draw has a key of its own.
    void Frame(D3D_PRIMITIVE_TOPOLOGY topology = D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP)
    {
        const float black[4] = {0, 0, 0, 1};
        const D3D11_VIEWPORT viewport{0, 0, 16, 16, 0, 1};
        context->OMSetRenderTargets(1, &targetView, nullptr);
        context->RSSetViewports(1, &viewport);
        context->ClearRenderTargetView(targetView, black);
        context->VSSetShader(vertex, nullptr, 0);
        context->PSSetShader(pixel, nullptr, 0);
        context->PSSetConstantBuffers(0, 1, &constants);
        context->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        context->OMSetBlendState(blends[0], nullptr, 0xffffffffu);
        context->Draw(4, 0);
        context->IASetPrimitiveTopology(topology);
        context->OMSetBlendState(blends[1], nullptr, 0xffffffffu);
        context->Draw(4, 0);
        context->CSSetShader(compute, nullptr, 0);
        context->Dispatch(1, 1, 1);
        context->Flush();
    }

    uint64_t Made() { return device->GetPipelines().PipelinesMade(); }

    ~PipelineScene()
    {
        if (context)
        {
            context->ClearState();
            context->Flush();
        }
        ReleaseIfMade(targetView);
        ReleaseIfMade(target);
        ReleaseIfMade(constants);
        ReleaseIfMade(blends[0]);
        ReleaseIfMade(blends[1]);
        ReleaseIfMade(compute);
        ReleaseIfMade(pixel);
        ReleaseIfMade(vertex);
        ReleaseIfMade(context);
        ReleaseIfMade(device);
    }
};

// Two graphics pipelines (one per blend state) and one compute pipeline.
constexpr uint64_t kSceneKeys = 3;

TEST(VulkanPipelineReuseTest, LaterFramesOfTheSameSceneMakeNoPipeline)
{
    PipelineScene scene;
    ASSERT_TRUE(scene.Make()) << "no Vulkan device";
    EXPECT_EQ(0u, scene.Made());
    scene.Frame();
    EXPECT_EQ(kSceneKeys, scene.Made());
    for (int frame = 0; frame < 3; ++frame)
        scene.Frame();
    EXPECT_EQ(kSceneKeys, scene.Made());
}

TEST(VulkanPipelineReuseTest, ANewKeyMakesOnePipelineOnce)
{
    PipelineScene scene;
    ASSERT_TRUE(scene.Make()) << "no Vulkan device";
    scene.Frame();
    scene.Frame(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    EXPECT_EQ(kSceneKeys + 1, scene.Made());
    scene.Frame(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    scene.Frame();
    EXPECT_EQ(kSceneKeys + 1, scene.Made());
}

TEST(VulkanPipelineReuseTest, ARestartMakesEachKeyOnceAgain)
{
    {
        PipelineScene first;
        ASSERT_TRUE(first.Make()) << "no Vulkan device";
        first.Frame();
        first.Frame();
        EXPECT_EQ(kSceneKeys, first.Made());
    }
    // A pipeline belongs to the Vulkan device that made it: the device of a restart makes its own,
    // each key once.
    PipelineScene restarted;
    ASSERT_TRUE(restarted.Make()) << "no Vulkan device";
    restarted.Frame();
    restarted.Frame();
    EXPECT_EQ(kSceneKeys, restarted.Made());
}
} // namespace
