// Screen conversions over a 1280 x 720 back buffer and without a window, cursor positions with a
// render-view offset, cursor looks from property sets, roll-over callbacks and raw mice.

#include "GameWindowTestSupport.h"

#include "app/input/InputCodes.h"
#include "scene/render/RenderView.h"

#include "lua.hpp"

#include <cmath>

namespace
{
using inputtest::GameWindowFixture;

using ScreenPositions = GameWindowFixture;

TEST_F(ScreenPositions, ConversionsOverTheBackBuffer)
{
    SetWindowSize(1280.0f, 720.0f);
    OpenWindow();
    EXPECT_EQ(ViewportPosToScreenPos(640.0f, 360.0f), Vector2(0.5f, 0.5f));
    EXPECT_EQ(PixelPosToScreenPos(1280, 0), Vector2(1.0f, 0.0f));
    EXPECT_EQ(ScreenPosToViewportPos(0.5f, 0.999f), (PixelPosition{640, 719}));
    EXPECT_EQ(ScreenPosToViewportPos(-0.0001f, 0.0f), (PixelPosition{0, 0}));
    EXPECT_EQ(DevicePosToViewportPos(0.5f, 0.5f), (PixelPosition{640, 360}));
}

TEST_F(ScreenPositions, WithoutAWindowEverythingIsZeroAndFinite)
{
    ASSERT_EQ(GameWindow::Get(), nullptr);
    const Vector2 screen = PixelPosToScreenPos(100, 100);
    EXPECT_EQ(screen, Vector2(0.0f, 0.0f));
    EXPECT_TRUE(std::isfinite(ViewportPosToScreenPos(1.0f, 1.0f).x));
    EXPECT_EQ(ScreenPosToViewportPos(0.5f, 0.5f), (PixelPosition{0, 0}));
    EXPECT_EQ(DevicePosToViewportPos(0.5f, 0.5f), (PixelPosition{0, 0}));
    EXPECT_EQ(FindAgentAtScreenPos(1, 1, true, nullptr), nullptr);
    EXPECT_EQ(FindAgentAtCursor(7, true), nullptr);
    EXPECT_FALSE(IsAgentUnderCursor(nullptr, 0));
    EXPECT_EQ(GetNormalizedCursorPosition(0), Vector2(0.0f, 0.0f));
}

void OffsetRenderView(RenderViewArea& view)
{
    view.mOffsetX = 10;
}

TEST_F(ScreenPositions, CursorPositionsCarryTheRenderViewOffset)
{
    OpenWindow();
    SetRenderViewQuery(&OffsetRenderView);
    Cursor* cursor = GetFirstCursor();
    ASSERT_NE(cursor, nullptr);
    cursor->SetPosition(PixelPosition{100, 100});
    EXPECT_EQ(cursor->mPosition, (PixelPosition{110, 100}));
    EXPECT_EQ(GetCursorPosition(0), (PixelPosition{100, 100}));
    int32_t x = 0;
    int32_t y = 0;
    GetHeadlessWindowSystem().GetCursorPosition(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    SetRenderViewQuery(nullptr);
    EXPECT_EQ(GetCursorPosition(5), (PixelPosition{0, 0}));
    EXPECT_EQ(GetCursor(-1), nullptr);
}

TEST_F(ScreenPositions, CursorLookFromItsPropertySet)
{
    Handle<PropertySet> look = GetOrCreateCachePropertySet(Symbol("cursor_look_test.prop"));
    look.GetObject()->SetKeyValue<float>(Symbol("Cursor Size"), 48.0f);
    Cursor* cursor = GetFirstCursor();
    cursor->mOffsetX = 3.0f;
    cursor->Set(look);
    EXPECT_EQ(cursor->mSize, 48.0f);
    EXPECT_EQ(cursor->mOffsetX, 3.0f);
    EXPECT_EQ(cursor->mColor.r, 1.0f);
    EXPECT_EQ(cursor->mhTexture.GetObject(), nullptr);
    cursor->mSize = 5.0f;
    cursor->ApplyPrefs();
    EXPECT_EQ(cursor->mSize, 48.0f);
}

TEST_F(ScreenPositions, CursorsAreCreatedInIndexOrder)
{
    ASSERT_EQ(GetCursorCount(), 1);
    while (GetCursorCount() < 3)
        CreateCursors();
    EXPECT_EQ(GetCursor(1)->mIndex, 1);
    EXPECT_EQ(GetCursor(2)->mIndex, 2);
    EXPECT_FALSE(GetCursor(2)->IsVisible());
}

bool gRolloverObjects = true;

bool RolloverTestFind(Agent*, Handle<PropertySet>&)
{
    return gRolloverObjects;
}

TEST_F(ScreenPositions, RollingFromOneAgentStraightOntoAnotherCallsOffThenOn)
{
    BootScripting(false, false);
    inputtest::InputScriptResult("RollCalls = {} "
                                 "function OnRollOn(a) table.insert(RollCalls, 'on') end "
                                 "function OnRollOff(a) table.insert(RollCalls, 'off') end");
    GetCursorRolloverHooks().findRollover = &RolloverTestFind;
    Agent* first = MakeAgent("First");
    Agent* second = MakeAgent("Second");
    Cursor* cursor = GetFirstCursor();
    cursor->SetRolledOnCallback("OnRollOn");
    cursor->SetRolledOffCallback("OnRollOff");
    cursor->RollOn(first);
    EXPECT_EQ(cursor->GetRolloverAgent(), first);
    cursor->RollOff();
    cursor->RollOn(second);
    EXPECT_EQ(cursor->GetRolloverAgent(), second);
    ResetRolloverStatus();
    EXPECT_EQ(cursor->GetRolloverAgent(), nullptr);
    cursor->RollOff(); // nothing to roll off after a reset
    gRolloverObjects = false;
    cursor->RollOn(first); // no roll-over object: nothing changes
    EXPECT_EQ(cursor->GetRolloverAgent(), nullptr);
    gRolloverObjects = true;
    EXPECT_EQ(inputtest::InputScriptResult("return table.concat(RollCalls, ' ')"), "on off on");
    ClearRolloverCallbacks();
    EXPECT_TRUE(cursor->mRolledOnCallback.empty());
    GetCursorRolloverHooks() = CursorRolloverHooks();
    ShutdownScripting();
}

TEST_F(ScreenPositions, RawMiceCaptureGetCursorsOfTheirOwnAndStayBounded)
{
    OpenWindow();
    Cursor::EnableMultiple(true);
    GetHeadlessWindowSystem().SetCursorPosition(100, 100);
    RawMousePacket packet;
    packet.device = 1;
    packet.buttonFlags = RawMouseButton::kLeftDown;
    HandleRawInput(packet);
    EXPECT_TRUE(IsRawMouseCaptured());
    EXPECT_EQ(GetRawMouseCount(), 1);
    EXPECT_EQ(GetRawMousePosition(0), Vector2(100.0f, 100.0f));
    // The system pointer is parked in the centre and the click is queued for cursor 0.
    int32_t x = 0;
    int32_t y = 0;
    GetHeadlessWindowSystem().GetCursorPosition(x, y);
    EXPECT_EQ(x, 512);
    ASSERT_EQ(InputMapper::GetQueuedEventCount(), 2);
    EXPECT_EQ(InputMapper::GetQueuedEvent(0)->mController, 0);
    InputMapper::ProcessEvents();

    packet.device = 2;
    packet.buttonFlags = RawMouseButton::kWheel;
    packet.buttonData = 0xFF88;
    HandleRawInput(packet);
    EXPECT_EQ(GetRawMouseCursorIndex(1), 1);
    EXPECT_EQ(GetCursorCount(), 2);
    ASSERT_EQ(InputMapper::GetQueuedEventCount(), 1);
    EXPECT_EQ(InputMapper::GetQueuedEvent(0)->mKey, InputCode::kMouseWheelDown);
    InputMapper::ProcessEvents();

    for (uint64_t device = 3; device < 40; ++device)
    {
        packet.device = device;
        HandleRawInput(packet);
    }
    EXPECT_EQ(GetRawMouseCount(), kMaxRawMice);
    EXPECT_EQ(GetCursorCount(), kMaxRawMice);
    InputMapper::ProcessEvents();

    // A move out of the client area releases the capture and queues no buttons.
    packet.device = 1;
    packet.lastX = -500;
    packet.buttonFlags = RawMouseButton::kLeftUp;
    HandleRawInput(packet);
    EXPECT_FALSE(IsRawMouseCaptured());
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 0);
    EXPECT_EQ(GetRawMousePosition(0).x, 0.0f);
    EmitRawMouseMoves();
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 1);
    EXPECT_EQ(GetRawMousePosition(99), Vector2(0.0f, 0.0f));
    EXPECT_EQ(GetRawMouseCursorIndex(-1), -1);
}

} // namespace
