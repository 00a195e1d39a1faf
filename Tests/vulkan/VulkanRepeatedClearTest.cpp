// A depth-stencil clear that repeats the last one, before anything else was recorded, records
// nothing: the image holds those values already. Any work recorded between makes it clear again.
// On a device of its own (no recorder in front), so that the core's count of recorded work shows.

#include "vulkan/VulkanDeviceObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
struct OwnDevice
{
    std::shared_ptr<vkdev::Core> core;
    vkdev::Device* device = nullptr;
    ID3D11DeviceContext1* context = nullptr;

    OwnDevice()
    {
        std::string missing;
        if (FAILED(vkdev::Core::Make(false, false, core, missing)))
            return;
        device = new vkdev::Device(core, D3D_FEATURE_LEVEL_11_1);
        device->GetImmediateContext1(&context);
    }
    ~OwnDevice()
    {
        if (context)
            context->Release();
        if (device)
            device->Release();
    }
};

// A depth texture of the format (8 x 8) and its view.
struct Depth
{
    ID3D11Texture2D* texture = nullptr;
    ID3D11DepthStencilView* view = nullptr;
    Depth(vkdev::Device& device, DXGI_FORMAT textureFormat, DXGI_FORMAT viewFormat)
    {
        const D3D11_TEXTURE2D_DESC desc{
            8, 8, 1, 1, textureFormat, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL, 0, 0};
        D3D11_DEPTH_STENCIL_VIEW_DESC viewDesc{};
        viewDesc.Format = viewFormat;
        viewDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
        if (device.CreateTexture2D(&desc, nullptr, &texture) == S_OK)
            device.CreateDepthStencilView(texture, &viewDesc, &view);
    }
    ~Depth()
    {
        if (view)
            view->Release();
        if (texture)
            texture->Release();
    }
};

TEST(VulkanRepeatedClearTest, AClearOfWhatTheLastClearLeftRecordsNothing)
{
    OwnDevice own;
    ASSERT_NE(nullptr, own.context) << "no Vulkan device";
    Depth depth(*own.device, DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_D24_UNORM_S8_UINT);
    ASSERT_NE(nullptr, depth.view);
    ID3D11DeviceContext1* context = own.context;
    const vkdev::Core& core = *own.core;
    context->ClearDepthStencilView(depth.view, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 3);
    const uint64_t afterFirst = core.WorkRecorded();
    struct Case
    {
        UINT flags;
        float depth;
        UINT8 stencil;
        bool records;
    };
    // In order: each after the ones before it.
    const Case cases[] = {
        {D3D11_CLEAR_DEPTH, 1.0f, 0, false},                       // depth alone, to what it holds
        {D3D11_CLEAR_STENCIL, 0.0f, 3, false},                     // stencil alone, to what it holds
        {D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 3, false}, // both, again
        {D3D11_CLEAR_DEPTH, 0.5f, 3, true},                        // another depth
        {D3D11_CLEAR_DEPTH, 0.5f, 0, false},                       // that depth again
        {D3D11_CLEAR_STENCIL, 0.0f, 3, true},                      // the last clear left the stencil alone
    };
    uint64_t before = afterFirst;
    for (const Case& clear : cases)
    {
        context->ClearDepthStencilView(depth.view, clear.flags, clear.depth, clear.stencil);
        EXPECT_EQ(clear.records, core.WorkRecorded() != before)
            << "flags " << clear.flags << " depth " << clear.depth << " stencil " << int(clear.stencil);
        before = core.WorkRecorded();
    }
    context->Flush();
}

TEST(VulkanRepeatedClearTest, WorkBetweenTwoEqualClearsMakesTheSecondClearAgain)
{
    OwnDevice own;
    ASSERT_NE(nullptr, own.context) << "no Vulkan device";
    Depth cleared(*own.device, DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_D32_FLOAT);
    Depth other(*own.device, DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_D32_FLOAT);
    ASSERT_NE(nullptr, cleared.view);
    ASSERT_NE(nullptr, other.view);
    ID3D11DeviceContext1* context = own.context;
    context->ClearDepthStencilView(other.view, D3D11_CLEAR_DEPTH, 0.75f, 0);
    context->ClearDepthStencilView(cleared.view, D3D11_CLEAR_DEPTH, 0.25f, 0);
    context->CopyResource(cleared.texture, other.texture);
    context->ClearDepthStencilView(cleared.view, D3D11_CLEAR_DEPTH, 0.25f, 0);

    const D3D11_TEXTURE2D_DESC stagingDesc{
        8, 8, 1, 1, DXGI_FORMAT_R32_FLOAT, {1, 0}, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0};
    ID3D11Texture2D* staging = nullptr;
    ASSERT_EQ(S_OK, own.device->CreateTexture2D(&stagingDesc, nullptr, &staging));
    context->CopyResource(staging, cleared.texture);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(S_OK, context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped));
    for (UINT row = 0; row < 8; ++row)
        for (UINT column = 0; column < 8; ++column)
        {
            float stored = 0.0f;
            std::memcpy(&stored,
                        static_cast<const uint8_t*>(mapped.pData) + row * mapped.RowPitch + column * sizeof(float),
                        sizeof(float));
            ASSERT_EQ(0.25f, stored) << row << "," << column;
        }
    context->Unmap(staging, 0);
    staging->Release();
}
} // namespace
