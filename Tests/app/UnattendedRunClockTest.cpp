// A run on a fixed step measures the same frames whatever real moment it starts at.

#include "app/shell/UnattendedRun.h"
#include "core/thread/FrameTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{

// The millisecond gaps the frame timer measures between the run's frames.
std::vector<uint32_t> MeasuredGaps(std::chrono::microseconds startOffset)
{
    // Moves the real clock to a different place within its millisecond before the run starts.
    std::this_thread::sleep_for(startOffset);
    UnattendedRunOptions options;
    options.fixedStepSeconds = 0.0333333;
    UnattendedRun::Start(options);
    std::vector<uint32_t> gaps;
    uint32_t previous = GetMillisecondTime();
    for (int frame = 0; frame < 120; ++frame)
    {
        int result = 0;
        UnattendedRun::OnLoopPass(result);
        const uint32_t now = GetMillisecondTime();
        gaps.push_back(now - previous);
        previous = now;
    }
    UnattendedRun::Stop();
    return gaps;
}

} // namespace

TEST(UnattendedRunClockTest, FixedStepFramesMeasureTheSameGapsFromAnyStart)
{
    const std::vector<uint32_t> first = MeasuredGaps(std::chrono::microseconds(0));
    for (int offset : {130, 370, 610, 850})
    {
        EXPECT_EQ(MeasuredGaps(std::chrono::microseconds(offset)), first) << "started " << offset << " us later";
    }
    // Steps of 33.3333 ms in whole milliseconds: 33 or 34 each, and the first 33.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], 33u);
    for (uint32_t gap : first)
        EXPECT_TRUE(gap == 33u || gap == 34u) << gap;
}
