#pragma once

#include "address/ResourceAddress.h"

#include <cstdint>

// The byte range of a sub-stream and the address it is known under.
struct DataStreamRange
{
    ResourceAddress mAddress;
    uint64_t mOffset = 0;
    uint64_t mSize = 0; // 0: to the end
};
