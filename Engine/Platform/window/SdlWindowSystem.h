#pragma once

// The SDL2 window system (--window): a real window whose SDL events (mouse, keyboard, wheel, focus,
// resize, move, close) become the same window messages the headless one delivers, and whose
// pointer position, confinement, capture, display counter and key state are SDL's. It starts and
// quits only its own SDL subsystems (video and events), as the sound output does audio. Under
// SDL's "dummy" video driver it runs without a display. An input script (InputScript.h) drives it
// the way a person would, in each record's frame: a pointer move warps the system pointer (its
// motion comes back from the system), every other record is pushed into SDL's event queue as the
// SDL event it stands for.

#include "window/InputScript.h"
#include "window/WindowSystem.h"

#include <deque>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

class SdlWindowSystem final : public WindowSystem
{
public:
    ~SdlWindowSystem() override;

    // A real window on a display: unless SDL_VIDEODRIVER names a driver, SDL may take only the
    // drivers that show a window, never fall back to one that draws nowhere ("offscreen", "dummy").
    bool Open(const char* title, int32_t clientWidth, int32_t clientHeight) override;
    const char* GetOpenFailure() const override { return mOpenFailure.c_str(); }
    void Close() override;
    bool IsOpen() const override { return mpWindow != nullptr; }

    bool PollMessage(WindowMessage& out) override;
    // Pushes the input script's records of this frame into SDL's queue (once the window is open).
    void BeginFrame(int64_t frame) override;

    bool IsActive() const override;
    void GetClientSize(int32_t& width, int32_t& height) const override;
    void SetClientSize(int32_t width, int32_t height) override;
    void GetPosition(int32_t& x, int32_t& y) const override;
    void SetPosition(int32_t x, int32_t y) override;
    void SetTitle(const char* title) override;
    void SetBordered(bool bordered) override;
    bool IsBordered() const override;
    void GetFrameRect(WindowRect& rect) const override;
    void SetFramePosition(int32_t x, int32_t y) override;
    void SetFrameSize(int32_t width, int32_t height) override;
    void GetDisplayBounds(WindowRect& rect) const override;

    void GetCursorPosition(int32_t& x, int32_t& y) const override;
    void SetCursorPosition(int32_t x, int32_t y) override;
    void ClipCursor(const WindowRect* pRect) override;
    void SetCapture(bool capture) override;
    bool HasCapture() const override { return mbCapture; }
    int32_t ShowCursor(bool show) override;
    bool IsVirtualKeyDown(uint32_t virtualKey) const override;
    bool AreMouseButtonsSwapped() const override { return false; }

    // Opens the window so that Vulkan can present to it (SDL_WINDOW_VULKAN, which loads SDL's
    // Vulkan loader with the window): asked before Open when the Vulkan render device draws there.
    void SetVulkanWindow(bool vulkan) { mbVulkan = vulkan; }
    // SDL's instance extensions and surface, for a window opened for Vulkan.
    bool GetVulkanInstanceExtensions(std::vector<std::string>& names, std::string& failure) const override;
    bool CreateVulkanSurface(VkInstance_T* instance, VkSurfaceKHR_T*& surface, std::function<void()> beforeClose,
                             std::string& failure) override;

    // Records to push frame by frame (replacing any earlier script).
    void SetInputScript(std::vector<InputScriptRecord> records);

    // The messages one SDL event becomes (none for events the engine does not read).
    static void TranslateEvent(const SDL_Event& event, uint32_t windowId, std::deque<WindowMessage>& out);
    // The SDL event a window message stands for, the inverse of TranslateEvent; false for a message
    // that no SDL event becomes (such as WM_SIZE, which the window system reports by itself).
    static bool MakeEvent(const WindowMessage& message, uint32_t windowId, SDL_Event& out);
    static bool HasEventFor(const WindowMessage& message);

private:
    SDL_Window* mpWindow = nullptr;
    bool mbCapture = false;
    bool mbVulkan = false;
    std::function<void()> mBeforeVulkanClose;
    int32_t mShowCount = 0;
    std::deque<WindowMessage> mPending;
    std::vector<InputScriptRecord> mScript;
    size_t mScriptNext = 0;
    std::string mOpenFailure;
};

// The Windows virtual key of an SDL scancode, 0 when it has none.
uint32_t VirtualKeyOfSdlScancode(int32_t scancode);
