// The game window's message map and its play and system-message modes over the headless window
// system: client size, activation and the time scale, moves, Alt keys, and what each mouse and key
// message queues.

#include "GameWindowTestSupport.h"

#include "app/input/Gamepads.h"
#include "app/input/InputCodes.h"
#include "core/thread/FrameTimer.h"
#include "window/InputSettings.h"

#include <cstdio>

namespace
{
using inputtest::GameWindowFixture;

WindowMessage Msg(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0)
{
    return WindowMessage{message, wParam, lParam};
}

using GameWindowMessages = GameWindowFixture;

TEST_F(GameWindowMessages, ClientSizeFromThePreferences)
{
    struct Case
    {
        bool set;
        float width;
        float height;
        int32_t expectedWidth;
        int32_t expectedHeight;
    };
    const Case cases[] = {{false, 0, 0, 1024, 576}, {true, 800.9f, 600.2f, 800, 600}, {true, -5.0f, 10.0f, 1024, 576}};
    for (const Case& c : cases)
    {
        if (c.set)
            SetWindowSize(c.width, c.height);
        GameWindow_WTL* window = OpenWindow();
        EXPECT_EQ(window->GetClientWidth(), c.expectedWidth);
        EXPECT_EQ(window->GetClientHeight(), c.expectedHeight);
        EXPECT_EQ(window->GetClientRect().left, 0);
        EXPECT_TRUE(InputMapper::IsInputEnabled()) << "the play mode is entered at creation";
        EXPECT_EQ(window->GetShowSystemCursor(), 0);
    }
}

TEST_F(GameWindowMessages, DeactivationSavesTheTimeScaleAndActivationRestoresItClamped)
{
    OpenWindow();
    FrameTimer::SetTimeScale(25.0f); // stored as 10 already
    const float stored = FrameTimer::GetTimeScale();
    Send({Msg(WindowMessageId::kActivateApp, 0)});
    EXPECT_EQ(FrameTimer::GetTimeScale(), 0.0f);
    EXPECT_EQ(GameWindow::Get()->GetSavedTimeScale(), stored);
    Send({Msg(WindowMessageId::kActivateApp, 1)});
    EXPECT_EQ(FrameTimer::GetTimeScale(), 10.0f);
    EXPECT_EQ(GameWindow::Get()->GetSavedTimeScale(), -1.0f);
    // An activation without a deactivation changes nothing.
    FrameTimer::SetTimeScale(2.0f);
    Send({Msg(WindowMessageId::kActivateApp, 1)});
    EXPECT_EQ(FrameTimer::GetTimeScale(), 2.0f);
    FrameTimer::SetTimeScale(1.0f);
}

WindowRect gStoredWindowPosition;
int gWindowQuits = 0;
bool gWindowedPreference = true;

TEST_F(GameWindowMessages, EndOfAMoveStoresTheCornerAndAltKeysAreSwallowed)
{
    GameWindowHooks& hooks = GetGameWindowHooks();
    hooks.storeWindowPosition = [](const WindowRect& position) { gStoredWindowPosition = position; };
    hooks.quit = [] { ++gWindowQuits; };
    hooks.isWindowed = [] { return gWindowedPreference; };
    hooks.setWindowedPreference = [](bool windowed) { gWindowedPreference = windowed; };
    OpenWindow();
    GetHeadlessWindowSystem().SetPosition(-8, 40);
    Send({Msg(WindowMessageId::kExitSizeMove)});
    EXPECT_EQ(gStoredWindowPosition.left, -8);
    EXPECT_EQ(gStoredWindowPosition.top, 40);
    EXPECT_EQ(gStoredWindowPosition.right, 0);
    EXPECT_EQ(gStoredWindowPosition.bottom, 0);

    int64_t result = 0;
    EXPECT_TRUE(GameWindow::Get()->ProcessWindowMessage(Msg(WindowMessageId::kSysKeyDown, 13), result));
    EXPECT_FALSE(gWindowedPreference);
    EXPECT_TRUE(GameWindow::Get()->ProcessWindowMessage(Msg(WindowMessageId::kSysKeyDown, 13), result));
    EXPECT_TRUE(gWindowedPreference);
    EXPECT_TRUE(GameWindow::Get()->ProcessWindowMessage(Msg(WindowMessageId::kSysKeyDown, 65), result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(gWindowQuits, 0);
    GameWindow::Get()->ProcessWindowMessage(Msg(WindowMessageId::kSysKeyDown, 115), result);
    GameWindow::Get()->ProcessWindowMessage(Msg(WindowMessageId::kClose), result);
    EXPECT_EQ(gWindowQuits, 2);
    EXPECT_NE(GameWindow::Get(), nullptr) << "closing quits but keeps the window";
}

TEST_F(GameWindowMessages, LeftClickQueuesBothEngineCodesAtTheSamePosition)
{
    OpenWindow();
    GetHeadlessWindowSystem().SetCursorPosition(256, 144);
    UpdateCursorPositions();
    Send({Msg(WindowMessageId::kLButtonDown, 1, PackClientPosition(256, 144))});
    // Queued again to read the records before dispatch.
    int64_t result = 0;
    GameWindow::Get()->ProcessWindowMessage(Msg(WindowMessageId::kLButtonDown, 1, PackClientPosition(256, 144)),
                                            result);
    ASSERT_EQ(InputMapper::GetQueuedEventCount(), 2);
    const InputRawEvent* first = InputMapper::GetQueuedEvent(0);
    const InputRawEvent* second = InputMapper::GetQueuedEvent(1);
    EXPECT_EQ(first->mKey, 816);
    EXPECT_EQ(second->mKey, 768);
    EXPECT_FLOAT_EQ(first->mX, 0.25f);
    EXPECT_FLOAT_EQ(first->mY, 0.25f);
    EXPECT_EQ(second->mX, first->mX);
    EXPECT_EQ(second->mController, -1);
    EXPECT_TRUE(GetHeadlessWindowSystem().HasCapture());
}

// The queued events' keys and normalised positions, as "code/type x,y".
std::vector<std::string> QueuedEventsWithPositions()
{
    std::vector<std::string> queued;
    for (int32_t i = 0; i < InputMapper::GetQueuedEventCount(); ++i)
    {
        const InputRawEvent* event = InputMapper::GetQueuedEvent(i);
        char text[64];
        std::snprintf(text, sizeof(text), "%d/%d %.3f,%.3f", event->mKey, event->mType, event->mX, event->mY);
        queued.push_back(text);
    }
    return queued;
}

TEST_F(GameWindowMessages, ButtonsRightAfterAMoveAreHandledAtTheirOwnPosition)
{
    OpenWindow();
    // The system pointer and the cursors are still where the last frame saw them.
    GetHeadlessWindowSystem().SetCursorPosition(0, 0);
    UpdateCursorPositions();
    for (const WindowMessage& message :
         {Msg(WindowMessageId::kMouseMove, 0, PackClientPosition(256, 144)),
          Msg(WindowMessageId::kLButtonDown, 1, PackClientPosition(256, 144)),
          Msg(WindowMessageId::kLButtonUp, 0, PackClientPosition(512, 288)),
          Msg(WindowMessageId::kLButtonDblClk, 1, PackClientPosition(768, 432)),
          Msg(WindowMessageId::kRButtonDown, 2, PackClientPosition(1024, 0)),
          Msg(WindowMessageId::kMButtonUp, 0, PackClientPosition(0, 576)),
          Msg(WindowMessageId::kMouseWheel, PackWheelDelta(120), PackClientPosition(512, 288))})
    {
        int64_t result = 0;
        GameWindow::Get()->ProcessWindowMessage(message, result);
    }
    EXPECT_EQ(
        QueuedEventsWithPositions(),
        (std::vector<std::string>{"784/0 0.250,0.250", "816/0 0.250,0.250", "768/0 0.250,0.250", "816/1 0.500,0.500",
                                  "768/1 0.500,0.500", "772/1 0.750,0.750", "817/0 1.000,0.000", "769/0 1.000,0.000",
                                  "770/1 0.000,1.000", "801/1 0.000,0.000"}))
        << "a wheel message carries no client position: it is handled where the pointer is";
    InputMapper::ProcessEvents();

    // While the pad's stick drives cursor 0, that cursor clicks wherever the mouse message says.
    SetJoystickEnabled(false);
    Gamepads::SetPadCursorPosition(512.0f, 288.0f);
    UpdateCursorPositions();
    for (const WindowMessage& message : {Msg(WindowMessageId::kLButtonDown, 1, PackClientPosition(256, 144)),
                                         Msg(WindowMessageId::kLButtonUp, 0, PackClientPosition(256, 144))})
    {
        int64_t result = 0;
        GameWindow::Get()->ProcessWindowMessage(message, result);
    }
    SetJoystickEnabled(true);
    EXPECT_EQ(QueuedEventsWithPositions(), (std::vector<std::string>{"816/0 0.500,0.500", "768/0 0.500,0.500",
                                                                     "816/1 0.500,0.500", "768/1 0.500,0.500"}));
    InputMapper::ProcessEvents();
}

TEST_F(GameWindowMessages, WheelKeysAndDoubleClick)
{
    OpenWindow();
    EXPECT_EQ(Send({Msg(WindowMessageId::kMouseWheel, PackWheelDelta(120)),
                    Msg(WindowMessageId::kMouseWheel, PackWheelDelta(-120)),
                    Msg(WindowMessageId::kMouseWheel, PackWheelDelta(32767))}),
              (std::vector<std::string>{"801/1", "802/1", "802/1"}));
    EXPECT_EQ(Send({Msg(WindowMessageId::kKeyDown, 13), Msg(WindowMessageId::kKeyDown, 13, kKeyRepeatBit),
                    Msg(WindowMessageId::kKeyDown, 13, kKeyRepeatBit), Msg(WindowMessageId::kKeyUp, 13)}),
              (std::vector<std::string>{"13/0", "13/1"}));
    EXPECT_EQ(Send({Msg(WindowMessageId::kLButtonDown), Msg(WindowMessageId::kLButtonUp),
                    Msg(WindowMessageId::kLButtonDblClk), Msg(WindowMessageId::kLButtonUp)}),
              (std::vector<std::string>{"816/0", "768/0", "816/1", "768/1", "772/1", "816/1", "768/1"}));
    EXPECT_EQ(Send({Msg(WindowMessageId::kRButtonDown), Msg(WindowMessageId::kMButtonUp)}),
              (std::vector<std::string>{"817/0", "769/0", "770/1"}));
}

TEST_F(GameWindowMessages, MovesLeavingAndInactiveWindows)
{
    GameWindow_WTL* window = OpenWindow();
    EXPECT_EQ(Send({Msg(WindowMessageId::kMouseMove, 0, PackClientPosition(512, 288))}),
              (std::vector<std::string>{"784/0"}));
    window->SetShowSystemCursor(1);
    EXPECT_EQ(Send({Msg(WindowMessageId::kMouseLeave)}), (std::vector<std::string>{"784/1"}));
    EXPECT_EQ(window->GetShowSystemCursor(), 1);
    GetHeadlessWindowSystem().SetActive(false);
    EXPECT_TRUE(Send({Msg(WindowMessageId::kMouseMove, 0, PackClientPosition(5, 5))}).empty());
}

TEST_F(GameWindowMessages, SeveralCursorsSilenceTheSystemMouse)
{
    OpenWindow();
    Cursor::EnableMultiple(true);
    EXPECT_TRUE(Send({Msg(WindowMessageId::kLButtonDown), Msg(WindowMessageId::kMouseWheel, PackWheelDelta(120)),
                      Msg(WindowMessageId::kMouseMove), Msg(WindowMessageId::kMouseLeave)})
                    .empty());
    EXPECT_EQ(Send({Msg(WindowMessageId::kKeyDown, 65)}), (std::vector<std::string>{"65/0"}));
}

TEST_F(GameWindowMessages, SystemMessageModeStopsInputAndSwallowsKeyReleases)
{
    OpenWindow();
    GameWindow_GameMode* modes = GameWindow::Get()->GetGameMode();
    ASSERT_NE(modes, nullptr);
    modes->SetActiveMode(GameWindow_GameMode::eMode_SystemMessage);
    EXPECT_FALSE(InputMapper::IsInputEnabled());
    int64_t result = 0;
    EXPECT_TRUE(GameWindow::Get()->ProcessWindowMessage(Msg(WindowMessageId::kKeyUp, 13), result));
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(GameWindow::Get()->ProcessWindowMessage(Msg(WindowMessageId::kKeyDown, 13), result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 0);
    modes->SetActiveMode(GameWindow_GameMode::eMode_Play);
    EXPECT_TRUE(InputMapper::IsInputEnabled());
    modes->SetActiveMode(GameWindow_GameMode::eMode_Play);
    EXPECT_TRUE(InputMapper::IsInputEnabled());
}

TEST_F(GameWindowMessages, DestroyReleasesTheModesAndOnlyMapZeroIsServed)
{
    OpenWindow();
    int64_t result = 0;
    EXPECT_FALSE(GameWindow::Get()->ProcessWindowMessage(Msg(WindowMessageId::kKeyDown, 13), result, 1));
    EXPECT_TRUE(GameWindow::Get()->ProcessWindowMessage(Msg(WindowMessageId::kDestroy), result));
    EXPECT_EQ(GameWindow::Get(), nullptr);
    ASSERT_NE(GameWindow_WTL::Get(), nullptr);
    EXPECT_FALSE(GameWindow_WTL::Get()->ProcessWindowMessage(Msg(WindowMessageId::kKeyDown, 13), result));
}

TEST_F(GameWindowMessages, ConfinementAddsTheWindowsScreenPosition)
{
    GameWindow_WTL* window = OpenWindow();
    GetHeadlessWindowSystem().SetPosition(100, 50);
    window->ConfineCursor(true);
    const WindowRect* clip = GetHeadlessWindowSystem().GetClipRect();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->left, 100);
    EXPECT_EQ(clip->top, 50);
    EXPECT_EQ(clip->right, 100 + 1024);
    EXPECT_EQ(clip->bottom, 50 + 576);
    window->ConfineCursor(false);
    EXPECT_EQ(GetHeadlessWindowSystem().GetClipRect(), nullptr);
}

TEST_F(GameWindowMessages, CursorPositionsBySource)
{
    GameWindow_WTL* window = OpenWindow();
    GetHeadlessWindowSystem().SetCursorPosition(30, 40);
    EXPECT_EQ(window->GetCursorPosition(0), (PixelPosition{30, 40}));
    EXPECT_EQ(window->GetCursorPosition(1), (PixelPosition{0, 0}));
    SetJoystickEnabled(false);
    Gamepads::SetPadCursorPosition(640.7f, 480.2f);
    EXPECT_EQ(window->GetCursorPosition(0), (PixelPosition{640, 480}));
    SetJoystickEnabled(true);
    window->SetCursorPosition(5, PixelPosition{1, 2}); // no cursor has that id
    EXPECT_EQ(window->GetCursorPosition(0), (PixelPosition{30, 40}));
    window->SetCursorPosition(0, PixelPosition{7, 9});
    EXPECT_EQ(window->GetCursorPosition(0), (PixelPosition{7, 9}));
    EXPECT_EQ(Gamepads::GetPadCursorPosition().x, 7.0f);
}

} // namespace
