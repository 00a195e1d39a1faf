#include "app/input/InputSteps.h"

#include "app/input/Cursors.h"
#include "app/input/Gamepads.h"
#include "app/input/InputDevicePoll.h"
#include "app/input/InputMapper.h"
#include "app/input/InputScriptFunctions.h"
#include "app/input/PlatformInputMapper.h"
#include "app/input/RawMice.h"
#include "app/window/GameWindow.h"
#include "app/window/ScreenPositions.h"
#include "scene/select/CursorPosition.h"
#include "script/ScriptHostHooks.h"
#include "text/Rollover.h"
#include "window/Gamepad.h"

namespace
{

bool HasGameWindowForInputPass()
{
    return GameWindow::Get() != nullptr;
}

bool FirstCursorPixel(int32_t& x, int32_t& y)
{
    const PixelPosition position = GetCursorPosition(0);
    x = position.x;
    y = position.y;
    return GetFirstCursor() != nullptr;
}

Agent* GameSelectableAgentAt(int32_t x, int32_t y)
{
    return FindAgentAtScreenPos(x, y, true, nullptr);
}

void PixelToScreen(int32_t x, int32_t y, float& outX, float& outY)
{
    const Vector2 screen = PixelPosToScreenPos(x, y);
    outX = screen.x;
    outY = screen.y;
}

// The scene functions' cursor position: the first cursor's pixel in the back buffer.
bool SceneCursorPosition(int32_t& x, int32_t& y)
{
    const Cursor* cursor = GetFirstCursor();
    if (cursor == nullptr)
        return false;
    x = cursor->mPosition.x;
    y = cursor->mPosition.y;
    return true;
}

} // namespace

bool RegisterRawInputStep()
{
    ResetRawMice();
    return true;
}

bool InitGamepadsStep()
{
    // No pad is not a failure of the start-up. The controllers are read at the first input pass.
    Gamepads::InitializeOnFirstUse(GetSdlGamepadSource());
    return true;
}

bool BuildPlatformInputMappingStep()
{
    PlatformInputMapper::BuildPCMappings();
    return PlatformInputMapper::Get() != nullptr;
}

bool StartCursorsStep()
{
    InitCursors();
    InputFrameSources& sources = GetInputFrameSources();
    sources.pollDevices = &PollInputDevices;
    sources.hasGameWindow = &HasGameWindowForInputPass;
    sources.getFirstCursorPixel = &FirstCursorPixel;
    sources.findAgentAtPixel = &GameSelectableAgentAt;
    sources.pixelToScreen = &PixelToScreen;
    SetCursorPositionQuery(&SceneCursorPosition);
    GetCursorRolloverHooks().findRollover = &FindRolloverCursorProps;
    ScriptInputHooks& hooks = GetScriptHostHooks().input;
    hooks.releaseInputHandlers = &InputMapper::ReleaseAllHandlers;
    hooks.clearCursorTexts = &ClearRolloverCallbacks;
    return AddInputScriptFunctions();
}

bool ProcessInputEventsStep()
{
    InputMapper::ProcessEvents();
    return true;
}

bool ShutdownInputMappersStep()
{
    InputMapper::ShutdownAll();
    return true;
}

void ShutdownCursorsAndDevices()
{
    ShutdownCursors();
    Gamepads::Shutdown();
    GetInputFrameSources() = InputFrameSources();
    GetCursorRolloverHooks() = CursorRolloverHooks();
    SetCursorPositionQuery(nullptr);
    GetScriptHostHooks().input = ScriptInputHooks();
    RemoveInputScriptFunctions();
}

void DestroyPlatformInputMapping()
{
    PlatformInputMapper::Destroy();
}
