#pragma once

// The one bit reader under every packed track. Bit k of a stream is bit k mod 32 of its
// little-endian 32-bit word k / 32 (so, equally, bit k mod 8 of byte k / 8); a field's first bit is
// its least significant. Reads never leave the stored bytes: a field wider than 32 bits, or bits
// past the end, read as zeros and set an error that stays until the buffer is attached again, so
// a track can tell that its stream was cut short and count as empty.

#include <cstdint>
#include <cstring>

class BitBuffer
{
public:
    BitBuffer() = default;
    BitBuffer(const BitBuffer&) = delete;
    BitBuffer& operator=(const BitBuffer&) = delete;
    ~BitBuffer() { Release(); }

    // Reads `byteCount` bytes kept by someone else (freeing owned bytes first).
    void Attach(const uint8_t* pData, uint32_t byteCount);
    // Owns `byteCount` zeroed bytes of the general heap; false (and empty) when they cannot be had.
    bool Allocate(uint32_t byteCount);
    // Frees owned bytes and empties the buffer; borrowed bytes are only forgotten.
    void Release();

    void SetReadPosition(uint32_t bit) { mReadPosition = bit; }
    uint32_t GetReadPosition() const { return mReadPosition; }
    uint32_t GetSizeInBits() const { return mSizeInBits; }
    const uint8_t* GetData() const { return mpData; }
    bool OwnsData() const { return mbOwnsData; }
    bool HasError() const { return mbError; }
    void SetError() { mbError = true; }

    // The next `bits` bits (0 to 32; 0 gives 0) as an unsigned number; the position advances.
    uint32_t ReadBits(uint32_t bits)
    {
        const uint32_t position = mReadPosition;
        if (bits - 1u < 32u && position <= mSizeInBits && bits <= mSizeInBits - position)
        {
            const uint32_t byte = position >> 3;
            mReadPosition = position + bits;
            uint64_t word = 0;
            if (byte + 8u <= mByteCount)
                std::memcpy(&word, mpData + byte, 8);
            else
                std::memcpy(&word, mpData + byte, mByteCount - byte);
            return static_cast<uint32_t>((word >> (position & 7)) & (~uint64_t{0} >> (64 - bits)));
        }
        return ReadBitsAtEdge(bits);
    }
    // 32 bits taken as an IEEE single.
    float ReadFloat()
    {
        const uint32_t word = ReadBits(32);
        float value;
        std::memcpy(&value, &word, 4);
        return value;
    }
    // Fields of the given widths one after another from `bit` into `out`; a width of 0 writes 0.
    // Answers the position after the last field (the read position is left there too).
    uint32_t ReadFields(uint32_t bit, const uint8_t* widths, uint32_t count, uint32_t* out);

private:
    uint32_t ReadBitsAtEdge(uint32_t bits);

    const uint8_t* mpData = nullptr;
    uint32_t mByteCount = 0;
    uint32_t mSizeInBits = 0;
    uint32_t mReadPosition = 0;
    bool mbOwnsData = false;
    bool mbError = false;
};

// The `bits`-bit field (0 to 32) at bit `offset` of an array of little-endian 32-bit words. Reads
// whole words: the array must be readable to the end of the word holding the field's last bit.
uint32_t ExtractBits(const uint32_t* pWords, uint32_t offset, uint32_t bits);
