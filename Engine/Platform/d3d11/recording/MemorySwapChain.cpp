#include "d3d11/recording/MemorySwapChain.h"

// The swap chain's presents drive the GPU timeline of the test control.
#define ENGINE_D3D11_RECORDING_CONTROL 1
#include "d3d11/recording/RecordingControl.h"

#include "d3d11/DeviceChoice.h"
#include "d3d11/recording/DeviceLog.h"
#include "d3d11/recording/Recorder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>

namespace d3d11rec
{
namespace
{
constexpr DXGI_MODE_DESC kOutputModes[] = {
    {1280,
     720,
     {60, 1},
     DXGI_FORMAT_B8G8R8A8_UNORM,
     DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
     DXGI_MODE_SCALING_UNSPECIFIED},
    {1920,
     1080,
     {60, 1},
     DXGI_FORMAT_B8G8R8A8_UNORM,
     DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
     DXGI_MODE_SCALING_UNSPECIFIED},
    {1920,
     1080,
     {144, 1},
     DXGI_FORMAT_B8G8R8A8_UNORM,
     DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
     DXGI_MODE_SCALING_UNSPECIFIED},
};
constexpr UINT kOutputModeCount = sizeof(kOutputModes) / sizeof(kOutputModes[0]);
constexpr double kVerticalBlankSeconds = 1.0 / 60.0;

std::atomic<bool> gWaitForVerticalBlank{false};

struct VerticalBlank
{
    std::mutex lock;
    std::chrono::steady_clock::time_point last{};
};

VerticalBlank& GetVerticalBlank()
{
    static VerticalBlank sBlank;
    return sBlank;
}

// Waits for the next vertical blank of the 60 Hz output after the last present's.
void WaitForVerticalBlank()
{
    VerticalBlank& blank = GetVerticalBlank();
    std::lock_guard<std::mutex> guard(blank.lock);
    const auto due = blank.last + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(kVerticalBlankSeconds));
    if (std::chrono::steady_clock::now() < due)
        std::this_thread::sleep_until(due);
    blank.last = std::chrono::steady_clock::now();
}

// Lists or forgets a swap chain buffer (its views may take the sRGB member of its format).
void NoteBuffer(const void* buffer, bool live)
{
    if (!buffer)
        return;
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    auto& buffers = state.swapChainBuffers;
    buffers.erase(std::remove(buffers.begin(), buffers.end(), buffer), buffers.end());
    if (live)
        buffers.push_back(buffer);
}

// The injected present failure, if one is left.
HRESULT TakePresentFailure()
{
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.injection.presentFailures == 0)
        return S_OK;
    --state.injection.presentFailures;
    return state.injection.presentResult;
}
} // namespace

HRESULT MemoryFactory::GetParent(REFIID, void** parent)
{
    if (parent)
        *parent = nullptr;
    return E_NOINTERFACE;
}

HRESULT MemoryFactory::MakeWindowAssociation(HWND, UINT)
{
    LogCall("MakeWindowAssociation");
    return S_OK;
}

HRESULT MemoryFactory::CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain)
{
    if (!desc)
        return E_INVALIDARG;
    DXGI_SWAP_CHAIN_DESC1 desc1{};
    desc1.Width = desc->BufferDesc.Width;
    desc1.Height = desc->BufferDesc.Height;
    desc1.Format = desc->BufferDesc.Format;
    desc1.SampleDesc = desc->SampleDesc;
    desc1.BufferUsage = desc->BufferUsage;
    desc1.BufferCount = desc->BufferCount;
    desc1.SwapEffect = desc->SwapEffect;
    IDXGISwapChain1* made = nullptr;
    HRESULT result = CreateSwapChainForHwnd(device, desc->OutputWindow, &desc1, nullptr, nullptr, &made);
    if (swapChain)
        *swapChain = made;
    else if (made)
        made->Release();
    return result;
}

HRESULT MemoryFactory::CreateSwapChainForHwnd(IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                              const DXGI_SWAP_CHAIN_FULLSCREEN_DESC*, IDXGIOutput*,
                                              IDXGISwapChain1** swapChain)
{
    LogCall("CreateSwapChainForHwnd", {static_cast<uint64_t>(window)});
    if (!swapChain)
        return E_POINTER;
    *swapChain = nullptr;
    if (!device || !desc || window == 0 || desc->BufferCount < 2 || desc->SampleDesc.Count != 1)
        return E_INVALIDARG;
    ID3D11Device* d3dDevice = nullptr;
    if (device->QueryInterface(IID_ID3D11Device, reinterpret_cast<void**>(&d3dDevice)) != S_OK)
        return E_INVALIDARG;
    MemorySwapChain* made = new (std::nothrow) MemorySwapChain(d3dDevice, *desc);
    d3dDevice->Release();
    if (!made)
        return E_OUTOFMEMORY;
    if (!made->MakeBuffer())
    {
        made->Release();
        return E_OUTOFMEMORY;
    }
    *swapChain = made;
    return S_OK;
}

HRESULT MemoryOutput::GetParent(REFIID, void** parent)
{
    if (parent)
        *parent = nullptr;
    return E_NOINTERFACE;
}

HRESULT MemoryOutput::GetDisplayModeList(DXGI_FORMAT format, UINT, UINT* count, DXGI_MODE_DESC* modes)
{
    if (!count)
        return E_INVALIDARG;
    const UINT available = format == DXGI_FORMAT_B8G8R8A8_UNORM ? kOutputModeCount : 0;
    if (!modes)
    {
        *count = available;
        return S_OK;
    }
    const UINT given = *count < available ? *count : available;
    for (UINT i = 0; i < given; ++i)
        modes[i] = kOutputModes[i];
    *count = given;
    return given < available ? DXGI_ERROR_MORE_DATA : S_OK;
}

MemorySwapChain::MemorySwapChain(ID3D11Device* device, const DXGI_SWAP_CHAIN_DESC1& desc) : mDevice(device), mDesc(desc)
{
    mDevice->AddRef();
}

MemorySwapChain::~MemorySwapChain()
{
    NoteBuffer(static_cast<ID3D11Resource*>(mBuffer), false);
    if (mBuffer)
        mBuffer->Release();
    mDevice->Release();
}

bool MemorySwapChain::MakeBuffer()
{
    NoteBuffer(static_cast<ID3D11Resource*>(mBuffer), false);
    if (mBuffer)
        mBuffer->Release();
    mBuffer = nullptr;
    D3D11_TEXTURE2D_DESC texture{};
    texture.Width = mDesc.Width > 0 ? mDesc.Width : 1;
    texture.Height = mDesc.Height > 0 ? mDesc.Height : 1;
    texture.MipLevels = 1;
    texture.ArraySize = 1;
    texture.Format = mDesc.Format;
    texture.SampleDesc.Count = 1;
    texture.Usage = D3D11_USAGE_DEFAULT;
    texture.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    if (mDevice->CreateTexture2D(&texture, nullptr, &mBuffer) != S_OK)
        return false;
    NoteBuffer(static_cast<ID3D11Resource*>(mBuffer), true);
    return true;
}

HRESULT MemorySwapChain::GetParent(REFIID, void** parent)
{
    if (parent)
        *parent = nullptr;
    return E_NOINTERFACE;
}

HRESULT MemorySwapChain::Present(UINT syncInterval, UINT)
{
    LogCall("Present", {syncInterval});
    const HRESULT failure = TakePresentFailure();
    if (failure != S_OK)
        return failure;
    if (syncInterval > 0 && gWaitForVerticalBlank.load(std::memory_order_relaxed))
        for (UINT i = 0; i < syncInterval; ++i)
            WaitForVerticalBlank();
    const d3d11choice::Implementation& implementation = d3d11choice::CurrentImplementation();
    if (implementation.present)
    {
        const HRESULT presented = implementation.present(mBuffer);
        if (FAILED(presented))
            return presented;
    }
    NotePresent();
    DeviceLogPresent();
    d3d11choice::NotePresentForDumps(mBuffer);
    return S_OK;
}

HRESULT MemorySwapChain::GetBuffer(UINT buffer, REFIID riid, void** surface)
{
    if (!surface)
        return E_POINTER;
    *surface = nullptr;
    if (buffer != 0 || !mBuffer)
        return E_INVALIDARG;
    return mBuffer->QueryInterface(riid, surface);
}

HRESULT MemorySwapChain::ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format, UINT)
{
    LogCall("ResizeBuffers", {bufferCount, width, height});
    // Every reference to the buffer but the swap chain's own must be gone.
    if (mBuffer)
    {
        mBuffer->AddRef();
        if (mBuffer->Release() > 1)
            return E_INVALIDARG;
    }
    if (bufferCount != 0)
        mDesc.BufferCount = bufferCount;
    if (format != DXGI_FORMAT_UNKNOWN)
        mDesc.Format = format;
    mDesc.Width = width;
    mDesc.Height = height;
    return MakeBuffer() ? S_OK : E_OUTOFMEMORY;
}

HRESULT MemorySwapChain::GetContainingOutput(IDXGIOutput** output)
{
    if (!output)
        return E_POINTER;
    *output = new (std::nothrow) MemoryOutput;
    return *output ? S_OK : E_OUTOFMEMORY;
}

HRESULT MemorySwapChain::GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc)
{
    if (!desc)
        return E_INVALIDARG;
    *desc = mDesc;
    return S_OK;
}
} // namespace d3d11rec

void DXGISetVerticalBlankWait(bool wait)
{
    d3d11rec::gWaitForVerticalBlank.store(wait, std::memory_order_relaxed);
}
