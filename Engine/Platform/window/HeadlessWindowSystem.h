#pragma once

// The headless window system: the window exists once opened, is visible and active, and has the
// client size it was given. Its frame is modelled: bordered, the client area sits inside edges of
// a settable thickness (8 pixels, a 31-pixel title bar); borderless, the frame is the client area.
// It shows on one display of a settable size (1920 x 1080 at the origin). Its messages come from tests (Post) and from
// an input script of timed records (InputScript.h): a record is delivered in its frame. Mouse records move the pointer
// to their position. Every pointer call is recorded, so tests can read what the engine asked.

#include "window/InputScript.h"
#include "window/WindowSystem.h"

#include <deque>
#include <vector>

class HeadlessWindowSystem final : public WindowSystem
{
public:
    bool Open(const char* title, int32_t clientWidth, int32_t clientHeight) override;
    void Close() override;
    bool IsOpen() const override { return mbOpen; }

    bool PollMessage(WindowMessage& out) override;
    void BeginFrame(int64_t frame) override;

    bool IsActive() const override { return mbOpen && mbActive; }
    void GetClientSize(int32_t& width, int32_t& height) const override;
    void SetClientSize(int32_t width, int32_t height) override;
    void GetPosition(int32_t& x, int32_t& y) const override;
    void SetPosition(int32_t x, int32_t y) override;
    void SetTitle(const char* title) override;
    void SetBordered(bool bordered) override;
    bool IsBordered() const override { return mbBordered; }
    void GetFrameRect(WindowRect& rect) const override;
    void SetFramePosition(int32_t x, int32_t y) override;
    void SetFrameSize(int32_t width, int32_t height) override;
    void GetDisplayBounds(WindowRect& rect) const override { rect = mDisplay; }

    void GetCursorPosition(int32_t& x, int32_t& y) const override;
    void SetCursorPosition(int32_t x, int32_t y) override;
    void ClipCursor(const WindowRect* pRect) override;
    void SetCapture(bool capture) override { mbCapture = capture; }
    bool HasCapture() const override { return mbCapture; }
    int32_t ShowCursor(bool show) override;
    bool IsVirtualKeyDown(uint32_t virtualKey) const override;
    bool AreMouseButtonsSwapped() const override { return mbButtonsSwapped; }

    // --- For tests and the input script -----------------------------------------------------------
    void Post(const WindowMessage& message) { mPending.push_back(message); }
    // Records to deliver frame by frame (replacing any earlier script).
    void SetInputScript(std::vector<InputScriptRecord> records);
    void SetActive(bool active) { mbActive = active; }
    void SetKeyDown(uint32_t virtualKey, bool down);
    void SetMouseButtonsSwapped(bool swapped) { mbButtonsSwapped = swapped; }
    const WindowRect* GetClipRect() const { return mbClipped ? &mClip : nullptr; }
    int32_t GetShowCursorCount() const { return mShowCount; }
    const char* GetTitle() const { return mTitle; }
    // The edges of a bordered frame (a theme change: the next sizing meets the new thickness).
    void SetFrameEdges(const WindowRect& edges) { mEdges = edges; }
    void SetDisplayBounds(const WindowRect& bounds) { mDisplay = bounds; }
    // How many times the border was switched on or off.
    int32_t GetBorderChanges() const { return mBorderChanges; }

private:
    bool mbOpen = false;
    bool mbActive = true;
    bool mbCapture = false;
    bool mbClipped = false;
    bool mbButtonsSwapped = false;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    // The client area's top-left corner on the screen, as SDL reports a window's position.
    int32_t mX = 30;
    int32_t mY = 30;
    int32_t mCursorX = 0;
    int32_t mCursorY = 0;
    int32_t mShowCount = 0;
    bool mbBordered = true;
    int32_t mBorderChanges = 0;
    WindowRect mEdges{8, 31, 8, 8}; // left, top (title bar), right and bottom thickness
    WindowRect mDisplay{0, 0, 1920, 1080};
    WindowRect mClip;
    char mTitle[128] = {};
    uint8_t mKeys[256] = {};
    std::deque<WindowMessage> mPending;
    std::vector<InputScriptRecord> mScript;
    size_t mScriptNext = 0;
};

// The headless window system every process starts with.
HeadlessWindowSystem& GetHeadlessWindowSystem();
