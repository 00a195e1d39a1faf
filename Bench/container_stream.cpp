// bench: threaded (scripts/bench.sh runs this file on every processor it is given).
// Reading a deflate container stream (64 KiB windows) beside zlib's raw inflate of the same data
// as one deflate stream, on one worker group and on several, and beside libdeflate inflating the
// same 64 KiB windows one after the other on one thread (the floor of the container's cost: what
// is left above it is the stream's own overhead). The one-processor pair runs the container read
// and zlib each confined to one processor, the strict form of "on one thread".

#include "core/CoreStartUp.h"
#include "core/jobs/JobScheduler.h"
#include "core/text/Symbol.h"
#include "core/thread/ThreadContext.h"
#include "streams/ContainerStream.h"
#include "streams/DataStream.h"
#include "streams/DataStreamContainerCache.h"
#include "streams/MemoryStreams.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <sched.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr size_t kTotal = 8 * 1024 * 1024;

// Game-like content: half dialog-like text from a small vocabulary, half vertex records (position,
// normal, a noisy colour channel). Pure noise would measure only literal decoding, which compressed
// game data is not made of.
std::vector<uint8_t>& Payload()
{
    static std::vector<uint8_t> bytes = [] {
        static const char* const kWords[] = {
            "the",   "door",   "is",    "locked",  "you",   "need",  "a",    "key", "to",    "open", "it",
            "she",   "said",   "where", "did",     "we",    "leave", "car",  "I",   "don't", "know", "maybe",
            "in",    "barn",   "look",  "over",    "there", "walk",  "talk", "use", "pick",  "up",   "bottle",
            "water", "hungry", "run",   "quickly", "!",     "?",     ",",    "."};
        constexpr uint32_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);
        std::vector<uint8_t> b;
        b.reserve(kTotal + 64);
        uint32_t x = 1;
        while (b.size() < kTotal / 2)
        {
            x = x * 1664525u + 1013904223u;
            const char* word = kWords[(x >> 16) % kWordCount];
            b.insert(b.end(), word, word + std::strlen(word));
            b.push_back(((x >> 8) & 15) == 0 ? '\n' : ' ');
        }
        float t = 0.0f;
        while (b.size() < kTotal)
        {
            x = x * 1664525u + 1013904223u;
            const float vertex[8] = {
                std::sin(t), std::cos(t), t * 0.01f, 0.0f, 1.0f, 0.0f, static_cast<float>((x >> 20) & 255) / 255.0f,
                0.5f};
            t += 0.001f;
            const uint8_t* raw = reinterpret_cast<const uint8_t*>(vertex);
            b.insert(b.end(), raw, raw + sizeof(vertex));
        }
        b.resize(kTotal);
        return b;
    }();
    return bytes;
}

void SetupContainerStream(int32_t groups)
{
    static bool done = [] {
        StartUpToCore();
        return true;
    }();
    (void)done;
    JobScheduler::Destroy();
    JobScheduler::Create(groups);
    DataStreamContainerCache::Create();
}

Ptr<DataStream> Container()
{
    static std::vector<uint8_t> file;
    if (file.empty())
    {
        ContainerWriteParams params;
        params.mpSource = CreateNamedBufferStream(Symbol("src"), Payload().data(), kTotal);
        params.mpDest = CreateNamedMemoryStream(Symbol("dst"), nullptr);
        params.mWindowSize = 0x10000;
        params.mbCompress = true;
        file.resize(WriteContainerStream(params, nullptr));
        DataStreamOp op;
        op.mpBuffer = file.data();
        op.mSize = static_cast<uint32_t>(file.size());
        params.mpDest->Read(op);
    }
    return OpenContainerStream(CreateNamedBufferStream(Symbol("file"), file.data(), file.size()), 0);
}

void BM_ContainerRead_Engine(benchmark::State& state)
{
    SetupContainerStream(static_cast<int32_t>(state.range(0)));
    Ptr<DataStream> view = Container();
    std::vector<uint8_t> out(kTotal);
    for (auto _ : state)
    {
        DataStreamOp op;
        op.mpBuffer = out.data();
        op.mSize = kTotal;
        if (!view->Read(op) || op.mProcessed != kTotal)
            state.SkipWithError("read failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTotal);
    view = nullptr;
    JobScheduler::Destroy();
}
BENCHMARK(BM_ContainerRead_Engine)->Arg(1)->Arg(4)->UseRealTime();

// Keeps the calling thread, and every thread it starts meanwhile, on the processor it runs on;
// the previous set comes back on destruction.
class OneProcessor
{
public:
    OneProcessor()
    {
        mbSaved = sched_getaffinity(0, sizeof(mSaved), &mSaved) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        const int cpu = sched_getcpu();
        CPU_SET(cpu < 0 ? 0 : cpu, &one);
        sched_setaffinity(0, sizeof(one), &one);
    }
    ~OneProcessor()
    {
        if (mbSaved)
            sched_setaffinity(0, sizeof(mSaved), &mSaved);
    }

private:
    cpu_set_t mSaved;
    bool mbSaved = false;
};

// The whole read on one processor: the scheduler's workers (one group) share it with the caller,
// so every step of the read (chunk copies, job scheduling and inflation) counts against one core,
// as zlib's inflate does below when run the same way.
void BM_ContainerReadOneProcessor_Engine(benchmark::State& state)
{
    OneProcessor pin;
    BM_ContainerRead_Engine(state);
}
BENCHMARK(BM_ContainerReadOneProcessor_Engine)->Arg(1)->UseRealTime();

void BM_ContainerRead_Zlib(benchmark::State& state)
{
    std::vector<uint8_t>& payload = Payload();
    std::vector<uint8_t> compressed(compressBound(kTotal));
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    z.next_in = payload.data();
    z.avail_in = kTotal;
    z.next_out = compressed.data();
    z.avail_out = static_cast<uInt>(compressed.size());
    deflate(&z, Z_FINISH);
    const size_t length = z.total_out;
    deflateEnd(&z);
    std::vector<uint8_t> out(kTotal);
    for (auto _ : state)
    {
        z_stream in{};
        inflateInit2(&in, -15);
        in.next_in = compressed.data();
        in.avail_in = static_cast<uInt>(length);
        in.next_out = out.data();
        in.avail_out = kTotal;
        inflate(&in, Z_FINISH);
        inflateEnd(&in);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTotal);
}
BENCHMARK(BM_ContainerRead_Zlib)->UseRealTime();

void BM_ContainerReadOneProcessor_Zlib(benchmark::State& state)
{
    OneProcessor pin;
    BM_ContainerRead_Zlib(state);
}
BENCHMARK(BM_ContainerReadOneProcessor_Zlib)->UseRealTime();

void BM_ContainerRead_Libdeflate(benchmark::State& state)
{
    std::vector<uint8_t>& payload = Payload();
    constexpr size_t kWindow = 0x10000;
    std::vector<std::vector<uint8_t>> windows;
    for (size_t offset = 0; offset < kTotal; offset += kWindow)
    {
        std::vector<uint8_t> stored(compressBound(kWindow));
        z_stream z{};
        deflateInit2(&z, 1, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        z.next_in = payload.data() + offset;
        z.avail_in = kWindow;
        z.next_out = stored.data();
        z.avail_out = static_cast<uInt>(stored.size());
        deflate(&z, Z_FINISH);
        stored.resize(z.total_out);
        deflateEnd(&z);
        windows.push_back(std::move(stored));
    }
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    std::vector<uint8_t> out(kTotal);
    for (auto _ : state)
    {
        for (size_t i = 0; i < windows.size(); ++i)
            libdeflate_deflate_decompress(inflater, windows[i].data(), windows[i].size(), out.data() + i * kWindow,
                                          kWindow, nullptr);
        benchmark::ClobberMemory();
    }
    libdeflate_free_decompressor(inflater);
    state.SetBytesProcessed(int64_t(state.iterations()) * kTotal);
}
BENCHMARK(BM_ContainerRead_Libdeflate)->UseRealTime();

} // namespace
