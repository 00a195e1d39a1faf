#include "core/diag/EngineClock.h"
#include "core/diag/FrameStats.h"
#include "core/memory/HeapFigures.h"
#include "core/memory/MainHeap.h"
#include "core/thread/ClockRegistry.h"

#include <gtest/gtest.h>

namespace
{

uint64_t gTicks = 0;
uint64_t TestTicks()
{
    return gTicks;
}

TEST(EngineClock, InjectedSourceDecidesElapsedTimeAndSystemClockComesBack)
{
    gTicks = 1000;
    SetEngineClockSource(&TestTicks, 1000);
    EXPECT_DOUBLE_EQ(GetSecondsPerCycle(), 0.001);
    const uint64_t start = GetPerformanceCounter();
    EXPECT_EQ(start, 1000u);
    gTicks += 2500;
    EXPECT_DOUBLE_EQ(ElapsedSecondsSince(start), 2.5);
    // A start after now reads as no time at all.
    EXPECT_DOUBLE_EQ(ElapsedSecondsSince(gTicks + 10), 0.0);

    SetEngineClockSource(nullptr, 0);
    const uint64_t a = GetPerformanceCounter();
    const uint64_t b = GetPerformanceCounter();
    EXPECT_LE(a, b);
    EXPECT_GT(GetSecondsPerCycle(), 0.0);
    EXPECT_GE(ElapsedSecondsSince(a), 0.0);
}

TEST(FrameStats, PressureCountsTheLastEightFramesAndTheCurrentOne)
{
    FrameStats::Reset();
    const int reported[] = {1, 0, 2, 0, 0, 0, 0, 3, 1};
    int total = 0;
    for (int count : reported)
    {
        for (int i = 0; i < count; ++i)
            FrameStats::ReportLowMemoryWarning();
        total += count;
        EXPECT_EQ(FrameStats::GetLowMemoryWarnings(), count);
        EXPECT_EQ(FrameStats::GetMemoryPressure(), total);
        FrameStats::EndFrame();
    }
    // The ninth frame pushed the first out of the ring.
    EXPECT_EQ(FrameStats::GetMemoryPressure(), total - reported[0]);
    FrameStats::Reset();
    EXPECT_EQ(FrameStats::GetMemoryPressure(), 0);
}

uint64_t FixedSize(int32_t)
{
    return 12345;
}

TEST(HeapFigures, InjectedReadersReplaceTheHeapUntilCleared)
{
    HeapFigures::SetSource(&FixedSize, &FixedSize);
    EXPECT_EQ(HeapFigures::GetHeapSize(-1), 12345u);
    EXPECT_EQ(HeapFigures::GetAllocatedBytes(3), 12345u);
    HeapFigures::SetSource(nullptr, nullptr);
    EXPECT_EQ(HeapFigures::GetHeapSize(-1), MainHeap::GetHeapSize());
}

TEST(ClockRegistry, IdsAreFreshAndClocksReadTheirCurrentValue)
{
    const int32_t first = ClockRegistry::NewClockId();
    const int32_t second = ClockRegistry::NewClockId();
    EXPECT_GE(first, 1);
    EXPECT_NE(first, second);
    float value = 1.5f;
    ClockRegistry::Add(first, &value);
    float read = 0.0f;
    ASSERT_TRUE(ClockRegistry::Read(first, &read));
    EXPECT_EQ(read, 1.5f);
    value = 4.0f;
    ASSERT_TRUE(ClockRegistry::Read(first, &read));
    EXPECT_EQ(read, 4.0f);
    EXPECT_FALSE(ClockRegistry::Read(second, &read));
    ClockRegistry::Remove(first);
    EXPECT_FALSE(ClockRegistry::Read(first, &read));
}

} // namespace
