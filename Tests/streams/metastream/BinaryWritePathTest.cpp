// The binary stream writes described objects on a path of its own (numbers, booleans, blocks and
// runs of numbers put straight into the write buffer, symbols into both sections' buffers, array
// elements without brackets). A stream derived from it takes the general path through the virtual
// operations: both must write the same bytes, whatever falls on the edges of the buffers.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "core/text/Symbol.h"
#include "meta/MetaDescriptionTables.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
// A name in a block and a number after it: the shape of a list entry naming a file.
struct WritePathEntry
{
    Symbol name;
    uint32_t last = 0;
};

// A number with its own serialiser whose stored form is not its memory: the value plus one.
struct WritePathShifted
{
    int32_t v = 0;
};

struct WritePathInner
{
    int16_t a = 0;
    bool b = false;
    String text;
};

struct WritePathMix
{
    int32_t a = 0; // a, b and c: a run of numbers stored and held back to back
    float b = 0.0f;
    uint64_t c = 0;
    bool d = false;
    WritePathInner blocked;
    WritePathInner bare;
    WritePathShifted shifted;
    Symbol name;
    String text;
    DCArray<WritePathEntry> entries;
    double f = 0.0;
    bool g = false;
};

// The general path: every operation virtual, each member and element bracketed.
class WritePathDerivedStream : public MetaStream
{
public:
    int BeginAnonObject(const void* pObject) override
    {
        ++mElements;
        return MetaStream::BeginAnonObject(pObject);
    }
    int mElements = 0;
};
} // namespace

template <>
struct MetaTypeDescriber<WritePathEntry>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[2];
        BeginDescription<WritePathEntry>(d, "WritePathEntry");
        AddMemberRows(d, sMembers,
                      {{"name", offsetof(WritePathEntry, name), &GetMetaClassDescription<Symbol>},
                       {"last", offsetof(WritePathEntry, last), &GetMetaClassDescription<uint32_t>}});
    }
};

template <>
struct MetaTypeDescriber<WritePathShifted>
{
    static int32_t Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        auto* stream = static_cast<MetaStream*>(pUserData);
        int32_t stored = static_cast<WritePathShifted*>(pObj)->v + 1;
        stream->SerializeInt32(&stored);
        static_cast<WritePathShifted*>(pObj)->v = stored - 1;
        return eMetaOp_Succeed;
    }
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[1];
        static MetaOperationDescription sOps[1];
        BeginDescription<WritePathShifted>(d, "WritePathShifted", MetaClassDescription::eFlag_NoSizeBlock);
        AddMemberRows(d, sMembers, {{"v", offsetof(WritePathShifted, v), &GetMetaClassDescription<int>}});
        AddOperationRows(d, sOps, {{eMetaOpId_Serialize, &Serialize, nullptr}});
    }
};

template <>
struct MetaTypeDescriber<WritePathInner>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[3];
        BeginDescription<WritePathInner>(d, "WritePathInner");
        AddMemberRows(d, sMembers,
                      {{"a", offsetof(WritePathInner, a), &GetMetaClassDescription<short>},
                       {"b", offsetof(WritePathInner, b), &GetMetaClassDescription<bool>},
                       {"text", offsetof(WritePathInner, text), &GetMetaClassDescription<String>}});
    }
};

template <>
struct MetaTypeDescriber<WritePathMix>
{
    static void Describe(MetaClassDescription* d)
    {
        using M = WritePathMix;
        static MetaMemberDescription sMembers[12];
        BeginDescription<M>(d, "WritePathMix");
        AddMemberRows(d, sMembers,
                      {{"a", offsetof(M, a), &GetMetaClassDescription<int>},
                       {"b", offsetof(M, b), &GetMetaClassDescription<float>},
                       {"c", offsetof(M, c), &GetMetaClassDescription<uint64_t>},
                       {"d", offsetof(M, d), &GetMetaClassDescription<bool>},
                       {"blocked", offsetof(M, blocked), &GetMetaClassDescription<WritePathInner>},
                       {"bare", offsetof(M, bare), &GetMetaClassDescription<WritePathInner>,
                        MetaMemberDescription::eFlag_NoSizeBlock},
                       {"shifted", offsetof(M, shifted), &GetMetaClassDescription<WritePathShifted>},
                       {"name", offsetof(M, name), &GetMetaClassDescription<Symbol>},
                       {"text", offsetof(M, text), &GetMetaClassDescription<String>},
                       {"entries", offsetof(M, entries), &GetMetaClassDescription<DCArray<WritePathEntry>>},
                       {"f", offsetof(M, f), &GetMetaClassDescription<double>},
                       {"g", offsetof(M, g), &GetMetaClassDescription<bool>}});
    }
};

namespace
{
class BinaryWritePathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        RegisterContainerSerialize<DCArray<WritePathEntry>>();
    }
};

WritePathMix MakeMix(int32_t entryCount, size_t textLength)
{
    WritePathMix m;
    m.a = -7;
    m.b = 2.5f;
    m.c = 0x1122334455667788ull;
    m.d = true;
    m.blocked.a = -300;
    m.blocked.b = true;
    m.blocked.text = String(std::string(textLength, 'x').c_str());
    m.bare.a = 12;
    m.bare.text = "bare";
    m.shifted.v = 41;
    m.name = Symbol("write_path_name");
    m.text = String(std::string(textLength / 2 + 1, 'y').c_str());
    for (int32_t i = 0; i < entryCount; ++i)
        m.entries.Push(WritePathEntry{Symbol(("entry_" + std::to_string(i)).c_str()), static_cast<uint32_t>(7 * i)});
    m.f = 1.0 / 3.0;
    m.g = false;
    return m;
}

// Writes the object with a stream of the given kind; withoutDebug drops the debug section first.
template <class Stream, class T>
Bytes WriteWith(T& object, bool withoutDebug, int32_t* pResult, int* pElements = nullptr)
{
    Ptr<DataStream> target = NewMemoryStream();
    Stream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    if (withoutDebug)
        stream.DisableDebugSection();
    *pResult = MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>());
    if constexpr (std::is_same_v<Stream, WritePathDerivedStream>)
        *pElements = stream.mElements;
    stream.Close();
    return StreamBytes(target);
}

// Small and large objects: blocks whose size field is still buffered and blocks that outgrow the
// buffer, symbols whose debug section buffer is full, texts longer than a buffer, a stream without
// its debug section.
TEST_F(BinaryWritePathTest, BinaryAndDerivedStreamsWriteTheSameBytes)
{
    struct Case
    {
        const char* mpName;
        int32_t mEntries;
        size_t mTextLength;
        bool mWithoutDebug;
    };
    const Case cases[] = {
        {"empty array, short texts", 0, 3, false},
        {"one entry", 1, 0, false},
        {"entries over several buffers", 300, 10, false},
        {"blocks outgrowing the buffer", 5, 1500, false},
        {"everything long", 1000, 700, false},
        {"no debug section", 200, 600, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        WritePathMix mix = MakeMix(c.mEntries, c.mTextLength);
        int32_t binaryResult = -1;
        int32_t derivedResult = -1;
        int elements = 0;
        const Bytes binary = WriteWith<MetaStream>(mix, c.mWithoutDebug, &binaryResult);
        const Bytes derived = WriteWith<WritePathDerivedStream>(mix, c.mWithoutDebug, &derivedResult, &elements);
        EXPECT_EQ(binaryResult, eMetaOp_Succeed);
        EXPECT_EQ(derivedResult, eMetaOp_Succeed);
        // The derived stream is told of the unnamed top object, and per entry of the array's element
        // bracket and of the default's bracket around an unnamed object.
        EXPECT_EQ(elements, 1 + 2 * c.mEntries);
        ASSERT_FALSE(binary.empty());
        EXPECT_EQ(binary, derived);

        // And the bytes read back as the object.
        WritePathMix back;
        ASSERT_EQ(ReadObject(binary, back), eMetaOp_Succeed);
        EXPECT_EQ(back.c, mix.c);
        EXPECT_EQ(back.d, mix.d);
        EXPECT_EQ(back.blocked.text, mix.blocked.text);
        EXPECT_EQ(back.bare.a, mix.bare.a);
        EXPECT_EQ(back.shifted.v, mix.shifted.v);
        EXPECT_EQ(back.text, mix.text);
        ASSERT_EQ(back.entries.mSize, mix.entries.mSize);
        for (int32_t i = 0; i < back.entries.mSize; ++i)
        {
            EXPECT_EQ(back.entries[i].name, mix.entries[i].name);
            EXPECT_EQ(back.entries[i].last, mix.entries[i].last);
        }
        EXPECT_EQ(back.f, mix.f);
    }
}

// The entry list by hand: the count, then per entry the name's checksum (a symbol is stored without
// a block) and the number; per name a zero text length in the debug section.
TEST_F(BinaryWritePathTest, EntryListIsItsHandBuiltBytes)
{
    DCArray<WritePathEntry> entries;
    for (uint32_t i = 0; i < 60; ++i)
        entries.Push(WritePathEntry{Symbol(("file_" + std::to_string(i)).c_str()), 100 + i});
    int32_t result = -1;
    const Bytes stream = WriteObject(entries, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    ByteWriter expected;
    expected.U32(60);
    for (uint32_t i = 0; i < 60; ++i)
        expected.U64(Symbol(("file_" + std::to_string(i)).c_str()).GetCRC()).U32(100 + i);
    EXPECT_EQ(DefaultSection(stream), expected.mBytes);
    const uint32_t debugSize = ReadU32(stream, 8);
    EXPECT_EQ(debugSize, 60u * 4u);
    const size_t debugAt = stream.size() - debugSize;
    EXPECT_EQ(Bytes(stream.begin() + static_cast<long>(debugAt), stream.end()), Bytes(60 * 4, 0));
}
} // namespace
