#include "core/hashing/Fnv1Hash32.h"

#include <gtest/gtest.h>

namespace
{

uint32_t Fnv1Of(const char* text)
{
    Fnv1Hash32 hash;
    hash.Init();
    hash.AddText(text);
    return hash.mValue;
}

TEST(Fnv1Hash32Test, KnownAnswersMultiplyThenXor)
{
    EXPECT_EQ(Fnv1Of(""), 0x811C9DC5u);
    EXPECT_EQ(Fnv1Of(nullptr), 0x811C9DC5u);
    EXPECT_EQ(Fnv1Of("a"), 0x050C5D7Eu);
    EXPECT_EQ(Fnv1Of("foobar"), 0x31F0B262u);
}

// A byte of 0x80 and above enters sign-extended: 0xC8 XORs in 0xFFFFFFC8.
TEST(Fnv1Hash32Test, HighBytesAreSignExtended)
{
    EXPECT_EQ(Fnv1Of("\xC8"), 0xFAF3A2D7u);
    Fnv1Hash32 hash;
    hash.AddWordBigEndian(0x00C80000u);
    Fnv1Hash32 bytes;
    for (uint8_t b : {0x00, 0xC8, 0x00, 0x00})
        bytes.AddByte(b);
    EXPECT_EQ(hash.mValue, bytes.mValue);
}

} // namespace
