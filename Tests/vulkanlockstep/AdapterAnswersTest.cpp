// The recording device answering adapter questions as the Vulkan device's adapter
// (--device-adapter vulkan): description, vendor, device, memory, software flag, feature level,
// options and every format's support equal those of a Vulkan device; without it they are the
// recording device's own.

#include "LockstepDevice.h"

#include <cstring>
#include <vector>

// A namespace of its own: the test files of a folder are compiled as one.
namespace adapteranswers
{
struct Answers
{
    DXGI_ADAPTER_DESC1 desc{};
    D3D_FEATURE_LEVEL level{};
    D3D11_FEATURE_DATA_D3D11_OPTIONS options{};
    std::vector<UINT> support;
    std::vector<HRESULT> supportResults;
};

Answers Ask(ID3D11Device1* device)
{
    Answers answers;
    IDXGIDevice* dxgi = nullptr;
    IDXGIAdapter* adapter = nullptr;
    IDXGIAdapter1* adapter1 = nullptr;
    EXPECT_EQ(S_OK, device->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgi)));
    EXPECT_EQ(S_OK, dxgi->GetAdapter(&adapter));
    EXPECT_EQ(S_OK, adapter->QueryInterface(IID_IDXGIAdapter1, reinterpret_cast<void**>(&adapter1)));
    EXPECT_EQ(S_OK, adapter1->GetDesc1(&answers.desc));
    adapter1->Release();
    adapter->Release();
    dxgi->Release();
    answers.level = device->GetFeatureLevel();
    EXPECT_EQ(S_OK,
              device->CheckFeatureSupport(D3D11_FEATURE_D3D11_OPTIONS, &answers.options, sizeof(answers.options)));
    for (UINT format = 0; format <= DXGI_FORMAT_B4G4R4A4_UNORM; ++format)
    {
        UINT bits = 0;
        answers.supportResults.push_back(device->CheckFormatSupport(static_cast<DXGI_FORMAT>(format), &bits));
        answers.support.push_back(bits);
    }
    return answers;
}

Answers AskNewDevice()
{
    Made made;
    MakeDevice(made);
    return made.device ? Ask(made.device) : Answers{};
}

void ExpectSame(const Answers& expected, const Answers& actual)
{
    EXPECT_EQ(0, std::memcmp(expected.desc.Description, actual.desc.Description, sizeof(actual.desc.Description)));
    EXPECT_EQ(expected.desc.VendorId, actual.desc.VendorId);
    EXPECT_EQ(expected.desc.DeviceId, actual.desc.DeviceId);
    EXPECT_EQ(expected.desc.DedicatedVideoMemory, actual.desc.DedicatedVideoMemory);
    EXPECT_EQ(expected.desc.SharedSystemMemory, actual.desc.SharedSystemMemory);
    EXPECT_EQ(expected.desc.Flags, actual.desc.Flags);
    EXPECT_EQ(expected.level, actual.level);
    EXPECT_EQ(0, std::memcmp(&expected.options, &actual.options, sizeof(actual.options)));
    EXPECT_EQ(expected.support, actual.support);
    EXPECT_EQ(expected.supportResults, actual.supportResults);
}

TEST(AdapterAnswers, TheRecordingDeviceAnswersAsTheVulkanAdapter)
{
    ASSERT_TRUE(UseTestRenderDevice("vulkan"));
    const Answers vulkan = AskNewDevice();
    const std::vector<std::string> layer = vkdev::TakeValidationMessages();
    EXPECT_TRUE(layer.empty()) << layer.size() << " validation messages, the first: " << layer.front();
    // Mesa's software driver: a software adapter, which the recording device is not by default.
    ASSERT_EQ(UINT{DXGI_ADAPTER_FLAG_SOFTWARE}, vulkan.desc.Flags);

    ASSERT_TRUE(UseTestRenderDevice("recording"));
    d3d11rec::ResetRecording();
    const Answers own = AskNewDevice();
    EXPECT_EQ(UINT{DXGI_ADAPTER_FLAG_NONE}, own.desc.Flags);
    EXPECT_NE(0, std::memcmp(&vulkan.options, &own.options, sizeof(own.options)));

    std::string error;
    ASSERT_TRUE(vkdev::AnswerAsVulkanAdapter(error)) << error;
    ExpectSame(vulkan, AskNewDevice());
    EXPECT_TRUE(d3d11rec::Messages().empty());

    // Reset gives the recording device its own answers back.
    d3d11rec::ResetRecording();
    ExpectSame(own, AskNewDevice());
}

TEST(AdapterAnswers, NoVulkanDriverIsAReasonNotAChange)
{
    ASSERT_TRUE(UseTestRenderDevice("recording"));
    d3d11rec::ResetRecording();
    const char* const saved = std::getenv("VK_ICD_FILENAMES");
    const std::string icd = saved ? saved : "";
    setenv("VK_ICD_FILENAMES", "/nonexistent/icd.json", 1);
    std::string error;
    const bool answered = vkdev::AnswerAsVulkanAdapter(error);
    if (saved)
        setenv("VK_ICD_FILENAMES", icd.c_str(), 1);
    else
        unsetenv("VK_ICD_FILENAMES");
    EXPECT_FALSE(answered);
    EXPECT_NE(std::string::npos, error.find("Vulkan")) << error;
    const Answers own = AskNewDevice();
    EXPECT_EQ(UINT{DXGI_ADAPTER_FLAG_NONE}, own.desc.Flags);
}
} // namespace adapteranswers
