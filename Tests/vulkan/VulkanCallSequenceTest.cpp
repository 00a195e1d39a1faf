#include "VulkanDeviceFixture.h"

#include <random>

namespace vktest
{
namespace
{
// Seeded sequences of creations, updates, copies, clears and maps, with sizes, boxes and offsets
// that are sometimes out of range: the recorder refuses what breaks its rules, the device executes
// the rest, and the validation layer has nothing to say about any of it.
TEST_F(VulkanDeviceTest, RandomCallSequencesLeaveTheValidationLayerSilent)
{
    const DXGI_FORMAT formats[] = {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_BC1_UNORM,
                                   DXGI_FORMAT_B8G8R8A8_UNORM};
    uint32_t made = 0;
    uint32_t mapsGranted = 0;
    for (uint32_t seed = 1; seed <= 4; ++seed)
    {
        std::mt19937 random(seed);
        auto pick = [&](uint32_t count) { return static_cast<uint32_t>(random() % count); };
        std::vector<Ref<ID3D11Texture2D>> textures(6);
        std::vector<Ref<ID3D11Buffer>> buffers(6);
        std::vector<uint8_t> bytes(64 * 64 * 8, 0x5a);
        for (int step = 0; step < 300; ++step)
        {
            switch (pick(8))
            {
            case 0:
            {
                const UINT bind = pick(2) ? UINT{D3D11_BIND_SHADER_RESOURCE} : UINT{D3D11_BIND_RENDER_TARGET};
                const D3D11_USAGE usage = pick(4) == 0 ? D3D11_USAGE_STAGING : D3D11_USAGE_DEFAULT;
                D3D11_TEXTURE2D_DESC desc = Texture2D(
                    4 << pick(4), 4 << pick(4), formats[pick(4)], usage, usage == D3D11_USAGE_STAGING ? 0 : bind,
                    usage == D3D11_USAGE_STAGING ? UINT{D3D11_CPU_ACCESS_READ} : 0u, 1 + pick(3));
                made += mDevice->CreateTexture2D(&desc, nullptr, textures[pick(6)].Out()) == S_OK;
                break;
            }
            case 1:
            {
                const D3D11_USAGE usages[] = {D3D11_USAGE_DEFAULT, D3D11_USAGE_DYNAMIC, D3D11_USAGE_STAGING};
                const D3D11_USAGE usage = usages[pick(3)];
                D3D11_BUFFER_DESC desc{16u * (1 + pick(64)),
                                       usage,
                                       usage == D3D11_USAGE_STAGING ? 0u : static_cast<UINT>(D3D11_BIND_VERTEX_BUFFER),
                                       usage == D3D11_USAGE_DYNAMIC   ? static_cast<UINT>(D3D11_CPU_ACCESS_WRITE)
                                       : usage == D3D11_USAGE_STAGING ? static_cast<UINT>(D3D11_CPU_ACCESS_READ)
                                                                      : 0u,
                                       0,
                                       0};
                made += mDevice->CreateBuffer(&desc, nullptr, buffers[pick(6)].Out()) == S_OK;
                break;
            }
            case 2:
                if (ID3D11Texture2D* texture = textures[pick(6)].Get())
                {
                    const D3D11_BOX box{pick(40), pick(40), 0, pick(70), pick(70), 1};
                    mContext->UpdateSubresource(texture, pick(4), pick(2) ? &box : nullptr, bytes.data(), 64 * 8, 0);
                }
                break;
            case 3:
                if (ID3D11Buffer* buffer = buffers[pick(6)].Get())
                {
                    const D3D11_BOX box{pick(1100), 0, 0, pick(1100), 1, 1};
                    mContext->UpdateSubresource(buffer, 0, pick(2) ? &box : nullptr, bytes.data(), 0, 0);
                }
                break;
            case 4:
            {
                ID3D11Texture2D* to = textures[pick(6)].Get();
                ID3D11Texture2D* from = textures[pick(6)].Get();
                const D3D11_BOX box{pick(20), pick(20), 0, pick(40), pick(40), 1};
                if (to && from)
                    mContext->CopySubresourceRegion(to, pick(3), pick(32), pick(32), 0, from, pick(3),
                                                    pick(2) ? &box : nullptr);
                break;
            }
            case 5:
            {
                ID3D11Buffer* to = buffers[pick(6)].Get();
                ID3D11Buffer* from = buffers[pick(6)].Get();
                const D3D11_BOX box{pick(600), 0, 0, pick(1100), 1, 1};
                if (to && from && pick(2))
                    mContext->CopySubresourceRegion(to, 0, pick(1100), 0, 0, from, 0, pick(2) ? &box : nullptr);
                else if (to && from)
                    mContext->CopyResource(to, from);
                break;
            }
            case 6:
                if (ID3D11Texture2D* texture = textures[pick(6)].Get())
                {
                    Ref<ID3D11RenderTargetView> view;
                    const float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
                    if (mDevice->CreateRenderTargetView(texture, nullptr, view.Out()) == S_OK)
                        mContext->ClearRenderTargetView(view.Get(), colour);
                }
                break;
            default:
            {
                ID3D11Resource* resource = pick(2) ? static_cast<ID3D11Resource*>(buffers[pick(6)].Get())
                                                   : static_cast<ID3D11Resource*>(textures[pick(6)].Get());
                if (!resource)
                    break;
                // Mostly the map the resource's usage allows, now and then any other.
                const D3D11_MAP types[] = {D3D11_MAP_READ, D3D11_MAP_WRITE_DISCARD, D3D11_MAP_WRITE_NO_OVERWRITE,
                                           D3D11_MAP_WRITE};
                D3D11_MAP type = types[pick(4)];
                D3D11_RESOURCE_DIMENSION dimension{};
                resource->GetType(&dimension);
                D3D11_USAGE usage = D3D11_USAGE_DEFAULT;
                if (dimension == D3D11_RESOURCE_DIMENSION_BUFFER)
                {
                    D3D11_BUFFER_DESC desc{};
                    static_cast<ID3D11Buffer*>(resource)->GetDesc(&desc);
                    usage = desc.Usage;
                }
                else
                {
                    D3D11_TEXTURE2D_DESC desc{};
                    static_cast<ID3D11Texture2D*>(resource)->GetDesc(&desc);
                    usage = desc.Usage;
                }
                if (pick(4) != 0 && usage == D3D11_USAGE_STAGING)
                    type = D3D11_MAP_READ;
                else if (pick(4) != 0 && usage == D3D11_USAGE_DYNAMIC)
                    type = pick(2) ? D3D11_MAP_WRITE_DISCARD : D3D11_MAP_WRITE_NO_OVERWRITE;
                D3D11_MAPPED_SUBRESOURCE mapped{};
                const UINT subresource = dimension == D3D11_RESOURCE_DIMENSION_BUFFER ? pick(8) / 7 : pick(3);
                if (mContext->Map(resource, subresource, type, 0, &mapped) == S_OK)
                {
                    ASSERT_NE(nullptr, mapped.pData);
                    mContext->Unmap(resource, subresource);
                    ++mapsGranted;
                }
                break;
            }
            }
            if (pick(20) == 0)
                mContext->Flush();
        }
        mContext->Flush();
        const std::vector<std::string> layer = vkdev::TakeValidationMessages();
        ASSERT_TRUE(layer.empty()) << "seed " << seed << ": " << layer.size()
                                   << " messages, the first: " << layer.front();
    }
    // The sequences did work, not only refusals; the refusals were the recorder's.
    EXPECT_GT(made, 100u);
    EXPECT_GT(mapsGranted, 20u);
    d3d11rec::ClearMessages();
}
} // namespace
} // namespace vktest
