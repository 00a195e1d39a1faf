// The SDL2 window system under SDL's dummy video driver: no display is needed, and events pushed
// into SDL's queue come out as the window messages the headless system delivers.

#include "window/SdlWindowSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{

class SdlWindowSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(mWindow.Open("Game Window", 640, 360)) << SDL_GetError();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0)
        {
        }
    }

    std::vector<WindowMessage> Push(SDL_Event event)
    {
        event.common.timestamp = SDL_GetTicks();
        EXPECT_EQ(SDL_PushEvent(&event), 1);
        std::vector<WindowMessage> messages;
        WindowMessage message;
        while (mWindow.PollMessage(message))
            messages.push_back(message);
        return messages;
    }

    SdlWindowSystem mWindow;
};

TEST_F(SdlWindowSystemTest, OpensWithItsClientSize)
{
    int32_t width = 0;
    int32_t height = 0;
    mWindow.GetClientSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    mWindow.Close();
    EXPECT_FALSE(mWindow.IsOpen());
    WindowMessage message;
    EXPECT_FALSE(mWindow.PollMessage(message));
}

TEST_F(SdlWindowSystemTest, MouseEventsBecomeMouseMessages)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.clicks = 1;
    event.button.x = 100;
    event.button.y = 50;
    std::vector<WindowMessage> messages = Push(event);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WindowMessageId::kLButtonDown);
    EXPECT_EQ(UnpackClientX(messages[0].lParam), 100);
    EXPECT_EQ(UnpackClientY(messages[0].lParam), 50);

    event.button.clicks = 2;
    messages = Push(event);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WindowMessageId::kLButtonDblClk);

    SDL_zero(event);
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = -1;
    messages = Push(event);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WindowMessageId::kMouseWheel);
    EXPECT_EQ(static_cast<int16_t>(messages[0].wParam >> 16), -120);
}

TEST_F(SdlWindowSystemTest, KeysRepeatsAltAndClose)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_RETURN;
    std::vector<WindowMessage> messages = Push(event);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WindowMessageId::kKeyDown);
    EXPECT_EQ(messages[0].wParam, 13u);
    EXPECT_EQ(messages[0].lParam, 0);
    event.key.repeat = 1;
    messages = Push(event);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].lParam, kKeyRepeatBit);
    event.key.repeat = 0;
    event.key.keysym.mod = KMOD_LALT;
    event.key.keysym.scancode = SDL_SCANCODE_F4;
    messages = Push(event);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WindowMessageId::kSysKeyDown);
    EXPECT_EQ(messages[0].wParam, 115u);

    SDL_zero(event);
    event.type = SDL_QUIT;
    messages = Push(event);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WindowMessageId::kClose);
}

TEST(SdlScancodes, VirtualKeys)
{
    const std::pair<int32_t, uint32_t> cases[] = {
        {SDL_SCANCODE_A, 'A'},   {SDL_SCANCODE_Z, 'Z'},     {SDL_SCANCODE_1, '1'},     {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_F12, 123}, {SDL_SCANCODE_KP_0, 96},   {SDL_SCANCODE_GRAVE, 192}, {SDL_SCANCODE_LGUI, 91},
        {SDL_SCANCODE_UP, 38},   {SDL_SCANCODE_UNKNOWN, 0}, {SDL_SCANCODE_F24, 0},
    };
    for (const auto& [scancode, virtualKey] : cases)
        EXPECT_EQ(VirtualKeyOfSdlScancode(scancode), virtualKey) << scancode;
}

} // namespace
