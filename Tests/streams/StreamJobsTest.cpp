#include "StreamTestSupport.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "streams/Blowfish.h"
#include "streams/Compression.h"
#include "streams/DataStreamFile_Win.h"
#include "streams/DataStreamSubStream.h"
#include "streams/MemoryStreams.h"
#include "streams/StreamDataJobs.h"
#include "streams/StreamJobs.h"
#include "streams/StreamTransferJobs.h"
#include "support/SchedulerFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

Ptr<DataStream> JobMemoryWith(const std::vector<uint8_t>& bytes)
{
    Ptr<DataStream> stream = CreateNamedMemoryStream(Symbol("jobs"), nullptr);
    uint32_t n = 0;
    if (!bytes.empty())
        WriteAt(stream.Get(), 0, bytes.data(), static_cast<uint32_t>(bytes.size()), &n);
    return stream;
}

// A read job over the bytes, with the job's own buffer.
JobHandle<DataStreamOp> ReadAllAsync(const Ptr<DataStream>& stream, uint32_t size)
{
    DataStreamOp op;
    op.mSize = size;
    return stream->AsyncRead(op);
}

using StreamJobsThreaded = SchedulerTest;

TEST_F(StreamJobsThreaded, SynchronousReadAndWriteRunAsJobs)
{
    std::vector<uint8_t> bytes = PatternBytes(5000);
    Ptr<DataStream> memory = JobMemoryWith(bytes);
    // A sub-stream's Read goes through the base Read of a stream that is not memory-backed.
    Ptr<DataStream> temp = CreateTempFileStream(ResourceAddress());
    ASSERT_TRUE(temp);
    uint32_t n = 0;
    ASSERT_TRUE(WriteAt(temp.Get(), 0, bytes.data(), 5000, &n));
    EXPECT_EQ(n, 5000u);
    std::vector<uint8_t> out(6000);
    ASSERT_TRUE(ReadAt(temp.Get(), 0, out.data(), 6000, &n));
    ASSERT_EQ(n, 5000u);
    EXPECT_EQ(0, std::memcmp(out.data(), bytes.data(), 5000));

    FailingStream* failing = new FailingStream;
    Ptr<DataStream> hold(failing);
    EXPECT_FALSE(ReadAt(failing, 0, out.data(), 10, &n));
    EXPECT_EQ(failing->mReads, 1);
    EXPECT_FALSE(WriteAt(failing, 0, out.data(), 10, &n));
}

TEST_F(StreamJobsThreaded, SynchronousReadWorksWithoutScheduler)
{
    JobScheduler::Destroy();
    std::vector<uint8_t> bytes = PatternBytes(100);
    Ptr<DataStream> temp = CreateTempFileStream(ResourceAddress());
    uint32_t n = 0;
    ASSERT_TRUE(WriteAt(temp.Get(), 0, bytes.data(), 100, &n));
    std::vector<uint8_t> out(100);
    ASSERT_TRUE(ReadAt(temp.Get(), 0, out.data(), 100, &n));
    EXPECT_EQ(out, bytes);
    // Asynchronous forms need the scheduler: they give the handle of no job.
    EXPECT_TRUE(ReadAllAsync(temp, 10).IsEmpty());
}

TEST_F(StreamJobsThreaded, AsyncReadAllocatesAndKeepsItsBuffer)
{
    std::vector<uint8_t> bytes = PatternBytes(3000, 7);
    Ptr<DataStream> stream = JobMemoryWith(bytes);
    JobHandle<DataStreamOp> handle = ReadAllAsync(stream, 3000);
    ASSERT_FALSE(handle.IsEmpty());
    EXPECT_EQ(Wait(handle), 0);
    DataStreamOp* result = handle.GetResult();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->mProcessed, 3000u);
    ASSERT_NE(result->mpBuffer, nullptr);
    EXPECT_NE(result->mpAllocator, nullptr);
    EXPECT_EQ(0, std::memcmp(result->mpBuffer, bytes.data(), 3000));
}

TEST_F(StreamJobsThreaded, EmptyReadWithoutBufferSucceedsWithoutTouchingTheStream)
{
    FailingStream* failing = new FailingStream;
    Ptr<DataStream> hold(failing);
    JobHandle<DataStreamOp> handle = ReadAllAsync(hold, 0);
    EXPECT_EQ(Wait(handle), 0);
    EXPECT_EQ(failing->mReads, 0);
    EXPECT_EQ(handle.GetResult()->mProcessed, 0u);
}

TEST_F(StreamJobsThreaded, AsyncWriteAndCopy)
{
    std::vector<uint8_t> bytes = PatternBytes(70000, 3);
    Ptr<DataStream> source = JobMemoryWith(bytes);
    Ptr<DataStream> dest = CreateTempFileStream(ResourceAddress());
    DataStreamOp write;
    write.mpBuffer = bytes.data();
    write.mSize = 10;
    write.mOffset = 0;
    JobHandle<DataStreamOp> w = dest->AsyncWrite(write);
    EXPECT_EQ(Wait(w), 0);
    EXPECT_EQ(w.GetResult()->mProcessed, 10u);

    DataStreamCopyOp copy;
    copy.mpDest = dest;
    copy.mDestOffset = 100;
    copy.mSrcOffset = 0;
    copy.mSize = bytes.size();
    JobHandle<DataStreamOp> c = source->AsyncCopy(copy);
    ASSERT_FALSE(c.IsEmpty());
    EXPECT_EQ(Wait(c), 0);
    EXPECT_EQ(c.GetResult()->mProcessed, 70000u);
    std::vector<uint8_t> out(70000);
    uint32_t n = 0;
    ASSERT_TRUE(ReadAt(dest.Get(), 100, out.data(), 70000, &n));
    EXPECT_EQ(out, bytes);
}

TEST_F(StreamJobsThreaded, LargeCopiesGoInPiecesAndReportTheTotal)
{
    // Pieces of 4096 bytes stand in for the pieces that keep copies above 4 GiB within 32 bits.
    std::vector<uint8_t> bytes = PatternBytes(4096 * 5 + 123, 9);
    Ptr<DataStream> source = JobMemoryWith(bytes);
    Ptr<DataStream> dest = CreateTempFileStream(ResourceAddress());
    for (bool throughAsyncRead : {false, true})
    {
        DataStreamCopyOp copy;
        copy.mpDest = dest;
        copy.mSize = bytes.size();
        JobHandle<DataStreamOp> c = SubmitPiecewiseCopy(source, copy, 4096, throughAsyncRead);
        ASSERT_FALSE(c.IsEmpty());
        EXPECT_EQ(Wait(c), 0);
        ASSERT_NE(dynamic_cast<CopySummaryJob*>(c.GetJob()), nullptr);
        EXPECT_EQ(c.GetResult()->mProcessed, bytes.size());
        EXPECT_EQ(ReadAll(dest.Get()), bytes);
    }
    // A failing source: the summary reports the first failure.
    Ptr<DataStream> failing(new FailingStream(100000));
    DataStreamCopyOp copy;
    copy.mpDest = dest;
    copy.mSize = 20000;
    JobHandle<DataStreamOp> c = SubmitPiecewiseCopy(failing, copy, 4096, false);
    EXPECT_EQ(Wait(c), 2);
}

// A file written whole by a copy is in place once the copy is done, while the copy's handle is
// still held: the write jobs let go of their target as they finish, so the last one installs it.
TEST_F(StreamJobsThreaded, AFileWrittenWholeByACopyIsInPlaceWhenTheCopyIsDone)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("streams_copy_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "save.bin").string();
    const struct
    {
        uint32_t size; // 4096-byte pieces: one, or several
        bool throughAsyncRead;
    } cases[] = {{3000, false}, {4096 * 5 + 123, false}, {4096 * 5 + 123, true}};
    for (const auto& c : cases)
    {
        std::ofstream(path, std::ios::binary) << "old bytes";
        const std::vector<uint8_t> bytes = PatternBytes(c.size, 5);
        Ptr<DataStream> source = JobMemoryWith(bytes);
        DataStreamCopyOp copy;
        copy.mpDest = OpenFileHandle(String(path.c_str()), 3, DataStreamFile_Win::kReplaceWhole);
        ASSERT_TRUE(copy.mpDest);
        copy.mSize = bytes.size();
        copy.mbFinal = true;
        JobHandle<DataStreamOp> done = SubmitPiecewiseCopy(source, copy, 4096, c.throughAsyncRead);
        copy.mpDest = nullptr;
        ASSERT_FALSE(done.IsEmpty());
        EXPECT_EQ(Wait(done), 0);
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, bytes) << c.size;
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++entries;
        EXPECT_EQ(entries, 1u) << "no temporary file is left beside it";
    }
    std::filesystem::remove_all(folder);
}

TEST_F(StreamJobsThreaded, SubStreamAsyncOperationsStayInTheirRange)
{
    std::vector<uint8_t> bytes = PatternBytes(1000, 4);
    Ptr<DataStream> source = JobMemoryWith(bytes);
    Ptr<DataStream> sub = source->CreateSubStream(100, 50);
    DataStreamOp op;
    op.mSize = 80;
    op.mOffset = 10;
    JobHandle<DataStreamOp> handle = sub->AsyncRead(op);
    EXPECT_EQ(Wait(handle), 0);
    ASSERT_EQ(handle.GetResult()->mProcessed, 40u);
    EXPECT_EQ(0, std::memcmp(handle.GetResult()->mpBuffer, bytes.data() + 110, 40));

    Ptr<DataStream> dest = CreateTempFileStream(ResourceAddress());
    DataStreamCopyOp copy;
    copy.mpDest = dest;
    copy.mSize = 1000;
    JobHandle<DataStreamOp> c = sub->AsyncCopy(copy);
    EXPECT_EQ(Wait(c), 0);
    std::vector<uint8_t> expected(bytes.begin() + 100, bytes.begin() + 150);
    EXPECT_EQ(ReadAll(dest.Get()), expected);
}

TEST_F(StreamJobsThreaded, CompressionOfIncompressibleDataPassesTheBufferOn)
{
    std::vector<uint8_t> bytes = PatternBytes(4096, 11);
    Ptr<DataStream> source = JobMemoryWith(bytes);
    for (int32_t type : {0, 1})
    {
        JobHandle<DataStreamOp> read = ReadAllAsync(source, 4096);
        CompressJobParams params;
        params.mCompressionType = type;
        params.mInputSize = 4096;
        JobHandle<DataStreamOp> compress = SubmitCompressJob(read, params, 0);
        EXPECT_EQ(Wait(compress), 0);
        EXPECT_EQ(compress.GetResult()->mpBuffer, read.GetResult()->mpBuffer);
        EXPECT_EQ(compress.GetResult()->mProcessed, 4096u);
    }
}

TEST_F(StreamJobsThreaded, CompressThenDecompressRoundTrips)
{
    std::vector<uint8_t> bytes(0x10000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>((i / 7) % 13);
    Ptr<DataStream> source = JobMemoryWith(bytes);
    for (int32_t type : {0, 1})
    {
        JobHandle<DataStreamOp> read = ReadAllAsync(source, 0x10000);
        CompressJobParams params;
        params.mCompressionType = type;
        params.mInputSize = 0x10000;
        JobHandle<DataStreamOp> compress = SubmitCompressJob(read, params, 0);
        DecompressJobParams back;
        back.mCompressionType = type;
        ASSERT_EQ(Wait(compress), 0);
        back.mStoredSize = compress.GetResult()->mProcessed;
        ASSERT_LT(back.mStoredSize, 0x10000u);
        back.mRawSize = 0x10000;
        JobHandle<DataStreamOp> decompress = SubmitDecompressJob(compress, back, 0);
        ASSERT_EQ(Wait(decompress), 0);
        ASSERT_NE(dynamic_cast<DecompressJob*>(decompress.GetJob()), nullptr);
        EXPECT_EQ(0, std::memcmp(decompress.GetResult()->mpBuffer, bytes.data(), bytes.size()));
        // Corrupt stored data fails with state 2.
        back.mStoredSize -= 1;
        EXPECT_EQ(Wait(SubmitDecompressJob(compress, back, 0)), 2);
    }
}

TEST_F(StreamJobsThreaded, DecompressOfEqualSizesIsACopy)
{
    std::vector<uint8_t> bytes = PatternBytes(256, 2);
    Ptr<DataStream> source = JobMemoryWith(bytes);
    JobHandle<DataStreamOp> read = ReadAllAsync(source, 256);
    DecompressJobParams params;
    params.mStoredSize = 256;
    params.mRawSize = 256;
    JobHandle<DataStreamOp> copy = SubmitDecompressJob(read, params, 0);
    EXPECT_EQ(Wait(copy), 0);
    ASSERT_NE(dynamic_cast<CopyJob*>(copy.GetJob()), nullptr);
    EXPECT_NE(copy.GetResult()->mpBuffer, read.GetResult()->mpBuffer);
    EXPECT_EQ(0, std::memcmp(copy.GetResult()->mpBuffer, bytes.data(), 256));
    // A copy range outside the dependency's bytes fails instead of reading past them.
    CopyJobParams outside;
    outside.mSrcOffset = 200;
    outside.mSize = 100;
    EXPECT_EQ(Wait(SubmitCopyJob(read, outside, 0)), 2);
}

TEST_F(StreamJobsThreaded, EncipherChangesWholeBlocksOnly)
{
    Blowfish::GetGlobal()->SetKey("stream job key");
    std::vector<uint8_t> bytes = PatternBytes(13, 5);
    Ptr<DataStream> source = JobMemoryWith(bytes);
    JobHandle<DataStreamOp> read = ReadAllAsync(source, 13);
    JobHandle<DataStreamOp> enc = SubmitEncryptJob(read, CipherJobParams{}, 0);
    ASSERT_EQ(Wait(enc), 0);
    const uint8_t* data = static_cast<const uint8_t*>(enc.GetResult()->mpBuffer);
    EXPECT_NE(0, std::memcmp(data, bytes.data(), 8));
    EXPECT_EQ(0, std::memcmp(data + 8, bytes.data() + 8, 5));
    JobHandle<DataStreamOp> dec = SubmitDecryptJob(enc, CipherJobParams{}, 0);
    ASSERT_EQ(Wait(dec), 0);
    EXPECT_EQ(0, std::memcmp(dec.GetResult()->mpBuffer, bytes.data(), 13));
}

TEST_F(StreamJobsThreaded, FailedReadPassesThroughTheChain)
{
    Ptr<DataStream> failing(new FailingStream);
    JobHandle<DataStreamOp> read = ReadAllAsync(failing, 64);
    JobHandle<DataStreamOp> dec = SubmitDecryptJob(read, CipherJobParams{}, 0);
    DecompressJobParams params;
    params.mStoredSize = 64;
    params.mRawSize = 128;
    JobHandle<DataStreamOp> last = SubmitDecompressJob(dec, params, 0);
    EXPECT_EQ(Wait(last), 2);
    EXPECT_EQ(last.GetResult()->mProcessed, 0u);
}

} // namespace
