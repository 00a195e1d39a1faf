#include "render/GFXPlatformVertexLayout.h"

#include "core/hashing/CRC.h"

uint64_t HashPlatformVertexLayout(uint64_t start, const GFXPlatformVertexLayout& layout)
{
    const uint32_t head[4] = {layout.mIndexFormat, layout.mAttributeCount, layout.mVertexBufferCount,
                              layout.mVertexCountPerInstance};
    uint64_t crc = CRC64(start, head, sizeof(head));
    const uint32_t buffers =
        layout.mVertexBufferCount < kGFXMaxVertexBuffers ? layout.mVertexBufferCount : kGFXMaxVertexBuffers;
    const uint32_t attributes =
        layout.mAttributeCount < kGFXMaxVertexAttributes ? layout.mAttributeCount : kGFXMaxVertexAttributes;
    crc = CRC64(crc, layout.mStrides, buffers * sizeof(uint32_t));
    return CRC64(crc, layout.mAttributes, attributes * sizeof(GFXPlatformAttributeParams));
}
