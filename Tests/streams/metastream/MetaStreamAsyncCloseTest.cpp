// Asynchronous close-and-copy: a job closes a handed-over write stream and copies the result to a
// target at an offset; its handle reports the copy's outcome and result.

#include <gtest/gtest.h>

#include <memory>

#include "core/jobs/JobScheduler.h"
#include "core/text/Symbol.h"
#include "core/thread/EventPool.h"
#include "core/thread/ThreadContext.h"
#include "streams/DataStreamInfo.h"
#include "streams/StreamJobs.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
// A target that refuses every write.
class RefusingStream : public DataStream
{
public:
    RefusingStream() : DataStream(ResourceAddress()) {}
    bool ReadBlocking(DataStreamOp& op) override
    {
        op.mProcessed = 0;
        return false;
    }
    bool WriteBlocking(DataStreamOp& op) override
    {
        ++mWrites;
        op.mProcessed = 0;
        return false;
    }
    void GetInfo(DataStreamInfo& info, uint32_t flags) override
    {
        if ((flags & DataStreamInfo::kWantSize) != 0)
            info.mSize = 0;
    }
    int mWrites = 0;
};

class MetaStreamAsyncCloseThreadedTest : public SerialisationWithJobsTest
{
protected:
    static JobScheduler* Scheduler() { return JobScheduler::Get(); }

    // Strings, a Symbol and (when large) enough repetitive bytes to be compressed.
    static void Fill(MetaStream& s, uint32_t bulk)
    {
        String text("payload");
        Symbol sym("x");
        s.SerializeString(&text);
        s.SerializeSymbol(&sym);
        Bytes data(bulk);
        for (uint32_t i = 0; i < bulk; ++i)
            data[i] = static_cast<uint8_t>(i / 100);
        if (bulk)
            s.SerializeBytes(data.data(), bulk);
        if (s.BeginAsyncSection())
        {
            uint32_t tail = 0xA5A5A5A5u;
            s.SerializeUInt32(&tail);
            s.EndAsyncSection();
        }
    }

    // What Close writes for the same content.
    static Bytes ClosedBytes(uint32_t bulk, bool compress)
    {
        Ptr<DataStream> target = NewMemoryStream();
        MetaStream stream;
        MetaStreamParams params;
        params.mbCompress = compress;
        stream.Attach(target, eMetaStreamMode_Write, params);
        Fill(stream, bulk);
        EXPECT_GT(stream.Close(), 0u);
        return StreamBytes(target);
    }

    static std::unique_ptr<MetaStream> Prepared(uint32_t bulk, bool compress, bool withTarget)
    {
        auto stream = std::make_unique<MetaStream>();
        MetaStreamParams params;
        params.mbCompress = compress;
        if (withTarget)
            stream->Attach(NewMemoryStream(), eMetaStreamMode_Write, params);
        else
            stream->AttachForWrite(nullptr, params);
        Fill(*stream, bulk);
        return stream;
    }
};

TEST_F(MetaStreamAsyncCloseThreadedTest, CopyAtTheOffsetHoldsWhatCloseWrites)
{
    struct Case
    {
        uint32_t bulk;
        bool compress;
        uint64_t offset;
        bool attached; // attached to a stream of its own, or made with AttachForWrite
    };
    const Case cases[] = {
        {0, false, 0, false},
        {100, false, 17, true},
        {0x9000, true, 5, false}, // compressed at close, inside the job
        {0x20000, true, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bulk);
        const Bytes expected = ClosedBytes(c.bulk, c.compress);
        ASSERT_EQ((ReadU32(expected, 4) & 0x80000000u) != 0, c.compress);

        // The bytes before the offset stay as they were.
        Ptr<DataStream> target = NewMemoryStream();
        const Bytes prefix(c.offset, 0x5C);
        if (c.offset)
        {
            DataStreamOp op;
            op.mpBuffer = const_cast<uint8_t*>(prefix.data());
            op.mSize = static_cast<uint32_t>(prefix.size());
            ASSERT_TRUE(target->Write(op));
        }

        JobHandleBase handle = MetaStream::CloseAndDetachStreamAndCopyAsync(
            Prepared(c.bulk, c.compress, c.attached), target, c.offset, eDataStreamPriority_Default, 0.0f);
        ASSERT_FALSE(handle.IsEmpty());
        EXPECT_EQ(Scheduler()->Wait(handle), eStreamJobState_Done);
        EXPECT_TRUE(Scheduler()->IsComplete(handle));

        const Bytes written = StreamBytes(target);
        ASSERT_EQ(written.size(), c.offset + expected.size());
        EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<long>(c.offset)), prefix);
        EXPECT_EQ(Bytes(written.begin() + static_cast<long>(c.offset), written.end()), expected);

        // The handle's result is the copy's request record.
        const DataStreamOp* result = static_cast<const DataStreamOp*>(Scheduler()->GetResult(handle));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->mProcessed, expected.size());
    }
}

TEST_F(MetaStreamAsyncCloseThreadedTest, RefusingTargetGivesAFailedState)
{
    RefusingStream* refusing = new RefusingStream();
    Ptr<DataStream> target(refusing);
    JobHandleBase handle = MetaStream::CloseAndDetachStreamAndCopyAsync(Prepared(64, false, false), target, 0,
                                                                        eDataStreamPriority_Default, 0.0f);
    ASSERT_FALSE(handle.IsEmpty());
    EXPECT_EQ(Scheduler()->Wait(handle), eStreamJobState_Failed);
    EXPECT_GE(refusing->mWrites, 1);
    const DataStreamOp* result = static_cast<const DataStreamOp*>(Scheduler()->GetResult(handle));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->mProcessed, 0u);
}

TEST_F(MetaStreamAsyncCloseThreadedTest, StreamThatCannotBeStoredGivesAFailedState)
{
    // More classes than a stream can list: the close fails, nothing reaches the target.
    auto stream = std::make_unique<MetaStream>();
    stream->AttachForWrite(nullptr, MetaStreamParams());
    SerializedVersionInfo info;
    for (int i = 0; i < 1001; ++i)
    {
        info.mTypeSymbolCrc = static_cast<uint64_t>(i) + 1;
        stream->SerializeVersionInfo(&info);
    }
    Ptr<DataStream> target = NewMemoryStream();
    JobHandleBase handle =
        MetaStream::CloseAndDetachStreamAndCopyAsync(std::move(stream), target, 0, eDataStreamPriority_Default, 0.0f);
    EXPECT_EQ(Scheduler()->Wait(handle), eStreamJobState_Failed);
    EXPECT_EQ(Scheduler()->GetResult(handle), nullptr);
    EXPECT_EQ(target->GetSize(), 0u);
}

TEST_F(MetaStreamAsyncCloseThreadedTest, ClosedOrMissingStreamGivesAnAlreadyFinishedFailedJob)
{
    Ptr<DataStream> target = NewMemoryStream();
    auto closed = std::make_unique<MetaStream>();
    auto reading = std::make_unique<MetaStream>();
    ByteSource source(ClosedBytes(0, false));
    ASSERT_TRUE(reading->Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));

    std::unique_ptr<MetaStream> streams[3];
    streams[0] = std::move(closed);
    streams[1] = std::move(reading);
    for (std::unique_ptr<MetaStream>& stream : streams)
    {
        JobHandleBase handle = MetaStream::CloseAndDetachStreamAndCopyAsync(std::move(stream), target, 0,
                                                                            eDataStreamPriority_Default, 0.0f);
        ASSERT_FALSE(handle.IsEmpty());
        EXPECT_TRUE(Scheduler()->IsComplete(handle));
        EXPECT_EQ(Scheduler()->GetState(handle), eStreamJobState_Failed);
    }
    // A null target copies nothing either.
    JobHandleBase handle = MetaStream::CloseAndDetachStreamAndCopyAsync(Prepared(8, false, false), Ptr<DataStream>(), 0,
                                                                        eDataStreamPriority_Default, 0.0f);
    EXPECT_TRUE(Scheduler()->IsComplete(handle));
    EXPECT_EQ(Scheduler()->GetState(handle), eStreamJobState_Failed);
    EXPECT_EQ(target->GetSize(), 0u);
}
} // namespace
