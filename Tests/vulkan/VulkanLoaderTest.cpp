#include "VulkanDeviceFixture.h"

#include "vulkan/VulkanLibrary.h"

#include <fstream>
#include <string>

namespace vktest
{
namespace
{
bool LoaderMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libvulkan") != std::string::npos)
            return true;
    return false;
}

// Read while the program's statics are made, after every library it links is mapped and before the
// shared device is made.
const bool kLoaderMappedAtStart = LoaderMapped();

TEST(VulkanLoader, IsMappedOnlyOnceAVulkanDeviceIsMade)
{
    EXPECT_FALSE(kLoaderMappedAtStart) << "the program maps the Vulkan loader before any device asks for it";
    ASSERT_NE(nullptr, GetSharedDevice().device) << "no Vulkan device";
    EXPECT_TRUE(LoaderMapped());
}

struct AbsentName
{
    const char* what;
    vkdev::VulkanLoaderNames names;
    const char* named;
};

const AbsentName kAbsentNames[] = {
    {"library", {"libvulkan-absent.so.1", ""}, "the Vulkan loader libvulkan-absent.so.1 cannot be opened"},
    {"entry point",
     {vkdev::kVulkanLibraryName, "vkAbsentEntryPoint"},
     "the Vulkan loader libvulkan.so.1 has no vkAbsentEntryPoint"},
};

HRESULT MakeVulkanDevice(Ref<ID3D11Device1>& device, Ref<ID3D11DeviceContext1>& context, std::string& missing)
{
    return vkdev::GetImplementation().makeDevice(D3D_FEATURE_LEVEL_11_1, device.Out(), context.Out(), missing);
}

class VulkanLoaderTest : public VulkanDeviceTest
{
protected:
    void TearDown() override
    {
        vkdev::SetVulkanLoaderNames({});
        VulkanDeviceTest::TearDown();
    }
};

TEST_F(VulkanLoaderTest, AnAbsentNameRefusesTheDeviceAndKeepsNothing)
{
    for (const AbsentName& absent : kAbsentNames)
    {
        SCOPED_TRACE(absent.what);
        vkdev::SetVulkanLoaderNames(absent.names);
        Ref<ID3D11Device1> refused;
        Ref<ID3D11DeviceContext1> refusedContext;
        std::string missing;
        EXPECT_EQ(DXGI_ERROR_UNSUPPORTED, MakeVulkanDevice(refused, refusedContext, missing));
        EXPECT_FALSE(refused);
        EXPECT_FALSE(refusedContext);
        EXPECT_NE(std::string::npos, missing.find(absent.named)) << missing;

        // The real names again: a device is made, and it draws (its functions are all there).
        vkdev::SetVulkanLoaderNames({});
        Ref<ID3D11Device1> device;
        Ref<ID3D11DeviceContext1> context;
        missing.clear();
        ASSERT_EQ(S_OK, MakeVulkanDevice(device, context, missing)) << missing;
        const D3D11_TEXTURE2D_DESC desc =
            Texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0);
        Ref<ID3D11Texture2D> texture;
        ASSERT_EQ(S_OK, device->CreateTexture2D(&desc, nullptr, texture.Out()));
        Ref<ID3D11RenderTargetView> view;
        ASSERT_EQ(S_OK, device->CreateRenderTargetView(texture.Get(), nullptr, view.Out()));
        const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        context->ClearRenderTargetView(view.Get(), green);
        const std::vector<uint8_t> pixels = ReadTexture(texture.Get(), 0, 16, device.Get(), context.Get());
        ASSERT_EQ(64u, pixels.size());
        EXPECT_EQ(0, pixels[0]);
        EXPECT_EQ(255, pixels[1]);
        EXPECT_EQ(255, pixels[63]);
    }
}
} // namespace
} // namespace vktest
