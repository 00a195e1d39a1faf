#include "script/lua/LuaTextSymbols.h"

#include <cstdint>
#include <cstring>

#include "core/text/SameText.h"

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
