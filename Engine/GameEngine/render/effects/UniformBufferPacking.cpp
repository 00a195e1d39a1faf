#include "render/effects/UniformBufferPacking.h"

#include "core/memory/LinearHeap.h"

namespace
{

// 256 bytes: the offset granularity of constant-buffer ranges.
constexpr uint32_t kBlockGranularity = 64;
constexpr uint32_t kUniformBlockAlignment = 16;

constexpr uint32_t RoundUpToGranularity(uint32_t dwords)
{
    return (dwords + kBlockGranularity - 1) / kBlockGranularity * kBlockGranularity;
}

} // namespace

uint32_t ComputeUniformBufferOffsets(uint32_t start, const EffectParameterMask& mask,
                                     int32_t (&offsets)[kEffectUniformBufferTypeCount])
{
    uint32_t cursor = RoundUpToGranularity(start);
    for (int32_t type = 0; type < kEffectUniformBufferTypeCount; ++type)
    {
        if (!mask.Test(static_cast<uint32_t>(type)))
        {
            offsets[type] = -1;
            continue;
        }
        offsets[type] = static_cast<int32_t>(cursor);
        cursor += RoundUpToGranularity(GetEffectParameterDesc(type)->mSize);
    }
    return cursor;
}

void* AllocUniformBlock(LinearHeap& heap, int32_t type)
{
    if (type < 0 || type >= kEffectUniformBufferTypeCount)
        return nullptr;
    const uint32_t dwords = RoundUpToGranularity(GetEffectParameterDesc(type)->mSize);
    return heap.Alloc(static_cast<int32_t>(dwords * 4), kUniformBlockAlignment);
}
