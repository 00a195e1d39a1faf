#pragma once

// The game window: the one top-level window. It owns the window modes, remembers the client
// rectangle, answers the cursor queries (the system pointer, the raw mice or the stick-driven
// cursor) and handles size, activation, power, closing and the Alt keys itself, handing every other
// message to the active mode. Its messages and its pointer come from the window system
// (Engine/Platform/window/: headless by default, SDL2 with --window). Main thread only.

#include "app/window/ScreenPositions.h"
#include "core/text/String.h"
#include "window/WindowMessage.h"
#include "window/WindowSystem.h"

#include <cstdint>

class GameWindowMode;
class PropertySet;
class GameWindow_GameMode;

// What the window asks of the parts above it or beside it; an empty slot does nothing.
struct GameWindowHooks
{
    // WM_CLOSE and Alt+F4.
    void (*quit)() = nullptr;
    // Power suspension and resumption.
    void (*setSuspended)(bool suspended) = nullptr;
    // Alt+Enter: the render device's windowed state, and the preference that switches it.
    bool (*isWindowed)() = nullptr;
    void (*setWindowedPreference)(bool windowed) = nullptr;
    // WM_SIZE: every camera's view and projection become dirty.
    void (*invalidateCameras)() = nullptr;
    // End of a move or resize: the stored top-left corner, and the new client size for the device.
    void (*storeWindowPosition)(const WindowRect& position) = nullptr;
    void (*applyClientSize)(int32_t width, int32_t height) = nullptr;
};
GameWindowHooks& GetGameWindowHooks();

class GameWindow
{
public:
    static constexpr int32_t kDefaultClientWidth = 1024;
    static constexpr int32_t kDefaultClientHeight = 576;
    static constexpr float kMaxClientExtent = 16384.0f;

    // The window of the process, or null.
    static GameWindow* Get();

    GameWindow();
    virtual ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // The message map (map 0 only); true when handled, with the result written.
    bool ProcessWindowMessage(const WindowMessage& message, int64_t& result, int32_t mapId = 0);
    // Every pending message of the window system through the message map.
    void PumpMessages();
    // WM_DESTROY: no mode receives messages any more, and Get() answers null.
    void ReleaseModes();

    GameWindow_GameMode* GetGameMode() const { return mpGameMode; }
    GameWindowMode* GetActiveMode() const { return mpActiveMode; }
    void DrawModeOverlay();

    virtual bool IsActive() const;
    WindowRect GetClientRect() const { return mClientRect; }
    void RefreshClientRect();

    // Cursors: the system pointer, or the raw mice while several cursors are enabled, or the
    // stick-driven cursor while the pad's stick drives the first one.
    int32_t GetCursorCount() const;
    PixelPosition GetCursorPosition(int32_t index) const;
    int32_t GetCursorId(int32_t index) const;
    int32_t FindCursorIndex(int32_t id) const;
    void SetCursorPosition(int32_t id, PixelPosition position);
    Vector2 GetNormalizedCursorPosition(int32_t index) const;

    // Confines the pointer to the render view (true) or releases it; the rectangle is offset by
    // the window's screen position.
    void ConfineCursor(bool confine);
    void ClipCursorToRect(PixelPosition topLeft, PixelPosition bottomRight);

    void SetShowSystemCursor(int32_t show) { mbShowSystemCursor = show; }
    int32_t GetShowSystemCursor() const { return mbShowSystemCursor; }
    float GetSavedTimeScale() const { return mfSavedTimeScale; }

    // The title: "Game Window Name" of the global preferences, else "Varnholt Games".
    static String GetWindowName();
    // The client size "Window Size" asks for (each extent truncated, within 1 to 16384), otherwise
    // (missing, not a number, negative, zero or huge) 1024 x 576.
    static void ReadClientSize(PropertySet* pPrefs, int32_t& width, int32_t& height);

protected:
    // Sets up the mode holder and enters it (input accepted).
    void EnterModes();

private:
    void HandleActivateApp(bool active);
    void HandleExitSizeMove();
    void HandleSysKeyDown(uint64_t virtualKey);

    GameWindowMode* mpActiveMode = nullptr;
    GameWindow_GameMode* mpGameMode = nullptr;
    WindowRect mClientRect;
    int32_t mbShowSystemCursor = 1;
    float mfSavedTimeScale = -1.0f;
};
