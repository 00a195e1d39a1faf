// The frame timer on a clock the test moves: clamps, scale, suspension, wrap, average and total.

#include "ShellTestSupport.h"

#include "core/thread/FrameTimer.h"

#include <cmath>
#include <limits>

namespace
{

bool gSuspended = false;
bool IsTestSuspended()
{
    return gSuspended;
}

class FrameTimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FrameTimer::ResetForTest();
        FrameTimer::SetSuspendedQuery(&IsTestSuspended);
        gSuspended = false;
        mClock.Set(5000);
        FrameTimer::ResetPreviousStamp();
    }
    void TearDown() override
    {
        FrameTimer::SetSuspendedQuery(nullptr);
        FrameTimer::ResetForTest();
    }
    ManualEngineClock mClock;
};

} // namespace

TEST_F(FrameTimerTest, DeltaFollowsTheGapTheScaleAndSuspension)
{
    struct Case
    {
        const char* what;
        uint64_t gapMs;
        float scale;
        bool suspended;
        float delta;
    };
    const Case cases[] = {
        {"a 16 ms frame", 16, 1.0f, false, 0.016f},
        {"a slow frame is capped", 300, 1.0f, false, 0.1f},
        {"a capped frame is scaled", 300, 2.0f, false, 0.2f},
        {"a stall counts as no time", 7000, 1.0f, false, 0.0f},
        {"five seconds exactly is capped, not a stall", 5000, 1.0f, false, 0.1f},
        {"half speed", 40, 0.5f, false, 0.02f},
        {"time scale 0 stops time", 40, 0.0f, false, 0.0f},
        {"suspended stops time", 40, 1.0f, true, 0.0f},
        {"no time passed", 0, 1.0f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        FrameTimer::SetTimeScale(c.scale);
        gSuspended = c.suspended;
        const float totalBefore = FrameTimer::GetGameClock();
        const int32_t frameBefore = FrameTimer::GetFrameNumber();
        mClock.Advance(c.gapMs);
        FrameTimer::Wait();
        EXPECT_FLOAT_EQ(FrameTimer::GetFrameDelta(), c.delta) << c.what;
        EXPECT_FLOAT_EQ(FrameTimer::GetRawFrameTime(), static_cast<float>(c.gapMs) * 0.001f) << c.what;
        EXPECT_FLOAT_EQ(FrameTimer::GetGameClock(), totalBefore + c.delta) << c.what;
        EXPECT_EQ(FrameTimer::GetFrameNumber(), frameBefore + 1) << c.what;
    }
}

TEST_F(FrameTimerTest, WrapOfTheMillisecondCounterGivesOneFrameWithoutTime)
{
    mClock.Set(0xFFFFFFF0ull);
    FrameTimer::ResetPreviousStamp();
    mClock.Advance(0x20); // the 32-bit counter passes 0
    FrameTimer::Wait();
    EXPECT_EQ(FrameTimer::GetFrameDelta(), 0.0f);
    mClock.Advance(20);
    FrameTimer::Wait();
    EXPECT_FLOAT_EQ(FrameTimer::GetFrameDelta(), 0.02f);
}

TEST_F(FrameTimerTest, TimeScaleIsClampedToZeroToTen)
{
    const struct
    {
        float asked;
        float stored;
    } cases[] = {{1.0f, 1.0f},
                 {0.25f, 0.25f},
                 {10.0f, 10.0f},
                 {20.0f, 10.0f},
                 {-1.0f, 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 10.0f}};
    for (const auto& c : cases)
    {
        FrameTimer::SetTimeScale(c.asked);
        EXPECT_EQ(FrameTimer::GetTimeScale(), c.stored) << c.asked;
    }
}

TEST_F(FrameTimerTest, FirstPositiveFrameAfterAResetOnlyClearsTheHistory)
{
    mClock.Advance(20);
    FrameTimer::Wait(); // the timer starts asking for a reset: this frame clears the history
    EXPECT_EQ(FrameTimer::GetAverageFrameDelta(), 0.0f);
    mClock.Advance(20);
    FrameTimer::Wait();
    EXPECT_FLOAT_EQ(FrameTimer::GetAverageFrameDelta(), 0.02f);
    mClock.Advance(40);
    FrameTimer::Wait();
    EXPECT_FLOAT_EQ(FrameTimer::GetAverageFrameDelta(), 0.03f);

    FrameTimer::SetTimeScale(1.0f); // asks for a reset again
    mClock.Advance(80);
    FrameTimer::Wait();
    EXPECT_FLOAT_EQ(FrameTimer::GetAverageFrameDelta(), 0.03f) << "the clearing frame leaves the average";
    mClock.Advance(60);
    FrameTimer::Wait();
    EXPECT_FLOAT_EQ(FrameTimer::GetAverageFrameDelta(), 0.06f) << "only frames after the clearing one count";
    mClock.Advance(7000);
    FrameTimer::Wait();
    EXPECT_FLOAT_EQ(FrameTimer::GetAverageFrameDelta(), 0.06f) << "a frame without time is not averaged";
}

// Long runs of equal frames and changes among them, across several turns of the 64-frame window
// and a clearing: the average is always the one summed afresh over the window, to the bit.
TEST_F(FrameTimerTest, AverageOverAWindowOfRepeatedFramesMatchesAFreshSum)
{
    float window[FrameTimer::kHistorySize] = {};
    bool clearing = true; // the timer starts asking for a clearing
    float expected = 0.0f;
    for (int32_t i = 0; i < 400; ++i)
    {
        const uint64_t gapMs = (i % 97 < 70) ? 16 : (i % 5 == 0 ? 33 : 17);
        if (i == 250)
        {
            FrameTimer::RequestAverageReset();
            clearing = true;
        }
        mClock.Advance(gapMs);
        FrameTimer::Wait();
        const float delta = FrameTimer::GetFrameDelta();
        if (clearing)
        {
            for (float& entry : window)
                entry = 0.0f;
            clearing = false;
        }
        else
        {
            window[static_cast<uint32_t>(FrameTimer::GetFrameNumber()) % FrameTimer::kHistorySize] = delta;
            float sum = 0.0f;
            int32_t count = 0;
            for (float entry : window)
                if (entry > 0.0f)
                {
                    sum += entry;
                    ++count;
                }
            expected = sum / static_cast<float>(count);
        }
        ASSERT_EQ(FrameTimer::GetAverageFrameDelta(), expected) << "frame " << i;
    }
}

TEST(FrameClockTest, MillisecondsFollowTheEngineClock)
{
    ManualEngineClock clock;
    clock.Set(123456);
    EXPECT_EQ(GetMillisecondTime(), 123456u);
    clock.Set((1ull << 32) + 7);
    EXPECT_EQ(GetMillisecondTime(), 7u) << "the millisecond clock wraps at 32 bits";
    EXPECT_EQ(GetCyclesPerSecond(), 1000u);
    const int64_t now = GetCurrentTime64();
    EXPECT_GT(now, 1600000000); // after 2020
    const std::tm local = GetLocalTimeNow();
    EXPECT_GE(local.tm_year, 120);
}
