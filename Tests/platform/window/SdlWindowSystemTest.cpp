// The SDL2 window system under SDL's dummy video driver: no display is needed, and events pushed
// into SDL's queue come out as the window messages the headless system delivers.

#include "window/HeadlessWindowSystem.h"
#include "window/SdlWindowSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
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

TEST_F(SdlWindowSystemTest, EveryMessageAnSdlEventCarriesComesBackAsItself)
{
    const WindowMessage messages[] = {
        {WindowMessageId::kLButtonDown, 0, PackClientPosition(100, 50)},
        {WindowMessageId::kLButtonUp, 0, PackClientPosition(101, 51)},
        {WindowMessageId::kLButtonDblClk, 0, PackClientPosition(102, 52)},
        {WindowMessageId::kRButtonDown, 0, PackClientPosition(-3, 7)},
        {WindowMessageId::kRButtonUp, 0, PackClientPosition(0, 0)},
        {WindowMessageId::kMButtonDown, 0, PackClientPosition(639, 359)},
        {WindowMessageId::kMButtonUp, 0, PackClientPosition(1, 2)},
        {WindowMessageId::kMouseMove, 0, PackClientPosition(320, 180)},
        {WindowMessageId::kMouseWheel, PackWheelDelta(120), 0},
        {WindowMessageId::kMouseWheel, PackWheelDelta(-120), 0},
        {WindowMessageId::kKeyDown, 13, 0},
        {WindowMessageId::kKeyDown, 'A', kKeyRepeatBit},
        {WindowMessageId::kKeyUp, 112, 0},
        {WindowMessageId::kSysKeyDown, 115, 0},
        {WindowMessageId::kClose, 0, 0},
        {WindowMessageId::kMouseLeave, 0, 0},
    };
    for (const WindowMessage& message : messages)
    {
        SDL_Event event;
        ASSERT_TRUE(SdlWindowSystem::HasEventFor(message)) << message.message;
        ASSERT_TRUE(SdlWindowSystem::MakeEvent(message, 7, event)) << message.message;
        std::deque<WindowMessage> back;
        SdlWindowSystem::TranslateEvent(event, 7, back);
        ASSERT_EQ(back.size(), 1u) << message.message;
        EXPECT_EQ(back[0].message, message.message);
        EXPECT_EQ(back[0].wParam, message.wParam) << message.message;
        EXPECT_EQ(back[0].lParam, message.lParam) << message.message;
    }
    // The window system reports these itself, or no SDL event stands for them.
    for (const WindowMessage& message :
         {WindowMessage{WindowMessageId::kSize, 0, PackClientPosition(10, 10)},
          WindowMessage{WindowMessageId::kActivateApp, 1, 0}, WindowMessage{WindowMessageId::kKeyDown, 255, 0}})
        EXPECT_FALSE(SdlWindowSystem::HasEventFor(message)) << message.message;
}

TEST_F(SdlWindowSystemTest, AnInputScriptReachesTheQueueInItsFrames)
{
    mWindow.SetInputScript({{3, {WindowMessageId::kMouseMove, 0, PackClientPosition(200, 100)}},
                            {3, {WindowMessageId::kLButtonDown, 0, PackClientPosition(200, 100)}},
                            {5, {WindowMessageId::kKeyDown, 13, 0}}});
    const auto messagesOfFrame = [this](int64_t frame) {
        mWindow.BeginFrame(frame);
        std::vector<uint32_t> seen;
        WindowMessage message;
        while (mWindow.PollMessage(message))
            seen.push_back(message.message);
        return seen;
    };
    EXPECT_TRUE(messagesOfFrame(2).empty());
    EXPECT_EQ(messagesOfFrame(3), (std::vector<uint32_t>{WindowMessageId::kMouseMove, WindowMessageId::kLButtonDown}));
    int32_t x = 0;
    int32_t y = 0;
    SDL_GetMouseState(&x, &y);
    EXPECT_EQ(x, 200) << "the move warps the pointer";
    EXPECT_EQ(y, 100);
    EXPECT_TRUE(messagesOfFrame(4).empty());
    EXPECT_EQ(messagesOfFrame(7), (std::vector<uint32_t>{WindowMessageId::kKeyDown}));
    EXPECT_TRUE(messagesOfFrame(8).empty());
}

// A Vulkan surface comes only from a window opened for Vulkan: the headless window system, an SDL
// window opened without it and a closed one offer none, each saying why; SDL's dummy driver has no
// Vulkan, so a window asked for it does not open.
TEST_F(SdlWindowSystemTest, OnlyAWindowOpenedForVulkanOffersAVulkanSurface)
{
    SdlWindowSystem closed;
    const std::pair<WindowSystem*, std::string> cases[] = {
        {&GetHeadlessWindowSystem(), "this window system has no Vulkan surface"},
        {&mWindow, "the window was not opened for Vulkan"},
        {&closed, "the window is not open"},
    };
    for (const auto& [system, reason] : cases)
    {
        std::vector<std::string> names;
        std::string failure;
        EXPECT_FALSE(system->GetVulkanInstanceExtensions(names, failure)) << reason;
        EXPECT_EQ(failure, reason);
        EXPECT_TRUE(names.empty());
        VkSurfaceKHR_T* surface = nullptr;
        failure.clear();
        EXPECT_FALSE(system->CreateVulkanSurface(nullptr, surface, {}, failure)) << reason;
        EXPECT_EQ(failure, reason);
        EXPECT_EQ(surface, nullptr);
    }

    SdlWindowSystem vulkan;
    vulkan.SetVulkanWindow(true);
    EXPECT_FALSE(vulkan.Open("Vulkan Window", 64, 64));
    EXPECT_NE(std::string(vulkan.GetOpenFailure()).find("Vulkan"), std::string::npos) << vulkan.GetOpenFailure();
    EXPECT_TRUE(mWindow.IsOpen());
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

// Borders, the frame and the display go through SDL. The dummy driver draws no decorations and
// cannot switch them: the frame is the client area, and the window reports the border SDL kept.
TEST_F(SdlWindowSystemTest, BordersFrameAndDisplayBounds)
{
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
    WindowRect bounds;
    mWindow.GetDisplayBounds(bounds);
    EXPECT_EQ(bounds.left, display.x);
    EXPECT_EQ(bounds.top, display.y);
    EXPECT_EQ(bounds.right, display.x + display.w);
    EXPECT_EQ(bounds.bottom, display.y + display.h);

    EXPECT_TRUE(mWindow.IsBordered());
    mWindow.SetBordered(false);
    EXPECT_TRUE(mWindow.IsBordered()) << "the state SDL kept, not the request";
    mWindow.SetFramePosition(100, 50);
    mWindow.SetFrameSize(800, 450);
    WindowRect frame;
    mWindow.GetFrameRect(frame);
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.top, 50);
    EXPECT_EQ(frame.right, 900);
    EXPECT_EQ(frame.bottom, 500);
    int32_t width = 0;
    int32_t height = 0;
    mWindow.GetClientSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 450);
    mWindow.SetBordered(true);
    EXPECT_TRUE(mWindow.IsBordered());
}
