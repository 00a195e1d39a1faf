#pragma once

// A recording device with the graphics platform context made for it, for the tests of the context
// and of the graphics platform layer. Each case starts from a fresh recording (no live object left
// by an earlier case) and ends with the device released, no validation message and no live object.

#include "d3d11/D3D11.h"
#include "d3d11/recording/RecordingControl.h"
#include "render/GFXPlatform.h"
#include "render/RenderDeviceCreation.h"
#include "render/config/ReversedDepth.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class GFXContextFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReleaseRenderDevice();
        d3d11rec::ResetRecording();
        ASSERT_TRUE(d3d11rec::Census().empty()) << "objects of an earlier test are still alive";
    }

    void TearDown() override
    {
        ReleaseRenderDevice();
        SetReversedDepthInUse(false);
        const std::vector<std::string> messages = d3d11rec::Messages();
        EXPECT_TRUE(messages.empty()) << "validation message: " << messages.front();
        EXPECT_TRUE(d3d11rec::Census().empty()) << d3d11rec::Census().size() << " objects still alive";
        d3d11rec::ResetRecording();
    }

    // Makes the device and the platform context; the context or null.
    static GFXPlatformContext_DX11* StartContext()
    {
        if (!CreateRenderDevice() || !StartGFXPlatform())
            return nullptr;
        return GetGFXPlatformContext();
    }

    static uint32_t CreatedCount(d3d11rec::ObjectKind kind)
    {
        return d3d11rec::GetCounters().created[static_cast<size_t>(kind)];
    }

    // The names of the calls logged since the cursor was made or last read.
    static std::vector<std::string> CallNames(d3d11rec::CallCursor& cursor)
    {
        std::vector<std::string> names;
        for (const d3d11rec::CallRecord& call : cursor.Take())
            names.emplace_back(call.name);
        return names;
    }

    // A buffer of `bytes` bytes with the given bind flags (DEFAULT usage).
    static ID3D11Buffer* MakeBuffer(uint32_t bytes, uint32_t bindFlags)
    {
        D3D11_BUFFER_DESC desc{bytes, D3D11_USAGE_DEFAULT, bindFlags, 0, 0, 0};
        ID3D11Buffer* buffer = nullptr;
        GetGFXPlatformContext()->mpDevice->CreateBuffer(&desc, nullptr, &buffer);
        return buffer;
    }

    // A shader-resource view over a buffer of 16 R32_FLOAT elements, made for the test (the caller
    // releases both).
    static ID3D11ShaderResourceView* MakeBufferView(ID3D11Buffer*& buffer)
    {
        buffer = MakeBuffer(64, D3D11_BIND_SHADER_RESOURCE);
        if (buffer == nullptr)
            return nullptr;
        D3D11_SHADER_RESOURCE_VIEW_DESC desc{};
        desc.Format = DXGI_FORMAT_R32_FLOAT;
        desc.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
        desc.Buffer.FirstElement = 0;
        desc.Buffer.NumElements = 16;
        ID3D11ShaderResourceView* view = nullptr;
        GetGFXPlatformContext()->mpDevice->CreateShaderResourceView(buffer, &desc, &view);
        return view;
    }
};

// The same, with the context made before each case.
class GFXStartedContextFixture : public GFXContextFixture
{
protected:
    void SetUp() override
    {
        GFXContextFixture::SetUp();
        mpContext = StartContext();
        ASSERT_NE(mpContext, nullptr);
    }

    GFXPlatformContext_DX11* mpContext = nullptr;
};

template <class T>
void ReleaseTestObject(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}
