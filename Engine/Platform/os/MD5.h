#pragma once

// MD5 (RFC 1321) over a caller-owned context. Kept for the content checks of the network services,
// whose servers name files by their MD5 text, and for the checksum of shader bytecode containers,
// which is built on its compression function; not for anything that needs collision resistance.

#include <cstdint>

constexpr uint32_t MD5_BLOCK_SIZE = 64;
constexpr uint32_t MD5_DIGEST_SIZE = 16;

struct MD5Context
{
    uint32_t state[4];  // A, B, C, D
    uint32_t count[2];  // message length in bits, low word first
    uint8_t buffer[64]; // bytes of the block being filled
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* input, uint32_t length);
// Writes the 16-byte digest (the state words little-endian) and clears the whole context.
void MD5Final(uint8_t digest[16], MD5Context* context);
// The compression function: folds one 64-byte block into the state.
void MD5Transform(uint32_t state[4], const uint8_t block[64]);
