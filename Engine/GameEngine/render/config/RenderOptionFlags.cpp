#include "render/config/RenderOptionFlags.h"

#include <atomic>

namespace
{
std::atomic<uint32_t> gRenderOptionFlags{kDefaultRenderOptionFlags};
} // namespace

uint32_t GetRenderOptionFlags()
{
    return gRenderOptionFlags.load(std::memory_order_relaxed);
}

void SetRenderOptionFlags(uint32_t flags)
{
    gRenderOptionFlags.store(flags, std::memory_order_relaxed);
}
