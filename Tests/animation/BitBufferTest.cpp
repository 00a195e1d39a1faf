// The checked bit reader of packed tracks and the quantisation rules it serves.

#include <cmath>

#include <gtest/gtest.h>

#include "animation/compressed/BitBuffer.h"
#include "animation/compressed/Dequantise.h"
#include "support/BitWriter.h"

namespace
{

TEST(BitBufferTest, FieldsReadBackInOrderAcrossWordBoundaries)
{
    const struct
    {
        uint32_t value;
        uint32_t bits;
    } fields[] = {{5, 3}, {0x1ABC, 13}, {0xFFFFFFFF, 32}, {0, 1}, {0x12345678, 31}, {3, 2}, {0xDEADBEEF, 32}, {1, 1}};
    BitWriter writer;
    for (const auto& f : fields)
        writer.Bits(f.value, f.bits);
    const std::vector<uint8_t> bytes = writer.Bytes();
    BitBuffer reader;
    reader.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    for (const auto& f : fields)
    {
        const uint32_t mask = f.bits == 32 ? 0xFFFFFFFFu : (1u << f.bits) - 1u;
        EXPECT_EQ(reader.ReadBits(f.bits), f.value & mask) << f.bits;
    }
    EXPECT_EQ(reader.ReadBits(0), 0u);
    EXPECT_EQ(reader.GetReadPosition(), writer.BitCount());
    EXPECT_FALSE(reader.HasError());

    // Fields are the same seen through ExtractBits on the words.
    uint32_t offset = 0;
    for (const auto& f : fields)
    {
        const uint32_t mask = f.bits == 32 ? 0xFFFFFFFFu : (1u << f.bits) - 1u;
        EXPECT_EQ(ExtractBits(writer.Words().data(), offset, f.bits), f.value & mask);
        offset += f.bits;
    }
}

TEST(BitBufferTest, ExtractBitsJoinsTwoWords)
{
    const uint32_t words[2] = {0x80000000u, 0x00000001u};
    EXPECT_EQ(ExtractBits(words, 31, 2), 3u);
    EXPECT_EQ(ExtractBits(words, 32, 1), 1u);
    EXPECT_EQ(ExtractBits(words, 0, 32), 0x80000000u);
    for (uint32_t offset : {0u, 17u, 40u})
        EXPECT_EQ(ExtractBits(words, offset, 0), 0u);
}

TEST(BitBufferTest, FieldsNearTheEndReadAsFieldsFarFromIt)
{
    // 20 bytes: fields starting before bit (20 - 7) * 8 are read with one whole load (and may be
    // read unchecked), later ones byte by byte; both give the same fields up to the last bit.
    BitWriter writer;
    for (uint32_t i = 0; i < 5; ++i)
        writer.Bits(0x9E3779B9u * (i + 1), 32);
    const std::vector<uint8_t> bytes = writer.Bytes();
    ASSERT_EQ(bytes.size(), 20u);
    const uint32_t wholeLoadEnd = (20 - 7) * 8;
    BitBuffer reader;
    reader.Attach(bytes.data(), 20);
    for (uint32_t position : {0u, 71u, 97u, 103u, 104u, 105u, 127u, 128u, 140u})
    {
        for (uint32_t bits : {1u, 13u, 32u})
        {
            if (position + bits > 160)
                continue;
            reader.SetReadPosition(position);
            EXPECT_EQ(reader.GetUncheckedBits(), position < wholeLoadEnd ? wholeLoadEnd - position : 0u);
            const uint32_t field = ExtractBits(writer.Words().data(), position, bits);
            EXPECT_EQ(reader.ReadBits(bits), field) << position << " " << bits;
            EXPECT_EQ(reader.GetReadPosition(), position + bits);
            if (position + bits <= wholeLoadEnd)
            {
                EXPECT_EQ(BitBuffer::LoadBits(bytes.data(), position, bits), field) << position << " " << bits;
            }
        }
    }
    EXPECT_FALSE(reader.HasError());
    reader.SetReadPosition(150);
    EXPECT_EQ(reader.ReadBits(11), ExtractBits(writer.Words().data(), 150, 10));
    EXPECT_TRUE(reader.HasError());

    BitBuffer shortStream;
    shortStream.Attach(bytes.data(), 7);
    EXPECT_EQ(shortStream.GetUncheckedBits(), 0u);
    EXPECT_EQ(shortStream.ReadBits(32), ExtractBits(writer.Words().data(), 0, 32));
    EXPECT_FALSE(shortStream.HasError());
}

TEST(BitBufferTest, ReadsPastTheEndGiveZerosAndAStickyError)
{
    const uint8_t bytes[2] = {0xFF, 0x81};
    BitBuffer reader;
    reader.Attach(bytes, 2);
    EXPECT_EQ(reader.ReadBits(12), 0x1FFu);
    EXPECT_FALSE(reader.HasError());
    // Four bits remain (1000b); the rest of the field reads as zeros.
    EXPECT_EQ(reader.ReadBits(8), 0x8u);
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(reader.ReadBits(32), 0u);
    reader.SetReadPosition(0);
    EXPECT_EQ(reader.ReadBits(8), 0xFFu);
    EXPECT_TRUE(reader.HasError());

    BitBuffer wide;
    wide.Attach(bytes, 2);
    EXPECT_EQ(wide.ReadBits(33), 0u);
    EXPECT_TRUE(wide.HasError());
    EXPECT_EQ(wide.GetReadPosition(), 0u);

    BitBuffer empty;
    EXPECT_EQ(empty.ReadBits(13), 0u);
    EXPECT_TRUE(empty.HasError());
    empty.Attach(bytes, 2);
    EXPECT_FALSE(empty.HasError());
}

TEST(BitBufferTest, FieldListsAndOwnedBytes)
{
    BitWriter writer;
    writer.Bits(6, 3).Bits(1, 1).Float(-2.5f);
    const std::vector<uint8_t> bytes = writer.Bytes();
    BitBuffer reader;
    reader.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const uint8_t widths[3] = {3, 0, 1};
    uint32_t out[3] = {9, 9, 9};
    EXPECT_EQ(reader.ReadFields(0, widths, 3, out), 4u);
    EXPECT_EQ(out[0], 6u);
    EXPECT_EQ(out[1], 0u);
    EXPECT_EQ(out[2], 1u);
    EXPECT_EQ(reader.ReadFloat(), -2.5f);
    EXPECT_FALSE(reader.OwnsData());

    BitBuffer owned;
    ASSERT_TRUE(owned.Allocate(6));
    EXPECT_TRUE(owned.OwnsData());
    EXPECT_EQ(owned.GetSizeInBits(), 48u);
    EXPECT_EQ(owned.ReadBits(32), 0u);
    owned.Release();
    EXPECT_EQ(owned.GetData(), nullptr);
    EXPECT_EQ(owned.GetSizeInBits(), 0u);
}

TEST(BitBufferTest, CodesTurnIntoNumbers)
{
    EXPECT_EQ(UnpackFixedPoint(1023, 10, 2.0f), 2.0f);
    EXPECT_NEAR(UnpackFixedPoint(511, 10, 2.0f), 0.999022f, 1e-6f);
    EXPECT_EQ(UnpackFixedPoint(0, 10, 2.0f), 0.0f);
    EXPECT_EQ(UnpackFixedPoint(0, 0, 1.5f), 1.5f);
    EXPECT_EQ(UnpackFixedPoint(0xFFFFFFFFu, 32, 0.5f), 0.5f);
    // A 1-bit signed code is -r or +r; no bits give 0.
    EXPECT_EQ(Dequantise(0, 1, 3.0f, true), -3.0f);
    EXPECT_EQ(Dequantise(1, 1, 3.0f, true), 3.0f);
    EXPECT_EQ(Dequantise(7, 0, 3.0f, true), 0.0f);
    EXPECT_EQ(Dequantise(3, 2, 3.0f, false), 3.0f);
    // A range code of no bits is the top of the range.
    EXPECT_EQ(DequantiseRange(0, 0, -1.0f, 4.0f), 4.0f);
    EXPECT_EQ(DequantiseRange(0, 4, -1.0f, 4.0f), -1.0f);
    EXPECT_EQ(DequantiseRange(15, 4, -1.0f, 4.0f), 4.0f);
    EXPECT_FLOAT_EQ(DequantiseRange(3, 4, -1.0f, 4.0f), 0.0f);
}

} // namespace
