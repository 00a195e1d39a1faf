#include "app/window/GameWindowModes.h"

#include "app/input/Cursors.h"
#include "app/input/InputCodes.h"
#include "app/input/InputMapper.h"
#include "app/input/RawMice.h"
#include "app/window/GameWindow.h"
#include "app/window/ScreenPositions.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/render/ApplicationRenderListener.h"
#include "window/InputSettings.h"

namespace
{

constexpr int64_t kOneShotHandled = 1;

// The raw input packet a WM_INPUT record points at.
const RawMousePacket* RawPacketOf(const WindowMessage& message)
{
    return reinterpret_cast<const RawMousePacket*>(static_cast<uintptr_t>(message.lParam));
}

} // namespace

// --- Play mode ------------------------------------------------------------------------------------

GameWindow_PlayMode::~GameWindow_PlayMode()
{
    StopListening();
}

void GameWindow_PlayMode::Enter()
{
    InputMapper::SetInputEnabled(true);
    mWindow.SetShowSystemCursor(0);
    SetApplicationRenderListener(&GameWindow_PlayMode::OnRenderFrame, this);
    mbListening = true;
}

void GameWindow_PlayMode::Leave()
{
    InputMapper::SetInputEnabled(false);
    mWindow.SetShowSystemCursor(1);
    StopListening();
}

void GameWindow_PlayMode::StopListening()
{
    if (!mbListening)
        return;
    SetApplicationRenderListener(nullptr, nullptr);
    mbListening = false;
}

void GameWindow_PlayMode::OnRenderFrame(const ApplicationRenderFrame& frame, void* mode)
{
    auto* self = static_cast<GameWindow_PlayMode*>(mode);
    // The cursors go into the debug view, which is drawn after the final resolve, so that they lie
    // on top of everything; without one, into the final views.
    self->mpOverlayView = frame.mpDebugView != nullptr           ? frame.mpDebugView
                          : frame.mpFinalViewportView != nullptr ? frame.mpFinalViewportView
                                                                 : frame.mpFinalFullView;
    self->DrawOverlay();
    self->mpOverlayView = nullptr;
}

void GameWindow_PlayMode::DrawOverlay()
{
    // The cursors' roll-over checks run as each visible cursor is drawn.
    if (mpOverlayView != nullptr)
        mpOverlayView->DrawCursors();
}

void GameWindow_PlayMode::QueuePointerEvent(int32_t code, int32_t event, const WindowMessage& message)
{
    // A button message carries the client position the pointer had when the button went. The
    // pointer may have moved on since, and the cursors follow it only once a frame, so a click that
    // comes right after a move is handled at its own position, not where the pointer was before.
    // While the pad's stick drives cursor 0, that cursor is what clicks: a press takes the cursor
    // module's position, every other button the window's own. A wheel message carries no client
    // position.
    const bool atOwnPosition = message.message != WindowMessageId::kMouseWheel && IsJoystickEnabled();
    const bool fromCursorModule = message.message == WindowMessageId::kLButtonDown;
    PixelPosition pixel;
    Vector2 screen;
    if (atOwnPosition)
    {
        pixel = PixelPosition{UnpackClientX(message.lParam), UnpackClientY(message.lParam)};
        screen = PixelPosToScreenPos(pixel.x, pixel.y);
    }
    else
    {
        pixel = fromCursorModule ? GetCursorPosition(0) : mWindow.GetCursorPosition(0);
        screen = fromCursorModule ? GetNormalizedCursorPosition(0) : mWindow.GetNormalizedCursorPosition(0);
    }
    InputMapper::QueueEvent(code, event, screen.x, screen.y, FindAgentAtScreenPos(pixel.x, pixel.y, true, nullptr), -1,
                            nullptr);
}

bool GameWindow_PlayMode::HandleMessage(const WindowMessage& message, int64_t& result, int32_t mapId)
{
    if (mapId != 0)
        return false;
    const bool multiple = Cursor::IsMultipleEnabled();
    WindowSystem& system = GetWindowSystem();
    switch (message.message)
    {
    case WindowMessageId::kActivate:
        if (message.wParam != 0)
            mWindow.SetShowSystemCursor(0);
        break;
    case WindowMessageId::kInput:
        if (multiple && message.lParam != 0)
            HandleRawInput(*RawPacketOf(message));
        break;
    case WindowMessageId::kKeyDown:
        if ((message.lParam & kKeyRepeatBit) == 0)
            InputMapper::QueueEvent(MapVirtualKeyToInputCode(static_cast<uint32_t>(message.wParam)), eInputEvent_Begin,
                                    0.0f, 0.0f, nullptr, -1, nullptr);
        break;
    case WindowMessageId::kKeyUp:
        InputMapper::QueueEvent(MapVirtualKeyToInputCode(static_cast<uint32_t>(message.wParam)), eInputEvent_End, 0.0f,
                                0.0f, nullptr, -1, nullptr);
        break;
    case WindowMessageId::kMouseMove:
    {
        if (multiple || !mWindow.IsActive())
            break;
        const Vector2 screen = PixelPosToScreenPos(UnpackClientX(message.lParam), UnpackClientY(message.lParam));
        InputMapper::QueueEvent(InputCode::kMouseMove, eInputEvent_Begin, screen.x, screen.y, nullptr, -1, nullptr);
        mWindow.SetShowSystemCursor(0);
        break;
    }
    case WindowMessageId::kLButtonDown:
        if (!multiple)
        {
            system.SetCapture(true);
            QueuePointerEvent(InputCode::kLeftClick, eInputEvent_Begin, message);
        }
        break;
    case WindowMessageId::kLButtonUp:
        if (!multiple)
        {
            system.SetCapture(false);
            QueuePointerEvent(InputCode::kLeftClick, eInputEvent_End, message);
        }
        break;
    case WindowMessageId::kLButtonDblClk:
        if (!multiple)
        {
            system.SetCapture(true);
            QueuePointerEvent(InputCode::kMouseDoubleLeftButton, eInputEvent_End, message);
        }
        break;
    case WindowMessageId::kRButtonDown:
    case WindowMessageId::kRButtonUp:
        if (!multiple)
            QueuePointerEvent(InputCode::kRightClick,
                              message.message == WindowMessageId::kRButtonDown ? eInputEvent_Begin : eInputEvent_End,
                              message);
        break;
    case WindowMessageId::kMButtonDown:
    case WindowMessageId::kMButtonUp:
        if (!multiple)
            QueuePointerEvent(InputCode::kMouseMiddleButton,
                              message.message == WindowMessageId::kMButtonDown ? eInputEvent_Begin : eInputEvent_End,
                              message);
        break;
    case WindowMessageId::kMouseWheel:
        if (!multiple)
        {
            const auto delta = static_cast<uint16_t>((message.wParam >> 16) & 0xFFFF);
            QueuePointerEvent(delta < 0x7FFF ? InputCode::kMouseWheelUp : InputCode::kMouseWheelDown, eInputEvent_End,
                              message);
        }
        break;
    case WindowMessageId::kMouseLeave:
        if (!multiple)
        {
            InputMapper::QueueEvent(InputCode::kMouseMove, eInputEvent_End, 0.0f, 0.0f, nullptr, -1, nullptr);
            mWindow.SetShowSystemCursor(1);
        }
        break;
    default: return false;
    }
    result = kOneShotHandled;
    return true;
}

// --- System-message mode --------------------------------------------------------------------------

void GameWindow_SystemMessageMode::Enter()
{
    InputMapper::SetInputEnabled(false);
}

void GameWindow_SystemMessageMode::Leave()
{
    InputMapper::SetInputEnabled(true);
}

bool GameWindow_SystemMessageMode::HandleMessage(const WindowMessage& message, int64_t& result, int32_t mapId)
{
    if (mapId != 0 || message.message != WindowMessageId::kKeyUp)
        return false;
    result = 1;
    return true;
}

// --- The mode holder ------------------------------------------------------------------------------

GameWindow_GameMode::GameWindow_GameMode(GameWindow& window)
{
    mModes[eMode_Play] = new GameWindow_PlayMode(window);
    mModes[eMode_SystemMessage] = new GameWindow_SystemMessageMode;
}

GameWindow_GameMode::~GameWindow_GameMode()
{
    for (GameWindowMode*& mode : mModes)
    {
        delete mode;
        mode = nullptr;
    }
}

GameWindowMode* GameWindow_GameMode::Active() const
{
    return mActiveIndex >= 0 && mActiveIndex < eModeCount ? mModes[mActiveIndex] : nullptr;
}

void GameWindow_GameMode::Enter()
{
    if (GameWindowMode* mode = Active())
        mode->Enter();
}

void GameWindow_GameMode::Leave()
{
    if (GameWindowMode* mode = Active())
        mode->Leave();
}

void GameWindow_GameMode::DrawOverlay()
{
    if (GameWindowMode* mode = Active())
        mode->DrawOverlay();
}

bool GameWindow_GameMode::HandleMessage(const WindowMessage& message, int64_t& result, int32_t mapId)
{
    GameWindowMode* mode = Active();
    return mode != nullptr && mode->HandleMessage(message, result, mapId);
}

void GameWindow_GameMode::SetActiveMode(int32_t index)
{
    if (index == mActiveIndex || index < 0 || index >= eModeCount)
        return;
    Leave();
    mActiveIndex = index;
    Enter();
}
