#pragma once

// The key from which one platform input layout is made: the strides of the vertex buffer slots,
// the attribute bindings of a vertex state, the index format and the state's counts. The effect
// cache shares layouts by the key's hash.

#include <cstdint>

constexpr uint32_t kGFXMaxVertexBuffers = 16;
constexpr uint32_t kGFXMaxVertexAttributes = 32;

// One attribute binding (24 bytes). An empty slot is {-1, F32x4, 0, 0, 0, 0}.
struct GFXPlatformAttributeParams
{
    int32_t mAttribute = -1; // attribute kind (semantic table index), -1 in an empty slot
    int32_t mFormat = 4;     // element format (GFXPlatformFormat)
    uint32_t mPerInstance = 0;
    uint32_t mAttributeIndex = 0; // semantic index
    uint32_t mBufferIndex = 0;    // vertex buffer slot
    uint32_t mBufferOffset = 0;   // byte offset inside one vertex
};
static_assert(sizeof(GFXPlatformAttributeParams) == 24, "an attribute record is hashed as 24 bytes");

struct GFXPlatformVertexLayout
{
    uint32_t mStrides[kGFXMaxVertexBuffers] = {};
    GFXPlatformAttributeParams mAttributes[kGFXMaxVertexAttributes];
    uint32_t mIndexFormat = 0;
    uint32_t mVertexCountPerInstance = 0;
    uint32_t mVertexBufferCount = 0;
    uint32_t mAttributeCount = 0;
};

// Continues CRC64 from `start` over the index format, attribute count, vertex buffer count and
// vertex count per instance (4 bytes each), the first `mVertexBufferCount` strides, then the first
// `mAttributeCount` attribute records. Counts above the arrays are taken as the array sizes.
uint64_t HashPlatformVertexLayout(uint64_t start, const GFXPlatformVertexLayout& layout);
