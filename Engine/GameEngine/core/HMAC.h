#pragma once

// HMAC (RFC 2104) over SHA-224, SHA-256, SHA-384 and SHA-512. A key set-up can authenticate any
// number of messages: Reinit restores the state saved right after the key was absorbed.
//
// The Final and one-shot functions write the first `macSize` bytes of the MAC. A `macSize` above
// the digest size of the variant is refused: nothing is written and false is returned.

#include "core/SHA2.h"

struct HmacSha224Context
{
    Sha224Context inner;
    Sha224Context outer;
    Sha224Context savedInner;
    Sha224Context savedOuter;
    uint8_t innerPad[SHA224_BLOCK_SIZE];
    uint8_t outerPad[SHA224_BLOCK_SIZE];
};

struct HmacSha256Context
{
    Sha256Context inner;
    Sha256Context outer;
    Sha256Context savedInner;
    Sha256Context savedOuter;
    uint8_t innerPad[SHA256_BLOCK_SIZE];
    uint8_t outerPad[SHA256_BLOCK_SIZE];
};

struct HmacSha384Context
{
    Sha384Context inner;
    Sha384Context outer;
    Sha384Context savedInner;
    Sha384Context savedOuter;
    uint8_t innerPad[SHA384_BLOCK_SIZE];
    uint8_t outerPad[SHA384_BLOCK_SIZE];
};

struct HmacSha512Context
{
    Sha512Context inner;
    Sha512Context outer;
    Sha512Context savedInner;
    Sha512Context savedOuter;
    uint8_t innerPad[SHA512_BLOCK_SIZE];
    uint8_t outerPad[SHA512_BLOCK_SIZE];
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
