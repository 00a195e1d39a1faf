#pragma once

// A name that is looked up rather than shown: only the CRC-64 of the name's lower-cased text is
// kept. The empty Symbol (and the Symbol of the empty text) is 0.

#include <cstdint>

class String;

class Symbol
{
public:
    static const Symbol EmptySymbol;

    constexpr Symbol() noexcept : mCrc64(0) {}
    explicit constexpr Symbol(uint64_t crc) noexcept : mCrc64(crc) {}
    Symbol(const char* text);   // null gives 0
    Symbol(const String& text); // the text up to its first zero byte
    constexpr Symbol(const Symbol&) noexcept = default;
    constexpr Symbol& operator=(const Symbol&) noexcept = default;

    uint64_t GetCRC() const { return mCrc64; }
    void SetCRC(uint64_t crc) { mCrc64 = crc; }
    bool IsEmpty() const { return mCrc64 == 0; }

    // Continues the checksum over text: Symbol("ab").Concat("c") == Symbol("abc").
    Symbol& Concat(const char* text);
    Symbol operator+(const char* text) const;

    // Decimal text of the value in the calling thread's text ring (see AsString.h); use at once.
    const char* AsString() const;

    // The Symbol of a freshly generated text that no other call in this process produced.
    static Symbol CreateUnique();

    friend constexpr bool operator==(Symbol a, Symbol b) { return a.mCrc64 == b.mCrc64; }
    friend constexpr bool operator<(Symbol a, Symbol b) { return a.mCrc64 < b.mCrc64; }
    friend constexpr bool operator>(Symbol a, Symbol b) { return a.mCrc64 > b.mCrc64; }
    friend constexpr bool operator<=(Symbol a, Symbol b) { return a.mCrc64 <= b.mCrc64; }
    friend constexpr bool operator>=(Symbol a, Symbol b) { return a.mCrc64 >= b.mCrc64; }

    uint64_t mCrc64;
};

static_assert(sizeof(Symbol) == 8, "Symbol is stored as one 64-bit value");
