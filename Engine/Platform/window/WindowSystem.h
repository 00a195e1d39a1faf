#pragma once

// The window system under the game window: where window messages come from and what answers the
// pointer and key queries the engine makes. Two implementations: headless (the default and every
// CI run; HeadlessWindowSystem.h) and SDL2 (a real window, chosen with --window;
// SdlWindowSystem.h). Main thread only.

#include "window/WindowMessage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Vulkan's handles, as its header declares them.
struct VkInstance_T;
struct VkSurfaceKHR_T;

struct WindowRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class WindowSystem
{
public:
    virtual ~WindowSystem() = default;

    // Creates the system window with that client size; false when it cannot, with the reason in
    // GetOpenFailure.
    virtual bool Open(const char* title, int32_t clientWidth, int32_t clientHeight) = 0;
    // Why the last Open failed ("" after one that succeeded or before any).
    virtual const char* GetOpenFailure() const { return ""; }
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // The next pending message of the current frame; false when there is none.
    virtual bool PollMessage(WindowMessage& out) = 0;
    // A new frame begins (the headless input script releases that frame's records).
    virtual void BeginFrame(int64_t frame) { (void)frame; }

    virtual bool IsActive() const = 0;
    virtual void GetClientSize(int32_t& width, int32_t& height) const = 0;
    virtual void SetClientSize(int32_t width, int32_t height) = 0;
    // The window's top-left corner on the screen.
    virtual void GetPosition(int32_t& x, int32_t& y) const = 0;
    virtual void SetPosition(int32_t x, int32_t y) = 0;
    virtual void SetTitle(const char* title) = 0;

    // The frame: a bordered window has a title bar and edges around its client area, a borderless
    // one none. The frame rectangle is the whole window on the screen, edges included; moving or
    // sizing it keeps the client area inside it, whatever the frame's thickness.
    virtual void SetBordered(bool bordered) = 0;
    virtual bool IsBordered() const = 0;
    virtual void GetFrameRect(WindowRect& rect) const = 0;
    virtual void SetFramePosition(int32_t x, int32_t y) = 0;
    virtual void SetFrameSize(int32_t width, int32_t height) = 0;
    // The screen rectangle of the display that shows the window (its desktop).
    virtual void GetDisplayBounds(WindowRect& rect) const = 0;

    // The system pointer in client pixels.
    virtual void GetCursorPosition(int32_t& x, int32_t& y) const = 0;
    virtual void SetCursorPosition(int32_t x, int32_t y) = 0;
    // Confines the pointer to a rectangle of screen pixels; null releases it.
    virtual void ClipCursor(const WindowRect* pRect) = 0;
    virtual void SetCapture(bool capture) = 0;
    virtual bool HasCapture() const = 0;
    // The display counter of the system pointer: +1 or -1, answering the new count (shown while
    // it is 0 or more).
    virtual int32_t ShowCursor(bool show) = 0;
    // Whether a Windows virtual key is held now.
    virtual bool IsVirtualKeyDown(uint32_t virtualKey) const = 0;
    virtual bool AreMouseButtonsSwapped() const = 0;

    // Vulkan presentation on the open window (the Vulkan render device with --window): the
    // instance extensions a surface of it needs, and that surface, made on an instance that enabled
    // them. The caller destroys it, at the latest in `beforeClose`, which the window system runs
    // once when the window is about to close while the surface may live (what presents to the
    // window must let go of it before the window and its display connection go). False with the
    // reason where the window offers none, as the headless one never does.
    virtual bool GetVulkanInstanceExtensions(std::vector<std::string>& names, std::string& failure) const;
    virtual bool CreateVulkanSurface(VkInstance_T* instance, VkSurfaceKHR_T*& surface,
                                     std::function<void()> beforeClose, std::string& failure);
};

// The window system in use; a headless one until another is installed. Setting null goes back to
// the headless one.
WindowSystem& GetWindowSystem();
void SetWindowSystem(WindowSystem* pSystem);
