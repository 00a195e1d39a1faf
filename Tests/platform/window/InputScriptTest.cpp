#include "window/HeadlessWindowSystem.h"
#include "window/InputScript.h"

#include <gtest/gtest.h>

namespace
{

TEST(InputScript, RecordsByFrameWithNamesPositionsAndRefusals)
{
    const InputScriptParse parse = ParseInputScript("# a click, then Return\n"
                                                    "\n"
                                                    "12 WM_LBUTTONDOWN 1 300,-20\n"
                                                    "3 256 0x0D 0\n"
                                                    "12 WM_LBUTTONUP 0 300,200 extra\n"
                                                    "x WM_KEYUP 13 0\n"
                                                    "5 WM_NOSUCH 13 0\n"
                                                    "7 WM_KEYUP 13\n"
                                                    "-1 WM_KEYUP 13 0\n"
                                                    "9 WM_MOUSEMOVE 0 40000,0\n"
                                                    "12 WM_KEYUP 13 1073741824\r\n");
    ASSERT_EQ(parse.records.size(), 3u);
    EXPECT_EQ(parse.records[0].frame, 3);
    EXPECT_EQ(parse.records[0].message.message, 256u);
    EXPECT_EQ(parse.records[0].message.wParam, 13u);
    EXPECT_EQ(parse.records[1].frame, 12);
    EXPECT_EQ(parse.records[1].message.message, 513u);
    EXPECT_EQ(UnpackClientX(parse.records[1].message.lParam), 300);
    EXPECT_EQ(UnpackClientY(parse.records[1].message.lParam), -20);
    EXPECT_EQ(parse.records[2].message.message, 257u);
    EXPECT_EQ(parse.records[2].message.lParam, kKeyRepeatBit);
    EXPECT_EQ(parse.refusedLines, (std::vector<int32_t>{5, 6, 7, 8, 9, 10}));
}

TEST(InputScript, MessageNames)
{
    EXPECT_EQ(FindWindowMessageByName("WM_MOUSEWHEEL"), 522u);
    EXPECT_EQ(FindWindowMessageByName("WM_CLOSE"), 16u);
    EXPECT_EQ(FindWindowMessageByName("wm_close"), 0u);
}

TEST(HeadlessWindowSystem, DeliversScriptRecordsInTheirFrameAndFollowsThePointerAndKeys)
{
    HeadlessWindowSystem window;
    ASSERT_TRUE(window.Open("Game Window", 800, 600));
    window.SetInputScript(ParseInputScript("2 WM_MOUSEMOVE 0 10,20\n2 WM_KEYDOWN 13 0\n4 WM_KEYUP 13 0\n").records);
    WindowMessage message;
    window.BeginFrame(1);
    EXPECT_FALSE(window.PollMessage(message));
    window.BeginFrame(2);
    ASSERT_TRUE(window.PollMessage(message));
    EXPECT_EQ(message.message, WindowMessageId::kMouseMove);
    int32_t x = 0;
    int32_t y = 0;
    window.GetCursorPosition(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    ASSERT_TRUE(window.PollMessage(message));
    EXPECT_TRUE(window.IsVirtualKeyDown(13));
    EXPECT_FALSE(window.PollMessage(message));
    window.BeginFrame(5);
    ASSERT_TRUE(window.PollMessage(message));
    EXPECT_FALSE(window.IsVirtualKeyDown(13));
}

TEST(HeadlessWindowSystem, RecordsPointerCalls)
{
    HeadlessWindowSystem window;
    window.Open("t", 1024, 576);
    EXPECT_EQ(window.ShowCursor(false), -1);
    EXPECT_EQ(window.ShowCursor(true), 0);
    const WindowRect rect{1, 2, 3, 4};
    window.ClipCursor(&rect);
    ASSERT_NE(window.GetClipRect(), nullptr);
    EXPECT_EQ(window.GetClipRect()->right, 3);
    window.ClipCursor(nullptr);
    EXPECT_EQ(window.GetClipRect(), nullptr);
    window.SetCapture(true);
    EXPECT_TRUE(window.HasCapture());
    EXPECT_TRUE(window.IsActive());
    window.Close();
    EXPECT_FALSE(window.IsActive());
    EXPECT_FALSE(window.HasCapture());
}

} // namespace
