#pragma once

// Window modes: what the game window's messages mean. The play mode turns key, button, wheel,
// move and raw-input messages into input events and lets the input mapper accept them; the
// system-message mode shuts game input off. The mode holder owns both and forwards to the active
// one. Main thread only.

#include "window/WindowMessage.h"

#include <cstdint>

class GameWindow;
struct ApplicationRenderFrame;
struct RenderView;

class GameWindowMode
{
public:
    virtual ~GameWindowMode() = default;
    virtual void Enter() {}
    virtual void Leave() {}
    virtual void DrawOverlay() {}
    // True when the message was handled; may write the result.
    virtual bool HandleMessage(const WindowMessage& message, int64_t& result, int32_t mapId) = 0;
};

// While active, the play mode is the application's render listener: each built frame's overlay
// (DrawOverlay) draws the software cursors into the frame's final viewport view.
class GameWindow_PlayMode final : public GameWindowMode
{
public:
    explicit GameWindow_PlayMode(GameWindow& window) : mWindow(window) {}
    ~GameWindow_PlayMode() override;
    GameWindow_PlayMode(const GameWindow_PlayMode&) = delete;
    GameWindow_PlayMode& operator=(const GameWindow_PlayMode&) = delete;
    void Enter() override;
    void Leave() override;
    // Draws the cursors into the view of the frame the listener is called for; nothing outside it.
    void DrawOverlay() override;
    bool HandleMessage(const WindowMessage& message, int64_t& result, int32_t mapId) override;

    // The application render listener the mode installs.
    static void OnRenderFrame(const ApplicationRenderFrame& frame, void* mode);

private:
    void QueuePointerEvent(int32_t code, int32_t event, const WindowMessage& message);
    void StopListening();
    GameWindow& mWindow;
    RenderView* mpOverlayView = nullptr; // set while the listener runs
    bool mbListening = false;
};

class GameWindow_SystemMessageMode final : public GameWindowMode
{
public:
    void Enter() override;
    void Leave() override;
    bool HandleMessage(const WindowMessage& message, int64_t& result, int32_t mapId) override;
};

class GameWindow_GameMode final : public GameWindowMode
{
public:
    enum : int32_t
    {
        eMode_None = 0,
        eMode_Play = 1,
        eMode_SystemMessage = 2,
        eModeCount = 3
    };

    explicit GameWindow_GameMode(GameWindow& window);
    ~GameWindow_GameMode() override;
    GameWindow_GameMode(const GameWindow_GameMode&) = delete;
    GameWindow_GameMode& operator=(const GameWindow_GameMode&) = delete;

    void Enter() override;
    void Leave() override;
    void DrawOverlay() override;
    bool HandleMessage(const WindowMessage& message, int64_t& result, int32_t mapId) override;

    // Leaves the active mode and enters the new one; nothing when it is already active.
    void SetActiveMode(int32_t index);
    int32_t GetActiveIndex() const { return mActiveIndex; }

private:
    GameWindowMode* Active() const;

    int32_t mActiveIndex = eMode_Play;
    GameWindowMode* mModes[eModeCount] = {};
};
