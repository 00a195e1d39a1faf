#pragma once

#include <cstdint>

// One class's record in a meta stream's class table: which class, and the layout CRC it had when
// the stream was written.
struct MetaVersionInfo
{
    uint64_t mTypeSymbolCrc = 0;
    uint32_t mVersionCrc = 0;
};
