#include "render/PoolSide.h"

namespace
{
thread_local uint8_t tPoolSide = ePoolSide_Frame;
} // namespace

uint8_t GetCurrentPoolSide()
{
    return tPoolSide;
}

ScopedRenderPassPools::ScopedRenderPassPools() : mPrevious(tPoolSide)
{
    tPoolSide = ePoolSide_RenderPass;
}

ScopedRenderPassPools::~ScopedRenderPassPools()
{
    tPoolSide = mPrevious;
}
