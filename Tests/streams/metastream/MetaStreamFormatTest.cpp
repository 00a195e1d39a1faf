// The binary meta stream format: headers of every version, sections, blocks, intrinsic encodings,
// nested streams, limits and hand-made bad files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/jobs/JobScheduler.h"
#include "core/text/Symbol.h"
#include "streams/Blowfish.h"
#include "streams/DataStreamLegacyEncrypted.h"
#include "support/ConsoleCapture.h"
#include "support/MetaStreamTestSupport.h"

using namespace MetaStreamFormat;

namespace
{
class MetaStreamFormatThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSerialisation(); }
};

// Attaches a read stream over bytes; the source must outlive the stream.
bool AttachRead(MetaStream& stream, ByteSource& source)
{
    return stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams());
}

TEST_F(MetaStreamFormatThreadedTest, StreamWithoutObjectsIsTwentyBytes)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream stream;
    ASSERT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
    EXPECT_EQ(stream.Close(), 20u);
    const Bytes expected = ByteWriter().Raw("6VSM").U32(0).U32(0).U32(0).U32(0).mBytes;
    EXPECT_EQ(StreamBytes(target), expected);
}

TEST_F(MetaStreamFormatThreadedTest, OneSymbolRecordsSymbolClassAndDebugLength)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream stream;
    ASSERT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
    Symbol name("hello");
    stream.SerializeSymbol(&name);
    stream.Close();
    const Bytes bytes = StreamBytes(target);
    ASSERT_EQ(bytes.size(), 20u + 12 + 8 + 4);
    EXPECT_EQ(ReadU32(bytes, 4), 8u);  // default: the CRC
    EXPECT_EQ(ReadU32(bytes, 8), 4u);  // debug: one zero length
    EXPECT_EQ(ReadU32(bytes, 12), 0u); // async
    EXPECT_EQ(ReadU32(bytes, 16), 1u);
    MetaClassDescription* symbol = GetMetaClassDescription<Symbol>();
    EXPECT_EQ(ReadU64(bytes, 20), symbol->mHash);
    EXPECT_EQ(ReadU32(bytes, 28), GetSerializedVersionInfo(symbol)->mVersionCrc);
    EXPECT_EQ(ReadU64(bytes, 32), name.GetCRC());
    EXPECT_EQ(ReadU32(bytes, 40), 0u);

    // Read back: the debug section is dropped, the CRC alone is read.
    ByteSource source(bytes);
    MetaStream in;
    ASSERT_TRUE(AttachRead(in, source));
    EXPECT_FALSE(in.HasDebugSection());
    EXPECT_FALSE(in.HasAsyncSection());
    EXPECT_TRUE(in.GetStreamFlags() & eMetaStreamFlag_VersionsMatch);
    Symbol back;
    in.SerializeSymbol(&back);
    EXPECT_EQ(back, name);
    EXPECT_EQ(in.Close(), bytes.size() - 4); // the dropped debug section counts 0
}

TEST_F(MetaStreamFormatThreadedTest, WritingIsDeterministic)
{
    auto write = [] {
        Ptr<DataStream> target = NewMemoryStream();
        MetaStream stream;
        stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
        String text("abc");
        int32_t n = 5;
        Symbol s("x");
        stream.SerializeString(&text);
        stream.SerializeInt32(&n);
        stream.SerializeSymbol(&s);
        stream.Close();
        return StreamBytes(target);
    };
    EXPECT_EQ(write(), write());
}

TEST_F(MetaStreamFormatThreadedTest, EveryPlainMagicIsRead)
{
    // Each stream holds the int32 42 in its default section.
    const Bytes payload = ByteWriter().U32(42).mBytes;
    struct Case
    {
        const char* name;
        Bytes bytes;
        int32_t version;
    };
    const Case cases[] = {
        {"NIBM", ByteWriter().Raw("NIBM").U32(0).Append(payload).mBytes, 1},
        {"ERTM", ByteWriter().Raw("ERTM").U32(0).Append(payload).mBytes, 3},
        {"MOCM", ByteWriter().Raw("MOCM").U32(0xDEADBEEF).U32(0).Append(payload).mBytes, 3},
        // Version 4: debug and async sizes; the default section is what remains.
        {"4VSM", ByteWriter().Raw("4VSM").U32(0).U32(2).U32(0).Append(payload).U8(9).U8(9).mBytes, 4},
        {"5VSM", ByteWriter().Raw("5VSM").U32(4).U32(0).U32(0).U32(0).Append(payload).mBytes, 5},
        {"6VSM", MakeStream(payload), 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ByteSource source(c.bytes);
        MetaStream stream;
        ASSERT_TRUE(AttachRead(stream, source));
        EXPECT_EQ(stream.GetStreamVersion(), c.version);
        EXPECT_EQ(stream.GetSize(), 4u);
        int32_t value = 0;
        stream.SerializeInt32(&value);
        EXPECT_EQ(value, 42);
        if (c.version == 4)
        {
            EXPECT_TRUE(stream.HasAsyncSection());
            ASSERT_TRUE(stream.BeginAsyncSection());
            uint8_t a = 0, b = 0;
            stream.SerializeUInt8(&a);
            stream.SerializeUInt8(&b);
            EXPECT_EQ(a, 9);
            EXPECT_EQ(b, 9);
        }
    }
}

TEST_F(MetaStreamFormatThreadedTest, EveryEncipheredMagicIsRead)
{
    // Body after the magic: class count 0, then 64 int32 values i * 3 (long enough for whole
    // enciphered blocks of every version).
    ByteWriter body;
    body.U32(0);
    for (uint32_t i = 0; i < 64; ++i)
        body.U32(i * 3);
    struct Case
    {
        uint32_t magic;
        uint32_t version;
        bool extraWord;
    };
    const Case cases[] = {
        {kMagicSEBM, 1, false},     {kMagicLegacy2a, 2, false}, {kMagicLegacy2b, 2, false},
        {kMagicLegacy2c, 2, false}, {kMagicLegacy3, 3, false},  {kMagicLegacy3Ext, 3, true},
    };
    Ptr<Blowfish> cipher = Blowfish::GetGlobal();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.magic);
        uint32_t blockSize = 0, cipherEvery = 0, complementEvery = 0;
        ASSERT_TRUE(DataStreamLegacyEncrypted::GetScheme(c.version, blockSize, cipherEvery, complementEvery));
        Bytes encoded = body.mBytes;
        for (size_t at = 0; at + blockSize <= encoded.size(); at += blockSize)
            EncodeLegacyBlock(*cipher, c.version, at / blockSize, encoded.data() + at);
        ByteWriter file;
        file.U32(c.magic);
        if (c.extraWord)
            file.U32(0x12345678);
        file.Append(encoded);
        ByteSource source(file.mBytes);
        MetaStream stream;
        ASSERT_TRUE(AttachRead(stream, source));
        EXPECT_EQ(stream.GetStreamVersion(), static_cast<int32_t>(c.version));
        for (uint32_t i = 0; i < 64; ++i)
        {
            uint32_t value = 0;
            stream.SerializeUInt32(&value);
            ASSERT_EQ(value, i * 3);
        }
    }
}

TEST_F(MetaStreamFormatThreadedTest, OldStreamsKeepSymbolTextInTheDefaultSection)
{
    // Version 3: CRC, then the text length and text follow in the same section.
    const Bytes bytes = ByteWriter().Raw("ERTM").U32(0).U64(0x1234).U32(3).Raw("abc").U32(77).mBytes;
    ByteSource source(bytes);
    MetaStream stream;
    ASSERT_TRUE(AttachRead(stream, source));
    Symbol s;
    stream.SerializeSymbol(&s);
    int32_t after = 0;
    stream.SerializeInt32(&after);
    EXPECT_EQ(s.GetCRC(), 0x1234u);
    EXPECT_EQ(after, 77);
}

TEST_F(MetaStreamFormatThreadedTest, VersionOneRecordsNameTheirClass)
{
    MetaClassDescription* symbol = GetMetaClassDescription<Symbol>();
    const uint32_t crc = GetSerializedVersionInfo(symbol)->mVersionCrc;
    const Bytes bytes = ByteWriter().Raw("NIBM").U32(1).Text("Symbol").U32(crc).U64(5).U32(0).mBytes;
    ByteSource source(bytes);
    MetaStream stream;
    ASSERT_TRUE(AttachRead(stream, source));
    const MetaVersionInfo* record = stream.FindVersionInfo(symbol);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mVersionCrc, crc);
    EXPECT_TRUE(stream.GetStreamFlags() & eMetaStreamFlag_VersionsMatch);
}

// Old headers spell class names as a compiler printed them. Names up to 4096 characters are
// normalised; a longer one is an unknown class at once (a 1 MB name once stalled the reader).
TEST_F(MetaStreamFormatThreadedTest, VersionOneClassNamesAreNormalisedUpToALength)
{
    MetaClassDescription* symbol = GetMetaClassDescription<Symbol>();
    const uint32_t crc = GetSerializedVersionInfo(symbol)->mVersionCrc;
    auto padded = [](const std::string& front, size_t length) {
        return front + std::string(length - front.size(), ' ');
    };
    std::string repeated;
    while (repeated.size() < 1000000)
        repeated += "class ";
    const struct
    {
        const char* what;
        std::string name;
        bool found;
    } cases[] = {
        {"plain", "Symbol", true},
        {"class word", "class Symbol", true},
        {"words brought together by a dropped one", "strucclass t Symbol", true},
        {"struct and namespace", "struct std::Symbol", true},
        {"at the length limit", padded("class Symbol", 4096), true},
        {"past the length limit", padded("class Symbol", 4097), false},
        {"a megabyte of words", repeated + "Symbol", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Bytes bytes = ByteWriter().Raw("NIBM").U32(1).Text(c.name.c_str()).U32(crc).U32(0).mBytes;
        ByteSource source(bytes);
        MetaStream stream;
        ASSERT_TRUE(AttachRead(stream, source));
        const MetaVersionInfo* record = stream.FindVersionInfo(symbol);
        EXPECT_EQ(record != nullptr, c.found);
        EXPECT_EQ((stream.GetStreamFlags() & eMetaStreamFlag_VersionsMatch) != 0, c.found);
    }
}

// A compressed section may not claim more than its compression could give from its stored bytes
// (raw deflate: 1032 times). Here every chunk is a single byte; the windows are never inflated.
TEST_F(MetaStreamFormatThreadedTest, CompressedSectionsClaimNoMoreThanTheyCanHold)
{
    const struct
    {
        uint32_t window;
        uint32_t chunks;
        bool attaches;
    } cases[] = {{0x100, 1, true}, {0x4000, 2, true}, {0x10000, 2, false}, {0xFFFFF, 2000, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.window);
        ByteWriter container;
        const uint64_t header = 12 + 8ull * (c.chunks + 1);
        container.Raw("ZCVH").U32(c.window).U32(c.chunks);
        for (uint32_t i = 0; i <= c.chunks; ++i)
            container.U64(header + i);
        container.mBytes.resize(container.mBytes.size() + c.chunks, 0x03);
        const Bytes bytes = ByteWriter()
                                .Raw("6VSM")
                                .U32(static_cast<uint32_t>(container.mBytes.size()) | kCompressedBit)
                                .U32(0)
                                .U32(0)
                                .U32(0)
                                .Append(container.mBytes)
                                .mBytes;
        ByteSource source(bytes);
        MetaStream stream;
        EXPECT_EQ(AttachRead(stream, source), c.attaches);
    }
}

TEST_F(MetaStreamFormatThreadedTest, BadFilesFailCleanly)
{
    ByteWriter thousand;
    thousand.Raw("6VSM").U32(0).U32(0).U32(0).U32(1001);
    for (int i = 0; i < 1001; ++i)
        thousand.U64(static_cast<uint64_t>(i) + 1).U32(0);
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"three bytes", {'6', 'V', 'S'}},
        {"wrong magic", ByteWriter().Raw("7VSM").U32(0).U32(0).U32(0).U32(0).mBytes},
        {"truncated header", ByteWriter().Raw("6VSM").U32(0).U32(0).mBytes},
        {"truncated class table", ByteWriter().Raw("6VSM").U32(0).U32(0).U32(0).U32(2).U64(1).U32(0).mBytes},
        {"class count 1001", thousand.mBytes},
        {"class count with bit 31", ByteWriter().Raw("6VSM").U32(0).U32(0).U32(0).U32(0x80000001).mBytes},
        {"default past the end", ByteWriter().Raw("6VSM").U32(100).U32(0).U32(0).U32(0).U32(1).mBytes},
        {"async past the end", ByteWriter().Raw("6VSM").U32(0).U32(0).U32(0x7FFFFFFF).U32(0).mBytes},
        // In 32 bits these sizes wrap around to a small total.
        {"v5 sizes wrapping in 32 bits",
         ByteWriter().Raw("5VSM").U32(0x7FFFFFFF).U32(0x7FFFFFFF).U32(2).U32(0).U32(0).mBytes},
        {"v4 sizes wrapping in 32 bits",
         ByteWriter().Raw("4VSM").U32(0x7FFFFFF0).U32(0x7FFFFFF0).U32(0).U32(0).U32(0).mBytes},
        {"compressed section that is no container",
         ByteWriter().Raw("6VSM").U32(0x80000004).U32(0).U32(0).U32(0).U32(1234).mBytes},
        {"enciphered, truncated", ByteWriter().Raw("SEBM").U8(1).mBytes},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ByteSource source(c.bytes);
        MetaStream stream;
        EXPECT_FALSE(AttachRead(stream, source));
        int32_t value = 5;
        stream.SerializeInt32(&value); // nothing to read: the value stays
        EXPECT_EQ(value, 5);
        stream.Close();
        EXPECT_EQ(stream.GetMode(), eMetaStreamMode_Closed);
    }
}

TEST_F(MetaStreamFormatThreadedTest, RefusedFilesLogWhy)
{
    ByteWriter thousand;
    thousand.Raw("6VSM").U32(0).U32(0).U32(0).U32(1001);
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"three bytes", {'6', 'V', 'S'}, {"MetaStream: 3 bytes are too few for a header"}},
        {"wrong magic",
         ByteWriter().Raw("7VSM").U32(0).U32(0).U32(0).U32(0).mBytes,
         {"MetaStream: unknown magic 0x4d535637"}},
        {"class count 1001", thousand.mBytes, {"MetaStream: 1001 classes exceed the limit of 1000"}},
        {"async past the end",
         ByteWriter().Raw("6VSM").U32(0).U32(0).U32(0x7FFFFFFF).U32(0).mBytes,
         {"MetaStream: async section of 2147483647 bytes exceeds the stream"}},
        {"truncated class table",
         ByteWriter().Raw("6VSM").U32(0).U32(0).U32(0).U32(2).U64(1).U32(0).mBytes,
         {"MetaStream: type of class 1 cannot be read"}},
        {"compressed section that is no container",
         ByteWriter().Raw("6VSM").U32(0x80000004).U32(0).U32(0).U32(0).U32(1234).mBytes,
         {"MetaStream: compressed section 1 cannot be opened"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        ByteSource source(c.bytes);
        MetaStream stream;
        EXPECT_FALSE(AttachRead(stream, source));
        EXPECT_EQ(console.TextsOf("MetaStream"), c.lines);
        stream.Close();
    }
}

TEST_F(MetaStreamFormatThreadedTest, ClassCountOfOneThousandIsAccepted)
{
    std::vector<MetaVersionInfo> classes;
    for (int i = 0; i < 1000; ++i)
        classes.push_back({static_cast<uint64_t>(i) + 1, 0});
    ByteSource source(MakeStream({}, classes));
    MetaStream stream;
    EXPECT_TRUE(AttachRead(stream, source));
    EXPECT_FALSE(stream.GetStreamFlags() & eMetaStreamFlag_VersionsMatch); // undescribed classes
}

TEST_F(MetaStreamFormatThreadedTest, HeaderReportsShortfallOfPartialStreams)
{
    // Version 6 with an async section of 8 bytes: everything but the async section must be there.
    const Bytes full = ByteWriter().Raw("6VSM").U32(4).U32(0).U32(8).U32(0).U32(1).U64(2).mBytes;
    ByteSource source(full);
    MetaStream stream;
    MetaStream::SubStreamInfo level;
    uint64_t shortfall = 0;
    EXPECT_EQ(stream.ReadHeader(level, source.mStream, 0, full.size(), 16, &shortfall), 2);
    EXPECT_EQ(shortfall, full.size() - 8 - 16);
    EXPECT_EQ(stream.ReadHeader(level, source.mStream, 0, full.size(), full.size() - 8, &shortfall), 1);
    // Version 3 needs everything.
    const Bytes old = ByteWriter().Raw("ERTM").U32(0).U32(1).U32(2).mBytes;
    ByteSource oldSource(old);
    EXPECT_EQ(stream.ReadHeader(level, oldSource.mStream, 0, old.size(), 10, &shortfall), 2);
    EXPECT_EQ(shortfall, old.size() - 10);
}

// A source that counts the reads asked of it and refuses any of more than `largest` bytes.
class CountedSource : public DataStream
{
public:
    CountedSource(const Ptr<DataStream>& inner, uint32_t largest)
        : DataStream(inner->GetAddress()), mpInner(inner), mLargest(largest)
    {
    }
    bool ReadBlocking(DataStreamOp& op) override
    {
        ++mReads;
        if (op.mSize > mLargest)
        {
            op.mProcessed = 0;
            return false;
        }
        return mpInner->Read(op);
    }
    bool WriteBlocking(DataStreamOp& op) override
    {
        op.mProcessed = 0;
        return false;
    }
    void GetInfo(DataStreamInfo& info, uint32_t flags) override
    {
        if ((flags & DataStreamInfo::kWantSize) != 0)
            info.mSize = mpInner->GetSize();
    }
    Ptr<DataStream> mpInner;
    uint32_t mLargest;
    int mReads = 0;
};

TEST_F(MetaStreamFormatThreadedTest, HeaderWordsAreReadAheadAndReadExactlyWhereTheSourceRefuses)
{
    // Enough classes that their records span several windows of read-ahead.
    std::vector<MetaVersionInfo> classes;
    for (uint32_t i = 0; i < 60; ++i)
        classes.push_back({0x9E3779B97F4A7C15ull * (i + 1), 0x1000u + i});
    const Bytes bytes = MakeStream(ByteWriter().U32(7).mBytes, classes);
    // Five words before the records, two words a record.
    const int words = 5 + 2 * static_cast<int>(classes.size());
    const struct
    {
        uint32_t largest; // the largest read the source serves
        int mostReads;    // how many reads the header may take at most
    } cases[] = {
        {UINT32_MAX, 8}, // served: a read per window of 256 bytes, not a read per word
        {12, words + 1}, // only word-sized reads served: one refused window, then each word as asked
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.largest);
        ByteSource bytesSource(bytes);
        Ptr<CountedSource> source(new CountedSource(bytesSource.mStream, c.largest));
        MetaStream stream;
        MetaStream::SubStreamInfo level;
        ASSERT_EQ(stream.ReadHeader(level, Ptr<DataStream>(source.Get()), 0, bytes.size(), bytes.size(), nullptr), 1);
        ASSERT_EQ(level.mVersionInfo.mSize, static_cast<int32_t>(classes.size()));
        for (size_t i = 0; i < classes.size(); ++i)
        {
            EXPECT_EQ(level.mVersionInfo[static_cast<int32_t>(i)].mTypeSymbolCrc, classes[i].mTypeSymbolCrc) << i;
            EXPECT_EQ(level.mVersionInfo[static_cast<int32_t>(i)].mVersionCrc, classes[i].mVersionCrc) << i;
        }
        EXPECT_LE(source->mReads, c.mostReads);
        EXPECT_GT(source->mReads, 0);
    }
}

TEST_F(MetaStreamFormatThreadedTest, ReadsPastTheSectionEndLeaveValuesAlone)
{
    // The default section holds 2 bytes; the async section after it must never be read into.
    const Bytes bytes = ByteWriter().Raw("6VSM").U32(2).U32(0).U32(4).U32(0).U8(1).U8(2).U32(0xFFFFFFFF).mBytes;
    ByteSource source(bytes);
    MetaStream stream;
    ASSERT_TRUE(AttachRead(stream, source));
    int32_t value = 7;
    stream.SerializeInt32(&value); // takes the 2 bytes left, keeps its value
    EXPECT_EQ(value, 7);
    EXPECT_EQ(stream.GetPos(), 2u);
    uint16_t small = 0xAAAA;
    stream.SerializeUInt16(&small);
    EXPECT_EQ(small, 0xAAAA);
    String text("keep");
    EXPECT_FALSE(stream.SerializeString(&text));
    EXPECT_STREQ(text.c_str(), "keep");
    EXPECT_EQ(stream.GetPos(), 2u);
}

TEST_F(MetaStreamFormatThreadedTest, BooleansOfBothForms)
{
    struct Case
    {
        Bytes bytes;
        bool expected;
        uint64_t consumed;
    };
    const Case cases[] = {
        {{0x30}, false, 1},
        {{0x31}, true, 1},
        {{0x00, 0x00, 0x01, 0x00}, true, 4},
        {{0x00, 0x00, 0x00, 0x00}, false, 4},
    };
    for (const Case& c : cases)
    {
        ByteSource source(MakeStream(c.bytes));
        MetaStream stream;
        ASSERT_TRUE(AttachRead(stream, source));
        bool value = !c.expected;
        stream.SerializeBool(&value);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(stream.GetPos(), c.consumed);
    }
}

// A run of booleans longer than the read buffer, with a four-byte one placed at each offset across
// the buffer's end: every value and the position after it come out the same.
TEST_F(MetaStreamFormatThreadedTest, BooleansAcrossTheReadBufferEnd)
{
    for (uint32_t wideAt = kReadBufferSize - 4; wideAt <= kReadBufferSize; ++wideAt)
    {
        SCOPED_TRACE(wideAt);
        Bytes bytes;
        std::vector<bool> expected;
        for (uint32_t i = 0; i < wideAt; ++i)
        {
            expected.push_back(i % 3 == 0);
            bytes.push_back(expected.back() ? 0x31 : 0x30);
        }
        expected.push_back(true);
        bytes.insert(bytes.end(), {0x00, 0x01, 0x00, 0x00});
        for (uint32_t i = 0; i < 8; ++i)
        {
            expected.push_back(i % 2 == 1);
            bytes.push_back(expected.back() ? 0x31 : 0x30);
        }
        ByteSource source(MakeStream(bytes));
        MetaStream stream;
        ASSERT_TRUE(AttachRead(stream, source));
        for (size_t i = 0; i < expected.size(); ++i)
        {
            bool value = !expected[i];
            stream.SerializeBool(&value);
            ASSERT_EQ(value, expected[i]) << "boolean " << i;
        }
        EXPECT_EQ(stream.GetPos(), bytes.size());
        bool untouched = true;
        stream.SerializeBool(&untouched);
        EXPECT_TRUE(untouched);
        EXPECT_EQ(stream.GetPos(), bytes.size());
    }
}

TEST_F(MetaStreamFormatThreadedTest, BlocksCarryTheirSizeAndAreSkippedWhenLeft)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream out;
    out.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    out.BeginBlock();
    uint8_t content[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    out.SerializeBytes(content, 10);
    out.EndBlock();
    out.BeginBlock();
    int32_t inner = 3;
    out.SerializeInt32(&inner);
    out.EndBlock();
    int32_t tail = 99;
    out.SerializeInt32(&tail);
    out.Close();
    const Bytes section = DefaultSection(StreamBytes(target));
    ASSERT_EQ(section.size(), 14u + 8 + 4);
    EXPECT_EQ(ReadU32(section, 0), 14u);
    EXPECT_EQ(ReadU32(section, 14), 8u);

    ByteSource source(MakeStream(section));
    MetaStream in;
    ASSERT_TRUE(AttachRead(in, source));
    in.BeginBlock();
    uint8_t first = 0;
    in.SerializeUInt8(&first); // consume part only
    in.EndBlock();
    EXPECT_EQ(in.GetPos(), 14u);
    in.BeginBlock();
    int64_t tooMuch = 0;
    in.SerializeInt64(&tooMuch); // consume past the block
    in.EndBlock();
    EXPECT_EQ(in.GetPos(), 22u);
    int32_t value = 0;
    in.SerializeInt32(&value);
    EXPECT_EQ(value, 99);
}

TEST_F(MetaStreamFormatThreadedTest, SkipToEndOfBlockThenEndBlock)
{
    const Bytes section = ByteWriter().U32(12).U32(1).U32(2).U32(7).mBytes;
    ByteSource source(MakeStream(section));
    MetaStream in;
    ASSERT_TRUE(AttachRead(in, source));
    in.BeginBlock();
    in.SkipToEndOfCurrentBlock();
    EXPECT_EQ(in.GetPos(), 12u);
    in.EndBlock();
    EXPECT_EQ(in.GetPos(), 12u);
}

TEST_F(MetaStreamFormatThreadedTest, CorruptBlockSizesStayInsideTheSection)
{
    const uint32_t sizes[] = {0, 2, 0xFFFFFFFF, 0x7FFFFFFF};
    for (uint32_t size : sizes)
    {
        ByteSource source(MakeStream(ByteWriter().U32(size).U32(5).mBytes));
        MetaStream in;
        ASSERT_TRUE(AttachRead(in, source));
        in.BeginBlock();
        in.EndBlock();
        EXPECT_GE(in.GetPos(), 4u);
        EXPECT_LE(in.GetPos(), 8u);
    }
}

TEST_F(MetaStreamFormatThreadedTest, StringsEmptyAndOverlong)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream out;
    out.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    String empty;
    out.SerializeString(&empty);
    out.Close();
    EXPECT_EQ(DefaultSection(StreamBytes(target)), Bytes(4, 0));

    // A length far beyond the data: no allocation of that size, the String is unchanged.
    for (uint32_t length : {0xFFFFFFF0u, 6u})
    {
        ByteSource source(MakeStream(ByteWriter().U32(length).Raw("abcde").mBytes));
        MetaStream in;
        ASSERT_TRUE(AttachRead(in, source));
        String text("keep");
        EXPECT_FALSE(in.SerializeString(&text));
        EXPECT_STREQ(text.c_str(), "keep");
        EXPECT_EQ(in.GetPos(), in.GetSize());
    }
}

TEST_F(MetaStreamFormatThreadedTest, DebugSectionNesting)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream out;
    out.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    out.EndDebugSection(); // in the default section: nothing
    ASSERT_TRUE(out.BeginDebugSection());
    ASSERT_TRUE(out.BeginDebugSection());
    uint8_t byte = 1;
    out.SerializeUInt8(&byte);
    out.EndDebugSection();
    EXPECT_TRUE(out.HasDebugSection());
    out.SerializeUInt8(&byte); // still the debug section
    out.EndDebugSection();
    byte = 2;
    out.SerializeUInt8(&byte); // default section
    out.Close();
    const Bytes bytes = StreamBytes(target);
    EXPECT_EQ(ReadU32(bytes, 4), 1u);
    EXPECT_EQ(ReadU32(bytes, 8), 2u);
}

TEST_F(MetaStreamFormatThreadedTest, SetPosLimits)
{
    ByteSource source(MakeStream(Bytes(8, 1)));
    MetaStream in;
    ASSERT_TRUE(AttachRead(in, source));
    EXPECT_EQ(in.SetPos(100), 8u);

    Ptr<DataStream> target = NewMemoryStream();
    MetaStream out;
    out.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    EXPECT_EQ(out.SetPos(100), 100u);
    EXPECT_EQ(out.GetSize(), 100u);
}

TEST_F(MetaStreamFormatThreadedTest, NestedStreamIsCompleteAndSkippable)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream out;
    out.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    int32_t before = 11;
    out.SerializeInt32(&before);
    ASSERT_TRUE(out.BeginSubStream());
    Symbol inner("inner");
    out.SerializeSymbol(&inner);
    out.EndSubStream();
    int32_t after = 22;
    out.SerializeInt32(&after);
    out.Close();
    const Bytes bytes = StreamBytes(target);
    EXPECT_EQ(ReadU32(bytes, 16), 0u); // Symbol was written only inside the nested stream
    const Bytes section = DefaultSection(bytes);
    // 4 bytes, then a complete nested stream: header 32, default 8, debug 4.
    ASSERT_EQ(section.size(), 4u + 32 + 8 + 4 + 4);
    EXPECT_EQ(std::string(section.begin() + 4, section.begin() + 8), "6VSM");
    EXPECT_EQ(ReadU32(section, 4 + 16), 1u);

    ByteSource source(bytes);
    MetaStream in;
    ASSERT_TRUE(AttachRead(in, source));
    int32_t value = 0;
    in.SerializeInt32(&value);
    EXPECT_EQ(value, 11);
    ASSERT_TRUE(in.BeginSubStream());
    EXPECT_TRUE(in.HasDebugSection()); // nested debug sections stay readable
    Symbol back;
    in.SerializeSymbol(&back);
    EXPECT_EQ(back, inner);
    in.EndSubStream();
    EXPECT_EQ(in.GetPos(), 4u + 44);
    in.SerializeInt32(&value);
    EXPECT_EQ(value, 22);
}

TEST_F(MetaStreamFormatThreadedTest, NestedStreamSkippedWithoutReadingIt)
{
    // A nested stream of 100 bytes at position 40 leaves the enclosing position at 140.
    Bytes nested = ByteWriter().Raw("6VSM").U32(80).U32(0).U32(0).U32(0).mBytes;
    nested.resize(100, 0xAB);
    Bytes section(40, 0);
    section.insert(section.end(), nested.begin(), nested.end());
    section.resize(section.size() + 4, 0x01);
    ByteSource source(MakeStream(section));
    MetaStream in;
    ASSERT_TRUE(AttachRead(in, source));
    uint8_t probe[40];
    in.SerializeBytes(probe, 40);
    ASSERT_TRUE(in.BeginSubStream());
    uint8_t some = 0;
    in.SerializeUInt8(&some);
    EXPECT_EQ(some, 0xAB);
    in.EndSubStream();
    EXPECT_EQ(in.GetPos(), 140u);
}

TEST_F(MetaStreamFormatThreadedTest, WriterRefusesUnreadableStreams)
{
    // More classes than a reader accepts.
    {
        Ptr<DataStream> target = NewMemoryStream();
        MetaStream out;
        out.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
        SerializedVersionInfo info;
        for (int i = 0; i < 1001; ++i)
        {
            info.mTypeSymbolCrc = static_cast<uint64_t>(i) + 1;
            out.SerializeVersionInfo(&info);
        }
        EXPECT_EQ(out.Close(), 0u);
        EXPECT_EQ(target->GetSize(), 0u);
    }
    // A section of 2 GiB (its size only: nothing is allocated for it).
    {
        Ptr<DataStream> target = NewMemoryStream();
        MetaStream out;
        out.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
        out.SetPos(0x80000000ull);
        EXPECT_EQ(out.Close(), 0u);
        EXPECT_EQ(target->GetSize(), 0u);
    }
    // One class and a section just below the limit are still fine to describe.
    {
        Ptr<DataStream> target = NewMemoryStream();
        MetaStream out;
        out.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
        SerializedVersionInfo info;
        for (int i = 0; i < 1000; ++i)
        {
            info.mTypeSymbolCrc = static_cast<uint64_t>(i) + 1;
            out.SerializeVersionInfo(&info);
        }
        EXPECT_EQ(out.Close(), 20u + 12000);
    }
}

TEST_F(MetaStreamFormatThreadedTest, CloseAndDetachGivesTheSameBytesAsClose)
{
    auto fill = [](MetaStream& s) {
        String text("payload");
        Symbol sym("x");
        s.SerializeString(&text);
        s.SerializeSymbol(&sym);
    };
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream a;
    a.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    fill(a);
    a.Close();

    MetaStream b;
    ASSERT_TRUE(b.AttachForWrite(nullptr, MetaStreamParams()));
    fill(b);
    Ptr<DataStream> combined;
    b.CloseAndDetach(combined);
    ASSERT_TRUE(combined);
    EXPECT_EQ(StreamBytes(combined), StreamBytes(target));
    // The asynchronous close-and-copy is checked against Close in MetaStreamAsyncCloseTest.cpp.
}

TEST_F(MetaStreamFormatThreadedTest, CloseOnClosedStreamReturnsZero)
{
    MetaStream stream;
    EXPECT_EQ(stream.Close(), 0u);
    EXPECT_FALSE(stream.Attach(Ptr<DataStream>(), eMetaStreamMode_Read, MetaStreamParams()));
    EXPECT_FALSE(stream.Attach(NewMemoryStream(), eMetaStreamMode_Closed, MetaStreamParams()));
}

class MetaStreamCompressionThreadedTest : public MetaStreamFormatThreadedTest
{
protected:
    void SetUp() override
    {
        MetaStreamFormatThreadedTest::SetUp();
        ASSERT_TRUE(JobScheduler::Create(2));
    }
    void TearDown() override { JobScheduler::Destroy(); }

    static Bytes WriteSection(uint32_t size, bool compress)
    {
        Ptr<DataStream> target = NewMemoryStream();
        MetaStream out;
        MetaStreamParams params;
        params.mbCompress = compress;
        out.Attach(target, eMetaStreamMode_Write, params);
        Bytes data(size);
        for (uint32_t i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>((i / 64) & 0xFF);
        out.SerializeBytes(data.data(), size);
        out.Close();
        return StreamBytes(target);
    }
};

TEST_F(MetaStreamCompressionThreadedTest, SectionsAboveTheThresholdAreStoredCompressed)
{
    const Bytes atThreshold = WriteSection(0x8000, true);
    EXPECT_EQ(ReadU32(atThreshold, 4), 0x8000u);
    const Bytes uncompressed = WriteSection(0x8001, false);
    EXPECT_EQ(ReadU32(uncompressed, 4), 0x8001u);

    const Bytes compressed = WriteSection(0x8001, true);
    const uint32_t stored = ReadU32(compressed, 4);
    ASSERT_TRUE(stored & 0x80000000u);
    EXPECT_EQ(compressed.size(), 20u + (stored & 0x7FFFFFFF));
    EXPECT_EQ(std::string(compressed.begin() + 20, compressed.begin() + 24), "ZCVH");

    ByteSource source(compressed);
    MetaStream in;
    ASSERT_TRUE(in.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
    // Chunked containers hold whole windows: the section reads as its data plus zero padding.
    EXPECT_GE(in.GetSize(), 0x8001u);
    Bytes back(0x8001);
    EXPECT_EQ(in.ReadData(back.data(), 0x8001), 0x8001u);
    EXPECT_EQ(back, Bytes(uncompressed.begin() + 20, uncompressed.end()));
}

bool AnswerTrue(MetaStream*, const SerializedVersionMemberDesc*, void*)
{
    return true;
}
bool AnswerFalse(MetaStream*, const SerializedVersionMemberDesc*, void*)
{
    return false;
}

TEST_F(MetaStreamFormatThreadedTest, MemberHandlersMessagesAndUserValues)
{
    MetaStream stream;
    SerializedVersionMemberDesc member;
    EXPECT_FALSE(stream.CallMemberHandler(&member));
    stream.PushMemberHandler(&AnswerTrue, nullptr);
    stream.PushMemberHandler(&AnswerFalse, nullptr);
    EXPECT_FALSE(stream.CallMemberHandler(&member));
    stream.PopMemberHandler();
    EXPECT_TRUE(stream.CallMemberHandler(&member));

    stream.AddMessage(1, String("a warning"));
    EXPECT_FALSE(stream.ReportMessages());
    stream.AddMessage(1, String("a warning"));
    stream.AddMessage(0, String("an error"));
    EXPECT_TRUE(stream.ReportMessages());
    EXPECT_EQ(stream.GetMessageCount(), 0);

    EXPECT_EQ(stream.GetUserValue(), 0u);
    for (uint64_t i = 1; i <= 8; ++i)
        EXPECT_TRUE(stream.PushUserValue(i));
    EXPECT_FALSE(stream.PushUserValue(9)); // the stack holds 8
    EXPECT_EQ(stream.GetUserValue(), 8u);
    for (int i = 0; i < 10; ++i)
        stream.PopUserValue();
    EXPECT_EQ(stream.GetUserValue(), 0u);
}

TEST_F(MetaStreamFormatThreadedTest, SkipToolStringMemberConsumesOnlyThatName)
{
    ByteSource source(MakeStream(ByteWriter().Text("tool").U32(5).mBytes));
    MetaStream in;
    ASSERT_TRUE(AttachRead(in, source));
    SerializedVersionMemberDesc other;
    other.mName = "mOther";
    EXPECT_FALSE(MetaStream::SkipToolStringMember(&in, &other, nullptr));
    SerializedVersionMemberDesc tool;
    tool.mName = "mToolString";
    EXPECT_TRUE(MetaStream::SkipToolStringMember(&in, &tool, nullptr));
    int32_t value = 0;
    in.SerializeInt32(&value);
    EXPECT_EQ(value, 5);
}
} // namespace
