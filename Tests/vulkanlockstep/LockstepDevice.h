#pragma once

// What the lockstep tests share: a device of the installed implementation with a headless swap chain
// and a view of its back buffer, and the run of the same calls on both devices.

#include "d3d11/D3D11.h"
#include "d3d11/recording/RecordingControl.h"
#include "support/RenderDeviceChoice.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

struct Made
{
    ID3D11Device1* device = nullptr;
    ID3D11DeviceContext1* context = nullptr;
    IDXGISwapChain1* swapChain = nullptr;
    ID3D11RenderTargetView* view = nullptr;
    ~Made()
    {
        for (IUnknown* object : std::initializer_list<IUnknown*>{view, swapChain, context, device})
            if (object)
                object->Release();
    }
};

// A device of the installed implementation, a headless swap chain of 16 x 16 over it and a view of
// its back buffer.
inline void MakeDevice(Made& made)
{
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0};
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    D3D_FEATURE_LEVEL level{};
    ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2, D3D11_SDK_VERSION,
                                      &device, &level, &context));
    device->QueryInterface(IID_ID3D11Device1, reinterpret_cast<void**>(&made.device));
    context->QueryInterface(IID_ID3D11DeviceContext1, reinterpret_cast<void**>(&made.context));
    device->Release();
    context->Release();
    IDXGIDevice* dxgi = nullptr;
    ASSERT_EQ(S_OK, made.device->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgi)));
    IDXGIAdapter* adapter = nullptr;
    ASSERT_EQ(S_OK, dxgi->GetAdapter(&adapter));
    dxgi->Release();
    IDXGIFactory2* factory = nullptr;
    ASSERT_EQ(S_OK, adapter->GetParent(IID_IDXGIFactory2, reinterpret_cast<void**>(&factory)));
    adapter->Release();
    DXGI_SWAP_CHAIN_DESC1 desc{};
    desc.Width = 16;
    desc.Height = 16;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 2;
    const HRESULT result = factory->CreateSwapChainForHwnd(made.device, 1, &desc, nullptr, nullptr, &made.swapChain);
    factory->Release();
    ASSERT_EQ(S_OK, result);
    ID3D11Texture2D* backBuffer = nullptr;
    ASSERT_EQ(S_OK, made.swapChain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&backBuffer)));
    const HRESULT viewed = made.device->CreateRenderTargetView(backBuffer, nullptr, &made.view);
    backBuffer->Release();
    ASSERT_EQ(S_OK, viewed);
}

// Runs the same calls on a Vulkan device in lockstep (validation layer on: no message may come)
// and then on a recording device, which may be told to answer adapter questions as the Vulkan
// adapter; `run` makes its objects on the device it is given and returns the answers it collected.
template <class Run>
void RunOnBothDevices(Run&& run, std::vector<HRESULT>& vulkan, std::vector<HRESULT>& recording,
                      bool recordingAnswersAsVulkan = false)
{
    {
        ASSERT_TRUE(UseTestRenderDevice("vulkan"));
        vkdev::SetRenderDeviceLockstep(true);
        Made made;
        MakeDevice(made);
        ASSERT_TRUE(made.view);
        vulkan = run(made);
    }
    vkdev::SetRenderDeviceLockstep(false);
    const std::vector<std::string> layer = vkdev::TakeValidationMessages();
    EXPECT_TRUE(layer.empty()) << layer.size() << " validation messages, the first: " << layer.front();

    ASSERT_TRUE(UseTestRenderDevice("recording"));
    d3d11rec::ResetRecording();
    std::string error;
    if (recordingAnswersAsVulkan)
    {
        ASSERT_TRUE(vkdev::AnswerAsVulkanAdapter(error)) << error;
    }
    {
        Made made;
        MakeDevice(made);
        ASSERT_TRUE(made.view);
        recording = run(made);
    }
    EXPECT_TRUE(d3d11rec::Messages().empty());
}
