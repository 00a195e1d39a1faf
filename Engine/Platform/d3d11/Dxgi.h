#pragma once

// The DXGI subset the render device uses: adapters and their descriptions, the DXGI face of a
// Direct3D device, through which the device's adapter is found, the adapter's factory, the swap
// chain over the game window and the output (monitor) that shows it.

#include "d3d11/D3DCommon.h"
#include "d3d11/DxgiFormat.h"

#include <cstddef>

constexpr HRESULT DXGI_ERROR_NOT_FOUND = static_cast<HRESULT>(0x887A0002u);
constexpr HRESULT DXGI_ERROR_UNSUPPORTED = static_cast<HRESULT>(0x887A0004u);
constexpr HRESULT DXGI_ERROR_DEVICE_REMOVED = static_cast<HRESULT>(0x887A0005u);
constexpr HRESULT DXGI_ERROR_WAS_STILL_DRAWING = static_cast<HRESULT>(0x887A000Au);
constexpr HRESULT DXGI_ERROR_MORE_DATA = static_cast<HRESULT>(0x887A0003u);
constexpr HRESULT DXGI_ERROR_DEVICE_RESET = static_cast<HRESULT>(0x887A0007u);

// A window handle: the number the game window gives itself.
using HWND = uintptr_t;

constexpr UINT DXGI_USAGE_RENDER_TARGET_OUTPUT = 0x20;
constexpr UINT DXGI_MWA_NO_ALT_ENTER = 0x2;

enum DXGI_SCALING : uint32_t
{
    DXGI_SCALING_STRETCH = 0,
    DXGI_SCALING_NONE = 1,
};

enum DXGI_MODE_SCALING : uint32_t
{
    DXGI_MODE_SCALING_UNSPECIFIED = 0,
    DXGI_MODE_SCALING_CENTERED = 1,
    DXGI_MODE_SCALING_STRETCHED = 2,
};

enum DXGI_MODE_SCANLINE_ORDER : uint32_t
{
    DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED = 0,
};

enum DXGI_SWAP_EFFECT : uint32_t
{
    DXGI_SWAP_EFFECT_DISCARD = 0,
    DXGI_SWAP_EFFECT_SEQUENTIAL = 1,
    DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL = 3,
};

enum DXGI_ALPHA_MODE : uint32_t
{
    DXGI_ALPHA_MODE_UNSPECIFIED = 0,
};

struct DXGI_RATIONAL
{
    UINT Numerator;
    UINT Denominator;
};

struct DXGI_MODE_DESC
{
    UINT Width;
    UINT Height;
    DXGI_RATIONAL RefreshRate;
    DXGI_FORMAT Format;
    DXGI_MODE_SCANLINE_ORDER ScanlineOrdering;
    DXGI_MODE_SCALING Scaling;
};

struct DXGI_SWAP_CHAIN_DESC
{
    DXGI_MODE_DESC BufferDesc;
    DXGI_SAMPLE_DESC SampleDesc;
    UINT BufferUsage;
    UINT BufferCount;
    HWND OutputWindow;
    BOOL Windowed;
    DXGI_SWAP_EFFECT SwapEffect;
    UINT Flags;
};

struct DXGI_SWAP_CHAIN_DESC1
{
    UINT Width;
    UINT Height;
    DXGI_FORMAT Format;
    BOOL Stereo;
    DXGI_SAMPLE_DESC SampleDesc;
    UINT BufferUsage;
    UINT BufferCount;
    DXGI_SCALING Scaling;
    DXGI_SWAP_EFFECT SwapEffect;
    DXGI_ALPHA_MODE AlphaMode;
    UINT Flags;
};

struct DXGI_SWAP_CHAIN_FULLSCREEN_DESC
{
    DXGI_RATIONAL RefreshRate;
    DXGI_MODE_SCANLINE_ORDER ScanlineOrdering;
    DXGI_MODE_SCALING Scaling;
    BOOL Windowed;
};

enum DXGI_ADAPTER_FLAG : uint32_t
{
    DXGI_ADAPTER_FLAG_NONE = 0,
    DXGI_ADAPTER_FLAG_REMOTE = 1,
    DXGI_ADAPTER_FLAG_SOFTWARE = 2,
};

struct LUID
{
    uint32_t LowPart;
    int32_t HighPart;
};

struct DXGI_ADAPTER_DESC
{
    char16_t Description[128];
    UINT VendorId;
    UINT DeviceId;
    UINT SubSysId;
    UINT Revision;
    SIZE_T DedicatedVideoMemory;
    SIZE_T DedicatedSystemMemory;
    SIZE_T SharedSystemMemory;
    LUID AdapterLuid;
};

struct DXGI_ADAPTER_DESC1
{
    char16_t Description[128];
    UINT VendorId;
    UINT DeviceId;
    UINT SubSysId;
    UINT Revision;
    SIZE_T DedicatedVideoMemory;
    SIZE_T DedicatedSystemMemory;
    SIZE_T SharedSystemMemory;
    LUID AdapterLuid;
    UINT Flags;
};

// Every DXGI object: private data (an interface kept until the object goes, then released) and
// its parent.
struct IDXGIObject : IUnknown
{
    virtual HRESULT SetPrivateDataInterface(REFGUID name, const IUnknown* data) = 0;
    virtual HRESULT GetParent(REFIID riid, void** parent) = 0;
};

struct IDXGIAdapter : IDXGIObject
{
    virtual HRESULT GetDesc(DXGI_ADAPTER_DESC* desc) = 0;
};

struct IDXGIAdapter1 : IDXGIAdapter
{
    virtual HRESULT GetDesc1(DXGI_ADAPTER_DESC1* desc) = 0;
};

// The DXGI face of a Direct3D device: GetParent and GetAdapter give its adapter.
struct IDXGIDevice : IDXGIObject
{
    virtual HRESULT GetAdapter(IDXGIAdapter** adapter) = 0;
};

struct IDXGIDevice1 : IDXGIDevice
{
    virtual HRESULT SetMaximumFrameLatency(UINT maxLatency) = 0;
    virtual HRESULT GetMaximumFrameLatency(UINT* maxLatency) = 0;
};

// A monitor: the display modes it offers in a format (count first with a null list; a list too
// short answers DXGI_ERROR_MORE_DATA).
struct IDXGIOutput : IDXGIObject
{
    virtual HRESULT GetDisplayModeList(DXGI_FORMAT format, UINT flags, UINT* count, DXGI_MODE_DESC* modes) = 0;
};

struct IDXGISwapChain : IDXGIObject
{
    virtual HRESULT Present(UINT syncInterval, UINT flags) = 0;
    virtual HRESULT GetBuffer(UINT buffer, REFIID riid, void** surface) = 0;
    virtual HRESULT ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format, UINT flags) = 0;
    virtual HRESULT GetContainingOutput(IDXGIOutput** output) = 0;
};

struct IDXGISwapChain1 : IDXGISwapChain
{
    virtual HRESULT GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc) = 0;
};

struct IDXGIFactory : IDXGIObject
{
    virtual HRESULT MakeWindowAssociation(HWND window, UINT flags) = 0;
    virtual HRESULT CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain) = 0;
};

struct IDXGIFactory2 : IDXGIFactory
{
    virtual HRESULT CreateSwapChainForHwnd(IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                           const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullscreenDesc,
                                           IDXGIOutput* restrictToOutput, IDXGISwapChain1** swapChain) = 0;
};

// Whether presents with a sync interval wait for the vertical blank of the output (60 Hz), so a
// game presents no faster than the monitor shows. Off (the default): presents return at once, as
// tests and fixed-step runs want.
void DXGISetVerticalBlankWait(bool wait);

extern const IID IID_IDXGIObject;
extern const IID IID_IDXGIOutput;
extern const IID IID_IDXGISwapChain;
extern const IID IID_IDXGISwapChain1;
extern const IID IID_IDXGIFactory;
extern const IID IID_IDXGIFactory2;
extern const IID IID_IDXGIAdapter;
extern const IID IID_IDXGIAdapter1;
extern const IID IID_IDXGIDevice;
extern const IID IID_IDXGIDevice1;
