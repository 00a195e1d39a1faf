#include "animation/compressed/KeyBufferCarving.h"

#include "animation/AnimationValueInterfaceBase.h"

namespace ScratchBuffer
{
void AlignTo32(AnimationValueSerializeContext& context)
{
    context.mKeyBufferUsed = (context.mKeyBufferUsed + 31) & ~int64_t{31};
}

uint8_t* Allocate(AnimationValueSerializeContext& context, int64_t bytes)
{
    if (bytes < 0 || context.mpKeyBuffer == nullptr || context.mKeyBufferUsed < 0)
        return nullptr;
    const int64_t left = context.mKeyBufferSize - context.mKeyBufferUsed;
    if (bytes > left)
        return nullptr;
    const int64_t rounded = (bytes + 3) & ~int64_t{3};
    if (rounded > left)
        return nullptr;
    uint8_t* start = context.mpKeyBuffer + context.mKeyBufferUsed;
    context.mKeyBufferUsed += rounded;
    return start;
}
} // namespace ScratchBuffer
