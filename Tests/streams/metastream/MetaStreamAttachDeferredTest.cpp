// Deferred read attach: the header and the default and debug sections come from the first bytes of
// a stream (head), the async section from the whole stream (full); a head that is too short is
// reported as a shortfall.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/jobs/JobScheduler.h"
#include "core/text/Symbol.h"
#include "core/thread/EventPool.h"
#include "core/thread/ThreadContext.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
constexpr uint32_t kDefaultValues = 64;

class MetaStreamAttachDeferredThreadedTest : public SerialisationWithJobsTest
{
protected:
    static uint8_t AsyncByte(uint32_t i) { return static_cast<uint8_t>((i / 97) ^ (i % 13)); }

    // A stream of kDefaultValues uint32 values and one Symbol in the default section (so the
    // debug section holds its length) and asyncSize bytes in the async section.
    static Bytes WriteStream(uint32_t asyncSize, bool compress)
    {
        Ptr<DataStream> target = NewMemoryStream();
        MetaStream out;
        MetaStreamParams params;
        params.mbCompress = compress;
        EXPECT_TRUE(out.Attach(target, eMetaStreamMode_Write, params));
        for (uint32_t i = 0; i < kDefaultValues; ++i)
        {
            uint32_t value = i * 3 + 1;
            out.SerializeUInt32(&value);
        }
        Symbol name("deferred");
        out.SerializeSymbol(&name);
        EXPECT_TRUE(out.BeginAsyncSection());
        Bytes async(asyncSize);
        for (uint32_t i = 0; i < asyncSize; ++i)
            async[i] = AsyncByte(i);
        out.SerializeBytes(async.data(), asyncSize);
        out.EndAsyncSection();
        EXPECT_GT(out.Close(), 0u);
        return StreamBytes(target);
    }

    // The bytes a reader needs before the async section can be read (the header rule).
    static uint64_t Needed(const Bytes& stream)
    {
        const uint32_t async = ReadU32(stream, 12);
        const uint64_t size = async & 0x7FFFFFFFu;
        uint64_t needed = stream.size() - size;
        if (async & 0x80000000u)
            needed += 8 * (size / 4096);
        return std::min<uint64_t>(needed, stream.size());
    }

    // The async section's readable size when the whole stream is attached (a compressed section
    // reads as whole windows).
    static uint64_t AsyncSizeOfAttach(const Bytes& bytes)
    {
        ByteSource source(bytes);
        MetaStream whole;
        if (!whole.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()) || !whole.BeginAsyncSection())
            return 0;
        return whole.GetSize();
    }

    // Reads back the default values, the Symbol and the async bytes.
    static void ExpectContent(MetaStream& in, uint32_t asyncSize, uint64_t asyncSectionSize)
    {
        for (uint32_t i = 0; i < kDefaultValues; ++i)
        {
            uint32_t value = 0;
            in.SerializeUInt32(&value);
            ASSERT_EQ(value, i * 3 + 1) << i;
        }
        Symbol name;
        in.SerializeSymbol(&name);
        EXPECT_EQ(name, Symbol("deferred"));
        ASSERT_TRUE(in.BeginAsyncSection());
        EXPECT_EQ(in.GetSize(), asyncSectionSize);
        EXPECT_GE(asyncSectionSize, asyncSize);
        Bytes async(asyncSize);
        EXPECT_EQ(in.ReadData(async.data(), asyncSize), asyncSize);
        for (uint32_t i = 0; i < asyncSize; ++i)
            ASSERT_EQ(async[i], AsyncByte(i)) << i;
        in.EndAsyncSection();
    }
};

TEST_F(MetaStreamAttachDeferredThreadedTest, ShortHeadReportsTheShortfallAndLeavesSectionsUnset)
{
    struct Case
    {
        uint32_t asyncSize;
        bool compress;
    };
    for (const Case c : {Case{100, false}, Case{0x12000, true}})
    {
        SCOPED_TRACE(c.compress);
        const Bytes bytes = WriteStream(c.asyncSize, c.compress);
        ASSERT_EQ((ReadU32(bytes, 12) & 0x80000000u) != 0, c.compress);
        const uint64_t needed = Needed(bytes);
        for (const uint64_t missing : {uint64_t{1}, uint64_t{37}})
        {
            const Bytes headBytes(bytes.begin(), bytes.begin() + static_cast<long>(needed - missing));
            ByteSource head(headBytes);
            ByteSource full(bytes);
            MetaStream in;
            uint64_t shortfall = 0;
            EXPECT_FALSE(in.AttachDeferred(head.mStream, full.mStream, shortfall));
            EXPECT_EQ(shortfall, missing);
            const MetaStream::SubStreamInfo* level = in.GetCurrentLevel();
            ASSERT_NE(level, nullptr);
            for (int i = MetaStream::eSection_Default; i < MetaStream::eSection_Count; ++i)
                EXPECT_FALSE(level->mSection[i].mpStream) << i;
            EXPECT_EQ(in.Close(), 0u);
            EXPECT_EQ(in.GetMode(), eMetaStreamMode_Closed);
        }
    }
}

TEST_F(MetaStreamAttachDeferredThreadedTest, BadHeaderFailsWithoutShortfall)
{
    Bytes bytes = WriteStream(16, false);
    bytes[0] = 'X';
    ByteSource head(bytes);
    ByteSource full(bytes);
    MetaStream in;
    uint64_t shortfall = 99;
    EXPECT_FALSE(in.AttachDeferred(head.mStream, full.mStream, shortfall));
    EXPECT_EQ(shortfall, 0u);
    in.Close();

    Ptr<DataStream> none;
    EXPECT_FALSE(in.AttachDeferred(none, full.mStream, shortfall));
    EXPECT_FALSE(in.AttachDeferred(head.mStream, none, shortfall));
}

TEST_F(MetaStreamAttachDeferredThreadedTest, DefaultSectionComesFromHeadAndAsyncSectionFromFull)
{
    struct Case
    {
        uint32_t asyncSize;
        bool compress;
    };
    for (const Case c : {Case{300, false}, Case{0x12345, true}})
    {
        SCOPED_TRACE(c.compress);
        const Bytes bytes = WriteStream(c.asyncSize, c.compress);
        ASSERT_EQ((ReadU32(bytes, 12) & 0x80000000u) != 0, c.compress);
        const uint64_t needed = Needed(bytes);
        const Bytes headBytes(bytes.begin(), bytes.begin() + static_cast<long>(needed));

        // The whole stream with its default and debug sections spoilt: what the reader gets right
        // there can only come from head.
        Bytes fullBytes = bytes;
        const size_t header = 20 + 12 * static_cast<size_t>(ReadU32(bytes, 16));
        const size_t beforeAsync = header + (ReadU32(bytes, 4) & 0x7FFFFFFFu) + (ReadU32(bytes, 8) & 0x7FFFFFFFu);
        std::fill(fullBytes.begin() + static_cast<long>(header), fullBytes.begin() + static_cast<long>(beforeAsync),
                  0xEE);
        // A compressed async section's leading bytes (its container header and chunk table) that
        // head holds are spoilt in full as well: they must be read from head.
        if (c.compress)
            std::fill(fullBytes.begin() + static_cast<long>(beforeAsync), fullBytes.begin() + static_cast<long>(needed),
                      0xEE);

        ByteSource head(headBytes);
        ByteSource full(fullBytes);
        MetaStream in;
        uint64_t shortfall = 99;
        ASSERT_TRUE(in.AttachDeferred(head.mStream, full.mStream, shortfall));
        EXPECT_EQ(shortfall, 0u);
        EXPECT_EQ(in.GetMode(), eMetaStreamMode_Read);
        EXPECT_EQ(in.GetStreamVersion(), 6);
        EXPECT_TRUE(in.HasAsyncSection());
        // Unlike a whole-stream attach, the debug section stays readable.
        EXPECT_TRUE(in.HasDebugSection());
        ExpectContent(in, c.asyncSize, AsyncSizeOfAttach(bytes));
        EXPECT_GT(in.Close(), 0u);
    }
}

TEST_F(MetaStreamAttachDeferredThreadedTest, HeadHoldingTheWholeStreamReadsLikeAttach)
{
    const Bytes bytes = WriteStream(40, false);
    ByteSource head(bytes);
    ByteSource full(bytes);
    MetaStream in;
    uint64_t shortfall = 0;
    ASSERT_TRUE(in.AttachDeferred(head.mStream, full.mStream, shortfall));
    ExpectContent(in, 40, 40);
}
} // namespace
