#pragma once

// What the digest tests (MD5, SHA-2, HMAC) share: hex text of a digest, random messages, feeding a
// message in pieces, and the OpenSSL digest a variant is checked against when the reference
// library is there.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#ifdef ENGINE_TEST_HAVE_OPENSSL
#include <openssl/evp.h>
#endif

namespace DigestTest
{
// Lower-case hex, two digits a byte.
inline std::string Hex(const uint8_t* bytes, size_t n)
{
    std::string text;
    char pair[3];
    for (size_t i = 0; i < n; ++i)
    {
        std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

inline std::string RandomBytes(std::mt19937& rng, size_t n)
{
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = char(rng() & 0xFF);
    return bytes;
}

// Calls feed(data, length) over the message in pieces of at most `piece` bytes (none for an empty
// message).
template <class Feed>
void FeedInPieces(const std::string& message, size_t piece, Feed feed)
{
    for (size_t at = 0; at < message.size(); at += piece)
    {
        const size_t n = message.size() - at < piece ? message.size() - at : piece;
        feed(message.data() + at, uint32_t(n));
    }
}

#ifdef ENGINE_TEST_HAVE_OPENSSL
// The OpenSSL digest of a variant, for tables of variants.
using ReferenceDigest = const EVP_MD* (*)();
#define DIGEST_TEST_REFERENCE(name) (&EVP_##name)
#else
using ReferenceDigest = std::nullptr_t;
#define DIGEST_TEST_REFERENCE(name) nullptr
#endif

// One variant of a digest family seen through a common shape, so that every test runs over all of
// them: the one-shot function and a streamed run through the context functions.
template <class OneShot, class Streamed>
struct Variant
{
    const char* name;
    uint32_t digestSize;
    uint32_t blockSize;
    OneShot oneShot;
    Streamed streamed;
    ReferenceDigest reference;
};
} // namespace DigestTest
