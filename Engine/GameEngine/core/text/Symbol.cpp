#include "core/text/Symbol.h"

#include "core/hashing/CRC.h"
#include "core/text/AsString.h"
#include "core/text/String.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

constinit const Symbol Symbol::EmptySymbol;

Symbol::Symbol(const char* text) : mCrc64(CRC64LowerCase(0, text)) {}

Symbol::Symbol(const String& text) : mCrc64(0)
{
    // The name is the String's C text: it ends at the first zero byte.
    const char* d = text.c_str();
    const void* zero = std::memchr(d, 0, text.length());
    const size_t count = zero ? static_cast<size_t>(static_cast<const char*>(zero) - d) : text.length();
    mCrc64 = CRC64LowerCase(0, d, count);
}

Symbol& Symbol::Concat(const char* text)
{
    mCrc64 = CRC64LowerCase(mCrc64, text);
    return *this;
}

Symbol Symbol::operator+(const char* text) const
{
    return Symbol(CRC64LowerCase(mCrc64, text));
}

const char* Symbol::AsString() const
{
    return ::AsString(*this);
}

namespace
{
uint64_t SplitMix64(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t ProcessSeed()
{
    uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    seed ^= static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) << 1;
    try
    {
        std::random_device device;
        seed ^= (static_cast<uint64_t>(device()) << 32) ^ device();
    }
    catch (...)
    {
        // No entropy source: the clocks alone still differ between runs.
    }
    return seed;
}
} // namespace

Symbol Symbol::CreateUnique()
{
    static const uint64_t seedHigh = ProcessSeed();
    static const uint64_t seedLow = SplitMix64(seedHigh ^ 0x5DEECE66Dull);
    static std::atomic<uint64_t> counter{0};
    const uint64_t n = counter.fetch_add(1, std::memory_order_relaxed);
    // SplitMix64 is a bijection, so distinct counts give distinct texts within the process.
    const uint64_t high = SplitMix64(seedHigh + n);
    const uint64_t low = SplitMix64(seedLow ^ high);
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return Symbol(text);
}
