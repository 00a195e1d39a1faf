#include "StreamTestSupport.h"
#include "core/text/Symbol.h"
#include "streams/DataStreamAppendStream.h"
#include "streams/DataStreamSubStream.h"
#include "streams/MemoryStreams.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

Ptr<DataStream> BufferOver(std::vector<uint8_t>& bytes, const char* name = "buffer")
{
    return CreateNamedBufferStream(Symbol(name), bytes.data(), bytes.size());
}

// A source of any size that produces no bytes of its own; it records the largest request.
class HugeSource : public DataStream
{
public:
    HugeSource(uint64_t size)
        : DataStream(ResourceAddress(Symbol("huge"), ResourceAddress::eScheme_Memory)), mSize(size)
    {
    }
    bool ReadBlocking(DataStreamOp& op) override
    {
        mLargest = std::max<uint64_t>(mLargest, op.mSize);
        const uint64_t left = op.mOffset < mSize ? mSize - op.mOffset : 0;
        op.mProcessed = static_cast<uint32_t>(std::min<uint64_t>(op.mSize, left));
        return true;
    }
    bool WriteBlocking(DataStreamOp&) override { return false; }
    void GetInfo(DataStreamInfo& info, uint32_t) override { info.mSize = mSize; }
    uint64_t mSize;
    uint64_t mLargest = 0;
};

// Accepts every write and counts the bytes.
class CountingSink : public DataStream
{
public:
    CountingSink() : DataStream(ResourceAddress(Symbol("sink"), ResourceAddress::eScheme_Memory)) {}
    bool ReadBlocking(DataStreamOp& op) override
    {
        op.mProcessed = 0;
        return true;
    }
    bool WriteBlocking(DataStreamOp& op) override
    {
        mBytes += op.mSize;
        mFinalWrites += op.mbFinal ? 1 : 0;
        op.mProcessed = op.mSize;
        return true;
    }
    void GetInfo(DataStreamInfo& info, uint32_t) override { info.mSize = mBytes; }
    uint64_t mBytes = 0;
    int mFinalWrites = 0;
};

} // namespace

TEST(DataStreamThreaded, SubStreamOfOwnAddressAndWholeRangeIsTheSameStream)
{
    std::vector<uint8_t> bytes = PatternBytes(100);
    Ptr<DataStream> stream = BufferOver(bytes);
    Ptr<DataStream> parent = CreateNamedMemoryStream(Symbol("mem"), nullptr);
    Ptr<DataStream> subOfMemory = parent->CreateSubStream(0, 0);
    EXPECT_EQ(subOfMemory.Get(), parent.Get());
    EXPECT_EQ(stream->CreateSubStream(0, 0).Get(), stream.Get());
}

TEST(DataStreamThreaded, NestedSubStreamsStayInsideTheOuterRange)
{
    std::vector<uint8_t> bytes = PatternBytes(100);
    Ptr<DataStream> memory = CreateNamedMemoryStream(Symbol("m"), nullptr);
    uint32_t n = 0;
    ASSERT_TRUE(WriteAt(memory, 0, bytes.data(), 100, &n));

    Ptr<DataStream> outer = memory->CreateSubStream(10, 20); // bytes 10..29
    ASSERT_NE(dynamic_cast<DataStreamSubStream*>(outer.Get()), nullptr);
    EXPECT_EQ(outer->GetSize(), 20u);

    struct Case
    {
        uint64_t offset, size, expectStart, expectSize;
    } cases[] = {
        {5, 0, 15, 15},                  // the rest of the outer range
        {5, 100, 15, 15},                // never past the outer end
        {5, 4, 15, 4},    {20, 0, 0, 0}, // at the outer end: empty
        {25, 3, 0, 0},                   // past it: empty
    };
    for (const Case& c : cases)
    {
        Ptr<DataStream> inner = outer->CreateSubStream(c.offset, c.size);
        ASSERT_TRUE(inner);
        EXPECT_EQ(inner->GetSize(), c.expectSize) << c.offset << "," << c.size;
        std::vector<uint8_t> out = ReadAll(inner);
        ASSERT_EQ(out.size(), c.expectSize);
        if (c.expectSize != 0)
        {
            EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + c.expectStart));
        }
    }

    uint8_t buffer[8];
    EXPECT_TRUE(ReadAt(outer, 20, buffer, 8, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(ReadAt(outer, 18, buffer, 8, &n));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(buffer[0], bytes[28]);
}

TEST(DataStreamThreaded, CopyToStreamWithSizeZeroCopiesEverythingAndStopsAtTheEnd)
{
    std::vector<uint8_t> bytes = PatternBytes(300000);
    Ptr<DataStream> source = BufferOver(bytes);
    Ptr<DataStream> dest = CreateNamedMemoryStream(Symbol("d"), nullptr);
    EXPECT_EQ(source->CopyToStream(dest, 0, 0, 0), bytes.size());
    EXPECT_EQ(ReadAll(dest), bytes);

    Ptr<DataStream> dest2 = CreateNamedMemoryStream(Symbol("d2"), nullptr);
    EXPECT_EQ(source->CopyToStream(dest2, 5, 1000, 10000000), bytes.size() - 1000);
    EXPECT_EQ(dest2->GetSize(), bytes.size() - 1000 + 5);
}

TEST(DataStreamThreaded, CopiesOfFourGibibytesOrMoreGoInPieces)
{
    const uint64_t size = (uint64_t(1) << 32) + 4096;
    Ptr<DataStream> source(new HugeSource(size));
    CountingSink* sinkObject = new CountingSink();
    Ptr<DataStream> sink(sinkObject);
    DataStreamCopyOp op;
    op.mpDest = sink;
    op.mSize = size;
    op.mbFinal = true;
    ASSERT_TRUE(source->Copy(op));
    EXPECT_EQ(op.mCopied, size);
    EXPECT_EQ(sinkObject->mBytes, size);
    EXPECT_EQ(sinkObject->mFinalWrites, 1);
    EXPECT_LE(static_cast<HugeSource*>(source.Get())->mLargest, 0x80000u);
}

TEST(DataStreamThreaded, AppendingAnAppendStreamGivesAFlatList)
{
    std::vector<uint8_t> a = PatternBytes(10, 1), b = PatternBytes(20, 2), c = PatternBytes(30, 3);
    Ptr<DataStream> sa = BufferOver(a, "a"), sb = BufferOver(b, "b"), sc = BufferOver(c, "c");
    Ptr<DataStream> ab = sa->Append(sb);
    Ptr<DataStream> cab = sc->Append(ab);
    auto* append = dynamic_cast<DataStreamAppendStream*>(cab.Get());
    ASSERT_NE(append, nullptr);
    ASSERT_EQ(append->mParts.GetSize(), 3);
    EXPECT_EQ(append->mParts[0].Get(), sc.Get());
    EXPECT_EQ(append->mParts[1].Get(), sa.Get());
    EXPECT_EQ(append->mParts[2].Get(), sb.Get());
    EXPECT_EQ(dynamic_cast<DataStreamAppendStream*>(ab.Get())->mParts.GetSize(), 2); // unchanged

    DataStreamInfo info;
    cab->GetInfo(info, DataStreamInfo::kWantSize);
    EXPECT_EQ(info.mSize, 60u);
    EXPECT_EQ(info.mKind, DataStreamInfo::kKindAppend);
    EXPECT_EQ(info.mInnerKind, DataStreamInfo::kKindMemory);
}

TEST(DataStreamThreaded, AppendStreamReadsAcrossPartsAndRefusesWrites)
{
    std::vector<uint8_t> a = PatternBytes(10, 1), b = PatternBytes(20, 2);
    Ptr<DataStream> ab = BufferOver(a, "a")->Append(BufferOver(b, "b"));
    uint8_t out[12];
    uint32_t n = 0;
    ASSERT_TRUE(ReadAt(ab, 5, out, 12, &n));
    EXPECT_EQ(n, 12u);
    EXPECT_TRUE(std::equal(a.begin() + 5, a.end(), out));
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 7, out + 5));

    ASSERT_TRUE(ReadAt(ab, 25, out, 12, &n)); // runs off the end
    EXPECT_EQ(n, 5u);

    Ptr<DataStream> dest = CreateNamedMemoryStream(Symbol("dest"), nullptr);
    EXPECT_EQ(ab->CopyToStream(dest, 0, 3, 0), 27u); // the whole size asked, cut at the end
    std::vector<uint8_t> joined(a);
    joined.insert(joined.end(), b.begin(), b.end());
    EXPECT_TRUE(std::equal(joined.begin() + 3, joined.end(), ReadAll(dest).begin()));

    EXPECT_FALSE(WriteAt(ab, 0, out, 4, &n));
}

TEST(DataStreamThreaded, ReleasingTheLastReferenceEmptiesWeakPointers)
{
    Ptr<DataStream> stream = CreateNamedMemoryStream(Symbol("w"), nullptr);
    WeakPtr<DataStream> weak(stream.Get());
    EXPECT_EQ(weak.Get(), stream.Get());
    Ptr<DataStream> second = stream;
    stream = second; // self-assignment through another pointer keeps it alive
    second = nullptr;
    EXPECT_NE(weak.Get(), nullptr);
    stream = nullptr;
    EXPECT_EQ(weak.Get(), nullptr);
}

TEST(DataStreamThreaded, BaseTruncateIsRefused)
{
    std::vector<uint8_t> bytes = PatternBytes(10);
    EXPECT_FALSE(BufferOver(bytes)->Truncate(0));
}
