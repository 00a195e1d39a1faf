#include "StreamTestSupport.h"
#include "oodle/OodleLZ.h"
#include "streams/Compression.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CompressionThreaded, ZeroWindowDeflatesSmallAndInflatesExactly)
{
    std::vector<uint8_t> zeros(65536, 0);
    std::vector<uint8_t> packed(65536);
    uint32_t length = static_cast<uint32_t>(packed.size());
    ASSERT_TRUE(CompressDeflate(packed.data(), &length, zeros.data(), 65536));
    EXPECT_LT(length, 1024u);

    std::vector<uint8_t> out(65536, 0xAA);
    ASSERT_TRUE(DecompressDeflate(out.data(), 65536, packed.data(), length));
    EXPECT_EQ(out, zeros);
}

TEST(CompressionThreaded, InflateDemandsTheExactLength)
{
    const std::vector<uint8_t> data = PatternBytes(5000);
    std::vector<uint8_t> text(data.size());
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<uint8_t>('a' + data[i] % 4);
    std::vector<uint8_t> packed(text.size());
    uint32_t length = static_cast<uint32_t>(packed.size());
    ASSERT_TRUE(CompressDeflate(packed.data(), &length, text.data(), static_cast<uint32_t>(text.size())));

    std::vector<uint8_t> out(text.size() + 1);
    EXPECT_FALSE(DecompressDeflate(out.data(), static_cast<uint32_t>(text.size() + 1), packed.data(), length));
    EXPECT_FALSE(DecompressDeflate(out.data(), static_cast<uint32_t>(text.size() - 1), packed.data(), length));
    ASSERT_TRUE(DecompressDeflate(out.data(), static_cast<uint32_t>(text.size()), packed.data(), length));
    EXPECT_TRUE(std::equal(text.begin(), text.end(), out.begin()));
}

TEST(CompressionThreaded, RandomDataThatDoesNotShrinkFailsAndKeepsTheLength)
{
    const std::vector<uint8_t> noise = PatternBytes(65536, 7);
    std::vector<uint8_t> packed(noise.size());
    uint32_t length = static_cast<uint32_t>(noise.size());
    EXPECT_FALSE(CompressDeflate(packed.data(), &length, noise.data(), length));
    EXPECT_EQ(length, noise.size());
}

TEST(CompressionThreaded, CorruptDeflateDataFails)
{
    const uint8_t junk[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12};
    uint8_t out[64];
    EXPECT_FALSE(DecompressDeflate(out, sizeof(out), junk, sizeof(junk)));
}

TEST(CompressionThreaded, OodleRoundTripIntoAlignedAndUnalignedDestinations)
{
    std::vector<uint8_t> text(70000);
    const std::vector<uint8_t> noise = PatternBytes(text.size(), 3);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<uint8_t>(noise[i] % 8);
    std::vector<uint8_t> packed(static_cast<size_t>(OodleLZ_GetCompressedBufferSizeNeeded(text.size())));
    uint32_t length = 0;
    ASSERT_TRUE(CompressOodle(packed.data(), &length, text.data(), static_cast<uint32_t>(text.size())));
    EXPECT_LT(length, text.size());

    std::vector<uint8_t> out(text.size() + 32);
    for (size_t misalign : {size_t(0), size_t(1), size_t(3)})
    {
        uint8_t* base = out.data() + ((16 - reinterpret_cast<uintptr_t>(out.data()) % 16) % 16);
        uint8_t* destination = base + misalign;
        ASSERT_TRUE(DecompressOodle(destination, static_cast<uint32_t>(text.size()), packed.data(), length))
            << "misalignment " << misalign;
        EXPECT_TRUE(std::equal(text.begin(), text.end(), destination));
    }
    // One byte more than the content is not the exact raw length.
    EXPECT_FALSE(DecompressOodle(out.data(), static_cast<uint32_t>(text.size() - 1), packed.data(), length));
}

TEST(CompressionThreaded, OodleRefusesForeignData)
{
    const uint8_t junk[] = {0x01, 0x28, 0xB5, 0x2F, 0xFD};
    uint8_t out[16];
    EXPECT_FALSE(DecompressOodle(out, sizeof(out), junk, sizeof(junk)));
    EXPECT_FALSE(DecompressOodle(nullptr, sizeof(out), junk, sizeof(junk)));
}
