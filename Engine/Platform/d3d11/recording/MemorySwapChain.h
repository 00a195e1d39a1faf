#pragma once

// The DXGI side of the recording device: the adapter's factory, the swap chain it makes over a
// window and the one virtual output (monitor) that shows it. The output offers 1280 x 720 and
// 1920 x 1080, the latter at 60 and 144 Hz; its 60 Hz vertical blank paces presents with a sync
// interval when pacing is on (DXGISetVerticalBlankWait). The swap chain's buffer 0 is a render-target
// texture made through the device it was created with, so the recorder checks and counts its views.

#include "d3d11/recording/ComObject.h"

namespace d3d11rec
{
class MemoryFactory final : public ComObject<IDXGIFactory2>
{
public:
    HRESULT GetParent(REFIID, void** parent) override;
    HRESULT MakeWindowAssociation(HWND window, UINT flags) override;
    HRESULT CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain) override;
    HRESULT CreateSwapChainForHwnd(IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                   const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullscreenDesc, IDXGIOutput* restrictToOutput,
                                   IDXGISwapChain1** swapChain) override;
};

class MemoryOutput final : public ComObject<IDXGIOutput>
{
public:
    HRESULT GetParent(REFIID, void** parent) override;
    HRESULT GetDisplayModeList(DXGI_FORMAT format, UINT flags, UINT* count, DXGI_MODE_DESC* modes) override;
};

class MemorySwapChain final : public ComObject<IDXGISwapChain1>
{
public:
    MemorySwapChain(ID3D11Device* device, const DXGI_SWAP_CHAIN_DESC1& desc);
    ~MemorySwapChain() override;
    // Makes buffer 0; false when the device refuses it.
    bool MakeBuffer();

    HRESULT GetParent(REFIID, void** parent) override;
    HRESULT Present(UINT syncInterval, UINT flags) override;
    HRESULT GetBuffer(UINT buffer, REFIID riid, void** surface) override;
    HRESULT ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format, UINT flags) override;
    HRESULT GetContainingOutput(IDXGIOutput** output) override;
    HRESULT GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc) override;

private:
    ID3D11Device* mDevice;
    DXGI_SWAP_CHAIN_DESC1 mDesc;
    ID3D11Texture2D* mBuffer = nullptr;
};
} // namespace d3d11rec
