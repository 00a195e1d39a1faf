// The game pad over a virtual SDL controller: trigger and sticks with their dead zones, the first
// hat report, buttons through the platform mapping, the double press, the stick-driven cursor and
// polls that fail; the input pass polling the pad through the engine's own device poll.

#include "InputMapperTestSupport.h"

#include "app/input/Gamepads.h"
#include "app/input/InputCodes.h"
#include "app/input/InputDevicePoll.h"
#include "core/diag/ConsoleBase.h"
#include "core/thread/FrameTimer.h"
#include "window/Gamepad.h"
#include "window/InputSettings.h"
#include "window/VirtualGamepad.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

struct QueuedPadEvent
{
    int32_t code;
    int32_t type;
    float x;
    float y;
};

class GamepadsTest : public inputtest::InputMapperFixture
{
protected:
    void SetUp() override
    {
        InputMapperFixture::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(GetSdlGamepadSource().Initialize());
        ASSERT_TRUE(mPad.Attach("Virtual Test Pad"));
        ASSERT_TRUE(Gamepads::Initialize(GetSdlGamepadSource()));
    }

    void TearDown() override
    {
        InjectGamepadPollFailures(0);
        mPad.Detach();
        Gamepads::Shutdown();
        InputMapperFixture::TearDown();
    }

    // The events one poll queues; the queue is emptied afterwards.
    static std::vector<QueuedPadEvent> PollOnce()
    {
        Gamepads::Poll();
        std::vector<QueuedPadEvent> events;
        for (int32_t i = 0; i < InputMapper::GetQueuedEventCount(); ++i)
        {
            const InputRawEvent* event = InputMapper::GetQueuedEvent(i);
            events.push_back({event->mKey, event->mType, event->mX, event->mY});
        }
        InputMapper::ProcessEvents();
        return events;
    }

    VirtualGamepad mPad;
};

TEST(GamepadIdentify, NamesTypesAndLayouts)
{
    struct Case
    {
        const char* name;
        uint32_t type;
        bool accepted;
        bool xbox;
        bool logitech;
    };
    const Case cases[] = {
        {"Controller (XBOX 360 For Windows)", 0x14, true, true, false},
        {"xusb gamepad", 0x10, true, true, false},
        {"Controller (Xbox One For Windows)", 0x15, true, true, false},
        {"Logitech Dual Action", 0x14, true, false, true},
        {"Logitech Dual Action", 0x215, true, false, false},
        {"Generic Pad", 0x115, true, false, false},
        {"Flight Stick", 0x14, false, false, false},
    };
    for (const Case& c : cases)
    {
        GamepadIdentity identity;
        std::strncpy(identity.productName, c.name, sizeof(identity.productName) - 1);
        identity.deviceType = c.type;
        const Gamepads::Identification found = Gamepads::Identify(identity);
        EXPECT_EQ(found.bAccepted, c.accepted) << c.name;
        EXPECT_EQ(found.bXbox, c.xbox) << c.name;
        EXPECT_EQ(found.bLogitech, c.logitech) << c.name;
    }
}

// One attached game pad that is never opened; counts how often it is started and stopped.
class CountingPadSource : public GamepadSource
{
public:
    bool Initialize() override
    {
        ++starts;
        return true;
    }
    void Shutdown() override { ++stops; }
    int32_t GetDeviceCount() override { return 1; }
    bool Identify(int32_t, GamepadIdentity& out) override
    {
        out = GamepadIdentity();
        std::strncpy(out.productName, "Controller (XBOX 360 For Windows)", sizeof(out.productName) - 1);
        out.deviceType = kDeviceTypeGamepad;
        return true;
    }
    bool MayHaveDevices() override { return mayHaveDevices; }
    bool Open(int32_t) override { return true; }
    bool Poll() override { return false; }
    bool Acquire() override { return false; }
    bool GetState(JoystickState&) override { return false; }

    int32_t starts = 0;
    int32_t stops = 0;
    bool mayHaveDevices = true;
};

// A start left for the first use reads the controllers at the first poll or question, once, and
// keeps what was set on the pad meanwhile.
TEST(GamepadFirstUse, TheSourceStartsAtTheFirstPollOrQuestionOnly)
{
    const struct
    {
        const char* what;
        void (*use)();
    } cases[] = {
        {"poll", [] { Gamepads::Poll(); }},
        {"connected", [] { Gamepads::IsConnected(); }},
        {"xbox", [] { Gamepads::IsXboxController(); }},
        {"logitech", [] { Gamepads::IsLogitechLayout(); }},
    };
    for (const auto& c : cases)
    {
        CountingPadSource source;
        Gamepads::InitializeOnFirstUse(source);
        Gamepads::SetPadCursorPosition(100.0f, 200.0f);
        EXPECT_EQ(source.starts, 0) << c.what;
        c.use();
        EXPECT_EQ(source.starts, 1) << c.what;
        EXPECT_TRUE(Gamepads::IsConnected()) << c.what;
        EXPECT_TRUE(Gamepads::IsXboxController()) << c.what;
        Gamepads::Poll();
        EXPECT_EQ(source.starts, 1) << c.what;
        EXPECT_EQ(Gamepads::GetPadCursorPosition().x, 100.0f) << c.what;
        EXPECT_EQ(Gamepads::GetPadCursorPosition().y, 200.0f) << c.what;
        Gamepads::Shutdown();
        EXPECT_EQ(source.stops, 1) << c.what;
    }
    // Never used: never started, nothing to stop.
    CountingPadSource unused;
    Gamepads::InitializeOnFirstUse(unused);
    Gamepads::Shutdown();
    EXPECT_EQ(unused.starts, 0);
    EXPECT_EQ(unused.stops, 0);
}

// Where no pad can be attached, the first use finds none without starting the source.
TEST(GamepadFirstUse, NoSourceStartsWhereNoPadCanBeAttached)
{
    CountingPadSource source;
    source.mayHaveDevices = false;
    Gamepads::InitializeOnFirstUse(source);
    Gamepads::Poll();
    EXPECT_FALSE(Gamepads::IsConnected());
    Gamepads::Poll();
    EXPECT_EQ(source.starts, 0);
    Gamepads::Shutdown();
    EXPECT_EQ(source.stops, 0);
}

// A source that cannot start says why on the console; the run goes on without a pad.
TEST(GamepadFirstUse, ASourceThatCannotStartSaysWhy)
{
    class RefusingPadSource final : public CountingPadSource
    {
    public:
        bool Initialize() override
        {
            CountingPadSource::Initialize();
            return false;
        }
        const char* GetStartFailure() const override { return "libvh-pads.so cannot be loaded: gone"; }
    };
    // A console of this test's own, in place of the engine's for the time of the start.
    ConsoleBase* const engineConsole = GetEngineConsole();
    ConsoleBase testConsole;
    SetEngineConsole(&testConsole);
    ConsoleBase* console = &testConsole;
    RefusingPadSource source;
    Gamepads::InitializeOnFirstUse(source);
    Gamepads::Poll();
    EXPECT_EQ(source.starts, 1);
    EXPECT_FALSE(Gamepads::IsConnected());
    bool found = false;
    const TextBuffer& history = console->GetHistory();
    for (const TextBuffer::Line* line = history.GetFirstLine(); line != nullptr && !found;
         line = line == history.GetCurrentLine() ? nullptr : history.GetNextLine(line))
        found =
            std::string(line->GetText()).find("the game pads cannot be read: libvh-pads.so cannot be loaded: gone") !=
            std::string::npos;
    SetEngineConsole(engineConsole);
    EXPECT_TRUE(found);
    Gamepads::Shutdown();
}

TEST(GamepadAxes, ScaleAndDeadZone)
{
    EXPECT_FLOAT_EQ(Gamepads::ScaleAxis(65535), (255 * 0.003921569f - 0.5f) * 2.0f);
    EXPECT_FLOAT_EQ(Gamepads::ScaleAxis(0), -1.0f);
    const float zone = Gamepads::kDefaultDeadZone;
    EXPECT_EQ(Gamepads::ApplyDeadZone(zone, zone), 0.0f);
    EXPECT_EQ(Gamepads::ApplyDeadZone(-zone, zone), 0.0f);
    EXPECT_FLOAT_EQ(Gamepads::ApplyDeadZone(1.0f, zone), 1.0f);
    EXPECT_FLOAT_EQ(Gamepads::ApplyDeadZone(-1.0f, zone), -1.0f);
    EXPECT_FLOAT_EQ(Gamepads::ApplyDeadZone(0.5f, zone), (0.5f - zone) / (1.0f - zone));
}

TEST_F(GamepadsTest, FirstPollReportsTheRestingTriggerOnceAndTheCentredHatAsUpReleased)
{
    EXPECT_TRUE(Gamepads::IsConnected());
    EXPECT_FALSE(Gamepads::IsXboxController());
    const std::vector<QueuedPadEvent> first = PollOnce();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].code, InputCode::kTriggerMove);
    EXPECT_NEAR(first[0].x, 0.0039, 1e-4);
    EXPECT_EQ(first[1].code, InputCode::kDPadUp);
    EXPECT_EQ(first[1].type, eInputEvent_End);
    EXPECT_TRUE(PollOnce().empty());
}

TEST_F(GamepadsTest, SticksOutsideTheDeadZoneWithUpPositive)
{
    PollOnce();
    mPad.SetAxis(VirtualGamepad::eAxis_LeftX, 32767);
    mPad.SetAxis(VirtualGamepad::eAxis_LeftY, -32768);
    mPad.SetAxis(VirtualGamepad::eAxis_RightX, 8000); // inside the dead zone
    std::vector<QueuedPadEvent> events = PollOnce();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, InputCode::kLeftStickMove);
    EXPECT_FLOAT_EQ(events[0].x, 1.0f);
    EXPECT_FLOAT_EQ(events[0].y, 1.0f);
    mPad.SetAxis(VirtualGamepad::eAxis_TriggerRight, 32767);
    events = PollOnce();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, InputCode::kTriggerMove);
    EXPECT_FLOAT_EQ(events[0].x, 1.0f);
}

TEST_F(GamepadsTest, ButtonsGoThroughThePlatformMappingAndASecondQuickPressIsADoubleClick)
{
    PollOnce();
    FrameTimer::ResetForTest();
    mPad.SetButton(VirtualGamepad::eButton_A, true);
    std::vector<QueuedPadEvent> events = PollOnce();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, InputCode::kButton0);
    EXPECT_EQ(events[1].code, InputCode::kAbstractConfirm);
    mPad.SetButton(VirtualGamepad::eButton_A, false);
    events = PollOnce();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, eInputEvent_End);
    FrameTimer::Advance(0.1f);
    FrameTimer::Advance(0.1f);
    FrameTimer::Advance(0.1f);
    mPad.SetButton(VirtualGamepad::eButton_A, true);
    events = PollOnce();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, InputCode::kMouseDoubleLeftButton);
    EXPECT_EQ(events[0].type, eInputEvent_End);
    // Its release is reported as usual; a third press 0.3 s later is a plain press again.
    mPad.SetButton(VirtualGamepad::eButton_A, false);
    EXPECT_EQ(PollOnce().size(), 2u);
    FrameTimer::Advance(0.1f);
    FrameTimer::Advance(0.1f);
    FrameTimer::Advance(0.1f);
    mPad.SetButton(VirtualGamepad::eButton_A, true);
    events = PollOnce();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, InputCode::kButton0);
    FrameTimer::ResetForTest();
}

TEST_F(GamepadsTest, HatDirectionsAndBackBeforeStart)
{
    PollOnce();
    mPad.SetButton(VirtualGamepad::eButton_DPadDown, true);
    mPad.SetButton(VirtualGamepad::eButton_DPadLeft, true);
    mPad.SetButton(VirtualGamepad::eButton_Back, true);
    std::vector<QueuedPadEvent> events = PollOnce();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].code, 518); // Back is button 6
    EXPECT_EQ(events[1].code, InputCode::kDPadUp + 1);
    EXPECT_EQ(events[1].type, eInputEvent_Begin);
    EXPECT_EQ(events[2].code, InputCode::kDPadLeft);
}

TEST_F(GamepadsTest, StickDrivenCursorMovesEightPixelsAFrameWithinItsLimits)
{
    PollOnce();
    SetJoystickEnabled(false);
    mPad.SetAxis(VirtualGamepad::eAxis_LeftX, 32767);
    std::vector<QueuedPadEvent> events = PollOnce();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, InputCode::kMouseMove);
    EXPECT_FLOAT_EQ(events[0].x, 648.0f);
    EXPECT_FLOAT_EQ(events[0].y, 480.0f);
    SetCursorLimits(0.0f, 0.0f, 650.0f, 960.0f);
    events = PollOnce();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].x, 650.0f);
    EXPECT_TRUE(PollOnce().empty());
    EXPECT_FLOAT_EQ(Gamepads::GetPadCursorPosition().x, 650.0f);
}

TEST_F(GamepadsTest, FailedPollQueuesNothingThatFrame)
{
    PollOnce();
    mPad.SetButton(VirtualGamepad::eButton_B, true);
    InjectGamepadPollFailures(1);
    EXPECT_TRUE(PollOnce().empty());
    const std::vector<QueuedPadEvent> events = PollOnce();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, InputCode::kButton0 + 1);
}

// The start-up puts the engine's own device poll in the pass's slot, and the pass calls it
// directly: what the pad reports is queued and delivered in that same pass, a pass after one that
// found nothing included. An empty slot polls nothing.
TEST_F(GamepadsTest, TheInputPassPollsThePadThroughTheEnginesOwnPoll)
{
    inputtest::RecordingMapper mapper("Pad");
    mapper.Watch(InputCode::kTriggerMove, eInputEvent_Begin);
    InputMapper::SetActive(&mapper, true);
    InputMapper::ProcessEvents();
    EXPECT_TRUE(inputtest::Deliveries().empty());

    GetInputFrameSources().pollDevices = &PollInputDevices;
    InputMapper::ProcessEvents();
    ASSERT_EQ(DeliveredTo(), (std::vector<std::string>{"Pad:" + std::to_string(InputCode::kTriggerMove) + "/0"}));
    EXPECT_NEAR(inputtest::Deliveries()[0].x, 0.0039, 1e-4);

    inputtest::Deliveries().clear();
    InputMapper::ProcessEvents();
    InputMapper::ProcessEvents();
    EXPECT_TRUE(inputtest::Deliveries().empty());
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 0);

    mPad.SetAxis(VirtualGamepad::eAxis_TriggerRight, 32767);
    InputMapper::ProcessEvents();
    ASSERT_EQ(inputtest::Deliveries().size(), 1u);
    EXPECT_FLOAT_EQ(inputtest::Deliveries()[0].x, 1.0f);
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 0);
    InputMapper::SetActive(&mapper, false);
}

} // namespace
