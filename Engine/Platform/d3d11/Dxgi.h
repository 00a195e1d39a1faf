#pragma once

// The DXGI subset the render device uses: adapters and their descriptions, and the DXGI face of a
// Direct3D device, through which the device's adapter is found.

#include "d3d11/D3DCommon.h"
#include "d3d11/DxgiFormat.h"

#include <cstddef>

constexpr HRESULT DXGI_ERROR_NOT_FOUND = static_cast<HRESULT>(0x887A0002u);
constexpr HRESULT DXGI_ERROR_UNSUPPORTED = static_cast<HRESULT>(0x887A0004u);
constexpr HRESULT DXGI_ERROR_DEVICE_REMOVED = static_cast<HRESULT>(0x887A0005u);
constexpr HRESULT DXGI_ERROR_WAS_STILL_DRAWING = static_cast<HRESULT>(0x887A000Au);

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

extern const IID IID_IDXGIObject;
extern const IID IID_IDXGIAdapter;
extern const IID IID_IDXGIAdapter1;
extern const IID IID_IDXGIDevice;
extern const IID IID_IDXGIDevice1;
