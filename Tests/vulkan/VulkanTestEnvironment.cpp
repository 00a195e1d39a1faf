#include "VulkanDeviceFixture.h"

namespace vktest
{
SharedDevice& GetSharedDevice()
{
    static SharedDevice sDevice;
    return sDevice;
}

HRESULT MakeDevice(ID3D11Device1** device, ID3D11DeviceContext1** context)
{
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0};
    ID3D11Device* made = nullptr;
    ID3D11DeviceContext* madeContext = nullptr;
    D3D_FEATURE_LEVEL level{};
    const HRESULT result = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2,
                                             D3D11_SDK_VERSION, &made, &level, &madeContext);
    if (FAILED(result))
        return result;
    made->QueryInterface(IID_ID3D11Device1, reinterpret_cast<void**>(device));
    madeContext->QueryInterface(IID_ID3D11DeviceContext1, reinterpret_cast<void**>(context));
    made->Release();
    madeContext->Release();
    return result;
}

std::vector<uint8_t> VulkanDeviceTest::ReadTexture(ID3D11Texture2D* texture, UINT subresource, UINT rowBytes,
                                                   ID3D11Device1* device, ID3D11DeviceContext1* context)
{
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    Ref<ID3D11Texture2D> staging;
    if (device->CreateTexture2D(&desc, nullptr, staging.Out()) != S_OK)
        return {};
    context->CopyResource(staging.Get(), texture);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (context->Map(staging.Get(), subresource, D3D11_MAP_READ, 0, &mapped) != S_OK)
        return {};
    const UINT mip = subresource % (desc.MipLevels ? desc.MipLevels : 1);
    const UINT rows = std::max(1u, desc.Height >> mip);
    std::vector<uint8_t> bytes(static_cast<size_t>(rowBytes) * rows);
    for (UINT row = 0; row < rows; ++row)
        std::memcpy(bytes.data() + static_cast<size_t>(row) * rowBytes,
                    static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(row) * mapped.RowPitch, rowBytes);
    context->Unmap(staging.Get(), subresource);
    return bytes;
}

std::vector<uint8_t> VulkanDeviceTest::ReadBuffer(ID3D11Buffer* buffer, UINT bytes)
{
    D3D11_BUFFER_DESC desc{bytes, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    Ref<ID3D11Buffer> staging;
    if (mDevice->CreateBuffer(&desc, nullptr, staging.Out()) != S_OK)
        return {};
    mContext->CopyResource(staging.Get(), buffer);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (mContext->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped) != S_OK)
        return {};
    const uint8_t* data = static_cast<const uint8_t*>(mapped.pData);
    std::vector<uint8_t> read(data, data + bytes);
    mContext->Unmap(staging.Get(), 0);
    return read;
}

namespace
{
class VulkanEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(UseTestRenderDevice("vulkan"));
        SharedDevice& shared = GetSharedDevice();
        ASSERT_EQ(S_OK, MakeDevice(&shared.device, &shared.context));
    }
    void TearDown() override
    {
        SharedDevice& shared = GetSharedDevice();
        if (shared.context)
            shared.context->Release();
        if (shared.device)
            shared.device->Release();
        shared = SharedDevice{};
        UseTestRenderDevice("recording");
        const std::vector<std::string> layer = vkdev::TakeValidationMessages();
        EXPECT_TRUE(layer.empty()) << "at the device's end: " << layer.front();
    }
};

const bool kRegistered = (::testing::AddGlobalTestEnvironment(new VulkanEnvironment), true);
} // namespace
} // namespace vktest
