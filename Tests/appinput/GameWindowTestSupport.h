#pragma once

// Shared by the window tests: a headless game window of a chosen client size over the headless
// window system, with input enabled by its play mode, the PC platform mapping and preferences of
// the test's own; everything goes when the test ends.

#include "InputMapperTestSupport.h"

#include "app/headless/GameWindow_WTL.h"
#include "app/input/Cursors.h"
#include "app/input/InputScriptFunctions.h"
#include "app/input/RawMice.h"
#include "app/shell/ShellRenderFrames.h"
#include "app/window/GameWindow.h"
#include "app/window/GameWindowModes.h"
#include "core/math/Vector2.h"
#include "d3d11/Dxgi.h"
#include "properties/GlobalPrefs.h"
#include "render/RenderThread.h"
#include "render/config/RenderDevice.h"
#include "scene/RuntimePropertySets.h"
#include "window/HeadlessWindowSystem.h"

#include <string>
#include <vector>

namespace inputtest
{

inline Handle<PropertySet>& WindowTestPrefsHandle()
{
    static Handle<PropertySet> sPrefs;
    return sPrefs;
}

inline Handle<PropertySet> WindowTestPrefs()
{
    return WindowTestPrefsHandle();
}

class GameWindowFixture : public InputMapperFixture
{
protected:
    void SetUp() override
    {
        InputMapperFixture::SetUp();
        static int sRun = 0;
        WindowTestPrefsHandle() =
            GetOrCreateCachePropertySet(Symbol(("window_test_prefs" + std::to_string(++sRun) + ".prop").c_str()));
        SetGlobalPrefsGetter(&WindowTestPrefs);
        InitCursors();
    }

    void TearDown() override
    {
        GameWindow_WTL::Destroy();
        ShutdownCursors();
        ResetRawMice();
        GetGameWindowHooks() = GameWindowHooks();
        SetGlobalPrefsGetter(nullptr);
        WindowTestPrefsHandle() = Handle<PropertySet>();
        GetHeadlessWindowSystem().SetActive(true);
        GetHeadlessWindowSystem().SetMouseButtonsSwapped(false);
        InputMapperFixture::TearDown();
    }

    // A shown window of the preferences' size, the back buffer sized to it.
    GameWindow_WTL* OpenWindow()
    {
        GameWindow_WTL* window = GameWindow_WTL::Create(WindowTestPrefs().GetObject());
        window->Show(true);
        // A windowed device: the back buffer is the client area.
        RenderDevice::SetWindowModeValues(
            true, Vector2(static_cast<float>(window->GetClientWidth()), static_cast<float>(window->GetClientHeight())),
            Vector2());
        ApplyShellDeviceSettings(window);
        return window;
    }

    void SetWindowSize(float width, float height)
    {
        WindowTestPrefs().GetObject()->SetKeyValue<Vector2>(Symbol("Window Size"), Vector2(width, height));
    }

    // Every message through the window's map; the queued engine events as "code/type".
    static std::vector<std::string> Send(std::initializer_list<WindowMessage> messages)
    {
        for (const WindowMessage& message : messages)
        {
            int64_t result = 0;
            GameWindow::Get()->ProcessWindowMessage(message, result);
        }
        std::vector<std::string> queued;
        for (int32_t i = 0; i < InputMapper::GetQueuedEventCount(); ++i)
        {
            const InputRawEvent* event = InputMapper::GetQueuedEvent(i);
            queued.push_back(std::to_string(event->mKey) + "/" + std::to_string(event->mType));
        }
        InputMapper::ProcessEvents();
        return queued;
    }
};

// A game window fixture with the input and cursor categories contributed and a booted script state.
class InputScriptFixture : public GameWindowFixture
{
protected:
    void SetUp() override
    {
        GameWindowFixture::SetUp();
        ASSERT_TRUE(AddInputScriptFunctions());
        BootScripting(false, false);
    }
    void TearDown() override
    {
        ShutdownScripting();
        RemoveInputScriptFunctions();
        GameWindowFixture::TearDown();
    }
};

} // namespace inputtest
