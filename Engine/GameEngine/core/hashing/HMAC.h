#pragma once

// HMAC (RFC 2104) over SHA-224, SHA-256, SHA-384 and SHA-512. A key set-up can authenticate any
// number of messages: Reinit restores the state saved right after the key was absorbed.
//
// The Final and one-shot functions write the first `macSize` bytes of the MAC. A `macSize` above
// the digest size of the variant is refused: nothing is written and false is returned.

#include "core/hashing/SHA2.h"

// State of one HMAC variant: the hash contexts in use, the same two saved right after the key was
// absorbed (Reinit restores them), and the key pads.
template <typename HashContext, uint32_t BlockSize>
struct HmacContextOf
{
    HashContext inner;
    HashContext outer;
    HashContext savedInner;
    HashContext savedOuter;
    uint8_t innerPad[BlockSize];
    uint8_t outerPad[BlockSize];
};

struct HmacSha224Context : HmacContextOf<Sha224Context, SHA224_BLOCK_SIZE>
{
};
struct HmacSha256Context : HmacContextOf<Sha256Context, SHA256_BLOCK_SIZE>
{
};
struct HmacSha384Context : HmacContextOf<Sha384Context, SHA384_BLOCK_SIZE>
{
};
struct HmacSha512Context : HmacContextOf<Sha512Context, SHA512_BLOCK_SIZE>
{
};

void HmacSha224Init(HmacSha224Context* context, const void* key, uint32_t keyLength);
void HmacSha224Reinit(HmacSha224Context* context);
void HmacSha224Update(HmacSha224Context* context, const void* message, uint32_t length);
bool HmacSha224Final(HmacSha224Context* context, uint8_t* mac, uint32_t macSize);
bool HmacSha224(const void* key, uint32_t keyLength, const void* message, uint32_t length, uint8_t* mac,
                uint32_t macSize);

void HmacSha256Init(HmacSha256Context* context, const void* key, uint32_t keyLength);
void HmacSha256Reinit(HmacSha256Context* context);
void HmacSha256Update(HmacSha256Context* context, const void* message, uint32_t length);
bool HmacSha256Final(HmacSha256Context* context, uint8_t* mac, uint32_t macSize);
bool HmacSha256(const void* key, uint32_t keyLength, const void* message, uint32_t length, uint8_t* mac,
                uint32_t macSize);

void HmacSha384Init(HmacSha384Context* context, const void* key, uint32_t keyLength);
void HmacSha384Reinit(HmacSha384Context* context);
void HmacSha384Update(HmacSha384Context* context, const void* message, uint32_t length);
bool HmacSha384Final(HmacSha384Context* context, uint8_t* mac, uint32_t macSize);
bool HmacSha384(const void* key, uint32_t keyLength, const void* message, uint32_t length, uint8_t* mac,
                uint32_t macSize);

void HmacSha512Init(HmacSha512Context* context, const void* key, uint32_t keyLength);
void HmacSha512Reinit(HmacSha512Context* context);
void HmacSha512Update(HmacSha512Context* context, const void* message, uint32_t length);
bool HmacSha512Final(HmacSha512Context* context, uint8_t* mac, uint32_t macSize);
bool HmacSha512(const void* key, uint32_t keyLength, const void* message, uint32_t length, uint8_t* mac,
                uint32_t macSize);
