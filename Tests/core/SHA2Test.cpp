#include "core/hashing/SHA2.h"
#include "core/hashing/SHA2Kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/DigestTestUtil.h"

namespace
{

using DigestTest::Hex;
using DigestTest::RandomBytes;

// A SHA-2 variant; streamed(message, piece) runs Init/Update/Final in pieces of at most `piece` bytes.
using Sha2Variant = DigestTest::Variant<void (*)(const void*, uint32_t, uint8_t*),
                                        std::string (*)(const std::string& message, size_t piece)>;

template <typename Context, void (*Init)(Context*), void (*Update)(Context*, const void*, uint32_t),
          void (*Final)(Context*, uint8_t*), uint32_t DigestSize>
std::string Streamed(const std::string& message, size_t piece)
{
    Context context;
    Init(&context);
    DigestTest::FeedInPieces(message, piece, [&](const char* data, uint32_t n) { Update(&context, data, n); });
    uint8_t digest[DigestSize];
    Final(&context, digest);
    return Hex(digest, DigestSize);
}

const Sha2Variant kSha2Variants[] = {
    {"SHA-224", SHA224_DIGEST_SIZE, SHA224_BLOCK_SIZE, &Sha224,
     &Streamed<Sha224Context, Sha224Init, Sha224Update, Sha224Final, SHA224_DIGEST_SIZE>,
     DIGEST_TEST_REFERENCE(sha224)},
    {"SHA-256", SHA256_DIGEST_SIZE, SHA256_BLOCK_SIZE, &Sha256,
     &Streamed<Sha256Context, Sha256Init, Sha256Update, Sha256Final, SHA256_DIGEST_SIZE>,
     DIGEST_TEST_REFERENCE(sha256)},
    {"SHA-384", SHA384_DIGEST_SIZE, SHA384_BLOCK_SIZE, &Sha384,
     &Streamed<Sha384Context, Sha384Init, Sha384Update, Sha384Final, SHA384_DIGEST_SIZE>,
     DIGEST_TEST_REFERENCE(sha384)},
    {"SHA-512", SHA512_DIGEST_SIZE, SHA512_BLOCK_SIZE, &Sha512,
     &Streamed<Sha512Context, Sha512Init, Sha512Update, Sha512Final, SHA512_DIGEST_SIZE>,
     DIGEST_TEST_REFERENCE(sha512)},
};

std::string OneShotHex(const Sha2Variant& v, const std::string& message)
{
    uint8_t digest[SHA512_DIGEST_SIZE];
    v.oneShot(message.data(), uint32_t(message.size()), digest);
    return Hex(digest, v.digestSize);
}

#ifdef ENGINE_TEST_HAVE_OPENSSL
std::string ReferenceHex(const Sha2Variant& v, const void* data, size_t n)
{
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EXPECT_EQ(1, EVP_Digest(data, n, digest, &size, v.reference(), nullptr));
    return Hex(digest, size);
}
#endif

const std::string kMessage448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string kMessage896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
    "lmnopqrsmnopqrstnopqrstu";

// The published example digests: "abc", the empty message, the 448-bit and 896-bit messages and one
// million 'a', for each variant in the order of kSha2Variants.
struct KnownDigest
{
    int variant;
    std::string message;
    const char* digest;
};

const std::vector<KnownDigest>& KnownDigests()
{
    static const std::string millionA(1000000, 'a');
    static const std::vector<KnownDigest> table = {
        {0, "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {0, "", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
        {0, kMessage448, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
        {0, kMessage896, "c97ca9a559850ce97a04a96def6d99a9e0e0e2ab14e6b8df265fc0b3"},
        {0, millionA, "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67"},
        {1, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {1, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {1, kMessage448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {1, kMessage896, "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {1, millionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {2, "abc", "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {2, "", "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {2, kMessage448,
         "3391fdddfc8dc7393707a65b1b4709397cf8b1d162af05abfe8f450de5f36bc6b0455a8520bc4e6f5fe95b1fe3c8452b"},
        {2, kMessage896,
         "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
        {2, millionA,
         "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
        {3, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
         "454d4423643ce80e2a9ac94fa54ca49f"},
        {3, "",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f"
         "63b931bd47417a81a538327af927da3e"},
        {3, kMessage448,
         "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3bea57789ca0"
         "31ad85c7a71dd70354ec631238ca3445"},
        {3, kMessage896,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433a"
         "c7d329eeb6dd26545e96e55b874be909"},
        {3, millionA,
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31b"
         "eb009c5c2c49aa2e4eadb217ad8cc09b"},
    };
    return table;
}

} // namespace

TEST(SHA2, PublishedExamplesOneShot)
{
    for (const KnownDigest& k : KnownDigests())
    {
        const Sha2Variant& v = kSha2Variants[k.variant];
        EXPECT_EQ(k.digest, OneShotHex(v, k.message)) << v.name << " of " << k.message.size() << " bytes";
    }
}

TEST(SHA2, PublishedExamplesFedInPieces)
{
    // Piece sizes that straddle block boundaries in every phase.
    const size_t pieces[] = {1, 3, 55, 63, 64, 65, 127, 128, 129, 1000, 4093};
    for (const KnownDigest& k : KnownDigests())
    {
        const Sha2Variant& v = kSha2Variants[k.variant];
        for (size_t piece : pieces)
        {
            if (piece < 64 && k.message.size() > 100000)
                continue; // tiny pieces of the million-byte message add time, not coverage
            EXPECT_EQ(k.digest, v.streamed(k.message, piece))
                << v.name << " of " << k.message.size() << " bytes in pieces of " << piece;
        }
    }
}

TEST(SHA2, EveryLengthAroundBlockBoundariesGivesTheStandardDigest)
{
#ifndef ENGINE_TEST_HAVE_OPENSSL
    GTEST_SKIP() << "needs the OpenSSL reference";
#else
    // Every length from 0 to 300 covers the one- and two-block padding of both block sizes
    // (55/56, 63/64, 111/112, 119/120, 127/128 and beyond).
    std::mt19937 rng(1234);
    const std::string data = RandomBytes(rng, 300);
    for (const Sha2Variant& v : kSha2Variants)
    {
        for (size_t n = 0; n <= data.size(); ++n)
        {
            const std::string message = data.substr(0, n);
            const std::string expected = ReferenceHex(v, message.data(), n);
            EXPECT_EQ(expected, OneShotHex(v, message)) << v.name << " length " << n;
            EXPECT_EQ(expected, v.streamed(message, 7)) << v.name << " length " << n << " in pieces";
        }
    }
#endif
}

TEST(SHA2, RandomLengthsAndPiecesMatchOpenSSL)
{
#ifndef ENGINE_TEST_HAVE_OPENSSL
    GTEST_SKIP() << "needs the OpenSSL reference";
#else
    std::mt19937 rng(77);
    for (int round = 0; round < 40; ++round)
    {
        const size_t n = rng() % 20000;
        const std::string message = RandomBytes(rng, n);
        const size_t piece = 1 + rng() % 700;
        for (const Sha2Variant& v : kSha2Variants)
        {
            const std::string expected = ReferenceHex(v, message.data(), n);
            EXPECT_EQ(expected, OneShotHex(v, message)) << v.name << " length " << n;
            EXPECT_EQ(expected, v.streamed(message, piece)) << v.name << " length " << n << " piece " << piece;
        }
    }
#endif
}

TEST(SHA2, MessagesBeyondFourGigabitsKeepTheFullLength)
{
#ifndef ENGINE_TEST_HAVE_OPENSSL
    GTEST_SKIP() << "needs the OpenSSL reference";
#else
    // Half a gigabyte takes a fraction of a second with the SHA extensions but far longer without
    // them; the length encoding itself is also covered by Sha256LengthFieldHoldsTheWholeBitCount.
    if (!Sha256HardwareAvailable())
        GTEST_SKIP() << "too slow without the SHA extensions";
    // 2^29 + 100 bytes: the bit count no longer fits in 32 bits.
    constexpr size_t kChunk = 1u << 20;
    constexpr size_t kTotal = (size_t(1) << 29) + 100;
    std::mt19937 rng(5);
    const std::string chunk = RandomBytes(rng, kChunk);

    Sha256Context ours;
    Sha256Init(&ours);
    EVP_MD_CTX* reference = EVP_MD_CTX_new();
    ASSERT_NE(nullptr, reference);
    ASSERT_EQ(1, EVP_DigestInit_ex(reference, EVP_sha256(), nullptr));
    for (size_t done = 0; done < kTotal;)
    {
        const size_t n = std::min(kChunk - 1, kTotal - done); // odd pieces keep bytes pending
        Sha256Update(&ours, chunk.data(), uint32_t(n));
        ASSERT_EQ(1, EVP_DigestUpdate(reference, chunk.data(), n));
        done += n;
    }
    uint8_t ourDigest[SHA256_DIGEST_SIZE];
    Sha256Final(&ours, ourDigest);
    uint8_t referenceDigest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    ASSERT_EQ(1, EVP_DigestFinal_ex(reference, referenceDigest, &size));
    EVP_MD_CTX_free(reference);
    EXPECT_EQ(Hex(referenceDigest, size), Hex(ourDigest, SHA256_DIGEST_SIZE));
#endif
}

TEST(SHA2, Sha256LengthFieldHoldsTheWholeBitCount)
{
    // As if 2^32 + 64 bytes had been compressed already, then 3 more bytes: the 64-bit length field
    // of the padding block (built by hand) holds 2^35 + 512 + 24 bits.
    Sha256Context context;
    Sha256Init(&context);
    context.total = (uint64_t(1) << 32) + 64;
    Sha256Update(&context, "xyz", 3);
    Sha256Context byHand = context;
    uint8_t digest[SHA256_DIGEST_SIZE];
    Sha256Final(&context, digest);

    uint8_t padding[SHA256_BLOCK_SIZE] = {'x', 'y', 'z', 0x80};
    padding[59] = 0x08; // 2^35
    padding[62] = 0x02; // 512
    padding[63] = 24;
    Sha256Transform(&byHand, padding, 1);
    uint8_t expected[SHA256_DIGEST_SIZE];
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            expected[4 * i + j] = uint8_t(byHand.hash[i] >> (24 - 8 * j));
    EXPECT_EQ(Hex(expected, sizeof(expected)), Hex(digest, sizeof(digest)));
}

TEST(SHA2, Sha512LengthFieldHoldsTheWholeBitCount)
{
    // Hashing 2^32 bytes and more is too slow for a unit test, so the context is set up as if
    // 2^61 + 2^32 bytes (plus 3 pending) had gone through. The padding block built by hand below
    // carries that length in bits, 2^64 + 2^35 + 24, across the 128-bit length field.
    const uint64_t compressed = (uint64_t(1) << 61) + (uint64_t(1) << 32);
    Sha512Context context;
    Sha512Init(&context);
    context.total = compressed;
    Sha512Update(&context, "xyz", 3);
    Sha512Context byHand = context;
    uint8_t digest[SHA512_DIGEST_SIZE];
    Sha512Final(&context, digest);

    uint8_t padding[SHA512_BLOCK_SIZE] = {'x', 'y', 'z', 0x80};
    padding[119] = 0x01; // 2^64: lowest bit of the high half of the field
    padding[123] = 0x08; // 2^35
    padding[127] = 24;   // the three pending bytes
    Sha512Transform(&byHand, padding, 1);
    uint8_t expected[SHA512_DIGEST_SIZE];
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            expected[8 * i + j] = uint8_t(byHand.hash[i] >> (56 - 8 * j));
    EXPECT_EQ(Hex(expected, sizeof(expected)), Hex(digest, sizeof(digest)));
}

TEST(SHA2, TransformAdvancesOnlyTheChainingValue)
{
    // Hashing exactly one block by hand: Transform over the block, then the padding block of a
    // 64-byte message, equals Sha256 of those 64 bytes.
    std::mt19937 rng(9);
    const std::string block = RandomBytes(rng, SHA256_BLOCK_SIZE);
    Sha256Context context;
    Sha256Init(&context);
    Sha256Transform(&context, reinterpret_cast<const uint8_t*>(block.data()), 1);
    EXPECT_EQ(0u, context.total);
    EXPECT_EQ(0u, context.pending);

    uint8_t padding[SHA256_BLOCK_SIZE] = {0x80};
    padding[62] = 0x02; // 512 bits, big-endian
    Sha256Transform(&context, padding, 1);
    uint8_t byHand[SHA256_DIGEST_SIZE];
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            byHand[4 * i + j] = uint8_t(context.hash[i] >> (24 - 8 * j));
    EXPECT_EQ(OneShotHex(kSha2Variants[1], block), Hex(byHand, sizeof(byHand)));
}

TEST(SHA2, PortableAndHardwareCompressorsAgree)
{
    if (!Sha256HardwareAvailable())
        GTEST_SKIP() << "this processor has no SHA extensions";
    std::mt19937 rng(31);
    for (uint32_t blocks = 1; blocks <= 9; ++blocks)
    {
        const std::string data = RandomBytes(rng, blocks * SHA256_BLOCK_SIZE);
        uint32_t portable[8], hardware[8];
        for (int i = 0; i < 8; ++i)
            portable[i] = hardware[i] = uint32_t(rng());
        Sha256CompressPortable(portable, reinterpret_cast<const uint8_t*>(data.data()), blocks);
        Sha256CompressHardware(hardware, reinterpret_cast<const uint8_t*>(data.data()), blocks);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(portable[i], hardware[i]) << blocks << " blocks, word " << i;
    }
}

TEST(SHA2, PortableCompressorGivesTheStandardDigest)
{
    // Runs the portable compressor on its own, so it stays checked on processors that would
    // otherwise always take the hardware path: SHA-256 of "abc" in its single padded block.
    uint8_t block[SHA256_BLOCK_SIZE] = {'a', 'b', 'c', 0x80};
    block[63] = 24;
    uint32_t state[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                         0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
    Sha256CompressPortable(state, block, 1);
    uint8_t digest[SHA256_DIGEST_SIZE];
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = uint8_t(state[i] >> (24 - 8 * j));
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", Hex(digest, sizeof(digest)));
}
