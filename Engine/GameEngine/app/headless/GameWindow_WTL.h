#pragma once

// The game window, headless: it exists, is visible and active once shown, and has the client size
// the preferences give ("Window Size", 1024 x 576 when missing or unusable). It has no on-screen
// surface; its handle is a number that stays the same for the window's life, so that a restart in
// place can tell that it kept its window.

#include <cstdint>

class PropertySet;

class GameWindow_WTL
{
public:
    static constexpr int32_t kDefaultClientWidth = 1024;
    static constexpr int32_t kDefaultClientHeight = 576;
    static constexpr float kMaxClientExtent = 16384.0f;

    // The game window of the run, or null; the shell creates and destroys it.
    static GameWindow_WTL* Get();
    static GameWindow_WTL* Create(PropertySet* pPrefs);
    static void Destroy();

    // The client size "Window Size" asks for: each extent within 1 to 16384, otherwise (missing,
    // not a number, negative, zero or huge) the default size.
    static void ReadClientSize(PropertySet* pPrefs, int32_t& width, int32_t& height);

    uintptr_t GetHandle() const { return mHandle; }
    void Show(bool show) { mVisible = show; }
    bool IsVisible() const { return mVisible; }
    bool IsActive() const { return mHandle != 0 && mVisible; }
    bool GetCursorVisible() const { return mCursorVisible; }
    int32_t GetClientWidth() const { return mClientWidth; }
    int32_t GetClientHeight() const { return mClientHeight; }
    // Posts the quit message to the message loop.
    void PostQuit();

private:
    uintptr_t mHandle = 0;
    bool mVisible = false;
    bool mCursorVisible = true;
    int32_t mClientWidth = kDefaultClientWidth;
    int32_t mClientHeight = kDefaultClientHeight;
};
