#pragma once

// Whole-stream checksums and stream cloning.

#include "core/object/Ptr.h"

#include <cstdint>

class DataStream;

// The CRC-32 of the whole stream continued from start; 0 for a null stream.
uint32_t StreamCRC32(const Ptr<DataStream>& stream, uint32_t start);
// The CRC-64 (no case folding) of length bytes from offset (length 0: to the end), continued from
// start; 0 for a null stream.
uint64_t StreamCRC64(const Ptr<DataStream>& stream, uint64_t start, uint64_t offset, uint64_t length);
// Replaces stream by its GetSubStream under its own address over the whole stream.
void CloneStream(Ptr<DataStream>& stream);
