#pragma once

// 32-bit FNV-1 (multiply, then XOR), as the effect stamps use it: each byte enters sign-extended to
// 32 bits, so bytes of 0x80 and above XOR in their high bits too; a word may also enter whole. Pure;
// any thread.

#include <cstdint>

struct Fnv1Hash32
{
    static constexpr uint32_t kOffsetBasis = 0x811C9DC5u;
    static constexpr uint32_t kPrime = 0x01000193u;

    uint32_t mValue = kOffsetBasis;

    void Init() { mValue = kOffsetBasis; }
    void AddByte(uint8_t byte)
    {
        mValue = mValue * kPrime;
        mValue ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte)));
    }
    // A whole 32-bit word as one step (records hashed by their integers, not their bytes).
    void AddWord(uint32_t word)
    {
        mValue = mValue * kPrime;
        mValue ^= word;
    }
    // Every byte up to the terminating zero (none for null).
    void AddText(const char* pText)
    {
        if (pText == nullptr)
            return;
        for (; *pText != '\0'; ++pText)
            AddByte(static_cast<uint8_t>(*pText));
    }
    // The four bytes of a word, most significant first.
    void AddWordBigEndian(uint32_t word)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            AddByte(static_cast<uint8_t>(word >> shift));
    }
};
