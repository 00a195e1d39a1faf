#pragma once

// The arrays of every packed track of one animation are carved out of one key buffer, allocated
// once per load: each value starts its arrays on a 32-byte boundary, and every array is rounded to
// 4 bytes. A request that the buffer cannot hold, or one made while no buffer was given (older
// files), is refused with null: the value that asked fails to load.

#include <cstdint>

struct AnimationValueSerializeContext;

namespace ScratchBuffer
{
// Rounds the bytes handed out so far up to a multiple of 32.
void AlignTo32(AnimationValueSerializeContext& context);

// `bytes` rounded up to 4, from the current end of the used part; null (nothing taken) when the
// request is negative, there is no buffer, or it would pass the buffer's end. A request of 0 bytes
// answers the current end.
uint8_t* Allocate(AnimationValueSerializeContext& context, int64_t bytes);
} // namespace ScratchBuffer
