// Window modes: windowed is a bordered window whose client area is the window size, fullscreen a
// borderless window over the display. Switching keeps what the fullscreen styles replaced (the
// frame, the client area and the border) and gives it back exactly on the way to windowed. Main
// thread only (the window's thread); the style switches take the swap chain lock.

#include "core/math/Vector2.h"
#include "core/thread/ScopedLock.h"
#include "os/CriticalSection.h"
#include "properties/GlobalPrefs.h"
#include "render/RenderSwapChainShared.h"
#include "render/config/RenderDevice.h"
#include "window/WindowSystem.h"

#include <atomic>

namespace
{
constexpr float kSizeChangeThreshold = 1e-6f;
// Frame corrections a windowed restore tries before it keeps what it has.
constexpr int32_t kClientSizeTries = 4;

struct WindowModes
{
    std::atomic<bool> windowed{false};
    Vector2 windowSize{800.0f, 450.0f};
    Vector2 fullscreenSize{0.0f, 0.0f};
    // Saved when fullscreen styles are applied; all zero while windowed styles are in force.
    WindowRect savedClient;
    WindowRect savedFrame;
    bool savedBordered = false;
    int32_t styleChanges = 0;
    bool inSetWindowed = false;
    bool inApplyWindowed = false;
    bool inSetWindowSize = false;
    bool inSetFullscreenSize = false;
};

WindowModes& Modes()
{
    static WindowModes sModes;
    return sModes;
}

// Sets a flag for the length of a call, so that a nested call (a preference callback answering the
// preference the call stores) does nothing.
class ReentryGuard
{
public:
    explicit ReentryGuard(bool& flag) : mFlag(flag), mbEntered(!flag) { mFlag = true; }
    ~ReentryGuard()
    {
        if (mbEntered)
            mFlag = false;
    }
    bool Entered() const { return mbEntered; }

private:
    bool& mFlag;
    bool mbEntered;
};

bool FullscreenStylesInForce()
{
    return Modes().savedClient.right != 0;
}

void StorePreference(const char* key, const auto& value)
{
    if (PropertySet* prefs = GetGlobalPrefs().GetObject())
        prefs->SetKeyValue(Symbol(key), value);
}

bool SetSize(Vector2& stored, const Vector2& size, const char* key)
{
    const float dx = size.x - stored.x;
    const float dy = size.y - stored.y;
    if (dx * dx + dy * dy < kSizeChangeThreshold)
        return false;
    stored = size;
    StorePreference(key, size);
    RenderDevice::SetDeviceSettingsDirty(true);
    return true;
}

int32_t Width(const WindowRect& rect)
{
    return rect.right - rect.left;
}

int32_t Height(const WindowRect& rect)
{
    return rect.bottom - rect.top;
}
} // namespace

void RenderDevice::SetWindowed(bool storePreference)
{
    WindowModes& modes = Modes();
    ReentryGuard guard(modes.inSetWindowed);
    if (!guard.Entered())
        return;
    const bool windowed = !modes.windowed.load(std::memory_order_relaxed);
    modes.windowed.store(windowed, std::memory_order_relaxed);
    if (windowed)
        EnterWindowed();
    else
        EnterFullscreen();
    if (storePreference)
        StorePreference("Windowed", modes.windowed.load(std::memory_order_relaxed));
    SetDeviceSettingsDirty(true);
}

void RenderDevice::ApplyWindowed(bool windowed)
{
    WindowModes& modes = Modes();
    ReentryGuard guard(modes.inApplyWindowed);
    if (guard.Entered() && modes.windowed.load(std::memory_order_relaxed) != windowed)
        SetWindowed(false);
}

bool RenderDevice::IsWindowed()
{
    return Modes().windowed.load(std::memory_order_relaxed);
}

void RenderDevice::SetWindowSize(const Vector2& size)
{
    WindowModes& modes = Modes();
    ReentryGuard guard(modes.inSetWindowSize);
    if (guard.Entered())
        SetSize(modes.windowSize, size, "Window Size");
}

void RenderDevice::SetFullscreenSize(const Vector2& size)
{
    WindowModes& modes = Modes();
    ReentryGuard guard(modes.inSetFullscreenSize);
    if (guard.Entered())
        SetSize(modes.fullscreenSize, size, "Fullscreen Size");
}

Vector2 RenderDevice::GetWindowSize()
{
    return Modes().windowSize;
}

Vector2 RenderDevice::GetFullscreenSize()
{
    return Modes().fullscreenSize;
}

void RenderDevice::SetWindowModeValues(bool windowed, const Vector2& windowSize, const Vector2& fullscreenSize)
{
    WindowModes& modes = Modes();
    modes.windowed.store(windowed, std::memory_order_relaxed);
    modes.windowSize = windowSize;
    modes.fullscreenSize = fullscreenSize;
}

bool RenderDevice::EnterWindowed()
{
    ScopedLock guard(&GetSwapChainLock());
    if (FullscreenStylesInForce())
        return ApplyWindowStyle(true);
    return true;
}

bool RenderDevice::EnterFullscreen()
{
    ScopedLock guard(&GetSwapChainLock());
    if (!FullscreenStylesInForce())
        return ApplyWindowStyle(false);
    return true;
}

bool RenderDevice::ApplyWindowStyle(bool windowed)
{
    WindowSystem& system = GetWindowSystem();
    if (GetGameWindow() == 0 || !system.IsOpen())
        return false;
    WindowModes& modes = Modes();
    ScopedLock guard(&GetSwapChainLock());
    int32_t width = 0;
    int32_t height = 0;
    if (windowed)
    {
        // An unusable window size keeps the client area the window had.
        width = SwapChainExtent(modes.windowSize.x);
        height = SwapChainExtent(modes.windowSize.y);
        if (width == 0)
            width = Width(modes.savedClient);
        if (height == 0)
            height = Height(modes.savedClient);
        system.SetBordered(modes.savedBordered);
        system.SetFramePosition(modes.savedFrame.left, modes.savedFrame.top);
        // The frame that held the saved client area, grown by the change of client size; a frame
        // whose edges changed meanwhile is corrected by what the client area came out as.
        int32_t outerWidth = Width(modes.savedFrame) + (width - Width(modes.savedClient));
        int32_t outerHeight = Height(modes.savedFrame) + (height - Height(modes.savedClient));
        for (int32_t attempt = 0; attempt < kClientSizeTries; ++attempt)
        {
            system.SetFrameSize(outerWidth, outerHeight);
            int32_t clientWidth = 0;
            int32_t clientHeight = 0;
            system.GetClientSize(clientWidth, clientHeight);
            if (clientWidth == width && clientHeight == height)
                break;
            outerWidth += width - clientWidth;
            outerHeight += height - clientHeight;
        }
        modes.savedClient = WindowRect{};
        modes.savedFrame = WindowRect{};
        modes.savedBordered = false;
        modes.windowed.store(true, std::memory_order_relaxed);
    }
    else
    {
        width = SwapChainExtent(modes.fullscreenSize.x);
        height = SwapChainExtent(modes.fullscreenSize.y);
        WindowRect display;
        system.GetDisplayBounds(display);
        int32_t clientWidth = 0;
        int32_t clientHeight = 0;
        system.GetClientSize(clientWidth, clientHeight);
        modes.savedClient = WindowRect{0, 0, clientWidth, clientHeight};
        system.GetFrameRect(modes.savedFrame);
        modes.savedBordered = system.IsBordered();
        system.SetBordered(false);
        system.SetFramePosition(display.left, display.top);
        // The display's own size: a display away from the origin is covered, not overrun.
        system.SetFrameSize(Width(display), Height(display));
        modes.windowed.store(false, std::memory_order_relaxed);
    }
    ++modes.styleChanges;
    int32_t swapWidth = 0;
    int32_t swapHeight = 0;
    GetSwapChainSize(swapWidth, swapHeight);
    if (width != swapWidth || height != swapHeight)
        SetDeviceSettingsDirty(true);
    return true;
}

bool RenderDevice::AreFullscreenStylesApplied()
{
    return FullscreenStylesInForce();
}

int32_t RenderDevice::GetWindowStyleChanges()
{
    return Modes().styleChanges;
}

void RenderDevice::ResetWindowModes()
{
    WindowModes& modes = Modes();
    modes.windowed.store(false, std::memory_order_relaxed);
    modes.windowSize = Vector2(800.0f, 450.0f);
    modes.fullscreenSize = Vector2(0.0f, 0.0f);
    modes.savedClient = WindowRect{};
    modes.savedFrame = WindowRect{};
    modes.savedBordered = false;
}
