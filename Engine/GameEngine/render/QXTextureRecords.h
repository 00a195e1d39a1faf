#pragma once

// The small records a texture stores beside its description: the toon ramp's regions and the owned
// byte block of auxiliary data.

#include "core/math/Color.h"
#include "meta/MetaFwd.h"
#include "meta/ToolProps.h"
#include "render/QXToonGradientRegion.h"

#include <cstdint>

// Owned bytes, 8-byte aligned; stored as a u32 size followed by the bytes.
class BinaryBuffer
{
public:
    BinaryBuffer() = default;
    BinaryBuffer(const BinaryBuffer& other) { CopyFrom(other); }
    BinaryBuffer& operator=(const BinaryBuffer& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    ~BinaryBuffer() { Clear(); }

    // False (and empty) when the copy could not be allocated.
    bool CopyFrom(const BinaryBuffer& other);
    void Clear();
    // Frees the old block and takes size bytes at the alignment, copied from bytes (zero-filled when
    // null); whether size is 0 or the block was allocated.
    bool Assign(uint32_t size, const void* bytes, uint32_t alignment);
    void Swap(BinaryBuffer& other);
    void Fill(uint8_t value);

    void* mpData = nullptr;
    uint32_t mDataSize = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<BinaryBuffer>)
{
    return "BinaryBuffer";
}
template <>
MetaClassDescription* GetMetaClassDescription<BinaryBuffer>();
