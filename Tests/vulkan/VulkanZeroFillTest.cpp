// A texture made without data is zero wherever it is first used, though its fill is recorded only
// then (so one never used keeps no memory resident): the first work that touches it (a bind, a
// clear, an update, a copy) sees zeros in every subresource it does not write itself.

#include "vulkan/VulkanDeviceFixture.h"
#include "vulkan/VulkanDeviceObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vktest
{
namespace
{
size_t CountNonZero(const std::vector<uint8_t>& bytes)
{
    return static_cast<size_t>(std::count_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; }));
}

struct ZeroFillDevice
{
    std::shared_ptr<vkdev::Core> core;
    vkdev::Device* device = nullptr;
    ID3D11DeviceContext1* context = nullptr;

    ZeroFillDevice()
    {
        std::string missing;
        if (FAILED(vkdev::Core::Make(false, false, core, missing)))
            return;
        device = new vkdev::Device(core, D3D_FEATURE_LEVEL_11_1);
        device->GetImmediateContext1(&context);
    }
    ~ZeroFillDevice()
    {
        if (context)
        {
            context->ClearState();
            context->Flush();
            context->Release();
        }
        if (device)
            device->Release();
    }
};
} // namespace

TEST(VulkanZeroFillTest, TheFirstBindOfANewTextureRecordsItsFillOnce)
{
    ZeroFillDevice own;
    ASSERT_NE(nullptr, own.device) << "no Vulkan device";
    const D3D11_TEXTURE2D_DESC desc{64,
                                    64,
                                    1,
                                    4,
                                    DXGI_FORMAT_R16G16B16A16_FLOAT,
                                    {1, 0},
                                    D3D11_USAGE_DEFAULT,
                                    D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE,
                                    0,
                                    0};
    ID3D11Texture2D* texture = nullptr;
    ASSERT_EQ(S_OK, own.device->CreateTexture2D(&desc, nullptr, &texture));
    // (Making the image records its move to the layout it keeps, which writes no memory.)
    const uint64_t before = own.core->WorkRecorded();
    ID3D11ShaderResourceView* view = nullptr;
    ASSERT_EQ(S_OK, own.device->CreateShaderResourceView(texture, nullptr, &view));
    EXPECT_EQ(before, own.core->WorkRecorded()) << "a view recorded work";
    own.context->PSSetShaderResources(0, 1, &view);
    const uint64_t bound = own.core->WorkRecorded();
    EXPECT_GT(bound, before) << "the first bind recorded no fill";
    ID3D11ShaderResourceView* none = nullptr;
    own.context->PSSetShaderResources(0, 1, &none);
    own.context->PSSetShaderResources(3, 1, &view);
    EXPECT_EQ(bound, own.core->WorkRecorded()) << "a later bind filled again";
    own.context->PSSetShaderResources(3, 1, &none);
    view->Release();
    texture->Release();
}

// The first use writes part of the texture: the rest reads back as zeros.
TEST_F(VulkanDeviceTest, TheFirstPartialWriteOfANewTextureLeavesTheRestZero)
{
    enum class FirstUse
    {
        ClearMipZero,
        UpdateABox,
    };
    for (const FirstUse use : {FirstUse::ClearMipZero, FirstUse::UpdateABox})
    {
        SCOPED_TRACE(use == FirstUse::ClearMipZero ? "clear of mip 0" : "update of a box");
        // The texture before was filled with a pattern, so memory it left behind is not zero.
        const D3D11_TEXTURE2D_DESC desc = Texture2D(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                                    D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE, 0, 2);
        {
            std::vector<uint8_t> pattern(16 * 16 * 4, 0xcd);
            const D3D11_SUBRESOURCE_DATA data[2] = {{pattern.data(), 16 * 4, 0}, {pattern.data(), 8 * 4, 0}};
            Ref<ID3D11Texture2D> earlier;
            ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, data, earlier.Out()));
            mContext->Flush();
        }
        Ref<ID3D11Texture2D> texture;
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, texture.Out()));
        size_t written = 0;
        if (use == FirstUse::ClearMipZero)
        {
            D3D11_RENDER_TARGET_VIEW_DESC viewDesc{};
            viewDesc.Format = desc.Format;
            viewDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
            Ref<ID3D11RenderTargetView> view;
            ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(texture.Get(), &viewDesc, view.Out()));
            const float white[4] = {1, 1, 1, 1};
            mContext->ClearRenderTargetView(view.Get(), white);
            written = 16 * 16 * 4;
        }
        else
        {
            const std::vector<uint8_t> ones(4 * 4 * 4, 0xff);
            const D3D11_BOX box{2, 3, 0, 6, 7, 1};
            mContext->UpdateSubresource(texture.Get(), 0, &box, ones.data(), 4 * 4, 0);
            written = 4 * 4 * 4;
        }
        const std::vector<uint8_t> top = ReadTexture(texture.Get(), 0, 16 * 4);
        ASSERT_EQ(16u * 16u * 4u, top.size());
        EXPECT_EQ(written, CountNonZero(top)) << "mip 0 outside what was written is not zero";
        const std::vector<uint8_t> second = ReadTexture(texture.Get(), 1, 8 * 4);
        ASSERT_EQ(8u * 8u * 4u, second.size());
        EXPECT_EQ(0u, CountNonZero(second)) << "mip 1 is not zero";
    }
}
} // namespace vktest
