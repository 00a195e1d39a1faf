#include "core/thread/FrameTimer.h"

#include <atomic>

namespace {
std::atomic<int32_t> gFrameNumber{0};
std::atomic<float> gGameClock{0.0f};
std::atomic<float> gFrameDelta{0.0f};
} // namespace

int32_t FrameTimer::GetFrameNumber()
{
    return gFrameNumber.load(std::memory_order_relaxed);
}

float FrameTimer::GetGameClock()
{
    return gGameClock.load(std::memory_order_relaxed);
}

float FrameTimer::GetFrameDelta()
{
    return gFrameDelta.load(std::memory_order_relaxed);
}

void FrameTimer::Advance(float delta)
{
    gFrameDelta.store(delta, std::memory_order_relaxed);
    gFrameNumber.fetch_add(1, std::memory_order_relaxed);
    gGameClock.store(gGameClock.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}
