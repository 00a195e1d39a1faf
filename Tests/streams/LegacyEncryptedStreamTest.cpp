#include "StreamTestSupport.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "streams/Blowfish.h"
#include "streams/DataStreamFile_Win.h"
#include "streams/DataStreamLegacyEncrypted.h"
#include "streams/MemoryStreams.h"
#include "support/SchedulerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// The stored form of plain bytes after a header of headerLength bytes.
std::vector<uint8_t> Encode(const Blowfish& cipher, uint32_t version, uint32_t headerLength,
                            const std::vector<uint8_t>& plain)
{
    uint32_t block = 0, a = 0, b = 0;
    DataStreamLegacyEncrypted::GetScheme(version, block, a, b);
    std::vector<uint8_t> stored(headerLength, 0xAB);
    for (size_t at = 0; at < plain.size(); at += block)
    {
        std::vector<uint8_t> piece(plain.begin() + at, plain.begin() + std::min(plain.size(), at + block));
        if (piece.size() == block)
            EncodeLegacyBlock(cipher, version, at / block, piece.data());
        stored.insert(stored.end(), piece.begin(), piece.end());
    }
    return stored;
}

class CountingBuffer : public DataStream
{
public:
    explicit CountingBuffer(const Ptr<DataStream>& inner) : DataStream(ResourceAddress()), mpInner(inner) {}
    bool ReadBlocking(DataStreamOp& op) override
    {
        ++mReads;
        return mpInner->ReadBlocking(op);
    }
    bool WriteBlocking(DataStreamOp& op) override { return mpInner->WriteBlocking(op); }
    void GetInfo(DataStreamInfo& info, uint32_t flags) override { mpInner->GetInfo(info, flags); }
    Ptr<DataStream> mpInner;
    int mReads = 0;
};

TEST(LegacyEncryptedStreamThreaded, EveryVersionReadsBackThePlainBytes)
{
    Ptr<Blowfish> cipher(new Blowfish("legacy test key"));
    for (uint32_t version : {1u, 2u, 3u})
    {
        SCOPED_TRACE(version);
        std::vector<uint8_t> plain = PatternBytes(0x100 * 40 + 77, version);
        std::vector<uint8_t> stored = Encode(*cipher, version, 4, plain);
        EXPECT_NE(0, std::memcmp(stored.data() + 4, plain.data(), 64));
        Ptr<DataStream> under = CreateBufferStream(ResourceAddress(), stored.data(), stored.size());
        Ptr<DataStream> stream(new DataStreamLegacyEncrypted(under, ResourceAddress(), cipher, version, 4));
        std::vector<uint8_t> out(plain.size() + 50);
        uint32_t n = 0;
        ASSERT_TRUE(ReadAt(stream.Get(), 4, out.data(), static_cast<uint32_t>(out.size()), &n));
        ASSERT_EQ(n, plain.size());
        EXPECT_EQ(0, std::memcmp(out.data(), plain.data(), plain.size()));
        // The last, short block comes back as stored; a read that crosses a block boundary works.
        ASSERT_TRUE(ReadAt(stream.Get(), 4 + 0x3F, out.data(), 0x90, &n));
        EXPECT_EQ(0, std::memcmp(out.data(), plain.data() + 0x3F, 0x90));
        EXPECT_EQ(stream->GetSize(), stored.size());
        EXPECT_FALSE(ReadAt(stream.Get(), 2, out.data(), 4, &n));
        EXPECT_FALSE(WriteAt(stream.Get(), 4, out.data(), 4, &n));
    }
}

TEST(LegacyEncryptedStreamThreaded, ReadsInsideOneBlockReadTheStreamOnce)
{
    Ptr<Blowfish> cipher(new Blowfish("k"));
    std::vector<uint8_t> plain = PatternBytes(1000, 2);
    std::vector<uint8_t> stored = Encode(*cipher, 1, 8, plain);
    CountingBuffer* counting = new CountingBuffer(CreateBufferStream(ResourceAddress(), stored.data(), stored.size()));
    Ptr<DataStream> under(counting);
    Ptr<DataStream> stream(new DataStreamLegacyEncrypted(under, ResourceAddress(), cipher, 1, 8));
    uint8_t out[8];
    uint32_t n = 0;
    ASSERT_TRUE(ReadAt(stream.Get(), 8 + 2, out, 8, &n));
    ASSERT_TRUE(ReadAt(stream.Get(), 8 + 20, out, 8, &n));
    EXPECT_EQ(counting->mReads, 1);
    EXPECT_EQ(0, std::memcmp(out, plain.data() + 20, 8));
}

class LegacyEncryptedFileThreaded : public SchedulerTest
{
};

TEST_F(LegacyEncryptedFileThreaded, ReadsOverAFileFromAThreadThatIsNoWorker)
{
    // Reads of a file stream are jobs of the one-at-a-time transfer class. A thread that is not a
    // worker (the main thread loading a resource) reads the enciphered view, which reads the file:
    // the view's read must not hold the transfer slot that the file's read waits for.
    Ptr<Blowfish> cipher(new Blowfish("legacy file key"));
    const std::vector<uint8_t> plain = PatternBytes(0x40 * 5 + 9, 4);
    const std::vector<uint8_t> stored = Encode(*cipher, 1, 4, plain);
    const std::string path = "/tmp/legacy_file_" + std::to_string(getpid()) + ".bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(stored.data()), stored.size());
    Ptr<DataStream> file =
        OpenFileHandle(String(path.c_str()), DataStreamFile_Win::kAccessRead, DataStreamFile_Win::kOpenExisting);
    ASSERT_TRUE(file);
    Ptr<DataStream> stream(new DataStreamLegacyEncrypted(file, ResourceAddress(), cipher, 1, 4));
    std::vector<uint8_t> out(plain.size());
    std::packaged_task<bool()> read([&] {
        uint32_t n = 0;
        return ReadAt(stream.Get(), 4, out.data(), static_cast<uint32_t>(out.size()), &n) && n == plain.size();
    });
    std::future<bool> done = read.get_future();
    std::thread reader(std::move(read));
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
    {
        // The reader is stuck for good: nothing of this program can go on.
        std::fprintf(stderr, "the read of the enciphered file never finished\n");
        std::_Exit(1);
    }
    reader.join();
    EXPECT_TRUE(done.get());
    EXPECT_EQ(out, plain);
    std::remove(path.c_str());
}

} // namespace
