#include "VulkanDeviceFixture.h"

namespace vktest
{
namespace
{
struct Refusal
{
    const char* name;
    bool buffer;
    D3D11_BUFFER_DESC bufferDesc;
    D3D11_TEXTURE2D_DESC textureDesc;
};

D3D11_TEXTURE2D_DESC Tex(UINT width, UINT height, UINT mips, UINT slices, DXGI_FORMAT format, D3D11_USAGE usage,
                         UINT bind, UINT cpu)
{
    return D3D11_TEXTURE2D_DESC{width, height, mips, slices, format, {1, 0}, usage, bind, cpu, 0};
}

const Refusal kRefusals[] = {
    {"empty buffer", true, {0, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0}, {}},
    {"constant buffer of 20 bytes", true, {20, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0}, {}},
    {"dynamic buffer without CPU write", true, {64, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0}, {}},
    {"staging buffer with bind flags",
     true,
     {64, D3D11_USAGE_STAGING, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_READ, 0, 0},
     {}},
    {"texture of unknown format",
     false,
     {},
     Tex(8, 8, 1, 1, DXGI_FORMAT_UNKNOWN, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0)},
    {"render target of a block format",
     false,
     {},
     Tex(8, 8, 1, 1, DXGI_FORMAT_BC1_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0)},
    {"depth binding of a colour format",
     false,
     {},
     Tex(8, 8, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL, 0)},
    {"more mips than the size has",
     false,
     {},
     Tex(8, 8, 5, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0)},
    {"no array slice",
     false,
     {},
     Tex(8, 8, 1, 0, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0)},
    {"zero width",
     false,
     {},
     Tex(0, 8, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0)},
    {"staging texture with bind flags",
     false,
     {},
     Tex(8, 8, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_STAGING, D3D11_BIND_SHADER_RESOURCE,
         D3D11_CPU_ACCESS_READ)},
    {"immutable texture without data",
     false,
     {},
     Tex(8, 8, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE, 0)},
};

struct Outcome
{
    HRESULT result = S_OK;
    size_t messages = 0;
    bool made = false;
};

std::vector<Outcome> RunTable(ID3D11Device1* device)
{
    std::vector<Outcome> outcomes;
    for (const Refusal& refusal : kRefusals)
    {
        d3d11rec::ClearMessages();
        Outcome outcome;
        if (refusal.buffer)
        {
            Ref<ID3D11Buffer> buffer;
            outcome.result = device->CreateBuffer(&refusal.bufferDesc, nullptr, buffer.Out());
            outcome.made = static_cast<bool>(buffer);
        }
        else
        {
            Ref<ID3D11Texture2D> texture;
            outcome.result = device->CreateTexture2D(&refusal.textureDesc, nullptr, texture.Out());
            outcome.made = static_cast<bool>(texture);
        }
        outcome.messages = d3d11rec::Messages().size();
        outcomes.push_back(outcome);
    }
    d3d11rec::ClearMessages();
    return outcomes;
}

TEST_F(VulkanDeviceTest, BadDescriptorsAreRefusedAsTheRecordingDeviceRefusesThem)
{
    const std::vector<Outcome> vulkan = RunTable(mDevice);

    // The same table on a recording device, made for this comparison alone.
    ASSERT_TRUE(UseTestRenderDevice("recording"));
    Ref<ID3D11Device1> recording;
    Ref<ID3D11DeviceContext1> recordingContext;
    const HRESULT made = MakeDevice(recording.Out(), recordingContext.Out());
    ASSERT_TRUE(UseTestRenderDevice("vulkan"));
    ASSERT_EQ(S_OK, made);
    const std::vector<Outcome> memory = RunTable(recording.Get());

    ASSERT_EQ(std::size(kRefusals), vulkan.size());
    ASSERT_EQ(vulkan.size(), memory.size());
    for (size_t i = 0; i < vulkan.size(); ++i)
    {
        SCOPED_TRACE(kRefusals[i].name);
        EXPECT_EQ(memory[i].result, vulkan[i].result);
        EXPECT_EQ(E_INVALIDARG, vulkan[i].result);
        EXPECT_FALSE(vulkan[i].made);
        // One validation message of the recorder for each, and none of the Vulkan layer: the
        // description never reached Vulkan.
        EXPECT_EQ(1u, vulkan[i].messages);
        EXPECT_EQ(memory[i].messages, vulkan[i].messages);
    }
}

TEST_F(VulkanDeviceTest, AWindowAskedForWhereTheWindowSystemHasNoSurfaceRefusesTheDevice)
{
    // The headless window system offers no Vulkan surface: the device is refused before any
    // instance is made, with a line naming why, and headless devices are made as before.
    const vkdev::Settings headless = vkdev::CurrentSettings();
    vkdev::Settings window = headless;
    window.window = true;
    vkdev::Configure(window);
    Ref<ID3D11Device1> device;
    Ref<ID3D11DeviceContext1> context;
    testing::internal::CaptureStderr();
    const HRESULT result = MakeDevice(device.Out(), context.Out());
    const std::string said = testing::internal::GetCapturedStderr();
    vkdev::Configure(headless);
    EXPECT_EQ(DXGI_ERROR_UNSUPPORTED, result);
    EXPECT_FALSE(device);
    EXPECT_NE(std::string::npos, said.find("engine: no Vulkan device: the window offers no Vulkan surface: this "
                                           "window system has no Vulkan surface"))
        << said;
}
} // namespace
} // namespace vktest
