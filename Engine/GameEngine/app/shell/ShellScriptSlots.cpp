#include "app/shell/ShellScriptSlots.h"

#include "app/GameEngine.h"
#include "app/Platform_PC.h"
#include "app/commandline/CommandLine.h"
#include "app/input/InputCodes.h"
#include "app/platform/Platform.h"
#include "app/prefs/EnginePrefs.h"
#include "app/shell/GameLoopState.h"
#include "core/math/Color.h"
#include "language/LanguageDB.h"
#include "language/Note.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "render/config/RenderDevice.h"
#include "scene/render/RenderControl.h"
#include "script/functions/EngineServiceSlots.h"

namespace
{
// Windows virtual keys of the developer chord.
constexpr int32_t kShellVirtualKeyShift = 0x10;
constexpr int32_t kShellVirtualKeyControl = 0x11;
constexpr int32_t kShellVirtualKeyD = 0x44;

void GetShellProjectName(String& out)
{
    out = GetProjectName();
}

int32_t GetShellUserGeoId(bool nationClass)
{
    Platform_PC* platform = Platform::Get();
    return platform != nullptr ? platform->GetUserGeoId(nationClass) : 0;
}

bool IsShellFullScreen()
{
    return !RenderDevice::IsWindowed();
}

// The device switches and the preference "Windowed" keeps the new state. The game window has no
// position of its own on the screen to go back to, so none is restored.
void SetShellFullScreen(bool fullScreen)
{
    RenderDevice::ApplyWindowed(!fullScreen);
    if (PropertySet* prefs = GetGlobalPrefs().GetObject())
        prefs->SetKeyValue<bool>(Symbol("Windowed"), !fullScreen);
}

bool IsShellDeveloperKeyPressed()
{
    return IsInputCodeKeyDown(kShellVirtualKeyShift) && IsInputCodeKeyDown(kShellVirtualKeyControl) &&
           IsInputCodeKeyDown(kShellVirtualKeyD);
}

void SetShellProjectId(int32_t id)
{
    SetCurrentProjectID(static_cast<uint32_t>(id));
}

bool IsShellRenderBlocked()
{
    return GetGameLoopState().renderBlocked;
}
} // namespace

void InstallShellScriptSlots()
{
    ScriptShellSlots& slots = GetScriptShellSlots();
    slots.getGameName = &GameEngine::GetGameName;
    slots.setGameName = &GameEngine::SetGameName;
    slots.getProjectName = &GetShellProjectName;
    slots.getExecutablePath = &GetExecutablePath;
    slots.isRunningFromCommandLine = &HasCommandLine;
    slots.getUserGeoId = &GetShellUserGeoId;
    slots.isFullScreen = &IsShellFullScreen;
    slots.setFullScreen = &SetShellFullScreen;
    slots.isDeveloperKeyPressed = &IsShellDeveloperKeyPressed;
    slots.setProjectId = &SetShellProjectId;
    slots.addNoteCategory = &NoteCategories::Add;

    RenderControlSlots& render = GetRenderControlSlots();
    render.render = &GameEngine::Render;
    render.isRenderThreadPaused = &IsShellRenderBlocked;
}
