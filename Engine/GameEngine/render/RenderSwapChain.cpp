// The swap chain over the game window: its two textures (buffer 0 and a depth texture of its size),
// resizing, presenting, the display modes of its output, and the device settings that create or
// resize it.

#include "containers/DCArray.h"
#include "core/math/Vector2.h"
#include "core/text/String.h"
#include "core/text/Utf16Text.h"
#include "core/thread/ScopedLock.h"
#include "d3d11/D3D11.h"
#include "d3d11/Dxgi.h"
#include "os/CriticalSection.h"
#include "properties/GlobalPrefs.h"
#include "render/GFXPlatform.h"
#include "render/QXRenderResource.h"
#include "render/QXTexture.h"
#include "render/RenderDeviceCreation.h"
#include "render/RenderSwapChainShared.h"
#include "render/RenderThread.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "window/WindowSystem.h"

#include <atomic>
#include <cmath>
#include <new>

namespace
{
constexpr UINT kSyncInterval = 1;
constexpr UINT kBufferCount = 2;
// The depth texture's surface format.
constexpr int32_t kDepthSurfaceFormat = eSurface_DepthStencil32;

struct SwapChainState
{
    CriticalSection& lock = GetSwapChainLock();
    IDXGISwapChain* swapChain = nullptr;
    std::atomic<uintptr_t> window{0};
    int32_t width = 1920;
    int32_t height = 1080;
    QXTexture* backBuffer = nullptr;
    QXTexture* depth = nullptr;
    std::atomic<int64_t> presents{0};
    String adapterDescription;
    bool failSettings = false;
};

SwapChainState& SwapChain()
{
    static SwapChainState sState;
    return sState;
}

template <class T>
void DropReference(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

QXTexture_DX11* AsDeviceTexture(QXTexture* texture)
{
    return texture;
}

// The swap chain's textures become the back buffer's (none: nothing binds).
void PublishTextures(SwapChainState& state)
{
    RenderDevice::SetDeviceTextureResolver(&AsDeviceTexture);
    RenderDevice::SetBackBufferTextures(state.backBuffer, state.depth);
}

void DeleteTextures(SwapChainState& state)
{
    RenderDevice::SetBackBufferTextures(nullptr, nullptr);
    delete state.backBuffer;
    delete state.depth;
    state.backBuffer = nullptr;
    state.depth = nullptr;
}

// Wraps buffer 0 and makes the depth texture of the swap chain size.
void WrapBuffers(SwapChainState& state, ID3D11Texture2D* buffer)
{
    state.backBuffer = new (std::nothrow) QXTexture;
    if (state.backBuffer != nullptr)
        state.backBuffer->SetFromD3DTexture(buffer);
    state.depth = new (std::nothrow) QXTexture;
    if (state.depth != nullptr)
        state.depth->CreateRenderTarget(static_cast<uint32_t>(state.width), static_cast<uint32_t>(state.height),
                                        kDepthSurfaceFormat, false);
    PublishTextures(state);
}

ID3D11Texture2D* GetBuffer0(IDXGISwapChain* swapChain)
{
    ID3D11Texture2D* buffer = nullptr;
    if (swapChain == nullptr || FAILED(swapChain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&buffer))))
        return nullptr;
    return buffer;
}

// Reads a window preference of its own type; a missing key or another type leaves the value.
template <class T>
void ReadPreference(PropertySet& prefs, const char* key, T& value)
{
    if (const T* stored = prefs.GetKeyValue<T>(Symbol(key)))
        value = *stored;
}

// A zero dimension asks for the window's own size, as the swap chain takes it: the display's in
// fullscreen, the client area's when windowed.
void ResolveWantedSize(int32_t& width, int32_t& height)
{
    if (width > 0 && height > 0)
        return;
    WindowSystem& system = GetWindowSystem();
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    if (RenderDevice::IsWindowed())
        system.GetClientSize(clientWidth, clientHeight);
    else
    {
        WindowRect display;
        system.GetDisplayBounds(display);
        clientWidth = display.right - display.left;
        clientHeight = display.bottom - display.top;
    }
    if (width <= 0)
        width = clientWidth > 0 ? clientWidth : 1;
    if (height <= 0)
        height = clientHeight > 0 ? clientHeight : 1;
}
} // namespace

CriticalSection& GetSwapChainLock()
{
    static CriticalSection sLock;
    return sLock;
}

int32_t SwapChainExtent(float value)
{
    constexpr float kLargestExtent = 16384.0f;
    if (!std::isfinite(value) || value < 1.0f || value > kLargestExtent)
        return 0;
    return static_cast<int32_t>(value);
}

void RenderDevice::SetGameWindow(uintptr_t window)
{
    SwapChain().window.store(window, std::memory_order_release);
}

uintptr_t RenderDevice::GetGameWindow()
{
    return SwapChain().window.load(std::memory_order_acquire);
}

bool RenderDevice::CreateSwapChain()
{
    SwapChainState& state = SwapChain();
    ScopedLock guard(&state.lock);
    if (state.swapChain != nullptr)
        return true;
    ID3D11Device1* device = GetDevice();
    if (device == nullptr)
        return true;
    QXRenderResource::Release(state.backBuffer);
    QXRenderResource::Release(state.depth);
    state.backBuffer = nullptr;
    state.depth = nullptr;
    RenderDevice::SetBackBufferTextures(nullptr, nullptr);

    IDXGIDevice1* dxgiDevice = nullptr;
    IDXGIAdapter* adapter = nullptr;
    IDXGIFactory2* factory2 = nullptr;
    IDXGIFactory* factory = nullptr;
    if (SUCCEEDED(device->QueryInterface(IID_IDXGIDevice1, reinterpret_cast<void**>(&dxgiDevice))) &&
        SUCCEEDED(dxgiDevice->GetAdapter(&adapter)))
    {
        if (FAILED(adapter->GetParent(IID_IDXGIFactory2, reinterpret_cast<void**>(&factory2))))
            adapter->GetParent(IID_IDXGIFactory, reinterpret_cast<void**>(&factory));
    }
    const HWND window = GetGameWindow();
    if (factory2 != nullptr)
    {
        DXGI_SWAP_CHAIN_DESC1 desc{};
        desc.Width = static_cast<UINT>(state.width);
        desc.Height = static_cast<UINT>(state.height);
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc = {1, 0};
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        desc.BufferCount = kBufferCount;
        desc.Scaling = DXGI_SCALING_STRETCH;
        desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL;
        desc.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
        IDXGISwapChain1* made = nullptr;
        // The result is not checked: a failure leaves no swap chain, and the next call tries again.
        factory2->CreateSwapChainForHwnd(device, window, &desc, nullptr, nullptr, &made);
        if (made != nullptr)
        {
            DropReference(state.swapChain);
            state.swapChain = made;
        }
        factory2->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER);
    }
    else if (factory != nullptr)
    {
        DXGI_SWAP_CHAIN_DESC desc{};
        desc.BufferDesc.Width = static_cast<UINT>(state.width);
        desc.BufferDesc.Height = static_cast<UINT>(state.height);
        desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.BufferDesc.RefreshRate = {0, 0};
        desc.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
        desc.BufferDesc.Scaling = DXGI_MODE_SCALING_STRETCHED;
        desc.SampleDesc = {1, 0};
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        desc.BufferCount = kBufferCount;
        desc.OutputWindow = window;
        desc.Windowed = 1;
        desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
        IDXGISwapChain* made = nullptr;
        factory->CreateSwapChain(device, &desc, &made);
        if (made != nullptr)
        {
            DropReference(state.swapChain);
            state.swapChain = made;
        }
        factory->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER);
    }

    // The adapter's description; on failure the old text stays.
    if (adapter != nullptr)
    {
        DXGI_ADAPTER_DESC desc{};
        if (SUCCEEDED(adapter->GetDesc(&desc)))
            state.adapterDescription =
                Utf8FromUtf16(desc.Description, sizeof(desc.Description) / sizeof(desc.Description[0]));
    }

    if (ID3D11Texture2D* buffer = GetBuffer0(state.swapChain))
    {
        if (GetGFXPlatformContext() == nullptr)
            CreateGFXPlatformContext();
        WrapBuffers(state, buffer);
        for (int32_t bit : {2, 1, 0, 5, 6, 13, 8, 9, 17, 18, 19, 20, 7})
            SetPlatformFeature(bit);
        buffer->Release();
    }
    DropReference(factory2);
    DropReference(factory);
    DropReference(adapter);
    DropReference(dxgiDevice);
    return true;
}

bool RenderDevice::HasSwapChain()
{
    SwapChainState& state = SwapChain();
    ScopedLock guard(&state.lock);
    return state.swapChain != nullptr;
}

void RenderDevice::AfterSwapChainCreated()
{
    int32_t width = 0;
    int32_t height = 0;
    GetSwapChainSize(width, height);
    SetBackBufferSize(width, height);
    ResetCurrentViewport();
}

void RenderDevice::ResizeSwapChain(int32_t width, int32_t height)
{
    SwapChainState& state = SwapChain();
    ScopedLock guard(&state.lock);
    if (state.swapChain != nullptr && (width != state.width || height != state.height))
    {
        RenderThread::LockDevice();
        if (ID3D11DeviceContext1* context = GetContext())
        {
            // The bound views hold the buffer: they go before the buffers can be resized. The
            // platform context's caches then describe nothing that is bound, so they go too: a
            // program or view they still named would never be bound again.
            ReleaseBoundTargets();
            context->ClearState();
            if (GFXPlatformContext_DX11* platform = GetGFXPlatformContext())
                platform->ForgetBindings();
        }
        DeleteTextures(state);
        // Kept as it is: a refused resize keeps the old buffers, wrapped again below.
        state.swapChain->ResizeBuffers(0, static_cast<UINT>(width), static_cast<UINT>(height), DXGI_FORMAT_UNKNOWN, 0);
        ID3D11Texture2D* buffer = GetBuffer0(state.swapChain);
        state.width = width;
        state.height = height;
        WrapBuffers(state, buffer);
        RenderThread::UnlockDevice();
        if (buffer != nullptr)
            buffer->Release();
    }
    state.width = width;
    state.height = height;
    SetBackBufferSize(width, height);
}

void RenderDevice::GetSwapChainSize(int32_t& width, int32_t& height)
{
    SwapChainState& state = SwapChain();
    ScopedLock guard(&state.lock);
    width = state.width;
    height = state.height;
}

void RenderDevice::SetSwapChainSize(int32_t width, int32_t height)
{
    SwapChainState& state = SwapChain();
    ScopedLock guard(&state.lock);
    state.width = width;
    state.height = height;
}

bool RenderDevice::ReleaseSwapChain()
{
    SwapChainState& state = SwapChain();
    {
        ScopedLock guard(&state.lock);
        ReleaseBoundTargets();
        DeleteTextures(state);
        DropReference(state.swapChain);
    }
    // The device and its context go with the swap chain; the context is cleared and flushed first.
    if (ID3D11DeviceContext1* context = GetContext())
    {
        context->ClearState();
        context->Flush();
    }
    ReleaseRenderDevice();
    return true;
}

void RenderDevice::Present()
{
    SwapChainState& state = SwapChain();
    ScopedLock guard(&state.lock);
    if (state.swapChain == nullptr)
        return;
    const HRESULT result = state.swapChain->Present(kSyncInterval, 0);
    if (result == DXGI_ERROR_DEVICE_REMOVED || result == DXGI_ERROR_DEVICE_RESET)
    {
        SetDeviceSettingsDirty(true);
        return;
    }
    if (SUCCEEDED(result))
        state.presents.fetch_add(1, std::memory_order_acq_rel);
}

int64_t RenderDevice::GetPresentCount()
{
    return SwapChain().presents.load(std::memory_order_acquire);
}

void RenderDevice::ReapplySettings()
{
    if (!AreDeviceSettingsDirty())
        return;
    // The device stays with the game side until the next submitted frame hands it back.
    RenderThread::LockDevice();
    ApplyDeviceSettings(GetGameWindow());
}

String RenderDevice::GetAdapterDescription()
{
    SwapChainState& state = SwapChain();
    ScopedLock guard(&state.lock);
    return state.adapterDescription;
}

void RenderDevice::GetDisplayModes(DCArray<Vector2>& list)
{
    SwapChainState& state = SwapChain();
    ScopedLock guard(&state.lock);
    IDXGIOutput* output = nullptr;
    if (state.swapChain == nullptr || FAILED(state.swapChain->GetContainingOutput(&output)) || output == nullptr)
        return;
    DCArray<DXGI_MODE_DESC> modes;
    UINT count = 0;
    HRESULT result = S_OK;
    do
    {
        result = output->GetDisplayModeList(DXGI_FORMAT_B8G8R8A8_UNORM, 0, &count, nullptr);
        if (FAILED(result))
            break;
        modes.Truncate(0);
        for (UINT i = 0; i < count; ++i)
            if (modes.AddDefault() == nullptr)
                break;
        if (static_cast<UINT>(modes.GetSize()) < count)
        {
            result = E_OUTOFMEMORY;
            break;
        }
        result = output->GetDisplayModeList(DXGI_FORMAT_B8G8R8A8_UNORM, 0, &count, count > 0 ? &modes[0] : nullptr);
    } while (result == DXGI_ERROR_MORE_DATA);
    if (SUCCEEDED(result))
    {
        for (UINT i = 0; i < count; ++i)
        {
            const Vector2 size(static_cast<float>(modes[static_cast<int32_t>(i)].Width),
                               static_cast<float>(modes[static_cast<int32_t>(i)].Height));
            bool known = false;
            for (int32_t j = 0; j < list.GetSize() && !known; ++j)
            {
                const float dx = list[j].x - size.x;
                const float dy = list[j].y - size.y;
                known = dx * dx + dy * dy < 1e-6f;
            }
            if (!known)
                list.Push(size);
        }
    }
    output->Release();
}

void RenderDevice::SetFailDeviceSettings(bool fail)
{
    SwapChain().failSettings = fail;
}

bool RenderDevice::ApplyDeviceSettings(uintptr_t window)
{
    SetDeviceSettingsDirty(false);
    ReleaseBoundTargets();
    PropertySet* prefs = GetGlobalPrefs().GetObject();
    if (prefs != nullptr)
    {
        Vector2 windowSize = GetWindowSize();
        Vector2 fullscreenSize = GetFullscreenSize();
        bool windowed = IsWindowed();
        ReadPreference(*prefs, "Window Size", windowSize);
        ReadPreference(*prefs, "Fullscreen Size", fullscreenSize);
        ReadPreference(*prefs, "Windowed", windowed);
        SetWindowModeValues(windowed, windowSize, fullscreenSize);
    }
    const Vector2 wanted = IsWindowed() ? GetWindowSize() : GetFullscreenSize();
    int32_t width = SwapChainExtent(wanted.x);
    int32_t height = SwapChainExtent(wanted.y);
    ResolveWantedSize(width, height);
    if (GetDevice() != nullptr && HasSwapChain())
    {
        ResizeSwapChain(width, height);
        return true;
    }
    SetGameWindow(window);
    SetSwapChainSize(width, height);
    // The graphics platform context comes right after the device, before the swap chain.
    bool created = !SwapChain().failSettings && window != 0 && CreateRenderDevice() && StartGFXPlatform();
    if (created)
    {
        CreateSwapChain();
        created = HasSwapChain();
    }
    if (created)
        AfterSwapChainCreated();
    if (prefs != nullptr)
        InstallSettingCallbacks(*prefs);
    SetBackBufferSize(width, height);
    return created;
}
