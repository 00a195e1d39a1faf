// The ring of a DYNAMIC buffer's slices, driven by a simulated GPU whose progress lags the frames by
// varying amounts (as a loaded machine makes it): the ring grows only to the slices the work in
// flight holds, and a steady frame keeps going round the same slices.

#include "vulkan/VulkanDiscardRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <set>

namespace
{
constexpr uint32_t kFramesAhead = 3;

// Serials of recorded work, and how far the GPU has run. A frame ends by waiting while more than
// kFramesAhead frames are pending; between discards the GPU runs on by a lag-dependent step.
struct SimulatedGpu
{
    uint64_t recorded = 0;
    uint64_t completed = 0;
    std::deque<uint64_t> frames;
    uint32_t seed = 12345;

    uint32_t Next()
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 16;
    }
    // A GPU running behind: now and then a little work done, often none.
    void RunSome()
    {
        if (Next() % 2 == 0 && completed < recorded)
            completed += std::min<uint64_t>(recorded - completed, Next() % 3);
    }
    void EndFrame()
    {
        frames.push_back(recorded);
        while (frames.size() > kFramesAhead)
        {
            completed = std::max(completed, frames.front());
            frames.pop_front();
        }
    }
};

// Runs `frameCount` frames of `discards` discards each (each followed by work that reads the slice).
// The slices the ring handed out.
std::set<uint32_t> RunFrames(vkdev::DiscardRing& ring, SimulatedGpu& gpu, int frameCount, int discards)
{
    std::set<uint32_t> used;
    for (int frame = 0; frame < frameCount; ++frame)
    {
        for (int i = 0; i < discards; ++i)
        {
            bool mustWait = false;
            const uint32_t slice = ring.Discard(
                gpu.recorded, [&gpu](uint64_t serial) { return serial <= gpu.completed; }, mustWait);
            if (mustWait)
                gpu.completed = std::max(gpu.completed, ring.BusyUntil(slice));
            ring.Take(slice);
            used.insert(slice);
            ++gpu.recorded;
            gpu.RunSome();
        }
        gpu.EndFrame();
    }
    return used;
}

TEST(VulkanDiscardRingTest, ALaggingGpuGrowsTheRingOnlyToTheSlicesInFlight)
{
    // Many discards a frame: the frames in flight and the one recorded hold at most 4 x 50 slices.
    vkdev::DiscardRing ring;
    ring.Init(4096, kFramesAhead + 1);
    SimulatedGpu gpu;
    const std::set<uint32_t> used = RunFrames(ring, gpu, 400, 50);
    EXPECT_LE(ring.InUse(), 50u * (kFramesAhead + 1) + 1);
    EXPECT_EQ(ring.InUse(), used.size());
}

TEST(VulkanDiscardRingTest, ASteadyFrameGoesRoundTheSameSlices)
{
    vkdev::DiscardRing ring;
    ring.Init(4096, kFramesAhead + 1);
    SimulatedGpu gpu;
    RunFrames(ring, gpu, 20, 1);
    const uint32_t after20 = ring.InUse();
    RunFrames(ring, gpu, 300, 1);
    EXPECT_EQ(after20, ring.InUse());
    EXPECT_LE(after20, kFramesAhead + 2);
}

TEST(VulkanDiscardRingTest, AFullRingWaitsForTheOldestSlice)
{
    vkdev::DiscardRing ring;
    ring.Init(3, 1);
    const auto never = [](uint64_t) { return false; };
    bool mustWait = false;
    // Two fresh slices join, then the ring is full: the next discard must wait, for slice 0 (the
    // oldest, given up first), not for the slice given up last.
    ring.Take(ring.Discard(10, never, mustWait));
    EXPECT_FALSE(mustWait);
    ring.Take(ring.Discard(20, never, mustWait));
    EXPECT_FALSE(mustWait);
    EXPECT_EQ(3u, ring.InUse());
    const uint32_t slice = ring.Discard(30, never, mustWait);
    EXPECT_TRUE(mustWait);
    EXPECT_EQ(0u, slice);
    EXPECT_EQ(10u, ring.BusyUntil(slice));
}

TEST(VulkanDiscardRingTest, OneSliceWaitsForItsOwnWork)
{
    vkdev::DiscardRing ring;
    ring.Init(1, kFramesAhead + 1);
    EXPECT_EQ(1u, ring.InUse());
    bool mustWait = false;
    const uint32_t slice = ring.Discard(
        7, [](uint64_t serial) { return serial < 7; }, mustWait);
    EXPECT_TRUE(mustWait);
    EXPECT_EQ(0u, slice);
    EXPECT_EQ(7u, ring.BusyUntil(slice));
}
} // namespace
