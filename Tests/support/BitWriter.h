#pragma once

// Builds bit streams for tests of the packed formats: fields of n bits written least significant
// bit first into little-endian 32-bit words, raw floats, and other writers' bits appended.

#include <cstdint>
#include <cstring>
#include <vector>

class BitWriter
{
public:
    // The low `bits` bits (0 to 32) of value.
    BitWriter& Bits(uint32_t value, uint32_t bits)
    {
        for (uint32_t i = 0; i < bits; ++i)
            Bit((value >> i) & 1u);
        return *this;
    }
    BitWriter& Float(float value)
    {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        return Bits(word, 32);
    }
    BitWriter& Append(const BitWriter& other)
    {
        for (uint32_t i = 0; i < other.mBitCount; ++i)
            Bit((other.mWords[i / 32] >> (i % 32)) & 1u);
        return *this;
    }

    uint32_t BitCount() const { return mBitCount; }
    const std::vector<uint32_t>& Words() const { return mWords; }
    // The bytes that hold every written bit (the last one padded with zeros).
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes;
        const size_t count = (mBitCount + 7) / 8;
        bytes.reserve(count);
        for (size_t i = 0; i < count; ++i)
            bytes.push_back(static_cast<uint8_t>(mWords[i / 4] >> (8 * (i % 4))));
        return bytes;
    }

private:
    void Bit(uint32_t bit)
    {
        if (mBitCount % 32 == 0)
            mWords.push_back(0);
        mWords.back() |= bit << (mBitCount % 32);
        ++mBitCount;
    }

    std::vector<uint32_t> mWords;
    uint32_t mBitCount = 0;
};
