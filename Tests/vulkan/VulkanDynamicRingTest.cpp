// A DYNAMIC buffer discarded once a frame goes round only as many slices of its ring as the frames
// in flight hold: a steady frame keeps the same memory, instead of touching a new slice every
// frame until the whole ring (megabytes) is resident. Many discards within a frame still each get a
// slice of their own, without waiting for the GPU.
// On a device of its own (no recorder in front), so that the frames can be ended by the core.

#include "vulkan/VulkanDeviceObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace
{
struct RingDevice
{
    std::shared_ptr<vkdev::Core> core;
    vkdev::Device* device = nullptr;
    ID3D11DeviceContext1* context = nullptr;

    RingDevice()
    {
        std::string missing;
        if (FAILED(vkdev::Core::Make(false, false, core, missing)))
            return;
        device = new vkdev::Device(core, D3D_FEATURE_LEVEL_11_1);
        device->GetImmediateContext1(&context);
    }
    ~RingDevice()
    {
        if (context)
            context->Release();
        if (device)
            device->Release();
    }
};

struct RingFrames
{
    RingDevice own;
    ID3D11Buffer* constants = nullptr;
    ID3D11Texture2D* target = nullptr;
    ID3D11RenderTargetView* targetView = nullptr;
    // Each place a discard handed out.
    std::set<void*> places;

    RingFrames()
    {
        if (!own.context)
            return;
        const D3D11_BUFFER_DESC desc{256, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0,
                                     0};
        const D3D11_TEXTURE2D_DESC targetDesc{
            8, 8, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
        if (own.device->CreateBuffer(&desc, nullptr, &constants) == S_OK &&
            own.device->CreateTexture2D(&targetDesc, nullptr, &target) == S_OK)
            own.device->CreateRenderTargetView(target, nullptr, &targetView);
    }
    ~RingFrames()
    {
        if (targetView)
            targetView->Release();
        if (target)
            target->Release();
        if (constants)
            constants->Release();
    }

    // One frame: `discards` discard maps of the buffer, each followed by work that reads it (a
    // clear stands in for the draws), then the frame's end.
    void Frame(int discards)
    {
        for (int i = 0; i < discards; ++i)
        {
            D3D11_MAPPED_SUBRESOURCE mapped{};
            ASSERT_EQ(S_OK, own.context->Map(constants, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
            places.insert(mapped.pData);
            own.context->Unmap(constants, 0);
            own.context->PSSetConstantBuffers(0, 1, &constants);
            const float colour[4] = {0.0f, 0.0f, 0.0f, static_cast<float>(i)};
            own.context->ClearRenderTargetView(targetView, colour);
        }
        std::lock_guard<vkdev::CoreLock> hold(own.core->lock);
        ASSERT_EQ(S_OK, own.core->EndFrame());
    }
};

TEST(VulkanDynamicRingTest, ASteadyFrameGoesRoundTheSameSlices)
{
    RingFrames frames;
    ASSERT_NE(nullptr, frames.targetView) << "no Vulkan device";
    for (int frame = 0; frame < 20; ++frame)
        frames.Frame(1);
    const size_t after20 = frames.places.size();
    for (int frame = 0; frame < 300; ++frame)
        frames.Frame(1);
    EXPECT_EQ(after20, frames.places.size()) << "300 more frames touched slices the first 20 had not";
    EXPECT_LE(after20, vkdev::Core::kFramesAhead + 2) << "more slices than the frames in flight hold";
}

TEST(VulkanDynamicRingTest, DiscardsWithinAFrameEachTakeASliceOfTheirOwn)
{
    RingFrames frames;
    ASSERT_NE(nullptr, frames.targetView) << "no Vulkan device";
    const uint64_t submittedBefore = frames.own.core->SubmittedSerial();
    // Nothing of the frame has reached the GPU: no slice given up is free yet, and no map waits
    // (a wait would submit).
    frames.Frame(50);
    EXPECT_EQ(50u, frames.places.size());
    EXPECT_EQ(submittedBefore + 1, frames.own.core->SubmittedSerial());
    for (int frame = 0; frame < 10; ++frame)
        frames.Frame(50);
    // The frames in flight hold at most their own slices.
    EXPECT_LE(frames.places.size(), 50u * (vkdev::Core::kFramesAhead + 2));
}
} // namespace
