#include "animation/compressed/BitBuffer.h"

#include "containers/DArray.h"

void BitBuffer::Attach(const uint8_t* pData, uint32_t byteCount)
{
    Release();
    // Sizes in bits must fit 32 bits; longer streams are cut (no stored count reaches this).
    constexpr uint32_t kMaxBytes = UINT32_MAX / 8;
    mpData = pData;
    mByteCount = pData != nullptr ? (byteCount < kMaxBytes ? byteCount : kMaxBytes) : 0;
    mSizeInBits = mByteCount * 8;
    mWordReadEnd = mByteCount >= 8 ? (mByteCount - 7) * 8 : 0;
}

bool BitBuffer::Allocate(uint32_t byteCount)
{
    Release();
    if (byteCount == 0)
        return true;
    auto* bytes = static_cast<uint8_t*>(AllocateArrayStorage(byteCount, 1, 1));
    if (bytes == nullptr)
        return false;
    std::memset(bytes, 0, byteCount);
    Attach(bytes, byteCount);
    mbOwnsData = mpData != nullptr;
    return true;
}

void BitBuffer::CopyFrom(const BitBuffer& other)
{
    if (!Allocate(other.mByteCount))
    {
        mbError = true;
        return;
    }
    if (other.mByteCount > 0)
        std::memcpy(const_cast<uint8_t*>(mpData), other.mpData, other.mByteCount);
    mReadPosition = other.mReadPosition;
    mbError = other.mbError;
}

void BitBuffer::Release()
{
    if (mbOwnsData)
        FreeArrayStorage(const_cast<uint8_t*>(mpData));
    mpData = nullptr;
    mByteCount = 0;
    mSizeInBits = 0;
    mWordReadEnd = 0;
    mReadPosition = 0;
    mbOwnsData = false;
    mbError = false;
}

uint32_t BitBuffer::ReadBitsNearEnd(uint32_t bits)
{
    if (bits == 0)
        return 0;
    if (bits > 32)
    {
        mbError = true;
        return 0;
    }
    const uint32_t position = mReadPosition;
    if (position <= mSizeInBits && bits <= mSizeInBits - position)
    {
        // Inside the stream, but fewer than 8 bytes from the field's first byte on.
        mReadPosition = position + bits;
        return LowBits(LoadWordInside(position), bits);
    }
    // The bits that remain, then zeros.
    uint32_t value = 0;
    uint32_t bit = position;
    for (uint32_t i = 0; i < bits && bit < mSizeInBits; ++i, ++bit)
        value |= static_cast<uint32_t>((mpData[bit >> 3] >> (bit & 7)) & 1u) << i;
    mbError = true;
    mReadPosition = position <= UINT32_MAX - bits ? position + bits : UINT32_MAX;
    return value;
}

uint32_t BitBuffer::ReadFields(uint32_t bit, const uint8_t* widths, uint32_t count, uint32_t* out)
{
    mReadPosition = bit;
    for (uint32_t i = 0; i < count; ++i)
        out[i] = ReadBits(widths[i]);
    return mReadPosition;
}

uint32_t ExtractBits(const uint32_t* pWords, uint32_t offset, uint32_t bits)
{
    if (bits == 0)
        return 0;
    const uint32_t word = offset / 32;
    const uint32_t shift = offset % 32;
    const uint32_t first = 32 - shift < bits ? 32 - shift : bits;
    uint32_t value = pWords[word] >> shift;
    if (first < 32)
        value &= (1u << first) - 1u;
    if (first < bits)
        value |= (pWords[word + 1] & ((1u << (bits - first)) - 1u)) << first;
    return value;
}
