#include "vulkan/VulkanWindowSwapChain.h"

#include "vulkan/VulkanObjects.h"

#include <cstdio>
#include <new>

namespace vkdev
{
namespace
{
using Lock = std::lock_guard<CoreLock>;
} // namespace

WindowFactory::WindowFactory(std::shared_ptr<Core> core, IDXGIFactory2* headless)
    : mCore(std::move(core)), mHeadless(headless)
{
    mHeadless->AddRef();
}

WindowFactory::~WindowFactory()
{
    mHeadless->Release();
}

HRESULT WindowFactory::GetParent(REFIID riid, void** parent)
{
    return mHeadless->GetParent(riid, parent);
}

HRESULT WindowFactory::MakeWindowAssociation(HWND window, UINT flags)
{
    return mHeadless->MakeWindowAssociation(window, flags);
}

HRESULT WindowFactory::CheckWindowFree() const
{
    Lock guard(mCore->lock);
    if (!mCore->letGoOfSurface)
        return S_OK;
    std::fputs("engine: Vulkan device: the window already shows a swap chain\n", stderr);
    return E_ACCESSDENIED;
}

HRESULT WindowFactory::Wrap(IDXGISwapChain* made, UINT bufferCount, IDXGISwapChain1** out)
{
    IDXGISwapChain1* headless = nullptr;
    const HRESULT result = made->QueryInterface(IID_IDXGISwapChain1, reinterpret_cast<void**>(&headless));
    made->Release();
    if (FAILED(result))
        return result;
    WindowSwapChain* wrapped = new (std::nothrow) WindowSwapChain(mCore, headless, bufferCount);
    if (!wrapped)
    {
        headless->Release();
        return E_OUTOFMEMORY;
    }
    *out = wrapped;
    return S_OK;
}

HRESULT WindowFactory::CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain)
{
    if (!swapChain)
        return E_POINTER;
    *swapChain = nullptr;
    HRESULT result = CheckWindowFree();
    IDXGISwapChain* made = nullptr;
    if (SUCCEEDED(result))
        result = mHeadless->CreateSwapChain(device, desc, &made);
    if (FAILED(result) || !made)
        return FAILED(result) ? result : E_FAIL;
    IDXGISwapChain1* wrapped = nullptr;
    result = Wrap(made, desc->BufferCount, &wrapped);
    *swapChain = wrapped;
    return result;
}

HRESULT WindowFactory::CreateSwapChainForHwnd(IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                              const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullscreenDesc,
                                              IDXGIOutput* restrictToOutput, IDXGISwapChain1** swapChain)
{
    if (!swapChain)
        return E_POINTER;
    *swapChain = nullptr;
    HRESULT result = CheckWindowFree();
    IDXGISwapChain1* made = nullptr;
    if (SUCCEEDED(result))
        result = mHeadless->CreateSwapChainForHwnd(device, window, desc, fullscreenDesc, restrictToOutput, &made);
    if (FAILED(result) || !made)
        return FAILED(result) ? result : E_FAIL;
    return Wrap(made, desc->BufferCount, swapChain);
}

WindowSwapChain::WindowSwapChain(std::shared_ptr<Core> core, IDXGISwapChain1* headless, UINT bufferCount)
    : mCore(std::move(core)), mHeadless(headless), mPresenter(mCore, bufferCount)
{
}

WindowSwapChain::~WindowSwapChain()
{
    // The presenter, destroyed next, waits for the device before its swap chain goes.
    mHeadless->Release();
}

HRESULT WindowSwapChain::GetParent(REFIID riid, void** parent)
{
    return mHeadless->GetParent(riid, parent);
}

HRESULT WindowSwapChain::Present(UINT syncInterval, UINT flags)
{
    const HRESULT result = mHeadless->Present(syncInterval, flags);
    if (FAILED(result))
        return result;
    ID3D11Texture2D* buffer = nullptr;
    if (FAILED(mHeadless->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&buffer))) || !buffer)
        return result;
    Resource* resource = AsResource(buffer);
    ZeroIfPending(resource);
    const HRESULT shown = resource ? mPresenter.Show(*resource) : S_OK;
    buffer->Release();
    return FAILED(shown) ? shown : result;
}

HRESULT WindowSwapChain::GetBuffer(UINT buffer, REFIID riid, void** surface)
{
    return mHeadless->GetBuffer(buffer, riid, surface);
}

HRESULT WindowSwapChain::ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format, UINT flags)
{
    const HRESULT result = mHeadless->ResizeBuffers(bufferCount, width, height, format, flags);
    if (SUCCEEDED(result))
        mPresenter.Remake();
    return result;
}

HRESULT WindowSwapChain::GetContainingOutput(IDXGIOutput** output)
{
    return mHeadless->GetContainingOutput(output);
}

HRESULT WindowSwapChain::GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc)
{
    return mHeadless->GetDesc1(desc);
}
} // namespace vkdev
