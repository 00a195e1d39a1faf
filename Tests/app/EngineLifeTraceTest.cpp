// One life of the engine, and a restart in place, against the golden order of their steps.

#include "ShellTestSupport.h"

#include "app/headless/GameWindow_WTL.h"
#include "app/headless/HeadlessRenderDevice.h"
#include "core/thread/FrameTimer.h"

namespace
{

std::vector<std::string> TraceOf(void (*action)())
{
    StepTraceRecorder recorder;
    recorder.Clear();
    action();
    return StepTraceRecorder::Lines();
}

void InitializeAndShutDown()
{
    GameEngine::InitializeOnce(nullptr);
    GameEngine::Shutdown();
}

} // namespace

TEST(EngineLifeTraceTest, InitializationAndShutdownFollowTheGoldenOrder)
{
    ASSERT_FALSE(GameEngine::IsInitialized());
    const std::vector<std::string> trace = TraceOf(&InitializeAndShutDown);
    ExpectSameLines(ReadGoldenLines("life.txt"), trace);
    EXPECT_FALSE(GameEngine::IsInitialized());
    EXPECT_EQ(GameWindow_WTL::Get(), nullptr) << "a normal shutdown destroys the window";
    EXPECT_FALSE(HeadlessRenderDevice::HasSwapChain());
}

TEST(EngineLifeTraceTest, ShutdownOfAnEngineNotInitialisedDoesNothing)
{
    ASSERT_FALSE(GameEngine::IsInitialized());
    const std::vector<std::string> trace = TraceOf(&GameEngine::Shutdown);
    EXPECT_TRUE(trace.empty());
}

TEST(EngineLifeTraceTest, RestartKeepsWindowDeviceResetWordAndUserBits)
{
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    GameWindow_WTL* window = GameWindow_WTL::Get();
    ASSERT_NE(window, nullptr);
    const uintptr_t handle = window->GetHandle();
    const int32_t threadStarts = HeadlessRenderDevice::GetRenderThreadStarts();
    const uint32_t userBitsBefore = GameEngine::GetResetCode() & 0xFF00u;
    GameEngine::SetResetUserBit(2, true);
    GameEngine::SetResetUserBit(7, true);
    GameEngine::SetResetFlags(GameEngine::kResetRequested, true);
    GameEngine::RequestReset();

    const std::vector<std::string> trace = TraceOf([] {
        GameEngine::Shutdown();
        GameEngine::InitializeOnce(nullptr);
    });
    ExpectSameLines(ReadGoldenLines("restart.txt"), trace);

    ASSERT_NE(GameWindow_WTL::Get(), nullptr);
    EXPECT_EQ(GameWindow_WTL::Get()->GetHandle(), handle);
    EXPECT_TRUE(HeadlessRenderDevice::HasSwapChain()) << "the device stays over a restart";
    EXPECT_EQ(HeadlessRenderDevice::GetRenderThreadStarts(), threadStarts + 1) << "only the render thread restarts";
    EXPECT_FALSE(GameEngine::IsResetRequested()) << "the next life clears the request";
    EXPECT_EQ(GameEngine::GetResetCode() & GameEngine::kResetReasonMask, GameEngine::kResetRequested);
    EXPECT_TRUE(GameEngine::GetResetUserBit(2));
    EXPECT_TRUE(GameEngine::GetResetUserBit(7));

    GameEngine::SetResetUserBit(2, false);
    GameEngine::SetResetUserBit(7, false);
    GameEngine::Shutdown();
    EXPECT_EQ(GameWindow_WTL::Get(), nullptr);
    EXPECT_EQ(GameEngine::GetResetCode() & 0xFF00u, userBitsBefore);
    GameEngine::SetResetFlags(GameEngine::kResetFirstStart, true);
}

TEST(EngineLifeTraceTest, FrameRunsItsStepsInOrderAndOnlyHousekeepingWithoutTime)
{
    ManualEngineClock clock;
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    StepTraceRecorder recorder;
    // The windowed preference applies on the third timed frame only; the golden frame is not it.
    if (FrameTimer::GetFrameNumber() == 2)
    {
        clock.Advance(20);
        GameEngine::Loop();
    }

    clock.Advance(20);
    recorder.Clear();
    GameEngine::Loop();
    ASSERT_GT(FrameTimer::GetFrameDelta(), 0.0f);
    ExpectSameLines(ReadGoldenLines("frame.txt"), StepTraceRecorder::Lines());

    // A stall of more than five seconds is a frame without time.
    clock.Advance(7000);
    recorder.Clear();
    GameEngine::Loop();
    ASSERT_EQ(FrameTimer::GetFrameDelta(), 0.0f);
    ExpectSameLines(ReadGoldenLines("frame_without_time.txt"), StepTraceRecorder::Lines());

    GameEngine::Shutdown();
}
