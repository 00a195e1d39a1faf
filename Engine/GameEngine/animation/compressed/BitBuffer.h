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
    // A copy owns a copy of the bytes (the source's may be borrowed from a key buffer that goes
    // before the copy does) and reads on from the same position. A copy that cannot have the bytes
    // is empty with its error set, so the track holding it counts as empty.
    BitBuffer(const BitBuffer& other) { CopyFrom(other); }
    BitBuffer& operator=(const BitBuffer& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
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
        if (bits - 1u < 32u && position < mWordReadEnd)
        {
            mReadPosition = position + bits;
            return LoadBits(mpData, position, bits);
        }
        return ReadBitsNearEnd(bits);
    }
    // Bits from the read position that fields may be read from with LoadBits, unchecked: every
    // field that ends inside them starts where a whole 8-byte load stays within the stored bytes.
    // Decoders of long runs of fields check a run once against it instead of field by field.
    uint32_t GetUncheckedBits() const { return mReadPosition < mWordReadEnd ? mWordReadEnd - mReadPosition : 0; }
    // Bits from the read position to the end of the stream (0 past it).
    uint32_t GetBitsLeft() const { return mReadPosition < mSizeInBits ? mSizeInBits - mReadPosition : 0; }
    // The bits from bit `position` on as LoadWord gives them, for any position inside the stream:
    // bytes past its end read as zeros (so a field that ends inside the stream reads right).
    uint64_t LoadWordInside(uint32_t position) const
    {
        const uint32_t byte = position >> 3;
        uint64_t word = 0;
        std::memcpy(&word, mpData + byte, mByteCount - byte < 8 ? mByteCount - byte : 8);
        return word >> (position & 7);
    }
    // At least this many bits from any position come with one LoadWord.
    static constexpr uint32_t kLoadedBits = 57;
    // The bits from bit `position` of `pData` on, the first in bit 0 (kLoadedBits of them or more);
    // the caller has made sure that the 8 bytes from byte position / 8 are readable (see
    // GetUncheckedBits).
    static uint64_t LoadWord(const uint8_t* pData, uint32_t position)
    {
        uint64_t word;
        std::memcpy(&word, pData + (position >> 3), 8);
        return word >> (position & 7);
    }
    // The `bits`-bit field (1 to 32) at bit `position` of `pData`, as LoadWord reads it.
    static uint32_t LoadBits(const uint8_t* pData, uint32_t position, uint32_t bits)
    {
        return LowBits(LoadWord(pData, position), bits);
    }
    // The low `bits` bits (1 to 32) of `word`.
    static uint32_t LowBits(uint64_t word, uint32_t bits)
    {
        return static_cast<uint32_t>(word & (~uint64_t{0} >> (64 - bits)));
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
    void CopyFrom(const BitBuffer& other);
    // Fields that are too wide or start within the last 8 bytes (or past them).
    uint32_t ReadBitsNearEnd(uint32_t bits);

    const uint8_t* mpData = nullptr;
    uint32_t mByteCount = 0;
    uint32_t mSizeInBits = 0;
    // Positions below this have 8 stored bytes from their byte on: a field of up to 32 bits
    // starting there is read with one load and ends inside the stream.
    uint32_t mWordReadEnd = 0;
    uint32_t mReadPosition = 0;
    bool mbOwnsData = false;
    bool mbError = false;
};

// The `bits`-bit field (0 to 32) at bit `offset` of an array of little-endian 32-bit words. Reads
// whole words: the array must be readable to the end of the word holding the field's last bit.
uint32_t ExtractBits(const uint32_t* pWords, uint32_t offset, uint32_t bits);
