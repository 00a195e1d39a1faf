#pragma once

// What a concrete location reports of one resource. Callers preset the record (as constructed
// here) and a location overwrites only what it knows.

#include "address/DateStamp.h"

#include <cstdint>

struct ResourceLocationInfo
{
    uint64_t mSize = 0;
    // Where the resource's bytes start inside the file that holds them (archives and bundles).
    uint64_t mOffset = 0;
    // No location kind changes it.
    int32_t mInfoValue = -1;
    DateStamp mCreationTime;
    DateStamp mModificationTime;
};
