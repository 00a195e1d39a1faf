#include "app/window/GameWindow.h"

#include "app/input/Cursors.h"
#include "app/input/Gamepads.h"
#include "app/input/RawMice.h"
#include "app/window/GameWindowModes.h"
#include "core/thread/FrameTimer.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "scene/render/HLSPlaybackRecord.h"
#include "scene/render/RenderView.h"
#include "sound/SoundSystem.h"
#include "window/InputSettings.h"

#include <algorithm>
#include <cmath>

namespace
{

GameWindow* gpProcessGameWindow = nullptr;

constexpr uint64_t kPowerSuspend = 4;
constexpr uint64_t kPowerResume = 7;
constexpr uint64_t kVirtualKeyReturn = 13;
constexpr uint64_t kVirtualKeyF4 = 115;
constexpr float kMaxRestoredTimeScale = 10.0f;

bool IsUsableClientExtent(float extent)
{
    return std::isfinite(extent) && extent >= 1.0f && extent <= GameWindow::kMaxClientExtent;
}

void PauseAndMuteSound(bool pause)
{
    if (!SoundSystem::IsInitialized())
        return;
    SoundSystem::PauseSystem(SoundSystem::Get(), pause);
    SoundSystem::MuteSystem(SoundSystem::Get(), pause);
}

} // namespace

GameWindowHooks& GetGameWindowHooks()
{
    static GameWindowHooks sHooks;
    return sHooks;
}

GameWindow* GameWindow::Get()
{
    return gpProcessGameWindow;
}

GameWindow::GameWindow()
{
    gpProcessGameWindow = this;
}

GameWindow::~GameWindow()
{
    delete mpGameMode;
    mpGameMode = nullptr;
    mpActiveMode = nullptr;
    if (gpProcessGameWindow == this)
        gpProcessGameWindow = nullptr;
}

void GameWindow::EnterModes()
{
    if (mpGameMode != nullptr)
        return;
    mpGameMode = new GameWindow_GameMode(*this);
    mpActiveMode = mpGameMode;
    mpGameMode->Enter();
}

void GameWindow::ReleaseModes()
{
    mpActiveMode = nullptr;
    delete mpGameMode;
    mpGameMode = nullptr;
    if (gpProcessGameWindow == this)
        gpProcessGameWindow = nullptr;
}

void GameWindow::DrawModeOverlay()
{
    if (mpActiveMode != nullptr)
        mpActiveMode->DrawOverlay();
}

bool GameWindow::IsActive() const
{
    return GetWindowSystem().IsActive();
}

void GameWindow::RefreshClientRect()
{
    int32_t width = 0;
    int32_t height = 0;
    GetWindowSystem().GetClientSize(width, height);
    mClientRect = WindowRect{0, 0, width, height};
}

void GameWindow::PumpMessages()
{
    // The frame's records of an input script become pending.
    GetWindowSystem().BeginFrame(FrameTimer::GetFrameNumber());
    WindowMessage message;
    while (GetWindowSystem().PollMessage(message))
    {
        int64_t result = 0;
        ProcessWindowMessage(message, result);
        // WM_DESTROY may have let go of the window.
        if (gpProcessGameWindow != this)
            return;
    }
}

bool GameWindow::ProcessWindowMessage(const WindowMessage& message, int64_t& result, int32_t mapId)
{
    if (mapId != 0)
        return false;
    const GameWindowHooks& hooks = GetGameWindowHooks();
    switch (message.message)
    {
    case WindowMessageId::kCreate:
        GetWindowSystem().SetTitle(GetWindowName().c_str());
        result = 1;
        return true;
    case WindowMessageId::kDestroy:
        ReleaseModes();
        result = 1;
        return true;
    case WindowMessageId::kMove: result = 1; return true;
    case WindowMessageId::kSize:
        if (hooks.invalidateCameras != nullptr)
            hooks.invalidateCameras();
        RefreshClientRect();
        result = 1;
        return true;
    case WindowMessageId::kClose:
        if (hooks.quit != nullptr)
            hooks.quit();
        result = 0;
        return true;
    case WindowMessageId::kActivateApp:
        HandleActivateApp(message.wParam != 0);
        result = 1;
        return true;
    case WindowMessageId::kSetCursor:
        if (hooks.isWindowed != nullptr && !hooks.isWindowed())
            GetWindowSystem().ShowCursor(false);
        result = 1;
        return true;
    case WindowMessageId::kKeyDown: result = 0; break;
    case WindowMessageId::kSysKeyDown:
        HandleSysKeyDown(message.wParam);
        result = 1;
        return true;
    case WindowMessageId::kPowerBroadcast:
        if (hooks.setSuspended != nullptr && (message.wParam == kPowerSuspend || message.wParam == kPowerResume))
            hooks.setSuspended(message.wParam == kPowerSuspend);
        result = 1;
        return true;
    case WindowMessageId::kExitSizeMove:
        HandleExitSizeMove();
        result = 0;
        return true;
    default: break;
    }
    return mpActiveMode != nullptr && mpActiveMode->HandleMessage(message, result, mapId);
}

void GameWindow::HandleSysKeyDown(uint64_t virtualKey)
{
    const GameWindowHooks& hooks = GetGameWindowHooks();
    if (virtualKey == kVirtualKeyReturn && hooks.setWindowedPreference != nullptr)
        hooks.setWindowedPreference(hooks.isWindowed != nullptr ? !hooks.isWindowed() : false);
    else if (virtualKey == kVirtualKeyF4 && hooks.quit != nullptr)
        hooks.quit();
}

void GameWindow::HandleActivateApp(bool active)
{
    if (!active)
    {
        mfSavedTimeScale = FrameTimer::GetTimeScale();
        FrameTimer::SetTimeScale(0.0f);
        FrameTimer::RequestAverageReset();
        AddPauseToAllHLSPlayback(1);
        PauseAndMuteSound(true);
        return;
    }
    if (mfSavedTimeScale == -1.0f)
        return;
    FrameTimer::SetTimeScale(std::clamp(mfSavedTimeScale, 0.0f, kMaxRestoredTimeScale));
    FrameTimer::RequestAverageReset();
    mfSavedTimeScale = -1.0f;
    AddPauseToAllHLSPlayback(-1);
    PauseAndMuteSound(false);
}

void GameWindow::HandleExitSizeMove()
{
    PropertySet* prefs = GetGlobalPrefs().GetObject();
    if (prefs == nullptr)
        return;
    const GameWindowHooks& hooks = GetGameWindowHooks();
    int32_t x = 0;
    int32_t y = 0;
    GetWindowSystem().GetPosition(x, y);
    if (hooks.storeWindowPosition != nullptr)
        hooks.storeWindowPosition(WindowRect{x, y, 0, 0});
    RefreshClientRect();
    const Vector2* stored = prefs->GetKeyValue<Vector2>(Symbol("Window Size"));
    const Vector2 size = stored != nullptr ? *stored : Vector2(0.0f, 0.0f);
    const auto width = static_cast<float>(mClientRect.right - mClientRect.left);
    const auto height = static_cast<float>(mClientRect.bottom - mClientRect.top);
    if ((size.x != width || size.y != height) && hooks.applyClientSize != nullptr)
        hooks.applyClientSize(mClientRect.right - mClientRect.left, mClientRect.bottom - mClientRect.top);
}

int32_t GameWindow::GetCursorCount() const
{
    return Cursor::IsMultipleEnabled() ? GetRawMouseCount() : 1;
}

int32_t GameWindow::GetCursorId(int32_t index) const
{
    return Cursor::IsMultipleEnabled() ? GetRawMouseCursorIndex(index) : 0;
}

int32_t GameWindow::FindCursorIndex(int32_t id) const
{
    const int32_t count = GetCursorCount();
    for (int32_t i = 0; i < count; ++i)
        if (GetCursorId(i) == id)
            return i;
    return -1;
}

PixelPosition GameWindow::GetCursorPosition(int32_t index) const
{
    if (!IsJoystickEnabled() && index == 0)
    {
        const Vector2 pad = Gamepads::GetPadCursorPosition();
        return PixelPosition{static_cast<int32_t>(pad.x), static_cast<int32_t>(pad.y)};
    }
    if (Cursor::IsMultipleEnabled())
    {
        const Vector2 raw = GetRawMousePosition(index);
        return PixelPosition{static_cast<int32_t>(raw.x), static_cast<int32_t>(raw.y)};
    }
    PixelPosition position;
    if (index == 0)
        GetWindowSystem().GetCursorPosition(position.x, position.y);
    return position;
}

void GameWindow::SetCursorPosition(int32_t id, PixelPosition position)
{
    const int32_t index = FindCursorIndex(id);
    if (index == -1)
        return;
    if (index == 0)
        Gamepads::SetPadCursorPosition(static_cast<float>(position.x), static_cast<float>(position.y));
    if (Cursor::IsMultipleEnabled())
        SetRawMousePosition(index, static_cast<float>(position.x), static_cast<float>(position.y));
    else if (index == 0)
        GetWindowSystem().SetCursorPosition(position.x, position.y);
}

Vector2 GameWindow::GetNormalizedCursorPosition(int32_t index) const
{
    const PixelPosition position = GetCursorPosition(index);
    return PixelPosToScreenPos(position.x, position.y);
}

void GameWindow::ConfineCursor(bool confine)
{
    if (!confine)
    {
        GetWindowSystem().ClipCursor(nullptr);
        return;
    }
    const RenderViewArea view = GetRenderView();
    ClipCursorToRect(PixelPosition{view.mOffsetX, view.mOffsetY},
                     PixelPosition{view.mOffsetX + view.mWidth, view.mOffsetY + view.mHeight});
}

void GameWindow::ClipCursorToRect(PixelPosition topLeft, PixelPosition bottomRight)
{
    // The system confines in screen pixels: the window's own position comes first.
    int32_t x = 0;
    int32_t y = 0;
    GetWindowSystem().GetPosition(x, y);
    const WindowRect rect{topLeft.x + x, topLeft.y + y, bottomRight.x + x, bottomRight.y + y};
    GetWindowSystem().ClipCursor(&rect);
}

String GameWindow::GetWindowName()
{
    PropertySet* prefs = GetGlobalPrefs().GetObject();
    const String* name = prefs != nullptr ? prefs->GetKeyValue<String>(Symbol("Game Window Name")) : nullptr;
    return name != nullptr ? *name : String("Varnholt Games");
}

void GameWindow::ReadClientSize(PropertySet* pPrefs, int32_t& width, int32_t& height)
{
    width = kDefaultClientWidth;
    height = kDefaultClientHeight;
    const Vector2* size = pPrefs != nullptr ? pPrefs->GetKeyValue<Vector2>(Symbol("Window Size")) : nullptr;
    if (size == nullptr || !IsUsableClientExtent(size->x) || !IsUsableClientExtent(size->y))
        return;
    width = static_cast<int32_t>(size->x);
    height = static_cast<int32_t>(size->y);
}
