#pragma once

// The game window of the engine shell: the game window (app/window/GameWindow.h) over the window
// system in use, headless unless --window installed SDL's. Headless it exists, is visible and
// active once shown, and has the client size the preferences give ("Window Size", 1024 x 576 when
// missing or unusable). Its handle is a number that stays the same for the window's life, so that
// a restart in place can tell that it kept its window.

#include "app/window/GameWindow.h"

#include <cstdint>

class PropertySet;

class GameWindow_WTL final : public GameWindow
{
public:
    // The game window of the run, or null; the shell creates and destroys it.
    static GameWindow_WTL* Get();
    // Opens the system window with the preferences' size and enters the play mode.
    static GameWindow_WTL* Create(PropertySet* pPrefs);
    static void Destroy();

    uintptr_t GetHandle() const { return mHandle; }
    void Show(bool show) { mVisible = show; }
    bool IsVisible() const { return mVisible; }
    bool IsActive() const override { return mHandle != 0 && mVisible && GameWindow::IsActive(); }
    bool GetCursorVisible() const { return GetShowSystemCursor() != 0; }
    int32_t GetClientWidth() const { return GetClientRect().right - GetClientRect().left; }
    int32_t GetClientHeight() const { return GetClientRect().bottom - GetClientRect().top; }
    // Posts the quit message to the message loop.
    void PostQuit();

    ~GameWindow_WTL() override;

private:
    GameWindow_WTL() = default;

    uintptr_t mHandle = 0;
    bool mVisible = false;
};
