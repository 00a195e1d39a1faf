// The device log (--device-log) over the same calls on both devices in lockstep, the recording
// device answering as the Vulkan adapter: the two logs are equal, frame by frame, with objects named
// in the order the log first names them (a new object at a freed address gets a new name) and the
// answers of polls, maps and support questions after their calls.

#include "LockstepDevice.h"

#include "d3d11/DeviceChoice.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A namespace of its own: the test files of a folder are compiled as one.
namespace devicelog
{
std::string LogFile(const char* device)
{
    return testing::TempDir() + "device_log_" + device + "_" + std::to_string(::getpid()) + ".txt";
}

std::string ReadText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<HRESULT> RunLogged(Made& made)
{
    std::vector<HRESULT> answers;
    std::string error;
    const std::string file = LogFile(d3d11choice::CurrentImplementation().name);
    EXPECT_TRUE(d3d11choice::StartDeviceLog(file, error)) << error;
    ID3D11DeviceContext1* context = made.context;
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = desc.Height = 4;
    desc.MipLevels = desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    ID3D11Texture2D* source = nullptr;
    ID3D11Texture2D* staging = nullptr;
    EXPECT_EQ(S_OK, made.device->CreateTexture2D(&desc, nullptr, &source));
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    EXPECT_EQ(S_OK, made.device->CreateTexture2D(&desc, nullptr, &staging));
    const D3D11_QUERY_DESC event{D3D11_QUERY_EVENT, 0};
    ID3D11Query* query = nullptr;
    EXPECT_EQ(S_OK, made.device->CreateQuery(&event, &query));
    const float colour[4] = {0.0f, 0.5f, 1.0f, 1.0f};
    BOOL done = FALSE;
    D3D11_MAPPED_SUBRESOURCE mapped{};
    UINT support = 0;

    context->ClearRenderTargetView(made.view, colour);
    context->End(query);
    answers.push_back(context->GetData(query, &done, sizeof(done), D3D11_ASYNC_GETDATA_DONOTFLUSH));
    context->CopyResource(staging, source);
    answers.push_back(context->Map(staging, 0, D3D11_MAP_READ, D3D11_MAP_FLAG_DO_NOT_WAIT, &mapped));
    answers.push_back(made.device->CheckFormatSupport(DXGI_FORMAT_R8G8B8A8_UNORM, &support));
    EXPECT_EQ(S_OK, made.swapChain->Present(0, 0));
    answers.push_back(context->GetData(query, &done, sizeof(done), D3D11_ASYNC_GETDATA_DONOTFLUSH));
    answers.push_back(context->Map(staging, 0, D3D11_MAP_READ, D3D11_MAP_FLAG_DO_NOT_WAIT, &mapped));
    context->Unmap(staging, 0);
    // Freed, then a new query (perhaps at the same address) ended.
    query->Release();
    EXPECT_EQ(S_OK, made.device->CreateQuery(&event, &query));
    context->End(query);
    EXPECT_EQ(S_OK, made.swapChain->Present(0, 0));
    d3d11choice::StopDeviceLog();
    for (IUnknown* object : std::initializer_list<IUnknown*>{query, staging, source})
        object->Release();
    return answers;
}

TEST(DeviceLog, BothDevicesLogTheSameFrames)
{
    std::vector<HRESULT> vulkan;
    std::vector<HRESULT> recording;
    RunOnBothDevices(RunLogged, vulkan, recording, true);
    const std::vector<HRESULT> expected = {S_FALSE, DXGI_ERROR_WAS_STILL_DRAWING, S_OK, S_OK, S_OK};
    EXPECT_EQ(expected, vulkan);
    EXPECT_EQ(expected, recording);

    const std::string vulkanLog = ReadText(LogFile("Vulkan"));
    const std::string recordingLog = ReadText(LogFile("recording"));
    std::remove(LogFile("Vulkan").c_str());
    std::remove(LogFile("recording").c_str());
    EXPECT_EQ(vulkanLog, recordingLog);
    // The view, then the three objects made in order; the second query takes a name of its own. The
    // copy is of a cleared texture: what the device made, on both.
    const std::string expectedLog = "frame 1\n"
                                    "CreateTexture2D &\n  made #1\n"
                                    "CreateTexture2D &\n  made #2\n"
                                    "CreateQuery &\n  made #3\n"
                                    "ClearRenderTargetView #4\n"
                                    "End #3\n"
                                    "GetData #3 4 1\n  answer 0x00000001\n"
                                    "CopyResource #2 #1\n  wrote what the device made\n"
                                    "Map #2 0 1 1048576\n  answer 0x887a000a\n"
                                    "CheckFormatSupport 28\n  answer 0x00000000 ";
    EXPECT_EQ(0u, vulkanLog.rfind(expectedLog, 0)) << vulkanLog;
    const std::string secondFrame = "Present 0\n"
                                    "frame 2\n"
                                    "GetData #3 4 1\n  answer 0x00000000\n"
                                    "Map #2 0 1 1048576\n  answer 0x00000000\n"
                                    "Unmap #2 0\n"
                                    "CreateQuery &\n  made #5\n"
                                    "End #5\n"
                                    "Present 0\n";
    EXPECT_NE(std::string::npos, vulkanLog.find(secondFrame)) << vulkanLog;
}
} // namespace devicelog
