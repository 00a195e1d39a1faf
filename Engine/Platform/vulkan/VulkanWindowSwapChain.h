#pragma once

// The DXGI factory and swap chains of a Vulkan device that presents to a window. A swap chain is
// the headless one (its back buffer an image of the device in the format asked, its presents
// counted, paced and dumped as on the recording device) wrapped so that each present also shows the
// back buffer in the window (Presenter), and a resize makes the window's swap chain again. A window
// shows one swap chain at a time, as DXGI allows one per window; the swap chain's release waits for
// the device and destroys the window's swap chain before the surface, which the core keeps until
// the device goes or the window is about to close (the swap chain lets go first; later presents
// show nothing).

#include "d3d11/recording/ComObject.h"
#include "vulkan/VulkanPresenter.h"

namespace vkdev
{
class WindowFactory final : public d3d11rec::ComObject<IDXGIFactory2>
{
public:
    // Makes its swap chains through `headless` (it keeps a reference of its own).
    WindowFactory(std::shared_ptr<Core> core, IDXGIFactory2* headless);
    ~WindowFactory() override;

    HRESULT GetParent(REFIID riid, void** parent) override;
    HRESULT MakeWindowAssociation(HWND window, UINT flags) override;
    HRESULT CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain) override;
    HRESULT CreateSwapChainForHwnd(IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                   const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullscreenDesc, IDXGIOutput* restrictToOutput,
                                   IDXGISwapChain1** swapChain) override;

private:
    // E_ACCESSDENIED while another swap chain shows in the window.
    HRESULT CheckWindowFree() const;
    // Wraps a headless swap chain just made (taking its reference).
    HRESULT Wrap(IDXGISwapChain* made, UINT bufferCount, IDXGISwapChain1** out);

    std::shared_ptr<Core> mCore;
    IDXGIFactory2* mHeadless;
};

class WindowSwapChain final : public d3d11rec::ComObject<IDXGISwapChain1>
{
public:
    // Takes the reference to `headless`; the window is the core's surface.
    WindowSwapChain(std::shared_ptr<Core> core, IDXGISwapChain1* headless, UINT bufferCount);
    ~WindowSwapChain() override;

    HRESULT GetParent(REFIID riid, void** parent) override;
    // The headless present (counts, pacing, dumps, the frame's work submitted), then the window's.
    HRESULT Present(UINT syncInterval, UINT flags) override;
    HRESULT GetBuffer(UINT buffer, REFIID riid, void** surface) override;
    // The headless resize, then the window's swap chain is made again at the window's size.
    HRESULT ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format, UINT flags) override;
    HRESULT GetContainingOutput(IDXGIOutput** output) override;
    HRESULT GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc) override;

private:
    std::shared_ptr<Core> mCore;
    IDXGISwapChain1* mHeadless;
    Presenter mPresenter;
};
} // namespace vkdev
