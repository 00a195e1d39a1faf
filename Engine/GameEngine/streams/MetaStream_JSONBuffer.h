#pragma once

// JSONBuffer: the bytes behind a stream that MetaStream::ReadDataStream hands out while a JSON
// meta stream is read. The JSON stream owns each buffer (as an ObjOwner record under the empty
// name) until it is destroyed, so the handed-out streams stay readable that long. Destroying a
// buffer frees its bytes.

#include "meta/MetaClassDescription.h"

#include <cstdint>

struct JSONBuffer
{
    JSONBuffer() = default;
    ~JSONBuffer() { delete[] mpData; }

    JSONBuffer(const JSONBuffer&) = delete;
    JSONBuffer& operator=(const JSONBuffer&) = delete;

    // Replaces the bytes by size zeroed bytes (at least one byte is allocated); false when the
    // memory cannot be had.
    bool Allocate(uint64_t size);

    uint8_t* mpData = nullptr;
    uint64_t mSize = 0;
};

template <>
struct MetaTypeDescriber<JSONBuffer>
{
    static void Describe(MetaClassDescription* pDescription);
};
