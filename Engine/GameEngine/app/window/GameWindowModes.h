#pragma once

// Window modes: what the game window's messages mean. The play mode turns key, button, wheel,
// move and raw-input messages into input events and lets the input mapper accept them; the
// system-message mode shuts game input off. The mode holder owns both and forwards to the active
// one. Main thread only.

#include "window/WindowMessage.h"

#include <cstdint>

class GameWindow;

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

class GameWindow_PlayMode final : public GameWindowMode
{
public:
    explicit GameWindow_PlayMode(GameWindow& window) : mWindow(window) {}
    void Enter() override;
    void Leave() override;
    void DrawOverlay() override;
    bool HandleMessage(const WindowMessage& message, int64_t& result, int32_t mapId) override;

private:
    void QueuePointerEvent(int32_t code, int32_t event, const WindowMessage& message);
    GameWindow& mWindow;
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
