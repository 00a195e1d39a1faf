#include "script/lua/LuaTextSymbols.h"

#include <cstdint>
#include <cstring>
#include <new>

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

// The calling thread's table, made on its first use: most threads never turn a script text into a
// symbol, and 8 KiB of thread-local storage would be set up (and its pages touched) by every thread
// started. Null until made, and again once its thread has ended (nothing is remembered then).
thread_local RememberedText* tRemembered = nullptr;
thread_local bool tRememberedEnded = false;

// Frees the table when its thread ends.
struct RememberedTableOwner
{
    RememberedText* table = nullptr;
    ~RememberedTableOwner()
    {
        delete[] table;
        tRemembered = nullptr;
        tRememberedEnded = true;
    }
};

[[gnu::noinline]] RememberedText* MakeRememberedTable()
{
    if (tRememberedEnded)
        return nullptr;
    static thread_local RememberedTableOwner owner;
    owner.table = new (std::nothrow) RememberedText[kRememberedTexts];
    tRemembered = owner.table;
    return owner.table;
}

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
    RememberedText* table = tRemembered;
    if (table == nullptr && (table = MakeRememberedTable()) == nullptr)
        return Symbol(text);
    RememberedText& slot = table[SlotOfAddress(text)];
    if (slot.address == text && slot.length == length && SameText(slot.text, text, length))
        return Symbol(slot.crc);
    return RememberText(slot, text, length);
}
