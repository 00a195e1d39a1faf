#include "os/MD5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "core/DigestTestUtil.h"

namespace
{

using DigestTest::Hex;
using DigestTest::RandomBytes;

std::string MD5Hex(const std::string& message, size_t piece)
{
    MD5Context context;
    MD5Init(&context);
    DigestTest::FeedInPieces(message, piece, [&](const char* data, uint32_t n) { MD5Update(&context, data, n); });
    uint8_t digest[MD5_DIGEST_SIZE];
    MD5Final(digest, &context);
    return Hex(digest, sizeof(digest));
}

// The test suite of RFC 1321, appendix A.5.
struct Md5Vector
{
    const char* message;
    const char* digest;
};

const Md5Vector kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

} // namespace

TEST(MD5, Rfc1321TestSuite)
{
    for (const Md5Vector& v : kRfc1321Suite)
    {
        EXPECT_EQ(v.digest, MD5Hex(v.message, std::strlen(v.message) + 1)) << '"' << v.message << '"';
        for (size_t piece : {1, 7, 63, 64})
            EXPECT_EQ(v.digest, MD5Hex(v.message, piece)) << '"' << v.message << "\" in pieces of " << piece;
    }
}

TEST(MD5, FinalLeavesAnAllZeroContext)
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, "message digest", 14);
    uint8_t digest[MD5_DIGEST_SIZE];
    MD5Final(digest, &context);
    EXPECT_EQ(88u, sizeof(context));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&context);
    for (size_t i = 0; i < sizeof(context); ++i)
        EXPECT_EQ(0, bytes[i]) << "byte " << i;
}

TEST(MD5, TransformIsTheCompressionOfOneBlock)
{
    // "abc" padded by hand into its single block: 0x80, zeros, then 24 bits little-endian.
    uint8_t block[MD5_BLOCK_SIZE] = {'a', 'b', 'c', 0x80};
    block[56] = 24;
    uint32_t state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    MD5Transform(state, block);
    uint8_t digest[MD5_DIGEST_SIZE];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = uint8_t(state[i] >> (8 * j));
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", Hex(digest, sizeof(digest)));
}

TEST(MD5, RandomLengthsAndPiecesMatchOpenSSL)
{
#ifndef ENGINE_TEST_HAVE_OPENSSL
    GTEST_SKIP() << "needs the OpenSSL reference";
#else
    std::mt19937 rng(42);
    for (int round = 0; round < 400; ++round)
    {
        // Mostly short messages around the 56- and 64-byte padding boundaries, some long ones.
        const size_t n = round < 300 ? size_t(round) : rng() % 50000;
        const std::string message = RandomBytes(rng, n);
        uint8_t reference[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        ASSERT_EQ(1, EVP_Digest(message.data(), n, reference, &size, EVP_md5(), nullptr));
        const size_t piece = 1 + rng() % 300;
        EXPECT_EQ(Hex(reference, size), MD5Hex(message, n + 1)) << "length " << n;
        EXPECT_EQ(Hex(reference, size), MD5Hex(message, piece)) << "length " << n << " piece " << piece;
    }
#endif
}

TEST(MD5, BitCountCarriesIntoTheHighWord)
{
    // A context that has seen 2^29 - 1 bytes (just under 2^32 bits) crosses into the high word of the
    // count with the next update; the count must then read 2^32 + 8 * 63 bits.
    MD5Context context;
    MD5Init(&context);
    context.count[0] = 0xFFFFFFF8u;
    const std::string more(64, 'q');
    MD5Update(&context, more.data(), uint32_t(more.size()));
    EXPECT_EQ(1u, context.count[1]);
    EXPECT_EQ(8u * 63u, context.count[0]);
}
