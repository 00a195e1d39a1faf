// The binary stream reads described objects on a path of its own (numbers, booleans, blocks, runs
// of numbers and objects of plain numbers taken from the read buffer, symbols from both sections'
// buffers). A stream derived from it takes the general path, member by member through the virtual
// operations: both must give the same objects, answers and positions, whole or cut short.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "MetaStreamTestTypes.h"
#include "core/text/Symbol.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
// Described by the default over one number: stored as its bytes.
struct ReadPathBits
{
    int32_t bits = 0;
};

// A number with its own serialiser whose stored form is not its memory: the negated value.
struct ReadPathNegated
{
    int32_t v = 0;
};

struct ReadPathMix
{
    int32_t a = 0; // a, b and c: a run of numbers stored and held back to back
    float b = 0.0f;
    uint64_t c = 0;
    bool d = false;
    ReadPathBits blockedBits;
    ReadPathBits bareBits;
    ReadPathNegated negated;
    Symbol name;
    String text;
    int16_t e = 0;
    double f = 0.0;
    bool g = false;
};

struct ReadPathSymbolThenNumber
{
    Symbol name;
    int32_t after = 0;
};

// Objects the default reads member by member that are not plain numbers, nested in a block and bare.
struct ReadPathMixes
{
    ReadPathMix blocked;
    ReadPathMix bare;
    int32_t after = 0;
};

// Completion of a member whose own members hold one that completes.
struct ReadPathHolder
{
    int32_t n = 0;
    TestCompletes inner;
};

// A class with nothing to read, and a number held with it as its base (an enum wrapper's shape:
// the number, then the base in a block of its own).
struct ReadPathEmpty
{
};

struct ReadPathWrapped : ReadPathEmpty
{
    int32_t mVal = 0;
};

struct ReadPathWrappers
{
    ReadPathWrapped blocked;
    ReadPathWrapped bare;
    ReadPathEmpty empty;
    int32_t after = 0;
};

// The general path: every operation virtual, each member bracketed.
class ReadPathDerivedStream : public MetaStream
{
public:
    void BeginObject(const char* pName, const void* pObject) override
    {
        ++mBrackets;
        MetaStream::BeginObject(pName, pObject);
    }
    int mBrackets = 0;
};
} // namespace

template <>
struct MetaTypeDescriber<ReadPathBits>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[1];
        BeginDescription<ReadPathBits>(d, "ReadPathBits");
        AddMemberRows(d, sMembers, {{"bits", offsetof(ReadPathBits, bits), &GetMetaClassDescription<int>}});
    }
};

template <>
struct MetaTypeDescriber<ReadPathNegated>
{
    static int32_t Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        auto* stream = static_cast<MetaStream*>(pUserData);
        int32_t stored = -static_cast<ReadPathNegated*>(pObj)->v;
        stream->SerializeInt32(&stored);
        static_cast<ReadPathNegated*>(pObj)->v = -stored;
        return eMetaOp_Succeed;
    }
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[1];
        static MetaOperationDescription sOps[1];
        BeginDescription<ReadPathNegated>(d, "ReadPathNegated", MetaClassDescription::eFlag_NoSizeBlock);
        AddMemberRows(d, sMembers, {{"v", offsetof(ReadPathNegated, v), &GetMetaClassDescription<int>}});
        AddOperationRows(d, sOps, {{eMetaOpId_Serialize, &Serialize, nullptr}});
    }
};

template <>
struct MetaTypeDescriber<ReadPathMix>
{
    static void Describe(MetaClassDescription* d)
    {
        using M = ReadPathMix;
        static MetaMemberDescription sMembers[12];
        BeginDescription<M>(d, "ReadPathMix");
        AddMemberRows(d, sMembers,
                      {{"a", offsetof(M, a), &GetMetaClassDescription<int>},
                       {"b", offsetof(M, b), &GetMetaClassDescription<float>},
                       {"c", offsetof(M, c), &GetMetaClassDescription<uint64_t>},
                       {"d", offsetof(M, d), &GetMetaClassDescription<bool>},
                       {"blockedBits", offsetof(M, blockedBits), &GetMetaClassDescription<ReadPathBits>},
                       {"bareBits", offsetof(M, bareBits), &GetMetaClassDescription<ReadPathBits>,
                        MetaMemberDescription::eFlag_NoSizeBlock},
                       {"negated", offsetof(M, negated), &GetMetaClassDescription<ReadPathNegated>},
                       {"name", offsetof(M, name), &GetMetaClassDescription<Symbol>},
                       {"text", offsetof(M, text), &GetMetaClassDescription<String>},
                       {"e", offsetof(M, e), &GetMetaClassDescription<short>},
                       {"f", offsetof(M, f), &GetMetaClassDescription<double>},
                       {"g", offsetof(M, g), &GetMetaClassDescription<bool>}});
    }
};

template <>
struct MetaTypeDescriber<ReadPathSymbolThenNumber>
{
    static void Describe(MetaClassDescription* d)
    {
        using M = ReadPathSymbolThenNumber;
        static MetaMemberDescription sMembers[2];
        BeginDescription<M>(d, "ReadPathSymbolThenNumber");
        AddMemberRows(d, sMembers,
                      {{"name", offsetof(M, name), &GetMetaClassDescription<Symbol>},
                       {"after", offsetof(M, after), &GetMetaClassDescription<int>}});
    }
};

template <>
struct MetaTypeDescriber<ReadPathMixes>
{
    static void Describe(MetaClassDescription* d)
    {
        using M = ReadPathMixes;
        static MetaMemberDescription sMembers[3];
        BeginDescription<M>(d, "ReadPathMixes");
        AddMemberRows(d, sMembers,
                      {{"blocked", offsetof(M, blocked), &GetMetaClassDescription<ReadPathMix>},
                       {"bare", offsetof(M, bare), &GetMetaClassDescription<ReadPathMix>,
                        MetaMemberDescription::eFlag_NoSizeBlock},
                       {"after", offsetof(M, after), &GetMetaClassDescription<int>}});
    }
};

template <>
struct MetaTypeDescriber<ReadPathHolder>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[2];
        BeginDescription<ReadPathHolder>(d, "ReadPathHolder");
        AddMemberRows(d, sMembers,
                      {{"n", offsetof(ReadPathHolder, n), &GetMetaClassDescription<int>},
                       {"inner", offsetof(ReadPathHolder, inner), &GetMetaClassDescription<TestCompletes>}});
    }
};

template <>
struct MetaTypeDescriber<ReadPathEmpty>
{
    static void Describe(MetaClassDescription* d) { BeginDescription<ReadPathEmpty>(d, "ReadPathEmpty"); }
};

template <>
struct MetaTypeDescriber<ReadPathWrapped>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[2];
        BeginDescription<ReadPathWrapped>(d, "ReadPathWrapped");
        AddMemberRows(d, sMembers,
                      {{"mVal", offsetof(ReadPathWrapped, mVal), &GetMetaClassDescription<int>},
                       {"Baseclass_ReadPathEmpty", 0, &GetMetaClassDescription<ReadPathEmpty>,
                        MetaMemberDescription::eFlag_BaseClass}});
    }
};

template <>
struct MetaTypeDescriber<ReadPathWrappers>
{
    static void Describe(MetaClassDescription* d)
    {
        using M = ReadPathWrappers;
        static MetaMemberDescription sMembers[4];
        BeginDescription<M>(d, "ReadPathWrappers");
        AddMemberRows(d, sMembers,
                      {{"blocked", offsetof(M, blocked), &GetMetaClassDescription<ReadPathWrapped>},
                       {"bare", offsetof(M, bare), &GetMetaClassDescription<ReadPathWrapped>,
                        MetaMemberDescription::eFlag_NoSizeBlock},
                       {"empty", offsetof(M, empty), &GetMetaClassDescription<ReadPathEmpty>},
                       {"after", offsetof(M, after), &GetMetaClassDescription<int>}});
    }
};

namespace
{
class BinaryReadPathTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSerialisation(); }
};

ReadPathMix FullMix()
{
    ReadPathMix m;
    m.a = -7;
    m.b = 2.5f;
    m.c = 0x1122334455667788ull;
    m.d = true;
    m.blockedBits.bits = 0x0BADF00D;
    m.bareBits.bits = 12345;
    m.negated.v = 41;
    m.name = Symbol("read_path_name");
    m.text = "some text";
    m.e = -300;
    m.f = 1.0 / 3.0;
    m.g = true;
    return m;
}

void ExpectSameMix(const ReadPathMix& x, const ReadPathMix& y)
{
    EXPECT_EQ(x.a, y.a);
    EXPECT_EQ(x.b, y.b);
    EXPECT_EQ(x.c, y.c);
    EXPECT_EQ(x.d, y.d);
    EXPECT_EQ(x.blockedBits.bits, y.blockedBits.bits);
    EXPECT_EQ(x.bareBits.bits, y.bareBits.bits);
    EXPECT_EQ(x.negated.v, y.negated.v);
    EXPECT_EQ(x.name.GetCRC(), y.name.GetCRC());
    EXPECT_STREQ(x.text.c_str(), y.text.c_str());
    EXPECT_EQ(x.e, y.e);
    EXPECT_EQ(x.f, y.f);
    EXPECT_EQ(x.g, y.g);
}

struct ReadOutcome
{
    int32_t mResult = -1;
    uint64_t mPos = 0;
    int mBrackets = 0;
};

// Reads bytes into object with a stream of the given kind (the binary stream or a derived one).
template <class Stream, class T>
ReadOutcome ReadWith(const Bytes& bytes, T& object)
{
    ByteSource source(bytes);
    Stream stream;
    ReadOutcome outcome;
    if (!stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()))
        return outcome;
    outcome.mResult = MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>());
    outcome.mPos = stream.GetPos();
    if constexpr (std::is_same_v<Stream, ReadPathDerivedStream>)
        outcome.mBrackets = stream.mBrackets;
    return outcome;
}

// The class table and sections of a written stream, to rebuild it with a shorter default section.
struct WrittenParts
{
    std::vector<MetaVersionInfo> mClasses;
    Bytes mDefault;
    Bytes mDebug;
};

WrittenParts SplitWritten(const Bytes& stream)
{
    WrittenParts parts;
    const uint32_t classes = ReadU32(stream, 16);
    for (uint32_t i = 0; i < classes; ++i)
        parts.mClasses.push_back({ReadU64(stream, 20 + 12 * i), ReadU32(stream, 28 + 12 * i)});
    parts.mDefault = DefaultSection(stream);
    const size_t debugAt = 20 + 12 * static_cast<size_t>(classes) + parts.mDefault.size();
    const uint32_t debugSize = ReadU32(stream, 8) & 0x7FFFFFFF;
    parts.mDebug.assign(stream.begin() + static_cast<long>(debugAt),
                        stream.begin() + static_cast<long>(debugAt + debugSize));
    return parts;
}

TEST_F(BinaryReadPathTest, BinaryAndDerivedStreamsReadTheSameObject)
{
    ReadPathMix written = FullMix();
    const Bytes bytes = WriteObject(written);
    ReadPathMix binary;
    ReadPathMix derived;
    const ReadOutcome b = ReadWith<MetaStream>(bytes, binary);
    const ReadOutcome d = ReadWith<ReadPathDerivedStream>(bytes, derived);
    EXPECT_EQ(b.mResult, eMetaOp_Succeed);
    EXPECT_EQ(d.mResult, eMetaOp_Succeed);
    EXPECT_EQ(b.mPos, d.mPos);
    ExpectSameMix(binary, written);
    ExpectSameMix(derived, written);
    // The derived stream is told of every member of the mix, and of each of the two objects stored
    // member-wise and its one member (the negated number has its own serialiser).
    EXPECT_EQ(d.mBrackets, 12 + 2 * 2);
}

// Reads every cut of the written object's default section (the whole one included) on both
// paths: the same answer, position and values (expectSame) each time.
template <class T>
void ExpectEveryCutReadsAlike(T& written, void (*expectSame)(const T&, const T&))
{
    const WrittenParts parts = SplitWritten(WriteObject(written));
    for (size_t cut = 0; cut <= parts.mDefault.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        const Bytes shorter(parts.mDefault.begin(), parts.mDefault.begin() + static_cast<long>(cut));
        const Bytes bytes = MakeStream(shorter, parts.mClasses, parts.mDebug);
        T binary;
        T derived;
        const ReadOutcome b = ReadWith<MetaStream>(bytes, binary);
        const ReadOutcome d = ReadWith<ReadPathDerivedStream>(bytes, derived);
        EXPECT_EQ(b.mResult, d.mResult);
        EXPECT_EQ(b.mPos, d.mPos);
        expectSame(binary, derived);
    }
}

// Every cut of the default section, through the middle of the run, of blocks, of the symbol and of
// the text: both paths give the same answer, position and values.
TEST_F(BinaryReadPathTest, CutSectionsReadTheSameOnBothPaths)
{
    ReadPathMix written = FullMix();
    ExpectEveryCutReadsAlike(written, &ExpectSameMix);
}

// Two symbols in a row, their texts' lengths (and texts) in the debug section: a stored text is
// skipped on both paths, whichever symbol has it, and where the debug section is dropped or absent
// the symbols are read from the default section alone.
TEST_F(BinaryReadPathTest, SymbolTextsAndMissingDebugSections)
{
    MetaClassDescription* d = GetMetaClassDescription<ReadPathSymbolThenNumber>();
    const std::vector<MetaVersionInfo> classes = {{d->mHash, GetSerializedVersionInfo(d)->mVersionCrc}};
    const uint64_t crc = Symbol("named").GetCRC();
    const Bytes section = ByteWriter().U64(crc).U32(1).U64(crc + 1).U32(2).mBytes;
    const Bytes debugs[] = {
        ByteWriter().U32(0).U32(5).Raw("named").mBytes,
        ByteWriter().U32(3).Raw("abc").U32(0).mBytes,
        ByteWriter().U32(0).U32(0).mBytes,
        Bytes(),
    };
    for (const Bytes& debug : debugs)
    {
        const Bytes bytes = MakeStream(section, classes, debug);
        auto readTwo = [&](MetaStream& stream) {
            ReadPathSymbolThenNumber first;
            ReadPathSymbolThenNumber second;
            EXPECT_EQ(MetaSerializeObject(&stream, &first, d), eMetaOp_Succeed);
            EXPECT_EQ(MetaSerializeObject(&stream, &second, d), eMetaOp_Succeed);
            EXPECT_EQ(first.name.GetCRC(), crc);
            EXPECT_EQ(first.after, 1);
            EXPECT_EQ(second.name.GetCRC(), crc + 1);
            EXPECT_EQ(second.after, 2);
            return eMetaOp_Succeed;
        };
        // A plain attach drops the debug section; a deferred one keeps it.
        for (const bool keepDebug : {false, true})
        {
            ByteSource source(bytes);
            auto attach = [&](MetaStream& stream) {
                uint64_t shortfall = 0;
                return keepDebug ? stream.AttachDeferred(source.mStream, source.mStream, shortfall)
                                 : stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams());
            };
            MetaStream binary;
            ASSERT_TRUE(attach(binary));
            EXPECT_EQ(binary.HasDebugSection(), keepDebug && !debug.empty());
            readTwo(binary);
            ReadPathDerivedStream derived;
            ASSERT_TRUE(attach(derived));
            readTwo(derived);
        }
    }
}

// An object of plain numbers is taken as bytes only while its class has its current layout: with
// another layout recorded for it, the stream's table refuses it as the default would.
TEST_F(BinaryReadPathTest, PlainObjectsFollowTheClassTable)
{
    ReadPathMix written = FullMix();
    WrittenParts parts = SplitWritten(WriteObject(written));
    MetaClassDescription* bits = GetMetaClassDescription<ReadPathBits>();
    bool found = false;
    for (MetaVersionInfo& c : parts.mClasses)
    {
        if (c.mTypeSymbolCrc == bits->mHash)
        {
            c.mVersionCrc ^= 1; // a layout no version file describes
            found = true;
        }
    }
    ASSERT_TRUE(found);
    const Bytes bytes = MakeStream(parts.mDefault, parts.mClasses, parts.mDebug);
    ReadPathMix binary;
    ReadPathMix derived;
    const ReadOutcome b = ReadWith<MetaStream>(bytes, binary);
    const ReadOutcome d = ReadWith<ReadPathDerivedStream>(bytes, derived);
    EXPECT_EQ(b.mResult, eMetaOp_Fail);
    EXPECT_EQ(b.mResult, d.mResult);
    EXPECT_EQ(b.mPos, d.mPos);
    ExpectSameMix(binary, derived);
    EXPECT_EQ(binary.blockedBits.bits, 0);
}

ReadPathMixes FullMixes()
{
    ReadPathMixes m;
    m.blocked = FullMix();
    m.bare = FullMix();
    m.bare.text = "other text";
    m.bare.name = Symbol("other_name");
    m.after = 99;
    return m;
}

void ExpectSameMixes(const ReadPathMixes& x, const ReadPathMixes& y)
{
    ExpectSameMix(x.blocked, y.blocked);
    ExpectSameMix(x.bare, y.bare);
    EXPECT_EQ(x.after, y.after);
}

// Nested objects with texts and symbols, whole and cut anywhere: both paths give the same answer,
// position and values, and the derived stream is told of each nested object and its members.
TEST_F(BinaryReadPathTest, NestedObjectsReadTheSameOnBothPaths)
{
    ReadPathMixes written = FullMixes();
    const Bytes bytes = WriteObject(written);
    ReadPathMixes binary;
    ReadPathMixes derived;
    EXPECT_EQ(ReadWith<MetaStream>(bytes, binary).mResult, eMetaOp_Succeed);
    EXPECT_EQ(ReadWith<ReadPathDerivedStream>(bytes, derived).mBrackets, 3 + 2 * (1 + 12 + 2 * 2));
    ExpectSameMixes(binary, written);
    ExpectSameMixes(derived, written);
    ExpectEveryCutReadsAlike(written, &ExpectSameMixes);
}

// Reads bytes into object with a stream of the given kind that starts at the given nesting, which
// the read must leave as it found it.
template <class Stream, class T>
ReadOutcome ReadNestedFrom(const Bytes& bytes, T& object, int32_t nesting)
{
    ByteSource source(bytes);
    Stream stream;
    ReadOutcome outcome;
    if (!stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()))
        return outcome;
    stream.mNesting = nesting;
    outcome.mResult = MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>());
    outcome.mPos = stream.GetPos();
    EXPECT_EQ(stream.mNesting, nesting);
    return outcome;
}

// Objects three levels down (the holder, a mix, its objects of plain numbers) read only while the
// stream may nest three levels deeper, on both paths alike.
TEST_F(BinaryReadPathTest, NestedObjectsStopAtTheNestingLimit)
{
    ReadPathMixes written = FullMixes();
    const Bytes bytes = WriteObject(written);
    for (const int32_t start : {MetaStream::kMaxNesting - 3, MetaStream::kMaxNesting - 2, MetaStream::kMaxNesting - 1})
    {
        SCOPED_TRACE(start);
        ReadPathMixes binary;
        ReadPathMixes derived;
        const ReadOutcome b = ReadNestedFrom<MetaStream>(bytes, binary, start);
        const ReadOutcome d = ReadNestedFrom<ReadPathDerivedStream>(bytes, derived, start);
        EXPECT_EQ(b.mResult, start == MetaStream::kMaxNesting - 3 ? eMetaOp_Succeed : eMetaOp_Fail);
        EXPECT_EQ(b.mResult, d.mResult);
        EXPECT_EQ(b.mPos, d.mPos);
        ExpectSameMixes(binary, derived);
    }
}

// Completion passes over members that can only answer 1, but reaches one nested two levels down.
TEST_F(BinaryReadPathTest, CompletionReachesNestedMembersThatComplete)
{
    MetaClassDescription* holder = GetMetaClassDescription<ReadPathHolder>();
    EXPECT_FALSE(IsSerializeCompleteTrivial(holder));
    EXPECT_TRUE(IsSerializeCompleteTrivial(GetMetaClassDescription<ReadPathMix>()));
    ReadPathHolder object;
    for (const int32_t v : {1, 2})
    {
        object.inner.counted.v = v;
        const int before = gCountedCompleteCalls;
        EXPECT_EQ(MetaOperation_SerializeCompleteDefault(&object, holder, nullptr, nullptr), v == 2 ? 2 : 1);
        EXPECT_EQ(gCountedCompleteCalls, before + 1);
    }
}

ReadPathWrappers FullWrappers()
{
    ReadPathWrappers w;
    w.blocked.mVal = -12;
    w.bare.mVal = 0x7EADBEEF;
    w.after = 55;
    return w;
}

void ExpectSameWrappers(const ReadPathWrappers& x, const ReadPathWrappers& y)
{
    EXPECT_EQ(x.blocked.mVal, y.blocked.mVal);
    EXPECT_EQ(x.bare.mVal, y.bare.mVal);
    EXPECT_EQ(x.after, y.after);
}

// Numbers with an empty base and objects with nothing to read, whole, cut anywhere and near the
// nesting limit: both paths give the same answer, position and values.
TEST_F(BinaryReadPathTest, WrappedNumbersAndEmptyObjectsReadTheSameOnBothPaths)
{
    ReadPathWrappers written = FullWrappers();
    const Bytes bytes = WriteObject(written);
    ReadPathWrappers binary;
    ReadPathWrappers derived;
    EXPECT_EQ(ReadWith<MetaStream>(bytes, binary).mResult, eMetaOp_Succeed);
    EXPECT_EQ(ReadWith<ReadPathDerivedStream>(bytes, derived).mResult, eMetaOp_Succeed);
    ExpectSameWrappers(binary, written);
    ExpectSameWrappers(derived, written);
    ExpectEveryCutReadsAlike(written, &ExpectSameWrappers);

    // The holder, a wrapper and its base are three levels: refused on both paths one level short.
    for (const int32_t start : {MetaStream::kMaxNesting - 3, MetaStream::kMaxNesting - 2})
    {
        SCOPED_TRACE(start);
        ReadPathWrappers nestedBinary;
        ReadPathWrappers nestedDerived;
        const ReadOutcome b = ReadNestedFrom<MetaStream>(bytes, nestedBinary, start);
        const ReadOutcome d = ReadNestedFrom<ReadPathDerivedStream>(bytes, nestedDerived, start);
        EXPECT_EQ(b.mResult, start == MetaStream::kMaxNesting - 3 ? eMetaOp_Succeed : eMetaOp_Fail);
        EXPECT_EQ(b.mResult, d.mResult);
        EXPECT_EQ(b.mPos, d.mPos);
        ExpectSameWrappers(nestedBinary, nestedDerived);
    }
}

// An empty base's block that holds more than its size word (outside data) is passed to its end,
// and one whose size word is below 4 ends right after it: the same on both paths.
TEST_F(BinaryReadPathTest, EmptyBlocksOfAnySizeReadTheSameOnBothPaths)
{
    ReadPathWrappers written = FullWrappers();
    const WrittenParts parts = SplitWritten(WriteObject(written));
    struct Case
    {
        uint32_t baseBlock;
        uint32_t extraBytes;
    };
    for (const Case c : {Case{4, 0}, Case{12, 8}, Case{2, 0}, Case{0, 0}})
    {
        SCOPED_TRACE(c.baseBlock);
        ByteWriter section;
        section.U32(12).U32(static_cast<uint32_t>(-12)).U32(4); // blocked wrapper: its block, value, empty base
        section.U32(0x7EADBEEF).U32(c.baseBlock);               // bare wrapper: value, its base's block
        for (uint32_t i = 0; i < c.extraBytes; ++i)
            section.U8(0xEE);
        section.U32(4).U32(55); // the empty object's block, then the last number
        const Bytes bytes = MakeStream(section.mBytes, parts.mClasses, parts.mDebug);
        ReadPathWrappers binary;
        ReadPathWrappers derived;
        const ReadOutcome b = ReadWith<MetaStream>(bytes, binary);
        const ReadOutcome d = ReadWith<ReadPathDerivedStream>(bytes, derived);
        EXPECT_EQ(b.mResult, eMetaOp_Succeed);
        EXPECT_EQ(b.mResult, d.mResult);
        EXPECT_EQ(b.mPos, d.mPos);
        ExpectSameWrappers(binary, written);
        ExpectSameWrappers(derived, written);
    }
}
} // namespace
