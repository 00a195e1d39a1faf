#include "core/hashing/HMAC.h"

#include <cstring>

namespace
{

// What the HMAC steps need to know of one hash variant.
template <typename HashContext, uint32_t BlockSize, uint32_t DigestSize, void (*Init)(HashContext*),
          void (*Update)(HashContext*, const void*, uint32_t), void (*Final)(HashContext*, uint8_t*)>
struct HashVariant
{
    using Context = HashContext;
    static constexpr uint32_t kBlockSize = BlockSize;
    static constexpr uint32_t kDigestSize = DigestSize;
    static void Begin(Context* c) { Init(c); }
    static void Absorb(Context* c, const void* data, uint32_t n) { Update(c, data, n); }
    static void Finish(Context* c, uint8_t* digest) { Final(c, digest); }
};

using Sha224Variant =
    HashVariant<Sha224Context, SHA224_BLOCK_SIZE, SHA224_DIGEST_SIZE, Sha224Init, Sha224Update, Sha224Final>;
using Sha256Variant =
    HashVariant<Sha256Context, SHA256_BLOCK_SIZE, SHA256_DIGEST_SIZE, Sha256Init, Sha256Update, Sha256Final>;
using Sha384Variant =
    HashVariant<Sha384Context, SHA384_BLOCK_SIZE, SHA384_DIGEST_SIZE, Sha384Init, Sha384Update, Sha384Final>;
using Sha512Variant =
    HashVariant<Sha512Context, SHA512_BLOCK_SIZE, SHA512_DIGEST_SIZE, Sha512Init, Sha512Update, Sha512Final>;

template <typename Variant, typename HmacContext>
void KeySetup(HmacContext* context, const void* key, uint32_t keyLength)
{
    // A key longer than a block is replaced by its digest; shorter keys are zero-padded.
    uint8_t hashedKey[Variant::kDigestSize];
    const uint8_t* keyBytes = static_cast<const uint8_t*>(key);
    if (keyLength > Variant::kBlockSize)
    {
        typename Variant::Context keyHash;
        Variant::Begin(&keyHash);
        Variant::Absorb(&keyHash, key, keyLength);
        Variant::Finish(&keyHash, hashedKey);
        keyBytes = hashedKey;
        keyLength = Variant::kDigestSize;
    }

    for (uint32_t i = 0; i < Variant::kBlockSize; ++i)
    {
        const uint8_t k = i < keyLength ? keyBytes[i] : 0;
        context->innerPad[i] = uint8_t(k ^ 0x36);
        context->outerPad[i] = uint8_t(k ^ 0x5c);
    }

    Variant::Begin(&context->inner);
    Variant::Absorb(&context->inner, context->innerPad, Variant::kBlockSize);
    Variant::Begin(&context->outer);
    Variant::Absorb(&context->outer, context->outerPad, Variant::kBlockSize);

    context->savedInner = context->inner;
    context->savedOuter = context->outer;
}

template <typename HmacContext>
void Restart(HmacContext* context)
{
    context->inner = context->savedInner;
    context->outer = context->savedOuter;
}

template <typename Variant, typename HmacContext>
bool Finish(HmacContext* context, uint8_t* mac, uint32_t macSize)
{
    if (macSize > Variant::kDigestSize)
        return false;

    uint8_t digest[Variant::kDigestSize];
    Variant::Finish(&context->inner, digest);
    Variant::Absorb(&context->outer, digest, Variant::kDigestSize);
    Variant::Finish(&context->outer, digest);
    if (macSize != 0)
        std::memcpy(mac, digest, macSize);
    return true;
}

template <typename Variant, typename HmacContext>
bool OneShot(const void* key, uint32_t keyLength, const void* message, uint32_t length, uint8_t* mac, uint32_t macSize)
{
    if (macSize > Variant::kDigestSize)
        return false;
    HmacContext context;
    KeySetup<Variant>(&context, key, keyLength);
    Variant::Absorb(&context.inner, message, length);
    return Finish<Variant>(&context, mac, macSize);
}

} // namespace

// ---- HMAC-SHA-224 ---------------------------------------------------------------------------------

void HmacSha224Init(HmacSha224Context* context, const void* key, uint32_t keyLength)
{
    KeySetup<Sha224Variant>(context, key, keyLength);
}

void HmacSha224Reinit(HmacSha224Context* context)
{
    Restart(context);
}

void HmacSha224Update(HmacSha224Context* context, const void* message, uint32_t length)
{
    Sha224Update(&context->inner, message, length);
}

bool HmacSha224Final(HmacSha224Context* context, uint8_t* mac, uint32_t macSize)
{
    return Finish<Sha224Variant>(context, mac, macSize);
}

bool HmacSha224(const void* key, uint32_t keyLength, const void* message, uint32_t length, uint8_t* mac,
                uint32_t macSize)
{
    return OneShot<Sha224Variant, HmacSha224Context>(key, keyLength, message, length, mac, macSize);
}

// ---- HMAC-SHA-256 ---------------------------------------------------------------------------------

void HmacSha256Init(HmacSha256Context* context, const void* key, uint32_t keyLength)
{
    KeySetup<Sha256Variant>(context, key, keyLength);
}

void HmacSha256Reinit(HmacSha256Context* context)
{
    Restart(context);
}

void HmacSha256Update(HmacSha256Context* context, const void* message, uint32_t length)
{
    Sha256Update(&context->inner, message, length);
}

bool HmacSha256Final(HmacSha256Context* context, uint8_t* mac, uint32_t macSize)
{
    return Finish<Sha256Variant>(context, mac, macSize);
}

bool HmacSha256(const void* key, uint32_t keyLength, const void* message, uint32_t length, uint8_t* mac,
                uint32_t macSize)
{
    return OneShot<Sha256Variant, HmacSha256Context>(key, keyLength, message, length, mac, macSize);
}

// ---- HMAC-SHA-384 ---------------------------------------------------------------------------------

void HmacSha384Init(HmacSha384Context* context, const void* key, uint32_t keyLength)
{
    KeySetup<Sha384Variant>(context, key, keyLength);
}

void HmacSha384Reinit(HmacSha384Context* context)
{
    Restart(context);
}

void HmacSha384Update(HmacSha384Context* context, const void* message, uint32_t length)
{
    Sha384Update(&context->inner, message, length);
}

bool HmacSha384Final(HmacSha384Context* context, uint8_t* mac, uint32_t macSize)
{
    return Finish<Sha384Variant>(context, mac, macSize);
}

bool HmacSha384(const void* key, uint32_t keyLength, const void* message, uint32_t length, uint8_t* mac,
                uint32_t macSize)
{
    return OneShot<Sha384Variant, HmacSha384Context>(key, keyLength, message, length, mac, macSize);
}

// ---- HMAC-SHA-512 ---------------------------------------------------------------------------------

void HmacSha512Init(HmacSha512Context* context, const void* key, uint32_t keyLength)
{
    KeySetup<Sha512Variant>(context, key, keyLength);
}

void HmacSha512Reinit(HmacSha512Context* context)
{
    Restart(context);
}

void HmacSha512Update(HmacSha512Context* context, const void* message, uint32_t length)
{
    Sha512Update(&context->inner, message, length);
}

bool HmacSha512Final(HmacSha512Context* context, uint8_t* mac, uint32_t macSize)
{
    return Finish<Sha512Variant>(context, mac, macSize);
}

bool HmacSha512(const void* key, uint32_t keyLength, const void* message, uint32_t length, uint8_t* mac,
                uint32_t macSize)
{
    return OneShot<Sha512Variant, HmacSha512Context>(key, keyLength, message, length, mac, macSize);
}
