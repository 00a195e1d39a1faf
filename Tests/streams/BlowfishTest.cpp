#include "streams/Blowfish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#ifdef ENGINE_TEST_HAVE_OPENSSL
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#endif

namespace
{

struct BlockVector
{
    const char* key;
    uint32_t plainLeft, plainRight;
    uint32_t cipherLeft, cipherRight;
};

} // namespace

TEST(BlowfishThreaded, BlockMatchesPublishedVectors)
{
    // Published test vectors whose keys hold no zero byte.
    const BlockVector cases[] = {
        {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 0xFFFFFFFF, 0xFFFFFFFF, 0x51866FD5, 0xB85ECB8A},
        {"\x01\x23\x45\x67\x89\xAB\xCD\xEF", 0x11111111, 0x11111111, 0x61F9C380, 0x2281B096},
        {"\x11\x11\x11\x11\x11\x11\x11\x11", 0x01234567, 0x89ABCDEF, 0x7D0CC630, 0xAFDA1EC7},
        {"\xFE\xDC\xBA\x98\x76\x54\x32\x10", 0x01234567, 0x89ABCDEF, 0x0ACEAB0F, 0xC6A0A28D},
    };
    for (const BlockVector& c : cases)
    {
        Blowfish cipher(c.key);
        uint32_t l = c.plainLeft, r = c.plainRight;
        cipher.EncryptBlock(l, r);
        EXPECT_EQ(l, c.cipherLeft);
        EXPECT_EQ(r, c.cipherRight);
        cipher.DecryptBlock(l, r);
        EXPECT_EQ(l, c.plainLeft);
        EXPECT_EQ(r, c.plainRight);
    }
}

TEST(BlowfishThreaded, OneByteKeyRepeatsInEveryKeyWord)
{
    Blowfish one("\x5A");
    Blowfish four("\x5A\x5A\x5A\x5A");
    EXPECT_EQ(std::memcmp(one.mP, four.mP, sizeof(one.mP)), 0);
    EXPECT_EQ(std::memcmp(one.mS, four.mS, sizeof(one.mS)), 0);
}

TEST(BlowfishThreaded, BufferLeavesAnUnevenTailPlain)
{
    Blowfish cipher("engine key");
    uint8_t original[23];
    for (int i = 0; i < 23; ++i)
        original[i] = static_cast<uint8_t>(i * 7 + 1);
    uint8_t buffer[23];
    std::memcpy(buffer, original, sizeof(buffer));

    cipher.EncryptBuffer(buffer, 23);
    EXPECT_EQ(std::memcmp(buffer, original, 23), 0);

    cipher.EncryptBuffer(buffer, 16);
    EXPECT_NE(std::memcmp(buffer, original, 8), 0);
    EXPECT_NE(std::memcmp(buffer + 8, original + 8, 8), 0);
    EXPECT_EQ(std::memcmp(buffer + 16, original + 16, 7), 0);

    cipher.DecryptBuffer(buffer, 16);
    EXPECT_EQ(std::memcmp(buffer, original, 23), 0);
}

TEST(BlowfishThreaded, BufferBlocksAreIndependentAndDifferFromThePublishedOrder)
{
    Blowfish cipher("another key");
    uint8_t buffer[16] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8};
    cipher.EncryptBuffer(buffer, 16);
    EXPECT_EQ(std::memcmp(buffer, buffer + 8, 8), 0); // no chaining

    uint32_t l = 0x04030201, r = 0x08070605;
    cipher.EncryptBlock(l, r);
    uint32_t bl, br;
    std::memcpy(&bl, buffer, 4);
    std::memcpy(&br, buffer + 4, 4);
    EXPECT_FALSE(bl == l && br == r);
}

TEST(BlowfishThreaded, EmptyKeyKeepsTheInitialTables)
{
    Blowfish empty("");
    Blowfish published("");
    EXPECT_EQ(empty.mP[0], 0x243F6A88u);
    EXPECT_EQ(empty.mS[3][255], 0x3AC372E6u);
    EXPECT_EQ(std::memcmp(empty.mP, published.mP, sizeof(empty.mP)), 0);
}

TEST(BlowfishThreaded, SharedContextIsMadeOnceAcrossThreads)
{
    Blowfish::ReleaseGlobal();
    std::vector<Blowfish*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = Blowfish::GetGlobal().Get(); });
    for (std::thread& t : threads)
        t.join();
    for (Blowfish* p : seen)
        EXPECT_EQ(p, seen[0]);
    Ptr<Blowfish> held = Blowfish::GetGlobal();
    EXPECT_EQ(held.Get(), seen[0]);
    EXPECT_EQ(held->mRefCount.load(), 2); // the shared reference and ours
    Blowfish::ReleaseGlobal();
    EXPECT_EQ(held->mRefCount.load(), 1);
    Ptr<Blowfish> fresh = Blowfish::GetGlobal();
    EXPECT_NE(fresh.Get(), nullptr);
    Blowfish::ReleaseGlobal();
}

TEST(BlowfishThreaded, LegacyCipherUsesTheKeySetting)
{
    EXPECT_EQ(std::strlen(Blowfish::kDefaultLegacyKey), Blowfish::kKeyBytes);
    Ptr<Blowfish> shared = GetLegacyCipher();
    Blowfish reference(Blowfish::kDefaultLegacyKey);
    EXPECT_EQ(std::memcmp(shared->mP, reference.mP, sizeof(reference.mP)), 0);

    Blowfish::SetLegacyKey("replacement");
    GetLegacyCipher();
    Blowfish replaced("replacement");
    EXPECT_EQ(std::memcmp(shared->mP, replaced.mP, sizeof(replaced.mP)), 0);
    Blowfish::SetLegacyKey(nullptr);
    EXPECT_STREQ(Blowfish::GetLegacyKey(), Blowfish::kDefaultLegacyKey);
    Blowfish::ReleaseGlobal();
}

#ifdef ENGINE_TEST_HAVE_OPENSSL
TEST(BlowfishThreaded, BlockAgreesWithOpenSSL)
{
    const char* keys[] = {"k", "engine", "a much longer key of many bytes, past the 56 that count!!!"};
    for (const char* key : keys)
    {
        Blowfish cipher(key);
        BF_KEY reference;
        BF_set_key(&reference, static_cast<int>(std::strlen(key)), reinterpret_cast<const unsigned char*>(key));
        for (uint32_t i = 0; i < 50; ++i)
        {
            uint32_t l = i * 0x9E3779B9u, r = ~i * 0x85EBCA6Bu;
            BF_LONG data[2] = {l, r};
            BF_encrypt(data, &reference);
            cipher.EncryptBlock(l, r);
            EXPECT_EQ(l, data[0]);
            EXPECT_EQ(r, data[1]);
        }
    }
}
#endif
