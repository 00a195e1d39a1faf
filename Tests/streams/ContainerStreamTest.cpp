#include "StreamTestSupport.h"
#include "core/text/Symbol.h"
#include "streams/Blowfish.h"
#include "streams/ContainerStream.h"
#include "streams/DataStreamContainerCache.h"
#include "streams/DataStream_Container.h"
#include "streams/MemoryStreams.h"
#include "support/ConsoleCapture.h"
#include "support/SchedulerFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace
{

Ptr<DataStream> MemoryWith(const std::vector<uint8_t>& bytes)
{
    Ptr<DataStream> stream = CreateNamedMemoryStream(Symbol("container"), nullptr);
    uint32_t n = 0;
    if (!bytes.empty())
        WriteAt(stream.Get(), 0, bytes.data(), static_cast<uint32_t>(bytes.size()), &n);
    return stream;
}

std::vector<uint8_t> Compressible(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>((i / 5) % 17 + (i % 3));
    return bytes;
}

// Counts the reads that reach the stored bytes.
class CountingStream : public DataStream
{
public:
    explicit CountingStream(const Ptr<DataStream>& inner) : DataStream(ResourceAddress()), mpInner(inner) {}
    bool ReadBlocking(DataStreamOp& op) override
    {
        mReads.fetch_add(1);
        return mpInner->ReadBlocking(op);
    }
    bool WriteBlocking(DataStreamOp& op) override { return mpInner->WriteBlocking(op); }
    void GetInfo(DataStreamInfo& info, uint32_t flags) override { mpInner->GetInfo(info, flags); }
    Ptr<DataStream> mpInner;
    std::atomic<int> mReads{0};
};

class ContainerStreamsThreaded : public SchedulerTest
{
protected:
    void SetUp() override
    {
        SchedulerTest::SetUp();
        ASSERT_TRUE(DataStreamContainerCache::Create());
        Blowfish::GetGlobal()->SetKey("container test key");
    }
    void TearDown() override
    {
        // The workers go first: one may still be deleting a finished job, which gives its output
        // back to the cache.
        SchedulerTest::TearDown();
        DataStreamContainerCache::Destroy();
    }

    static std::vector<uint8_t> Write(const std::vector<uint8_t>& bytes, uint32_t w, bool compress, bool encipher,
                                      uint32_t type, uint64_t* written = nullptr)
    {
        ContainerWriteParams params;
        params.mpSource = MemoryWith(bytes);
        params.mpDest = CreateNamedMemoryStream(Symbol("out"), nullptr);
        params.mWindowSize = w;
        params.mbCompress = compress;
        params.mbEncipher = encipher;
        params.mCompressionType = type;
        const uint64_t n = WriteContainerStream(params, nullptr);
        if (written != nullptr)
            *written = n;
        return ReadAll(params.mpDest.Get());
    }
};

struct KindCase
{
    bool compress;
    bool encipher;
    uint32_t type;
    char magic;
};

const KindCase kKinds[] = {
    {false, false, 0, 'N'}, {true, false, 0, 'Z'}, {true, false, 1, 'z'},
    {true, true, 0, 'E'},   {true, true, 1, 'e'},  {false, true, 0, 'E'},
};

TEST_F(ContainerStreamsThreaded, EveryKindRoundTripsSynchronouslyAndAsynchronously)
{
    const uint32_t w = 0x10000;
    for (const KindCase& kind : kKinds)
    {
        for (bool compressible : {true, false})
        {
            SCOPED_TRACE(testing::Message() << kind.magic << kind.type << " compressible " << compressible);
            // The last window is short: it is padded, never stored short.
            std::vector<uint8_t> bytes = compressible ? Compressible(3 * w + 1234) : PatternBytes(3 * w + 1234, 8);
            uint64_t written = 0;
            std::vector<uint8_t> file = Write(bytes, w, kind.compress, kind.encipher, kind.type, &written);
            ASSERT_GT(written, 0u);
            ASSERT_EQ(file.size(), written);
            EXPECT_EQ(file[0], uint8_t(kind.magic));
            uint64_t stored = 0;
            Ptr<DataStream> view = OpenContainerStream(MemoryWith(file), 0, &stored);
            ASSERT_TRUE(view);
            const uint64_t expectedSize = kind.magic == 'N' ? bytes.size() : 4ull * w;
            EXPECT_EQ(view->GetSize(), expectedSize);
            EXPECT_EQ(stored, kind.magic == 'N' ? bytes.size() : written);
            EXPECT_EQ(IsContainerEnciphered(view), kind.encipher);
            EXPECT_EQ(GetContainerCompressionType(view), kind.magic == 'N' ? 0u : kind.type);

            std::vector<uint8_t> out(expectedSize, 0xEE);
            uint32_t n = 0;
            ASSERT_TRUE(ReadAt(view.Get(), 0, out.data(), static_cast<uint32_t>(out.size()), &n));
            ASSERT_EQ(n, expectedSize);
            EXPECT_EQ(0, std::memcmp(out.data(), bytes.data(), bytes.size()));
            for (size_t i = bytes.size(); i < out.size(); ++i)
                ASSERT_EQ(out[i], 0) << i;

            // An asynchronous read of a range across windows.
            DataStreamOp op;
            op.mOffset = w - 100;
            op.mSize = w + 300;
            JobHandle<DataStreamOp> handle = view->AsyncRead(op);
            ASSERT_EQ(Wait(handle), 0);
            ASSERT_EQ(handle.GetResult()->mProcessed, w + 300);
            EXPECT_EQ(0, std::memcmp(handle.GetResult()->mpBuffer, bytes.data() + w - 100, w + 300));
        }
    }
}

TEST_F(ContainerStreamsThreaded, SmallSourceGivesOneWindowWithItsHeader)
{
    std::vector<uint8_t> bytes = PatternBytes(0x8001, 3);
    std::vector<uint8_t> file = Write(bytes, 0x10000, true, false, 0);
    ASSERT_GE(file.size(), 28u);
    EXPECT_EQ(0, std::memcmp(file.data(), "ZCVH", 4));
    uint32_t n = 0;
    uint64_t o0 = 0;
    std::memcpy(&n, file.data() + 8, 4);
    std::memcpy(&o0, file.data() + 12, 8);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(o0, 28u);
    Ptr<DataStream> view = OpenContainerStream(MemoryWith(file), 0);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetSize(), 0x10000u);
    EXPECT_TRUE(IsContainerCompressed(view));
    std::vector<uint8_t> out(0x10000);
    uint32_t read = 0;
    ASSERT_TRUE(ReadAt(view.Get(), 0, out.data(), 0x10000, &read));
    EXPECT_EQ(0, std::memcmp(out.data(), bytes.data(), bytes.size()));
    EXPECT_EQ(out[0x8001], 0);

    // A short last window that does not compress even padded is stored whole (W bytes), so it is
    // never taken for a compressed chunk.
    std::vector<uint8_t> random = PatternBytes(15, 21);
    std::vector<uint8_t> tiny = Write(random, 8, true, false, 0);
    ASSERT_EQ(tiny.size(), 36u + 16u);
    Ptr<DataStream> tinyView = OpenContainerStream(MemoryWith(tiny), 0);
    ASSERT_TRUE(tinyView);
    EXPECT_FALSE(IsContainerCompressed(tinyView));
    std::vector<uint8_t> back = ReadAll(tinyView.Get());
    ASSERT_EQ(back.size(), 16u);
    EXPECT_EQ(0, std::memcmp(back.data(), random.data(), 15));
    EXPECT_EQ(GetContainerCompressionType(MemoryWith(bytes)), 2u);

    std::vector<uint8_t> typed = Write(Compressible(100), 0x10000, true, false, 1);
    EXPECT_EQ(0, std::memcmp(typed.data(), "zCVH", 4));
    std::vector<uint8_t> both = Write(Compressible(100), 0x10000, true, true, 1);
    EXPECT_EQ(0, std::memcmp(both.data(), "eCVH", 4));
}

TEST_F(ContainerStreamsThreaded, WriterRefusesEmptyAndFailingSources)
{
    uint64_t written = 1;
    Write({}, 0x10000, true, false, 0, &written);
    EXPECT_EQ(written, 0u);
    ContainerWriteParams params;
    params.mpSource = Ptr<DataStream>(new FailingStream(200000));
    params.mpDest = CreateNamedMemoryStream(Symbol("out"), nullptr);
    params.mWindowSize = 0x10000;
    params.mbCompress = true;
    EXPECT_EQ(WriteContainerStream(params, nullptr), 0u);
    params.mWindowSize = 0x100000;
    params.mpSource = MemoryWith(PatternBytes(10));
    EXPECT_EQ(WriteContainerStream(params, nullptr), 0u);
}

// A chunked header with the given fields and offsets, followed by pad bytes.
std::vector<uint8_t> Header(const char* magic, int64_t type, uint32_t w, uint32_t n, std::vector<uint64_t> offsets,
                            size_t pad)
{
    std::vector<uint8_t> bytes(magic, magic + 4);
    auto put32 = [&](uint32_t v) { bytes.insert(bytes.end(), (uint8_t*)&v, (uint8_t*)&v + 4); };
    if (type >= 0)
        put32(static_cast<uint32_t>(type));
    put32(w);
    put32(n);
    for (uint64_t o : offsets)
        bytes.insert(bytes.end(), (uint8_t*)&o, (uint8_t*)&o + 8);
    bytes.resize(bytes.size() + pad, 0);
    return bytes;
}

TEST_F(ContainerStreamsThreaded, HandMadeHeadersAreCheckedBeforeUse)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool valid;
    };
    std::vector<uint8_t> plainLong = {'N', 'C', 'V', 'H', 100, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
    std::vector<uint8_t> plainOk = {'N', 'C', 'V', 'H', 3, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
    const Case cases[] = {
        {"window 0", Header("ZCVH", -1, 0, 1, {28, 29}, 1), false},
        {"window 0x100000", Header("ZCVH", -1, 0x100000, 1, {28, 29}, 1), false},
        {"count 0", Header("ZCVH", -1, 16, 0, {20}, 0), false},
        {"type 2", Header("zCVH", 2, 16, 1, {32, 33}, 1), false},
        {"unknown magic", Header("XCVH", -1, 16, 1, {28, 29}, 1), false},
        {"truncated table", Header("ZCVH", -1, 16, 4, {52}, 0), false},
        {"huge count, small file", Header("ZCVH", -1, 16, 0xFFFFF, {}, 0), false},
        {"offsets out of order", Header("ZCVH", -1, 16, 2, {36, 40, 38}, 4), false},
        {"empty chunk", Header("ZCVH", -1, 16, 2, {36, 36, 40}, 4), false},
        {"chunk longer than W", Header("ZCVH", -1, 4, 1, {28, 33}, 5), false},
        {"chunk past the end", Header("ZCVH", -1, 16, 1, {28, 44}, 4), false},
        {"first chunk inside the header", Header("ZCVH", -1, 16, 1, {8, 24}, 0), false},
        {"plain payload past the end", plainLong, false},
        {"short magic", {'Z', 'C'}, false},
        {"largest window", Header("ZCVH", -1, 0xFFFFF, 1, {28, 29}, 1), true},
        {"plain", plainOk, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ptr<DataStream> view = OpenContainerStream(MemoryWith(c.bytes), 0);
        EXPECT_EQ(view.Get() != nullptr, c.valid);
    }
    Ptr<DataStream> plain = OpenContainerStream(MemoryWith(plainOk), 0);
    // The plain kind reports its payload length, not the stream's size.
    EXPECT_EQ(plain->GetSize(), 3u);
    EXPECT_EQ(ReadAll(plain.Get()), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ContainerStreamsThreaded, RefusedHeadersLogWhy)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    const Case cases[] = {
        {"unknown magic", Header("XCVH", -1, 16, 1, {28, 29}, 1), "ContainerStream: unknown magic 0x48564358"},
        {"window 0", Header("ZCVH", -1, 0, 1, {28, 29}, 1), "ContainerStream: window size 0 is out of range"},
        {"type 2", Header("zCVH", 2, 16, 1, {32, 33}, 1), "ContainerStream: unknown compression type 2"},
        {"huge count", Header("ZCVH", -1, 16, 0xFFFFF, {}, 0),
         "ContainerStream: chunk table of 1048575 chunks exceeds the stream"},
        {"offsets out of order", Header("ZCVH", -1, 16, 2, {36, 40, 38}, 4),
         "ContainerStream: chunk offset 2 is misplaced"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        EXPECT_FALSE(OpenContainerStream(MemoryWith(c.bytes), 0));
        ASSERT_EQ(console.Lines().size(), 1u);
        EXPECT_EQ(console.Lines()[0].text, c.line);
        EXPECT_EQ(console.Lines()[0].category, "ContainerStream");
        EXPECT_EQ(console.Lines()[0].level, 0);
    }
    // An accepted container logs nothing.
    ConsoleCapture console;
    EXPECT_TRUE(OpenContainerStream(MemoryWith(Header("ZCVH", -1, 16, 1, {28, 29}, 1)), 0));
    EXPECT_TRUE(console.Lines().empty());
}

TEST_F(ContainerStreamsThreaded, CorruptedAndTruncatedFilesFailCleanly)
{
    std::vector<uint8_t> bytes = Compressible(0x30000);
    std::vector<uint8_t> file = Write(bytes, 0x10000, true, false, 0);
    for (size_t at : {size_t(60), file.size() / 2, file.size() - 3})
    {
        std::vector<uint8_t> bad = file;
        bad[at] ^= 0x5A;
        Ptr<DataStream> view = OpenContainerStream(MemoryWith(bad), 0);
        ASSERT_TRUE(view);
        std::vector<uint8_t> out(0x30000);
        uint32_t n = 0;
        const bool ok = ReadAt(view.Get(), 0, out.data(), 0x30000, &n);
        // Deflate may or may not notice a flipped bit; it never reports wrong success sizes.
        if (ok)
        {
            EXPECT_EQ(n, 0x30000u);
        }
    }
    // A file cut inside its chunks is refused at opening.
    std::vector<uint8_t> cut(file.begin(), file.end() - 10);
    EXPECT_FALSE(OpenContainerStream(MemoryWith(cut), 0));
    // An oversized length in a chunk that decodes to fewer bytes fails the read.
    std::vector<uint8_t> garbage = Header("ZCVH", -1, 64, 1, {28, 38}, 10);
    Ptr<DataStream> view = OpenContainerStream(MemoryWith(garbage), 0);
    ASSERT_TRUE(view);
    uint8_t out[64];
    uint32_t n = 0;
    EXPECT_FALSE(ReadAt(view.Get(), 0, out, 64, &n));
}

TEST_F(ContainerStreamsThreaded, BoundedViewsNeverReadPastTheirLimit)
{
    std::vector<uint8_t> bytes = Compressible(0x20000);
    Ptr<DataStream> view = OpenContainerStream(MemoryWith(Write(bytes, 0x10000, true, false, 0)), 0);
    Ptr<DataStream> sub = view->CreateSubStream(100, 50);
    EXPECT_EQ(sub->GetSize(), 50u);
    std::vector<uint8_t> out(200);
    uint32_t n = 0;
    ASSERT_TRUE(ReadAt(sub.Get(), 10, out.data(), 200, &n));
    EXPECT_EQ(n, 40u);
    EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + 110, 40));
    // Past the limit: nothing, whatever the size asked for (no wrap of the remaining length).
    ASSERT_TRUE(ReadAt(sub.Get(), 60, out.data(), 200, &n));
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(ReadAt(sub.Get(), 0x100000000ull + 10, out.data(), 200, &n));
    EXPECT_EQ(n, 0u);
    // A nested view stays inside its parent's end.
    Ptr<DataStream> nested = sub->CreateSubStream(40, 0);
    EXPECT_EQ(nested->GetSize(), 10u);
    // A read past W × n stops after the last window.
    ASSERT_TRUE(ReadAt(view.Get(), 0x20000 - 8, out.data(), 100, &n));
    EXPECT_EQ(n, 8u);
}

TEST_F(ContainerStreamsThreaded, PartialWindowsAreCachedAndShared)
{
    std::vector<uint8_t> bytes = Compressible(0x60000);
    std::vector<uint8_t> file = Write(bytes, 0x10000, true, false, 0);
    CountingStream* counting = new CountingStream(MemoryWith(file));
    Ptr<DataStream> hold(counting);
    Ptr<DataStream> view = OpenContainerStream(hold, 0);
    ASSERT_TRUE(view);
    const int afterOpen = counting->mReads.load();
    uint8_t out[10];
    uint32_t n = 0;
    ASSERT_TRUE(ReadAt(view.Get(), 0x20000 - 6, out, 10, &n));
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(0, std::memcmp(out, bytes.data() + 0x20000 - 6, 10));
    EXPECT_EQ(counting->mReads.load() - afterOpen, 2);
    ASSERT_TRUE(ReadAt(view.Get(), 0x20000 - 6, out, 10, &n));
    EXPECT_EQ(counting->mReads.load() - afterOpen, 2);
    // Whole windows go straight to the caller's buffer and add nothing to the cache.
    std::vector<uint8_t> whole(0x30000);
    ASSERT_TRUE(ReadAt(view.Get(), 0x30000, whole.data(), 0x30000, &n));
    EXPECT_EQ(counting->mReads.load() - afterOpen, 5);
    EXPECT_EQ(0, std::memcmp(whole.data(), bytes.data() + 0x30000, 0x30000));
}

TEST_F(ContainerStreamsThreaded, MoreConcurrentInsertionsThanEntriesStillRead)
{
    // Two entries only: most insertions find every entry taken.
    DataStreamContainerCache::Destroy();
    ASSERT_TRUE(DataStreamContainerCache::Create(0x10000, 2));
    std::vector<uint8_t> bytes = Compressible(0x10000 * 60);
    Ptr<DataStream> view = OpenContainerStream(MemoryWith(Write(bytes, 0x10000, true, false, 0)), 0);
    ASSERT_TRUE(view);
    std::vector<JobHandle<DataStreamOp>> handles;
    for (uint32_t i = 0; i < 60; ++i)
    {
        DataStreamOp op;
        op.mOffset = uint64_t(i) * 0x10000 + 7;
        op.mSize = 100;
        handles.push_back(view->AsyncRead(op));
    }
    for (uint32_t i = 0; i < 60; ++i)
    {
        ASSERT_EQ(Wait(handles[i]), 0);
        EXPECT_EQ(0, std::memcmp(handles[i].GetResult()->mpBuffer, bytes.data() + i * 0x10000 + 7, 100));
    }
    EXPECT_EQ(DataStreamContainerCache::Get()->GetListCount(), 2);
}

TEST_F(ContainerStreamsThreaded, AsynchronousCopyOfAContainer)
{
    std::vector<uint8_t> bytes = Compressible(0x25000);
    Ptr<DataStream> view = OpenContainerStream(MemoryWith(Write(bytes, 0x10000, true, true, 0)), 0);
    Ptr<DataStream> dest = CreateNamedMemoryStream(Symbol("copy"), nullptr);
    DataStreamCopyOp copy;
    copy.mpDest = dest;
    copy.mSize = bytes.size();
    JobHandle<DataStreamOp> handle = view->AsyncCopy(copy);
    ASSERT_FALSE(handle.IsEmpty());
    EXPECT_EQ(Wait(handle), 0);
    EXPECT_EQ(ReadAll(dest.Get()), bytes);
    EXPECT_EQ(view->CopyToStream(dest, 0, 0, 0), 0x30000u);
}

TEST_F(ContainerStreamsThreaded, CompressedSizeEstimate)
{
    std::vector<uint8_t> file = Write(Compressible(0x20000), 0x10000, true, false, 0);
    Ptr<DataStream> view = OpenContainerStream(MemoryWith(file), 0);
    EXPECT_TRUE(IsContainerCompressed(view));
    const uint64_t all = GetContainerCompressedSize(view, 0, 0x20000);
    EXPECT_EQ(all, file.size() - 36);
    EXPECT_EQ(GetContainerCompressedSize(view, 0, 0), 0u);
    EXPECT_EQ(GetContainerCompressedSize(MemoryWith(file), 5, 77), 77u);
}

} // namespace
