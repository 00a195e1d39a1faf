#pragma once

// One Vulkan device for the whole program (on Mesa's software driver, validation layer on), made
// before the first test behind the recorder, as the engine makes it. Each test ends with no
// validation message of the layer and none of the recorder.

#include "d3d11/D3D11.h"
#include "d3d11/recording/RecordingControl.h"
#include "support/RenderDeviceChoice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace vktest
{
template <class T>
class Ref
{
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { Reset(); }
    void Reset()
    {
        if (mObject)
            mObject->Release();
        mObject = nullptr;
    }
    T** Out()
    {
        Reset();
        return &mObject;
    }
    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }

private:
    T* mObject = nullptr;
};

struct SharedDevice
{
    ID3D11Device1* device = nullptr;
    ID3D11DeviceContext1* context = nullptr;
};
SharedDevice& GetSharedDevice();

// Makes a device through D3D11CreateDevice with whatever implementation is installed.
HRESULT MakeDevice(ID3D11Device1** device, ID3D11DeviceContext1** context);

class VulkanDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetSharedDevice().device) << "no Vulkan device";
        mDevice = GetSharedDevice().device;
        mContext = GetSharedDevice().context;
        d3d11rec::ClearMessages();
    }
    void TearDown() override
    {
        mContext->ClearState();
        mContext->Flush();
        const std::vector<std::string> layer = vkdev::TakeValidationMessages();
        EXPECT_TRUE(layer.empty()) << layer.size() << " validation messages, the first: " << layer.front();
        const std::vector<std::string> recorder = d3d11rec::Messages();
        EXPECT_TRUE(recorder.empty()) << "recorder: " << recorder.front();
    }

    static D3D11_TEXTURE2D_DESC Texture2D(UINT width, UINT height, DXGI_FORMAT format, D3D11_USAGE usage, UINT bind,
                                          UINT cpu, UINT mips = 1)
    {
        return D3D11_TEXTURE2D_DESC{width, height, mips, 1, format, {1, 0}, usage, bind, cpu, 0};
    }

    // The staging copy of a texture's subresource, read row by row (tight rows of `rowBytes`).
    std::vector<uint8_t> ReadTexture(ID3D11Texture2D* texture, UINT subresource, UINT rowBytes)
    {
        return ReadTexture(texture, subresource, rowBytes, mDevice, mContext);
    }
    static std::vector<uint8_t> ReadTexture(ID3D11Texture2D* texture, UINT subresource, UINT rowBytes,
                                            ID3D11Device1* device, ID3D11DeviceContext1* context);
    static void ExpectSrgbClearEncoded(ID3D11Device1* device, ID3D11DeviceContext1* context);
    std::vector<uint8_t> ReadBuffer(ID3D11Buffer* buffer, UINT bytes);

    ID3D11Device1* mDevice = nullptr;
    ID3D11DeviceContext1* mContext = nullptr;
};
} // namespace vktest
