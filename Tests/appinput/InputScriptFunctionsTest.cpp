// The input and cursor categories from Lua: their edge cases over a headless window.

#include "GameWindowTestSupport.h"

#include "app/input/InputScriptFunctions.h"
#include "app/input/RawMice.h"
#include "support/ConsoleCapture.h"

#include <string>

namespace
{
using inputtest::GameWindowFixture;
using inputtest::InputScriptResult;

using InputScriptFunctions = inputtest::InputScriptFixture;

TEST_F(InputScriptFunctions, CursorVisibilityAndMissingCursors)
{
    EXPECT_EQ(InputScriptResult("CursorHide(true) return tostring(CursorHidden())"), "true");
    EXPECT_EQ(InputScriptResult("CursorHide(false) return tostring(CursorHidden(0))"), "false");
    EXPECT_EQ(InputScriptResult("return tostring(CursorHidden(7)) .. tostring(CursorGetTexture(7)) .. "
                                "tostring(CursorIsEnabled(3)) .. tostring(CursorGetPos(2))"),
              "nilnilnilnil");
    EXPECT_EQ(InputScriptResult("CursorEnable(false) return tostring(CursorIsEnabled())"), "false");
}

TEST_F(InputScriptFunctions, EnableMultipleCreatesAndNeverRemoves)
{
    InputScriptResult("CursorEnableMultiple(true, 3)");
    EXPECT_EQ(GetCursorCount(), 3);
    EXPECT_TRUE(Cursor::IsMultipleEnabled());
    InputScriptResult("CursorEnableMultiple(false)");
    EXPECT_EQ(GetCursorCount(), 3);
    EXPECT_FALSE(Cursor::IsMultipleEnabled());
}

TEST_F(InputScriptFunctions, EnableMultipleMakesNoMoreCursorsThanMiceAreFollowed)
{
    const char* const counts[] = {"1000", "2^40", "math.huge", "1e308"};
    for (const char* count : counts)
    {
        SCOPED_TRACE(count);
        ConsoleCapture console;
        InputScriptResult((std::string("CursorEnableMultiple(true, ") + count + ")").c_str());
        EXPECT_EQ(GetCursorCount(), kMaxRawMice);
        EXPECT_EQ(console.TextsOf("ScriptError").size(), 1u);
    }
    InputScriptResult("CursorEnableMultiple(true, 0/0) CursorEnableMultiple(true, -2^40)");
    EXPECT_EQ(GetCursorCount(), kMaxRawMice);
}

TEST_F(InputScriptFunctions, SetPosClampsAndOneGivesTheBackBuffersExtent)
{
    OpenWindow();
    EXPECT_EQ(InputScriptResult("CursorSetPos({x = -0.5, y = 1.5}) local p = CursorGetDevicePos() "
                                "return string.format('%d %d %d', p.x, p.y, p.z)"),
              "0 576 0");
    EXPECT_EQ(InputScriptResult("CursorSetPos({x = 1.0, y = 0.25}) local p = CursorGetDevicePos() "
                                "return string.format('%d %d', p.x, p.y)"),
              "1024 144");
    EXPECT_EQ(InputScriptResult("local p = CursorGetPos() return string.format('%.2f %.2f', p.x, p.y)"), "1.00 0.25");
    InputScriptResult("CursorSetAtScreenCenter()");
    EXPECT_EQ(GetCursorPosition(0), (PixelPosition{512, 288}));
}

TEST_F(InputScriptFunctions, ConfineByArguments)
{
    OpenWindow();
    GetHeadlessWindowSystem().SetPosition(0, 0);
    InputScriptResult("CursorConfine({x = 0.25, y = 0.5}, {x = 0.5, y = 1})");
    const WindowRect* clip = GetHeadlessWindowSystem().GetClipRect();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->left, 256);
    EXPECT_EQ(clip->top, 288);
    EXPECT_EQ(clip->right, 512);
    EXPECT_EQ(clip->bottom, 576);
    InputScriptResult("CursorConfine(1, 2, 3)");
    EXPECT_NE(GetHeadlessWindowSystem().GetClipRect(), nullptr);
    InputScriptResult("CursorConfine(false)");
    EXPECT_EQ(GetHeadlessWindowSystem().GetClipRect(), nullptr);
}

TEST_F(InputScriptFunctions, LookSettersAndQueriesWithoutAScene)
{
    InputScriptResult("CursorSetSize(40) CursorSetOffset(2, 3) CursorSetColor(0.5, 0.25)");
    const Cursor* cursor = GetFirstCursor();
    EXPECT_EQ(cursor->mSize, 40.0f);
    EXPECT_EQ(cursor->mOffsetY, 3.0f);
    EXPECT_EQ(cursor->mColor.g, 0.25f);
    EXPECT_EQ(cursor->mColor.a, 0.0f);
    EXPECT_EQ(InputScriptResult("local o = CursorGet3DOrigin() local d = CursorGet3DDirection() "
                                "local w = ScreenPosToWorldDir({x = 0.5, y = 0.5}) "
                                "return string.format('%g %g %g %g', o.x, d.y, w.z, o.z)"),
              "0 0 0 0");
    EXPECT_EQ(InputScriptResult("return tostring(CursorGetAgent())"), "nil");
}

TEST_F(InputScriptFunctions, QueueEventWithinTheCodeRange)
{
    InputScriptResult("InputMapperQueueEvent(0, 1) InputMapperQueueEvent(1306, 1)");
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 0);
    InputScriptResult("InputMapperQueueEvent(13.7, 1, nil, 5)");
    ASSERT_EQ(InputMapper::GetQueuedEventCount(), 1);
    EXPECT_EQ(InputMapper::GetQueuedEvent(0)->mKey, 13);
    EXPECT_EQ(InputMapper::GetQueuedEvent(0)->mController, 4);
}

TEST_F(InputScriptFunctions, PlatformQueriesAndNames)
{
    EXPECT_EQ(
        InputScriptResult("return tostring(InputPlatformSupportsEvent(784)) .. "
                          "tostring(InputPlatformSupportsEvent(1280)) .. tostring(InputPlatformSupportsEvent(768)) .. "
                          "tostring(InputPlatformSupportsEvent(512)) .. tostring(InputPlatformSupportsEvent(1024))"),
        "truefalsetruefalsefalse");
    EXPECT_EQ(InputScriptResult("return InputGetInputCodeName(768)"), "Abstract Confirm (Left Click, Xbox A)");
    EXPECT_EQ(InputScriptResult("return InputGetInputCodeName(99999)"), " - UNKNOWN - ");
    GetHeadlessWindowSystem().SetKeyDown(13, true);
    EXPECT_EQ(InputScriptResult("return tostring(InputPCIsVKeyPressed(13)) .. tostring(InputPCIsVKeyPressed(91))"),
              "truefalse");
    GetHeadlessWindowSystem().SetKeyDown(13, false);
    EXPECT_EQ(InputScriptResult("return tostring(InputHasTouch()) .. tostring(InputHasMouse()) .. "
                                "tostring(InputHasJoystick()) .. tostring(IsJoystickXbox())"),
              "falsetruefalsefalse");
}

TEST_F(InputScriptFunctions, ActiveNamesListOnlyActiveMappers)
{
    InputMapper first;
    first.SetName("first.imap");
    InputMapper second;
    second.SetName("second.imap");
    InputMapper::SetActive(&first, true);
    InputMapper::ProcessEvents();
    InputMapper::SetActive(&second, true);
    EXPECT_EQ(InputScriptResult("return table.concat(InputMapperGetActiveMapperNames(), ',')"), "first.imap");
    InputScriptResult("InputMapperDeactivateAll()");
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(second.IsActive()) << "pending mappers stay active";
}

} // namespace
