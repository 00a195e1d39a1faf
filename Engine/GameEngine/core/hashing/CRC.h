#pragma once

// The engine's checksums.
// CRC-64 is CRC-64/ECMA-182: polynomial 0x42F0E1EBA9EA3693, most significant bit first, no
// reflection, no final XOR, the start value given by the caller (Symbol starts from 0).
// CRC64LowerCase folds 'A'..'Z' to 'a'..'z' (nothing else) before each byte enters the checksum.
// CRC-32 is the standard reflected CRC-32 (0xEDB88320), inverted in and out so calls chain like
// zlib's crc32 (start from 0).

#include <cstddef>
#include <cstdint>

// Over a zero-terminated text (null gives start back).
uint64_t CRC64(uint64_t start, const char* text);
uint64_t CRC64(uint64_t start, const void* bytes, uint32_t count);
uint64_t CRC64LowerCase(uint64_t start, const char* text);
// Over count bytes, zero bytes included (null gives start back).
uint64_t CRC64LowerCase(uint64_t start, const void* bytes, size_t count);
// Null bytes give 0.
uint32_t CRC32(uint32_t start, const void* bytes, uint32_t count);

// The byte-at-a-time definitions, kept as the reference the table-driven versions must agree with.
uint64_t CRC64_Bytewise(uint64_t start, const void* bytes, size_t count);
uint64_t CRC64LowerCase_Bytewise(uint64_t start, const void* bytes, size_t count);
uint32_t CRC32_Bytewise(uint32_t start, const void* bytes, size_t count);
