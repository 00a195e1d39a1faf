// What the device call fuzz target (Fuzz/vk_device_calls.cpp) found, as the calls its inputs made,
// on both devices: each must be made or refused alike, with no message of the validation layer.

#include "LockstepDevice.h"

#include <vector>

// A namespace of its own: the test files of a folder are compiled as one.
namespace devicecallregressions
{
// An unordered-access view of a 3D texture without a description (and a shader view beside it):
// the Vulkan device made a 2D view of the 3D image, which the validation layer refuses.
std::vector<HRESULT> ViewsOfAVolumeWithoutDescriptions(Made& made)
{
    std::vector<HRESULT> answers;
    std::vector<uint8_t> texels(21 * 21 * 4 * 8, 0x3c);
    D3D11_SUBRESOURCE_DATA data[2] = {{texels.data(), 21 * 8, 21 * 21 * 8}, {texels.data(), 10 * 8, 10 * 10 * 8}};
    const D3D11_TEXTURE3D_DESC desc{21,
                                    21,
                                    4,
                                    2,
                                    DXGI_FORMAT_R16G16B16A16_FLOAT,
                                    D3D11_USAGE_DEFAULT,
                                    D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS,
                                    0,
                                    0};
    ID3D11Texture3D* volume = nullptr;
    answers.push_back(made.device->CreateTexture3D(&desc, data, &volume));
    ID3D11UnorderedAccessView* uav = nullptr;
    ID3D11ShaderResourceView* srv = nullptr;
    answers.push_back(made.device->CreateUnorderedAccessView(volume, nullptr, &uav));
    answers.push_back(made.device->CreateShaderResourceView(volume, nullptr, &srv));
    if (uav)
    {
        const float value[4] = {1.0f, 0.5f, 0.25f, 1.0f};
        made.context->ClearUnorderedAccessViewFloat(uav, value);
        made.context->Flush();
    }
    for (IUnknown* object : std::initializer_list<IUnknown*>{srv, uav, volume})
        if (object)
            object->Release();
    return answers;
}

TEST(DeviceCallRegressions, ViewsOfAVolumeWithoutDescriptions)
{
    std::vector<HRESULT> vulkan;
    std::vector<HRESULT> recording;
    RunOnBothDevices(ViewsOfAVolumeWithoutDescriptions, vulkan, recording);
    const std::vector<HRESULT> expected = {S_OK, S_OK, S_OK};
    EXPECT_EQ(expected, recording);
    EXPECT_EQ(expected, vulkan);
}
} // namespace devicecallregressions
