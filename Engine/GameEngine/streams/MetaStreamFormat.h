#pragma once

// Constants of the binary meta stream format: magics, limits and sizes shared by the reader, the
// writer and the tests.

#include <cstdint>

namespace MetaStreamFormat
{
// Magics as read in one little-endian u32.
constexpr uint32_t kMagicNIBM = 0x4D42494E; // version 1
constexpr uint32_t kMagicERTM = 0x4D545245; // version 3
constexpr uint32_t kMagicMOCM = 0x4D434F4D; // version 3, one ignored u32 follows
constexpr uint32_t kMagic4VSM = 0x4D535634; // version 4
constexpr uint32_t kMagic5VSM = 0x4D535635; // version 5
constexpr uint32_t kMagic6VSM = 0x4D535636; // version 6, the one written
// Enciphered forms of old streams.
constexpr uint32_t kMagicSEBM = 0x4D424553;       // version 1
constexpr uint32_t kMagicLegacy2a = 0xFB4A1764;   // version 2
constexpr uint32_t kMagicLegacy2b = 0xEB794091;   // version 2
constexpr uint32_t kMagicLegacy2c = 0x64AFDEFB;   // version 2
constexpr uint32_t kMagicLegacy3 = 0x64AFDEAA;    // version 3
constexpr uint32_t kMagicLegacy3Ext = 0x64AFDEBB; // version 3, one clear u32 follows

constexpr uint32_t kMaxClasses = 1000;
constexpr uint32_t kCompressedBit = 0x80000000u;
// Sections and block positions are 31-bit values.
constexpr uint64_t kMaxSectionSize = 0x80000000ull;
// Sections larger than this are stored compressed when compression is asked.
constexpr uint64_t kCompressThreshold = 0x8000;
constexpr uint32_t kCompressWindow = 0x10000;
constexpr uint32_t kReadBufferSize = 512;
constexpr uint64_t kSectionPageSize = 0x40000;
constexpr int32_t kMaxUserValues = 8;
} // namespace MetaStreamFormat
