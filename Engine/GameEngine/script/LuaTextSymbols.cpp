#include "script/LuaTextSymbols.h"

#include <cstdint>
#include <cstring>

namespace
{
// Lua interns texts up to this length; longer ones are rarely keys and are hashed every time.
constexpr size_t kRememberedTextBytes = 40;
constexpr size_t kRememberedTexts = 128;

struct RememberedText
{
    const char* address = nullptr;
    uint64_t crc = 0;
    uint32_t length = 0;
    char text[kRememberedTextBytes] = {};
};

// Indexed by the text's address: Lua's texts are at least 8-byte aligned, so the low bits say little.
size_t SlotOfAddress(const char* text)
{
    const auto bits = reinterpret_cast<uintptr_t>(text);
    return ((bits >> 4) ^ (bits >> 12)) % kRememberedTexts;
}

template <class Word>
Word LoadWord(const char* text)
{
    Word word;
    std::memcpy(&word, text, sizeof(word));
    return word;
}

// Keys are a few bytes long: they are compared a word at a time, the last word overlapping the one
// before it, so that no read goes past either text.
bool SameText(const char* a, const char* b, size_t length)
{
    if (length >= sizeof(uint64_t))
    {
        for (size_t i = 0; i + sizeof(uint64_t) < length; i += sizeof(uint64_t))
            if (LoadWord<uint64_t>(a + i) != LoadWord<uint64_t>(b + i))
                return false;
        const size_t last = length - sizeof(uint64_t);
        return LoadWord<uint64_t>(a + last) == LoadWord<uint64_t>(b + last);
    }
    if (length >= sizeof(uint32_t))
    {
        const size_t last = length - sizeof(uint32_t);
        return LoadWord<uint32_t>(a) == LoadWord<uint32_t>(b) && LoadWord<uint32_t>(a + last) == LoadWord<uint32_t>(b + last);
    }
    for (size_t i = 0; i < length; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

thread_local RememberedText tRemembered[kRememberedTexts];

// Out of the way of the remembered case, which then needs no registers saved.
[[gnu::noinline]] Symbol RememberText(RememberedText& slot, const char* text, size_t length)
{
    const Symbol symbol(text);
    slot.address = text;
    slot.length = static_cast<uint32_t>(length);
    std::memcpy(slot.text, text, length);
    slot.crc = symbol.GetCRC();
    return symbol;
}
} // namespace

Symbol SymbolOfLuaText(const char* text, size_t length)
{
    if (text == nullptr || length > kRememberedTextBytes)
        return Symbol(text);
    RememberedText& slot = tRemembered[SlotOfAddress(text)];
    if (slot.address == text && slot.length == length && SameText(slot.text, text, length))
        return Symbol(slot.crc);
    return RememberText(slot, text, length);
}
