#include "core/diag/FrameStats.h"

#include <atomic>

namespace
{
constexpr int32_t kRingSize = 8;
std::atomic<int32_t> gCurrent{0};
std::atomic<int32_t> gRing[kRingSize];
int32_t gRingPos = 0; // written by the frame's end only
} // namespace

int32_t FrameStats::GetLowMemoryWarnings()
{
    return gCurrent.load(std::memory_order_relaxed);
}

int32_t FrameStats::GetMemoryPressure()
{
    int32_t sum = gCurrent.load(std::memory_order_relaxed);
    for (const std::atomic<int32_t>& slot : gRing)
        sum += slot.load(std::memory_order_relaxed);
    return sum;
}

void FrameStats::ReportLowMemoryWarning()
{
    gCurrent.fetch_add(1, std::memory_order_relaxed);
}

void FrameStats::EndFrame()
{
    gRing[gRingPos].store(gCurrent.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
    gRingPos = (gRingPos + 1) % kRingSize;
}

void FrameStats::Reset()
{
    gCurrent.store(0, std::memory_order_relaxed);
    for (std::atomic<int32_t>& slot : gRing)
        slot.store(0, std::memory_order_relaxed);
    gRingPos = 0;
}
