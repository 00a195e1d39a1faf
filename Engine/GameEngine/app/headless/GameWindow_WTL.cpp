#include "app/headless/GameWindow_WTL.h"

#include "app/shell/MessageLoop.h"
#include "core/diag/Diagnostics.h"
#include "window/WindowSystem.h"

#include <new>

namespace
{

GameWindow_WTL* gpGameWindow = nullptr;
uintptr_t gNextHandle = 0x100;

} // namespace

GameWindow_WTL* GameWindow_WTL::Get()
{
    return gpGameWindow;
}

GameWindow_WTL* GameWindow_WTL::Create(PropertySet* pPrefs)
{
    Destroy();
    gpGameWindow = new (std::nothrow) GameWindow_WTL;
    if (gpGameWindow == nullptr)
        return nullptr;
    int32_t width = kDefaultClientWidth;
    int32_t height = kDefaultClientHeight;
    ReadClientSize(pPrefs, width, height);
    if (!GetWindowSystem().Open("Game Window", width, height))
    {
        // No system window: a null handle, as every user checks; the first frame then ends the run.
        EngineLog(LogLevel::Ordinary, "Window", "the game window cannot be opened: %s\n",
                  GetWindowSystem().GetOpenFailure());
        return gpGameWindow;
    }
    gpGameWindow->mHandle = gNextHandle++;
    GetWindowSystem().SetTitle(GetWindowName().c_str());
    gpGameWindow->RefreshClientRect();
    gpGameWindow->EnterModes();
    return gpGameWindow;
}

void GameWindow_WTL::Destroy()
{
    delete gpGameWindow;
    gpGameWindow = nullptr;
}

GameWindow_WTL::~GameWindow_WTL()
{
    if (mHandle != 0)
        GetWindowSystem().Close();
    if (gpGameWindow == this)
        gpGameWindow = nullptr;
}

void GameWindow_WTL::PostQuit()
{
    PostMessageLoopQuit();
}
