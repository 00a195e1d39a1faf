#pragma once

// A recording device per test: made from the default configuration, released at the end, after
// which the test asserts that no validation message was left unread and no object is alive.

#include "d3d11/D3D11.h"
#include "d3d11/recording/RecordingControl.h"

#include <gtest/gtest.h>

#include <utility>

namespace d3d11test
{
// Owns one reference.
template <class T>
class Ref
{
public:
    Ref() = default;
    explicit Ref(T* object) : mObject(object) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            mObject = std::exchange(other.mObject, nullptr);
        }
        return *this;
    }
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

class RecordingDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        d3d11rec::ResetRecording();
        ASSERT_TRUE(d3d11rec::Census().empty()) << "objects of an earlier test are still alive";
        ConfigureBeforeDevice();
        ASSERT_EQ(S_OK, MakeDevice());
    }

    void TearDown() override
    {
        mContext.Reset();
        mDevice.Reset();
        EXPECT_TRUE(d3d11rec::Messages().empty()) << "unread validation message: " << FirstMessage();
        EXPECT_TRUE(d3d11rec::Census().empty()) << d3d11rec::Census().size() << " objects still alive";
        d3d11rec::ResetRecording();
    }

    // Runs before the device is made, for tests that configure the adapter.
    virtual void ConfigureBeforeDevice() {}

    HRESULT MakeDevice()
    {
        const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0};
        ID3D11Device* device = nullptr;
        ID3D11DeviceContext* context = nullptr;
        HRESULT result = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                                           levels, 2, D3D11_SDK_VERSION, &device, &mLevel, &context);
        if (FAILED(result))
            return result;
        device->QueryInterface(IID_ID3D11Device1, reinterpret_cast<void**>(mDevice.Out()));
        device->Release();
        context->QueryInterface(IID_ID3D11DeviceContext1, reinterpret_cast<void**>(mContext.Out()));
        context->Release();
        return result;
    }

    // Reads and clears the validation messages: exactly `count` are expected.
    void ExpectMessages(size_t count)
    {
        std::vector<std::string> messages = d3d11rec::Messages();
        EXPECT_EQ(count, messages.size()) << (messages.empty() ? std::string() : messages.front());
        d3d11rec::ClearMessages();
    }

    static std::string FirstMessage()
    {
        std::vector<std::string> messages = d3d11rec::Messages();
        return messages.empty() ? std::string() : messages.front();
    }

    Ref<ID3D11Buffer> MakeBuffer(UINT bytes, D3D11_USAGE usage, UINT bind, UINT cpu, UINT misc = 0,
                                 const void* initial = nullptr)
    {
        D3D11_BUFFER_DESC desc{bytes, usage, bind, cpu, misc, 0};
        D3D11_SUBRESOURCE_DATA data{initial, 0, 0};
        Ref<ID3D11Buffer> buffer;
        EXPECT_EQ(S_OK, mDevice->CreateBuffer(&desc, initial ? &data : nullptr, buffer.Out()));
        return buffer;
    }

    static D3D11_TEXTURE2D_DESC Texture2D(UINT width, UINT height, DXGI_FORMAT format, D3D11_USAGE usage, UINT bind,
                                          UINT cpu, UINT mips = 1, UINT slices = 1)
    {
        return D3D11_TEXTURE2D_DESC{width, height, mips, slices, format, {1, 0}, usage, bind, cpu, 0};
    }

    Ref<ID3D11Device1> mDevice;
    Ref<ID3D11DeviceContext1> mContext;
    D3D_FEATURE_LEVEL mLevel{};
};
} // namespace d3d11test
