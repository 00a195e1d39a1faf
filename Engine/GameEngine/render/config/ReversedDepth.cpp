#include "render/config/ReversedDepth.h"

#include <atomic>

namespace
{
std::atomic<bool> gReversedDepth{false};
}

bool IsReversedDepthInUse()
{
    return gReversedDepth.load(std::memory_order_relaxed);
}

void SetReversedDepthInUse(bool reversed)
{
    gReversedDepth.store(reversed, std::memory_order_relaxed);
}
