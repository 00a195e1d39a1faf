// Sequential 64 KiB reads and writes of memory and buffer streams beside memcpy of the same blocks.

#include "core/CoreStartUp.h"
#include "core/text/Symbol.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

constexpr size_t kBlock = 65536;
constexpr size_t kStreamCopyTotal = 16 * 1024 * 1024; // 256 blocks: past the caches, like a resource load

void SetupStreams()
{
    static bool done = [] {
        StartUpToCore();
        return true;
    }();
    (void)done;
}

void BM_MemoryWrite_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> source(kStreamCopyTotal, 1), dest(kStreamCopyTotal);
    for (auto _ : state)
    {
        for (size_t offset = 0; offset < kStreamCopyTotal; offset += kBlock)
            std::memcpy(dest.data() + offset, source.data() + offset, kBlock);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kStreamCopyTotal);
}
BENCHMARK(BM_MemoryWrite_Memcpy);

void Transfer(benchmark::State& state, DataStream* stream, uint8_t* block, bool write)
{
    for (auto _ : state)
    {
        for (size_t offset = 0; offset < kStreamCopyTotal; offset += kBlock)
        {
            DataStreamOp op;
            op.mpBuffer = block;
            op.mSize = kBlock;
            op.mOffset = offset;
            if (write)
                stream->Write(op);
            else
                stream->Read(op);
            benchmark::DoNotOptimize(op.mProcessed);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kStreamCopyTotal);
}

void BM_MemoryWrite_Engine(benchmark::State& state)
{
    SetupStreams();
    std::vector<uint8_t> block(kBlock, 2);
    Ptr<DataStream> stream = CreateNamedMemoryStream(Symbol("bench"), nullptr);
    Transfer(state, stream, block.data(), true);
}
BENCHMARK(BM_MemoryWrite_Engine);

void BM_MemoryRead_Engine(benchmark::State& state)
{
    SetupStreams();
    std::vector<uint8_t> block(kBlock, 2);
    Ptr<DataStream> stream = CreateNamedMemoryStream(Symbol("bench"), nullptr);
    for (size_t offset = 0; offset < kStreamCopyTotal; offset += kBlock)
    {
        DataStreamOp op;
        op.mpBuffer = block.data();
        op.mSize = kBlock;
        op.mOffset = offset;
        stream->Write(op);
    }
    Transfer(state, stream, block.data(), false);
}
BENCHMARK(BM_MemoryRead_Engine);

void BM_BufferWrite_Engine(benchmark::State& state)
{
    SetupStreams();
    std::vector<uint8_t> memory(kStreamCopyTotal), block(kBlock, 3);
    Ptr<DataStream> stream = CreateNamedBufferStream(Symbol("bench"), memory.data(), memory.size());
    Transfer(state, stream, block.data(), true);
}
BENCHMARK(BM_BufferWrite_Engine);

void BM_BufferRead_Engine(benchmark::State& state)
{
    SetupStreams();
    std::vector<uint8_t> memory(kStreamCopyTotal, 4), block(kBlock);
    Ptr<DataStream> stream = CreateNamedBufferStream(Symbol("bench"), memory.data(), memory.size());
    Transfer(state, stream, block.data(), false);
}
BENCHMARK(BM_BufferRead_Engine);

} // namespace
