// Symbol hashing: the table-driven case-folding CRC-64 behind Symbol, beside the byte-at-a-time
// definition it must agree with and the standard library's string hash.

#include "core/hashing/CRC.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
std::string MakeName(size_t length)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_/.";
    std::string name;
    name.reserve(length);
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < length; ++i)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        name.push_back(kChars[x % (sizeof kChars - 1)]);
    }
    return name;
}

void BM_HashText_Engine(benchmark::State& state)
{
    const std::string name = MakeName(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        const char* text = name.c_str();
        benchmark::DoNotOptimize(text);
        Symbol s(text);
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_SymbolFromString_Engine(benchmark::State& state)
{
    const String name(MakeName(static_cast<size_t>(state.range(0))).c_str());
    for (auto _ : state)
    {
        Symbol s(name);
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_HashText_Bytewise(benchmark::State& state)
{
    const std::string name = MakeName(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        const char* text = name.c_str();
        benchmark::DoNotOptimize(text);
        uint64_t crc = CRC64LowerCase_Bytewise(0, text, name.size());
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_HashText_StdHash(benchmark::State& state)
{
    const std::string name = MakeName(static_cast<size_t>(state.range(0)));
    const std::hash<std::string_view> hasher;
    for (auto _ : state)
    {
        std::string_view view(name);
        benchmark::DoNotOptimize(view);
        size_t h = hasher(view);
        benchmark::DoNotOptimize(h);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Crc32_Engine(benchmark::State& state)
{
    const std::string data = MakeName(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        const char* p = data.data();
        benchmark::DoNotOptimize(p);
        uint32_t crc = CRC32(0, p, static_cast<uint32_t>(data.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Crc32_Bytewise(benchmark::State& state)
{
    const std::string data = MakeName(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        const char* p = data.data();
        benchmark::DoNotOptimize(p);
        uint32_t crc = CRC32_Bytewise(0, p, data.size());
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
} // namespace

BENCHMARK(BM_HashText_Engine)->Arg(16)->Arg(64)->Arg(256)->Arg(4096)->Arg(65536);
BENCHMARK(BM_SymbolFromString_Engine)->Arg(16)->Arg(4096);
BENCHMARK(BM_HashText_Bytewise)->Arg(16)->Arg(64)->Arg(256)->Arg(4096)->Arg(65536);
BENCHMARK(BM_HashText_StdHash)->Arg(16)->Arg(64)->Arg(256)->Arg(4096)->Arg(65536);
BENCHMARK(BM_Crc32_Engine)->Arg(4096);
BENCHMARK(BM_Crc32_Bytewise)->Arg(4096);
