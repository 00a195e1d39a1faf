#pragma once

// Uniform buffers of several types sharing one block: each starts on a 64-dword (256-byte) boundary,
// the offset granularity of constant-buffer ranges, so every buffer of the block binds at its own
// offset.

#include "render/effects/EffectParameterTypes.h"

#include <cstdint>

class LinearHeap;

// Packs the uniform buffers (ids 0-29) of the mask in id order from start rounded up to 64 dwords:
// each present buffer's offset is the cursor, which then advances by its size rounded up to 64;
// absent ones get -1. Returns the block's end in dwords. The four material buffers take no room
// and share the offset of the next present buffer.
uint32_t ComputeUniformBufferOffsets(uint32_t start, const EffectParameterMask& mask,
                                     int32_t (&offsets)[kEffectUniformBufferTypeCount]);

// A block for one uniform-buffer type from the heap: its size rounded up to 64 dwords, 16-byte
// aligned. Null for a type that is not a uniform buffer or when the heap has no memory.
void* AllocUniformBlock(LinearHeap& heap, int32_t type);
