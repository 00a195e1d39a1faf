#include "StreamTestSupport.h"
#include "core/memory/VHAllocator.h"
#include "core/text/Symbol.h"
#include "streams/CachePageAllocator.h"
#include "streams/DataStreamCached.h"
#include "streams/DataStreamMemory.h"
#include "streams/DataStreamNull.h"
#include "streams/MemoryStreams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>

TEST(BufferStreamThreaded, NullOrEmptyBufferGivesAnEmptyStream)
{
    uint8_t byte = 1;
    for (auto [data, size] : {std::pair<void*, uint64_t>{nullptr, 10}, std::pair<void*, uint64_t>{&byte, 0}})
    {
        Ptr<DataStream> stream = CreateNamedBufferStream(Symbol("b"), data, size);
        ASSERT_NE(dynamic_cast<DataStreamNull*>(stream.Get()), nullptr);
        EXPECT_EQ(stream->GetSize(), 0u);
        uint8_t out[4];
        uint32_t n = 7;
        EXPECT_TRUE(ReadAt(stream, 0, out, 4, &n));
        EXPECT_EQ(n, 0u);
    }
}

TEST(BufferStreamThreaded, ReadsAndWritesStayInsideTheBuffer)
{
    std::vector<uint8_t> bytes = PatternBytes(64);
    Ptr<DataStream> stream = CreateNamedBufferStream(Symbol("b"), bytes.data(), bytes.size());
    uint8_t out[16];
    uint32_t n = 0;
    struct Case
    {
        uint64_t offset;
        uint32_t expected;
    } cases[] = {{0, 16}, {56, 8}, {64, 0}, {1000, 0}};
    for (const Case& c : cases)
    {
        EXPECT_TRUE(ReadAt(stream, c.offset, out, 16, &n));
        EXPECT_EQ(n, c.expected) << c.offset;
    }
    const uint8_t patch[4] = {9, 9, 9, 9};
    EXPECT_TRUE(WriteAt(stream, 62, patch, 4, &n));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(bytes[63], 9);

    Ptr<DataStream> sub = stream->CreateSubStream(60, 100);
    EXPECT_EQ(sub->GetSize(), 4u);
}

TEST(MemoryStreamThreaded, WriteAtAFarPageThenReadFromZero)
{
    const uint64_t page = 0x10000;
    Ptr<DataStream> stream = CreateNamedMemoryStream(Symbol("m"), page, nullptr);
    std::vector<uint8_t> bytes = PatternBytes(100);
    uint32_t n = 0;
    ASSERT_TRUE(WriteAt(stream, 3 * page, bytes.data(), 100, &n));
    EXPECT_EQ(n, 100u);
    EXPECT_EQ(stream->GetSize(), 3 * page + 100);

    std::vector<uint8_t> all = ReadAll(stream);
    ASSERT_EQ(all.size(), 3 * page + 100);
    EXPECT_TRUE(std::all_of(all.begin(), all.begin() + 3 * page, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), all.begin() + 3 * page));
}

TEST(MemoryStreamThreaded, SizeIsTheLargestEndNotTheLast)
{
    Ptr<DataStream> stream = CreateNamedMemoryStream(Symbol("m"), nullptr);
    std::vector<uint8_t> bytes = PatternBytes(200000);
    uint32_t n = 0;
    ASSERT_TRUE(WriteAt(stream, 0, bytes.data(), 200000, &n));
    ASSERT_TRUE(WriteAt(stream, 10, bytes.data(), 5, &n));
    EXPECT_EQ(stream->GetSize(), 200000u);
    std::vector<uint8_t> all = ReadAll(stream);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 5, all.begin() + 10));
    EXPECT_TRUE(std::equal(bytes.begin() + 15, bytes.end(), all.begin() + 15));
}

TEST(MemoryStreamThreaded, RecycledPagesNeverShowEarlierBytes)
{
    CachePageAllocator pages;
    {
        Ptr<DataStream> first = CreateNamedMemoryStream(Symbol("a"), CachePageAllocator::kPageSize, &pages);
        std::vector<uint8_t> secret(CachePageAllocator::kPageSize, 0xEE);
        uint32_t n = 0;
        ASSERT_TRUE(WriteAt(first, 0, secret.data(), static_cast<uint32_t>(secret.size()), &n));
    }
    ASSERT_EQ(pages.GetFreePageCount(), 1);
    Ptr<DataStream> second = CreateNamedMemoryStream(Symbol("b"), CachePageAllocator::kPageSize, &pages);
    const uint8_t one = 1;
    uint32_t n = 0;
    ASSERT_TRUE(WriteAt(second, 1000, &one, 1, &n));
    ASSERT_TRUE(WriteAt(second, 0, &one, 1, &n));
    EXPECT_EQ(pages.GetFreePageCount(), 0);
    std::vector<uint8_t> all = ReadAll(second);
    ASSERT_EQ(all.size(), 1001u);
    EXPECT_EQ(std::count(all.begin(), all.end(), 0xEE), 0);

    // Copying out of the stream never passes its end either.
    Ptr<DataStream> copy = CreateNamedMemoryStream(Symbol("c"), nullptr);
    EXPECT_EQ(second->CopyToStream(copy, 0, 0, 0), 1001u);
    EXPECT_EQ(copy->GetSize(), 1001u);
}

// Recycled pages full of earlier bytes, then writes that leave gaps: below the end every byte
// never written reads as zero, whichever order the writes came in.
TEST(MemoryStreamThreaded, GapsLeftByWritesReadAsZeroOnRecycledPages)
{
    const uint64_t page = CachePageAllocator::kPageSize;
    struct Write
    {
        uint64_t offset;
        uint32_t size;
    };
    const std::vector<std::vector<Write>> cases = {
        {{0, 1}, {1000, 1}},                           // a gap after the end, on the end's page
        {{0, 10}, {page + 5, 3}},                      // a gap running onto the next page
        {{2 * page + 7, 4}, {10, 20}},                 // a page below the end written first late
        {{0, 100}, {page - 50, 100}, {3 * page, 1}},   // across a page edge, then far out
        {{page / 2, 1}, {0, 1}, {page + 1, 1}, {5, 2}} // back and forth
    };
    for (size_t c = 0; c < cases.size(); ++c)
    {
        SCOPED_TRACE(c);
        CachePageAllocator pages;
        {
            Ptr<DataStream> earlier = CreateNamedMemoryStream(Symbol("a"), page, &pages);
            std::vector<uint8_t> secret(4 * page, 0xEE);
            uint32_t n = 0;
            ASSERT_TRUE(WriteAt(earlier, 0, secret.data(), static_cast<uint32_t>(secret.size()), &n));
        }
        Ptr<DataStream> stream = CreateNamedMemoryStream(Symbol("b"), page, &pages);
        std::vector<uint8_t> model;
        uint8_t next = 1;
        for (const Write& write : cases[c])
        {
            std::vector<uint8_t> bytes(write.size);
            for (uint8_t& b : bytes)
                b = next++;
            uint32_t n = 0;
            ASSERT_TRUE(WriteAt(stream, write.offset, bytes.data(), write.size, &n));
            if (model.size() < write.offset + write.size)
                model.resize(write.offset + write.size, 0);
            std::copy(bytes.begin(), bytes.end(), model.begin() + static_cast<ptrdiff_t>(write.offset));
        }
        EXPECT_EQ(ReadAll(stream), model);
    }
}

TEST(MemoryStreamThreaded, FailedPageAllocationFailsTheWrite)
{
    class NoMemory : public VHAllocator
    {
    public:
        void* Alloc(int32_t, uint32_t) override { return nullptr; }
        void Free(void*) override {}
    } none;
    Ptr<DataStream> stream = CreateNamedMemoryStream(Symbol("m"), &none);
    uint8_t byte = 1;
    uint32_t n = 5;
    EXPECT_FALSE(WriteAt(stream, 0, &byte, 1, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(stream->GetSize(), 0u);
}

TEST(MemoryStreamThreaded, LoadStreamIntoMemoryCopiesTheWholeSource)
{
    std::vector<uint8_t> bytes = PatternBytes(1200000);
    Ptr<DataStream> source = CreateNamedBufferStream(Symbol("src"), bytes.data(), bytes.size());
    Ptr<DataStream> copy = LoadStreamIntoMemory(source);
    ASSERT_NE(dynamic_cast<DataStreamMemory*>(copy.Get()), nullptr);
    EXPECT_EQ(ReadAll(copy), bytes);
    EXPECT_TRUE(copy->GetAddress() == source->GetAddress());
    EXPECT_NE(dynamic_cast<DataStreamNull*>(LoadStreamIntoMemory(CreateNamedNullStream(Symbol("n"))).Get()), nullptr);
}

TEST(CachePageAllocatorThreaded, TrimReleasesWholePages)
{
    CachePageAllocator pages;
    pages.TrimPages(1); // nothing free: nothing happens
    EXPECT_EQ(pages.GetFreePageCount(), 0);
    void* a = pages.Alloc(1, 1);
    void* b = pages.Alloc(1, 1);
    void* c = pages.Alloc(1, 1);
    pages.Free(a);
    pages.Free(b);
    pages.Free(c);
    EXPECT_EQ(pages.Alloc(0, 0), c); // last in, first out
    pages.Free(c);
    pages.TrimPages(1);
    EXPECT_EQ(pages.GetFreePageCount(), 2);
    pages.TrimPages(CachePageAllocator::kPageSize + 1);
    EXPECT_EQ(pages.GetFreePageCount(), 0);
}

TEST(CachePageAllocatorThreaded, ManyThreadsAllocateAndFreeSafely)
{
    CachePageAllocator pages;
    constexpr int kThreads = 6;
    constexpr int kRounds = 200;
    std::vector<std::thread> threads;
    std::vector<std::set<void*>> seen(kThreads);
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&pages, &seen, t] {
            for (int i = 0; i < kRounds; ++i)
            {
                void* page = pages.Alloc(0, 0);
                ASSERT_NE(page, nullptr);
                std::memset(page, t, 64);
                seen[t].insert(page);
                for (int k = 0; k < 64; ++k)
                    ASSERT_EQ(static_cast<uint8_t*>(page)[k], t);
                pages.Free(page);
                if (i % 50 == 0)
                    pages.TrimPages(CachePageAllocator::kPageSize);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(pages.GetFreePageCount(), kThreads);
}

TEST(CachedStreamThreaded, ReadsGoToTheCacheUntilTheFirstWrite)
{
    std::vector<uint8_t> sourceBytes(64, 1);
    std::vector<uint8_t> cacheBytes(32, 2);
    Ptr<DataStream> source = CreateNamedBufferStream(Symbol("s"), sourceBytes.data(), sourceBytes.size());
    Ptr<DataStream> cache = CreateNamedBufferStream(Symbol("c"), cacheBytes.data(), cacheBytes.size());
    Ptr<DataStream> cached = CreateCachedStream(WeakPtr<DataStream>(cache.Get()), source);
    ASSERT_NE(dynamic_cast<DataStreamCached*>(cached.Get()), nullptr);
    EXPECT_EQ(cached->GetSize(), 64u);

    uint8_t out[8];
    uint32_t n = 0;
    ASSERT_TRUE(ReadAt(cached, 0, out, 8, &n));
    EXPECT_EQ(out[0], 2); // held by the cache
    ASSERT_TRUE(ReadAt(cached, 30, out, 8, &n));
    EXPECT_EQ(out[0], 1); // reaches past the cache: the source

    const uint8_t patch = 7;
    ASSERT_TRUE(WriteAt(cached, 40, &patch, 1, &n));
    EXPECT_EQ(sourceBytes[40], 7);
    ASSERT_TRUE(ReadAt(cached, 0, out, 8, &n));
    EXPECT_EQ(out[0], 1); // the cache still exists but is no longer used

    Ptr<DataStream> sub = cached->CreateSubStream(60, 0);
    EXPECT_EQ(sub->GetSize(), 4u);
}

TEST(CachedStreamThreaded, GoneCacheGivesTheSourceItself)
{
    std::vector<uint8_t> bytes(16, 1);
    Ptr<DataStream> source = CreateNamedBufferStream(Symbol("s"), bytes.data(), bytes.size());
    WeakPtr<DataStream> weak;
    {
        Ptr<DataStream> cache = CreateNamedMemoryStream(Symbol("c"), nullptr);
        weak = cache.Get();
    }
    EXPECT_EQ(CreateCachedStream(weak, source).Get(), source.Get());
}
