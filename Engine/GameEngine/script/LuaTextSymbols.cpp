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

// Keys are a few bytes long: a plain loop beats the library call.
bool SameText(const char* a, const char* b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
} // namespace

Symbol SymbolOfLuaText(const char* text, size_t length)
{
    if (text == nullptr || length > kRememberedTextBytes)
        return Symbol(text);
    thread_local RememberedText tRemembered[kRememberedTexts];
    RememberedText& slot = tRemembered[SlotOfAddress(text)];
    if (slot.address == text && slot.length == length && SameText(slot.text, text, length))
        return Symbol(slot.crc);
    const Symbol symbol(text);
    slot.address = text;
    slot.length = static_cast<uint32_t>(length);
    std::memcpy(slot.text, text, length);
    slot.crc = symbol.GetCRC();
    return symbol;
}
