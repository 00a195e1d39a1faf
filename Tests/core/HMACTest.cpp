#include "core/hashing/HMAC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/DigestTestUtil.h"

#ifdef ENGINE_TEST_HAVE_OPENSSL
#include <openssl/hmac.h>
#endif

namespace
{

using DigestTest::Hex;
using DigestTest::RandomBytes;

// An HMAC variant. streamed: key set-up, then `messages` authenticated one after the other with
// Reinit in between, each fed in pieces of `piece` bytes; returns the MAC texts of all of them.
using Variant =
    DigestTest::Variant<bool (*)(const void*, uint32_t, const void*, uint32_t, uint8_t*, uint32_t),
                        std::vector<std::string> (*)(const std::string& key, const std::vector<std::string>& messages,
                                                     size_t piece, uint32_t macSize)>;

template <typename Context, void (*Init)(Context*, const void*, uint32_t), void (*Reinit)(Context*),
          void (*Update)(Context*, const void*, uint32_t), bool (*Final)(Context*, uint8_t*, uint32_t)>
std::vector<std::string> Streamed(const std::string& key, const std::vector<std::string>& messages, size_t piece,
                                  uint32_t macSize)
{
    Context context;
    Init(&context, key.data(), uint32_t(key.size()));
    std::vector<std::string> macs;
    for (size_t m = 0; m < messages.size(); ++m)
    {
        if (m != 0)
            Reinit(&context);
        DigestTest::FeedInPieces(messages[m], piece, [&](const char* data, uint32_t n) { Update(&context, data, n); });
        uint8_t mac[SHA512_DIGEST_SIZE];
        EXPECT_TRUE(Final(&context, mac, macSize));
        macs.push_back(Hex(mac, macSize));
    }
    return macs;
}

const Variant kVariants[] = {
    {"HMAC-SHA-224", SHA224_DIGEST_SIZE, SHA224_BLOCK_SIZE, &HmacSha224,
     &Streamed<HmacSha224Context, HmacSha224Init, HmacSha224Reinit, HmacSha224Update, HmacSha224Final>,
     DIGEST_TEST_REFERENCE(sha224)},
    {"HMAC-SHA-256", SHA256_DIGEST_SIZE, SHA256_BLOCK_SIZE, &HmacSha256,
     &Streamed<HmacSha256Context, HmacSha256Init, HmacSha256Reinit, HmacSha256Update, HmacSha256Final>,
     DIGEST_TEST_REFERENCE(sha256)},
    {"HMAC-SHA-384", SHA384_DIGEST_SIZE, SHA384_BLOCK_SIZE, &HmacSha384,
     &Streamed<HmacSha384Context, HmacSha384Init, HmacSha384Reinit, HmacSha384Update, HmacSha384Final>,
     DIGEST_TEST_REFERENCE(sha384)},
    {"HMAC-SHA-512", SHA512_DIGEST_SIZE, SHA512_BLOCK_SIZE, &HmacSha512,
     &Streamed<HmacSha512Context, HmacSha512Init, HmacSha512Reinit, HmacSha512Update, HmacSha512Final>,
     DIGEST_TEST_REFERENCE(sha512)},
};

std::string OneShotHex(const Variant& v, const std::string& key, const std::string& message, uint32_t macSize)
{
    uint8_t mac[SHA512_DIGEST_SIZE];
    EXPECT_TRUE(v.oneShot(key.data(), uint32_t(key.size()), message.data(), uint32_t(message.size()), mac, macSize));
    return Hex(mac, macSize);
}

std::string Bytes(size_t n, uint8_t value)
{
    return std::string(n, char(value));
}

std::string Counting(uint8_t from, uint8_t to)
{
    std::string bytes;
    for (unsigned v = from; v <= to; ++v)
        bytes += char(v);
    return bytes;
}

// RFC 4231 test cases 1 to 7; case 5 keeps only the first 128 bits of the MAC.
struct Rfc4231Case
{
    int number;
    std::string key;
    std::string data;
    uint32_t macBits;   // 0 for the full MAC
    const char* mac[4]; // SHA-224, SHA-256, SHA-384, SHA-512
};

const std::vector<Rfc4231Case>& Rfc4231Cases()
{
    static const std::vector<Rfc4231Case> cases = {
        {1,
         Bytes(20, 0x0b),
         "Hi There",
         0,
         {"896fb1128abbdf196832107cd49df33f47b4b1169912ba4f53684b22",
          "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7",
          "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6",
          "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4"
          "be9d914eeb61f1702e696c203a126854"}},
        {2,
         "Jefe",
         "what do ya want for nothing?",
         0,
         {"a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44",
          "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
          "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649",
          "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fd"
          "caeab1a34d4a6b4b636e070a38bce737"}},
        {3,
         Bytes(20, 0xaa),
         Bytes(50, 0xdd),
         0,
         {"7fb3cb3588c6c1f6ffa9694d7d6ad2649365b0c1f65d69d1ec8333ea",
          "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe",
          "88062608d3e6ad8a0aa2ace014c8a86f0aa635d947ac9febe83ef4e55966144b2a5ab39dc13814b94e3ab6e101a34f27",
          "fa73b0089d56a284efb0f0756c890be9b1b5dbdd8ee81a3655f83e33b2279d39bf3e848279a722c806b485a47e67c807"
          "b946a337bee8942674278859e13292fb"}},
        {4,
         Counting(0x01, 0x19),
         Bytes(50, 0xcd),
         0,
         {"6c11506874013cac6a2abc1bb382627cec6a90d86efc012de7afec5a",
          "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b",
          "3e8a69b7783c25851933ab6290af6ca77a9981480850009cc5577c6e1f573b4e6801dd23c4a7d679ccf8a386c674cffb",
          "b0ba465637458c6990e5a8c5f61d4af7e576d97ff94b872de76f8050361ee3dba91ca5c11aa25eb4d679275cc5788063"
          "a5f19741120c4f2de2adebeb10a298dd"}},
        {5,
         Bytes(20, 0x0c),
         "Test With Truncation",
         128,
         {"0e2aea68a90c8d37c988bcdb9fca6fa8", "a3b6167473100ee06e0c796c2955552b", "3abf34c3503b2a23a46efc619baef897",
          "415fad6271580a531d4179bc891d87a6"}},
        {6,
         Bytes(131, 0xaa),
         "Test Using Larger Than Block-Size Key - Hash Key First",
         0,
         {"95e9a0db962095adaebe9b2d6f0dbce2d499f112f2d2b7273fa6870e",
          "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54",
          "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952",
          "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e52"
          "95e64f73f63f0aec8b915a985d786598"}},
        {7,
         Bytes(131, 0xaa),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs "
         "to be hashed before being used by the HMAC algorithm.",
         0,
         {"3a854166ac5d9f023f54d517d0b39dbd946770db9c2b95c9f6f565d1",
          "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2",
          "6617178e941f020d351e2f254e8fd32c602420feb0b8fb9adccebb82461e99c5a678cc31e799176d3860e6110c46523e",
          "e37b6a775dc87dbaa4dfa9f96e5e3ffddebd71f8867289865df5a32d20cdc944b6022cac3c4982b10d5eeb55c3e4de15"
          "134676fb6de0446065c97440fa8c6a58"}},
    };
    return cases;
}

#ifdef ENGINE_TEST_HAVE_OPENSSL
std::string ReferenceHex(const Variant& v, const std::string& key, const std::string& message)
{
    uint8_t mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EXPECT_NE(nullptr, HMAC(v.reference(), key.data(), int(key.size()),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &size));
    return Hex(mac, size);
}
#endif

} // namespace

TEST(HMAC, Rfc4231TestCases)
{
    for (const Rfc4231Case& c : Rfc4231Cases())
    {
        for (int i = 0; i < 4; ++i)
        {
            const Variant& v = kVariants[i];
            const uint32_t macSize = c.macBits != 0 ? c.macBits / 8 : v.digestSize;
            EXPECT_EQ(c.mac[i], OneShotHex(v, c.key, c.data, macSize)) << v.name << " case " << c.number;
            EXPECT_EQ(c.mac[i], v.streamed(c.key, {c.data}, 5, macSize)[0]) << v.name << " case " << c.number;
        }
    }
}

TEST(HMAC, MacSizeAboveTheDigestSizeIsRefused)
{
    for (const Variant& v : kVariants)
    {
        uint8_t mac[SHA512_DIGEST_SIZE + 1];
        std::fill(std::begin(mac), std::end(mac), 0xEE);
        EXPECT_FALSE(v.oneShot("key", 3, "message", 7, mac, v.digestSize + 1)) << v.name;
        for (uint8_t b : mac)
            EXPECT_EQ(0xEE, b) << v.name << ": nothing is written when the size is refused";
    }

    // The context is left usable: a refused Final can be followed by one with a valid size.
    HmacSha256Context context;
    HmacSha256Init(&context, "key", 3);
    HmacSha256Update(&context, "message", 7);
    uint8_t mac[SHA256_DIGEST_SIZE + 8] = {};
    EXPECT_FALSE(HmacSha256Final(&context, mac, SHA256_DIGEST_SIZE + 1));
    EXPECT_FALSE(HmacSha256Final(&context, mac, 0xFFFFFFFFu));
    ASSERT_TRUE(HmacSha256Final(&context, mac, SHA256_DIGEST_SIZE));
    EXPECT_EQ(OneShotHex(kVariants[1], "key", "message", SHA256_DIGEST_SIZE), Hex(mac, SHA256_DIGEST_SIZE));

    HmacSha512Context context512;
    HmacSha512Init(&context512, "key", 3);
    EXPECT_FALSE(HmacSha512Final(&context512, mac, SHA512_DIGEST_SIZE + 1));
}

TEST(HMAC, TruncatedMacIsThePrefixOfTheFullMac)
{
    for (const Variant& v : kVariants)
    {
        const std::string full = OneShotHex(v, "secret", "payload", v.digestSize);
        for (uint32_t size : {0u, 1u, 16u, v.digestSize - 1})
            EXPECT_EQ(full.substr(0, 2 * size), OneShotHex(v, "secret", "payload", size)) << v.name << " " << size;
    }
}

TEST(HMAC, ReinitAuthenticatesTheNextMessageWithTheSameKey)
{
    const std::vector<std::string> messages = {"first message", "",
                                               "a third, longer message that spans more "
                                               "than one block of the hash because it keeps going on and on"};
    for (const Variant& v : kVariants)
    {
        const std::vector<std::string> macs = v.streamed("the key", messages, 3, v.digestSize);
        ASSERT_EQ(messages.size(), macs.size());
        for (size_t m = 0; m < messages.size(); ++m)
            EXPECT_EQ(OneShotHex(v, "the key", messages[m], v.digestSize), macs[m]) << v.name << " message " << m;
    }
}

TEST(HMAC, KeysAtAndBeyondTheBlockSize)
{
    std::mt19937 rng(3);
    for (const Variant& v : kVariants)
    {
        // A key one byte longer than a block is used as its digest; a key of exactly a block is not.
        const std::string longKey = RandomBytes(rng, v.blockSize + 1);
        uint8_t keyDigest[SHA512_DIGEST_SIZE];
        const std::string hashedKey = [&] {
            // The digest of the long key, through the plain hash of the same variant.
            switch (v.digestSize)
            {
            case SHA224_DIGEST_SIZE: Sha224(longKey.data(), uint32_t(longKey.size()), keyDigest); break;
            case SHA256_DIGEST_SIZE: Sha256(longKey.data(), uint32_t(longKey.size()), keyDigest); break;
            case SHA384_DIGEST_SIZE: Sha384(longKey.data(), uint32_t(longKey.size()), keyDigest); break;
            default: Sha512(longKey.data(), uint32_t(longKey.size()), keyDigest); break;
            }
            return std::string(reinterpret_cast<const char*>(keyDigest), v.digestSize);
        }();
        EXPECT_EQ(OneShotHex(v, hashedKey, "msg", v.digestSize), OneShotHex(v, longKey, "msg", v.digestSize)) << v.name;

        const std::string blockKey = longKey.substr(0, v.blockSize);
        // Zero-padding makes a shorter key with trailing zeros equal to it; a hashed key would not.
        EXPECT_EQ(OneShotHex(v, blockKey.substr(0, v.blockSize - 1) + std::string(1, '\0'), "msg", v.digestSize),
                  OneShotHex(v, blockKey.substr(0, v.blockSize - 1), "msg", v.digestSize))
            << v.name;
#ifdef ENGINE_TEST_HAVE_OPENSSL
        EXPECT_EQ(ReferenceHex(v, blockKey, "msg"), OneShotHex(v, blockKey, "msg", v.digestSize)) << v.name;
        EXPECT_EQ(ReferenceHex(v, longKey, "msg"), OneShotHex(v, longKey, "msg", v.digestSize)) << v.name;
#endif
    }
}

TEST(HMAC, RandomKeysAndMessagesMatchOpenSSL)
{
#ifndef ENGINE_TEST_HAVE_OPENSSL
    GTEST_SKIP() << "needs the OpenSSL reference";
#else
    std::mt19937 rng(2024);
    for (int round = 0; round < 100; ++round)
    {
        const std::string key = RandomBytes(rng, rng() % 300);
        const std::string message = RandomBytes(rng, round < 50 ? rng() % 300 : rng() % 10000);
        const size_t piece = 1 + rng() % 200;
        for (const Variant& v : kVariants)
        {
            const std::string expected = ReferenceHex(v, key, message);
            EXPECT_EQ(expected, OneShotHex(v, key, message, v.digestSize))
                << v.name << " key " << key.size() << " message " << message.size();
            EXPECT_EQ(expected, v.streamed(key, {message}, piece, v.digestSize)[0]) << v.name;
        }
    }
#endif
}
