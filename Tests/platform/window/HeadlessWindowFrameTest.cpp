// The headless window system's frame: edges around the client area while bordered, none while
// borderless, the frame staying in place when the border comes or goes, and sizes of the frame
// that keep the client area inside it whatever the edges' thickness.

#include "window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

namespace
{

class HeadlessWindowFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mWindow.Open("frame", 640, 360);
        mWindow.SetPosition(100, 100);
    }

    WindowRect Frame() const
    {
        WindowRect frame;
        mWindow.GetFrameRect(frame);
        return frame;
    }

    HeadlessWindowSystem mWindow;
};

TEST_F(HeadlessWindowFrameTest, ABorderedFrameHoldsTheClientAreaInsideItsEdges)
{
    const WindowRect frame = Frame();
    EXPECT_EQ(frame.left, 92);
    EXPECT_EQ(frame.top, 69);
    EXPECT_EQ(frame.right, 100 + 640 + 8);
    EXPECT_EQ(frame.bottom, 100 + 360 + 8);

    mWindow.SetFrameSize(800, 600);
    int32_t width = 0;
    int32_t height = 0;
    mWindow.GetClientSize(width, height);
    EXPECT_EQ(width, 800 - 16);
    EXPECT_EQ(height, 600 - 39);
    mWindow.SetFramePosition(0, 0);
    int32_t x = 0;
    int32_t y = 0;
    mWindow.GetPosition(x, y);
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 31);
}

TEST_F(HeadlessWindowFrameTest, TheBorderComesAndGoesWithTheFrameInPlace)
{
    const WindowRect before = Frame();
    mWindow.SetBordered(false);
    EXPECT_FALSE(mWindow.IsBordered());
    EXPECT_EQ(mWindow.GetBorderChanges(), 1);
    const WindowRect borderless = Frame();
    EXPECT_EQ(borderless.left, before.left);
    EXPECT_EQ(borderless.top, before.top);
    EXPECT_EQ(borderless.right, before.right);
    EXPECT_EQ(borderless.bottom, before.bottom);
    int32_t width = 0;
    int32_t height = 0;
    mWindow.GetClientSize(width, height);
    EXPECT_EQ(width, 640 + 16) << "the client area takes the edges' place";
    EXPECT_EQ(height, 360 + 39);

    // Thicker edges from now on: the border comes back around the same frame.
    mWindow.SetFrameEdges(WindowRect{10, 40, 10, 10});
    mWindow.SetBordered(true);
    mWindow.SetBordered(true);
    EXPECT_EQ(mWindow.GetBorderChanges(), 2);
    mWindow.GetClientSize(width, height);
    EXPECT_EQ(width, 640 + 16 - 20);
    EXPECT_EQ(height, 360 + 39 - 50);
}

TEST_F(HeadlessWindowFrameTest, TheDisplayIsSettable)
{
    WindowRect display;
    mWindow.GetDisplayBounds(display);
    EXPECT_EQ(display.right, 1920);
    EXPECT_EQ(display.bottom, 1080);
    mWindow.SetDisplayBounds(WindowRect{-1280, 0, 0, 1024});
    mWindow.GetDisplayBounds(display);
    EXPECT_EQ(display.left, -1280);
    EXPECT_EQ(display.bottom, 1024);
}

} // namespace
