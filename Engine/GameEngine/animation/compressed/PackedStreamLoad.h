#pragma once

// The bit streams of packed tracks as an animation stores them: a byte count, then the bytes,
// which go into the animation's key buffer and are read there in place.

#include <cstdint>

class BitBuffer;
struct AnimationValueSerializeContext;

enum class PackedCountForm : uint8_t
{
    eByteOrEscape, // one byte; 255 means a 16-bit count follows and replaces it
    eUInt16,       // a 16-bit count
};

// Reads the count and the bytes and attaches `buffer` to them. Bytes the stream no longer holds
// are zeros (a missing count is 0). False, with the buffer empty, when the key buffer cannot give
// the bytes.
bool LoadPackedStream(AnimationValueSerializeContext& context, BitBuffer& buffer, PackedCountForm form);
