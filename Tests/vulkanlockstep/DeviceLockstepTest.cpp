// Lockstep (--device-lockstep): the Vulkan device answers query polls as the recording device does.
// Flush and Present wait for the GPU, and a poll that may not flush finds complete exactly the
// queries ended before the last flush point. One Vulkan device for the program, made in lockstep
// (on Mesa's software driver, validation layer on); the same calls then run on a recording device.

#include "d3d11/D3D11.h"
#include "d3d11/recording/RecordingControl.h"
#include "support/RenderDeviceChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Made
{
    ID3D11Device1* device = nullptr;
    ID3D11DeviceContext1* context = nullptr;
    IDXGISwapChain1* swapChain = nullptr;
    ID3D11RenderTargetView* view = nullptr;
    ~Made()
    {
        for (IUnknown* object : std::initializer_list<IUnknown*>{view, swapChain, context, device})
            if (object)
                object->Release();
    }
};

// A device of the installed implementation, a headless swap chain of 16 x 16 over it and a view of
// its back buffer.
void MakeDevice(Made& made)
{
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0};
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    D3D_FEATURE_LEVEL level{};
    ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2, D3D11_SDK_VERSION,
                                      &device, &level, &context));
    device->QueryInterface(IID_ID3D11Device1, reinterpret_cast<void**>(&made.device));
    context->QueryInterface(IID_ID3D11DeviceContext1, reinterpret_cast<void**>(&made.context));
    device->Release();
    context->Release();
    IDXGIDevice* dxgi = nullptr;
    ASSERT_EQ(S_OK, made.device->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgi)));
    IDXGIAdapter* adapter = nullptr;
    ASSERT_EQ(S_OK, dxgi->GetAdapter(&adapter));
    dxgi->Release();
    IDXGIFactory2* factory = nullptr;
    ASSERT_EQ(S_OK, adapter->GetParent(IID_IDXGIFactory2, reinterpret_cast<void**>(&factory)));
    adapter->Release();
    DXGI_SWAP_CHAIN_DESC1 desc{};
    desc.Width = 16;
    desc.Height = 16;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 2;
    const HRESULT result = factory->CreateSwapChainForHwnd(made.device, 1, &desc, nullptr, nullptr, &made.swapChain);
    factory->Release();
    ASSERT_EQ(S_OK, result);
    ID3D11Texture2D* backBuffer = nullptr;
    ASSERT_EQ(S_OK, made.swapChain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&backBuffer)));
    const HRESULT viewed = made.device->CreateRenderTargetView(backBuffer, nullptr, &made.view);
    backBuffer->Release();
    ASSERT_EQ(S_OK, viewed);
}

enum class Step
{
    Clear,       // work for the GPU
    End,         // ends query `query`
    Flush,       // the context's Flush
    Present,     // the swap chain's Present
    PollNoFlush, // GetData with DONOTFLUSH on query `query`
    Poll,        // GetData that may flush, on query `query`
};

struct Row
{
    Step step;
    int query = 0;
    HRESULT expected = S_OK; // for the polls
};

// The rule, step by step: a query ended after the last flush point is not complete to a poll that may
// not flush, however long the GPU has had (the polls in a row below), and complete once a Flush, a
// Present or a poll that may flush has come after its End.
const Row kRows[] = {
    {Step::Clear},
    {Step::End, 0},
    {Step::PollNoFlush, 0, S_FALSE},
    {Step::Flush},
    {Step::PollNoFlush, 0, S_OK},
    {Step::End, 1}, // no work recorded since the flush
    {Step::PollNoFlush, 1, S_FALSE},
    {Step::PollNoFlush, 1, S_FALSE},
    {Step::Poll, 1, S_OK},
    {Step::Clear},
    {Step::End, 2},
    {Step::PollNoFlush, 2, S_FALSE},
    {Step::Present},
    {Step::PollNoFlush, 2, S_OK},
    {Step::End, 0}, // ended again: incomplete again
    {Step::PollNoFlush, 0, S_FALSE},
    {Step::Present},
    {Step::PollNoFlush, 0, S_OK},
    {Step::PollNoFlush, 1, S_OK},
};

std::vector<HRESULT> RunRows(Made& made)
{
    std::vector<HRESULT> answers;
    ID3D11Query* queries[3] = {};
    const D3D11_QUERY_DESC desc{D3D11_QUERY_EVENT, 0};
    for (ID3D11Query*& query : queries)
        EXPECT_EQ(S_OK, made.device->CreateQuery(&desc, &query));
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (const Row& row : kRows)
    {
        BOOL done = FALSE;
        switch (row.step)
        {
        case Step::Clear: made.context->ClearRenderTargetView(made.view, colour); break;
        case Step::End: made.context->End(queries[row.query]); break;
        case Step::Flush: made.context->Flush(); break;
        case Step::Present: EXPECT_EQ(S_OK, made.swapChain->Present(0, 0)); break;
        case Step::PollNoFlush:
            answers.push_back(
                made.context->GetData(queries[row.query], &done, sizeof(done), D3D11_ASYNC_GETDATA_DONOTFLUSH));
            break;
        case Step::Poll: answers.push_back(made.context->GetData(queries[row.query], &done, sizeof(done), 0)); break;
        }
    }
    for (ID3D11Query* query : queries)
        if (query)
            query->Release();
    return answers;
}

TEST(DeviceLockstep, QueryPollsAnswerAsOnTheRecordingDevice)
{
    std::vector<HRESULT> vulkan;
    {
        ASSERT_TRUE(UseTestRenderDevice("vulkan"));
        vkdev::SetRenderDeviceLockstep(true);
        Made made;
        MakeDevice(made);
        ASSERT_TRUE(made.view);
        vulkan = RunRows(made);
    }
    vkdev::SetRenderDeviceLockstep(false);
    const std::vector<std::string> layer = vkdev::TakeValidationMessages();
    EXPECT_TRUE(layer.empty()) << layer.size() << " validation messages, the first: " << layer.front();

    ASSERT_TRUE(UseTestRenderDevice("recording"));
    d3d11rec::ResetRecording();
    std::vector<HRESULT> recording;
    {
        Made made;
        MakeDevice(made);
        ASSERT_TRUE(made.view);
        recording = RunRows(made);
    }
    EXPECT_TRUE(d3d11rec::Messages().empty());

    std::vector<HRESULT> expected;
    for (const Row& row : kRows)
        if (row.step == Step::PollNoFlush || row.step == Step::Poll)
            expected.push_back(row.expected);
    EXPECT_EQ(expected, recording);
    EXPECT_EQ(expected, vulkan);
}
} // namespace
