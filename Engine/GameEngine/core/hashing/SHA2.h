#pragma once

// SHA-224, SHA-256, SHA-384 and SHA-512 (FIPS 180-4) as plain functions on caller-owned contexts.
// Nothing here allocates, holds global state or fails; every function may run on any thread as long
// as each context is used by one thread at a time. Digests are written big-endian, as the standard
// defines them.

#include <cstdint>

constexpr uint32_t SHA224_BLOCK_SIZE = 64;
constexpr uint32_t SHA256_BLOCK_SIZE = 64;
constexpr uint32_t SHA384_BLOCK_SIZE = 128;
constexpr uint32_t SHA512_BLOCK_SIZE = 128;

constexpr uint32_t SHA224_DIGEST_SIZE = 28;
constexpr uint32_t SHA256_DIGEST_SIZE = 32;
constexpr uint32_t SHA384_DIGEST_SIZE = 48;
constexpr uint32_t SHA512_DIGEST_SIZE = 64;

// Context of SHA-224 and SHA-256: 64-byte blocks, eight 32-bit chaining words.
struct Sha256Context
{
    // Bytes already compressed (a multiple of the block size). 64 bits wide so that the length
    // encoded in the padding is the true message length for any amount of data fed in pieces.
    uint64_t total;
    // Bytes waiting in the block buffer (0 to block size - 1).
    uint32_t pending;
    // Pending bytes; the second block takes the padding overflow in the final step.
    uint8_t block[2 * SHA256_BLOCK_SIZE];
    uint32_t hash[8];
};

// Context of SHA-384 and SHA-512: 128-byte blocks, eight 64-bit chaining words.
struct Sha512Context
{
    uint64_t total;
    uint32_t pending;
    uint8_t block[2 * SHA512_BLOCK_SIZE];
    uint64_t hash[8];
};

using Sha224Context = Sha256Context;
using Sha384Context = Sha512Context;

// Compression functions over `blockCount` whole blocks (64 bytes for SHA-224/256, 128 bytes for
// SHA-384/512). They only advance the chaining value; the byte counters are left to the callers.
void Sha256Transform(Sha256Context* context, const uint8_t* blocks, uint32_t blockCount);
void Sha512Transform(Sha512Context* context, const uint8_t* blocks, uint32_t blockCount);

void Sha224Init(Sha224Context* context);
void Sha224Update(Sha224Context* context, const void* message, uint32_t length);
void Sha224Final(Sha224Context* context, uint8_t* digest); // 28 bytes
void Sha224(const void* message, uint32_t length, uint8_t* digest);

void Sha256Init(Sha256Context* context);
void Sha256Update(Sha256Context* context, const void* message, uint32_t length);
void Sha256Final(Sha256Context* context, uint8_t* digest); // 32 bytes
void Sha256(const void* message, uint32_t length, uint8_t* digest);

void Sha384Init(Sha384Context* context);
void Sha384Update(Sha384Context* context, const void* message, uint32_t length);
void Sha384Final(Sha384Context* context, uint8_t* digest); // 48 bytes
void Sha384(const void* message, uint32_t length, uint8_t* digest);

void Sha512Init(Sha512Context* context);
void Sha512Update(Sha512Context* context, const void* message, uint32_t length);
void Sha512Final(Sha512Context* context, uint8_t* digest); // 64 bytes
void Sha512(const void* message, uint32_t length, uint8_t* digest);
