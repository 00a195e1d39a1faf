// Reading documents: round trips in both formats, conversions between the parsed value types,
// missing and misplaced members, the class table, malformed text and values from hostile data.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "JsonTestSupport.h"
#include "streams/MetaStream_JSONDocument.h"
#include "streams/MetaStream_JSONTextParser.h"

namespace
{
class JsonReadTest : public ::testing::Test
{
protected:
    void SetUp() override { StartJsonTests(); }
};

// Reads an object from a text; answers the serialise result (-1: attach failed).
template <class T>
int32_t ReadJson(const std::string& text, T& object, MetaStream_JSON* pStream = nullptr, int format = 1)
{
    ByteSource source(AsBytes(text));
    MetaStream_JSON local(format);
    MetaStream_JSON& stream = pStream ? *pStream : local;
    if (!stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()))
        return -1;
    return MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>());
}

bool HasMessage(const MetaStream& stream, const char* text)
{
    for (int32_t i = 0; i < stream.mMessages.mSize; ++i)
    {
        if (stream.mMessages[i].mText.Compare(String(text)) == 0)
            return true;
    }
    return false;
}

JsonAll MakeAll()
{
    JsonAll all;
    all.f = 1.5f;
    all.d = -0.25;
    all.b = true;
    all.s = "text with \"quotes\" and / slash";
    all.u = 0xFEDCBA9876543210ull;
    all.i64 = -5;
    all.i8 = -7;
    all.u16 = 65535;
    all.u32 = 0xFFFFFFF0u;
    all.sym = Symbol("some symbol");
    all.inner.x = 11;
    all.inner.label = "inner";
    all.names.Push(String("one"));
    all.names.Push(String("two"));
    JsonInner item;
    item.x = 1;
    item.label = "first";
    all.items.Push(item);
    item.x = 2;
    item.label = "second";
    all.items.Push(item);
    return all;
}

void ExpectSame(const JsonAll& a, const JsonAll& b)
{
    EXPECT_EQ(a.f, b.f);
    EXPECT_EQ(a.d, b.d);
    EXPECT_EQ(a.b, b.b);
    EXPECT_STREQ(a.s.c_str(), b.s.c_str());
    EXPECT_EQ(a.u, b.u);
    EXPECT_EQ(a.i64, b.i64);
    EXPECT_EQ(a.i8, b.i8);
    EXPECT_EQ(a.u16, b.u16);
    EXPECT_EQ(a.u32, b.u32);
    EXPECT_EQ(a.sym.GetCRC(), b.sym.GetCRC());
    EXPECT_EQ(a.inner.x, b.inner.x);
    EXPECT_STREQ(a.inner.label.c_str(), b.inner.label.c_str());
    ASSERT_EQ(a.names.mSize, b.names.mSize);
    for (int32_t i = 0; i < a.names.mSize; ++i)
        EXPECT_STREQ(a.names[i].c_str(), b.names[i].c_str());
    ASSERT_EQ(a.items.mSize, b.items.mSize);
    for (int32_t i = 0; i < a.items.mSize; ++i)
    {
        EXPECT_EQ(a.items[i].x, b.items[i].x);
        EXPECT_STREQ(a.items[i].label.c_str(), b.items[i].label.c_str());
    }
}

TEST_F(JsonReadTest, VersionedRoundTripRestoresEveryMemberAndConsumesTheTree)
{
    JsonAll all = MakeAll();
    const std::string text = WriteJson(all, MetaStream_JSON::eFormat_Versioned);
    JsonAll back;
    MetaStream_JSON stream(MetaStream_JSON::eFormat_Versioned);
    ASSERT_EQ(ReadJson(text, back, &stream), 1) << text;
    ExpectSame(all, back);
    EXPECT_EQ(stream.GetMessageCount(), 0);
    EXPECT_EQ(stream.GetDocument()->mRoot.mChildCount, 0);
    // The class table was read: the sample's class is in it.
    EXPECT_NE(stream.FindVersionInfo(GetMetaClassDescription<JsonAll>()), nullptr);
}

TEST_F(JsonReadTest, PlainRoundTripOfSingleValues)
{
    // The plain format keeps single values only: counts of arrays are left out, so arrays read empty.
    JsonAll all = MakeAll();
    const std::string text = WriteJson(all, MetaStream_JSON::eFormat_Plain);
    JsonAll back;
    MetaStream_JSON stream(MetaStream_JSON::eFormat_Plain);
    ASSERT_EQ(ReadJson(text, back, &stream, MetaStream_JSON::eFormat_Plain), 1) << text;
    EXPECT_EQ(back.f, all.f);
    EXPECT_EQ(back.u, all.u);
    EXPECT_EQ(back.u32, all.u32);
    EXPECT_STREQ(back.s.c_str(), all.s.c_str());
    EXPECT_EQ(back.inner.x, 11);
    EXPECT_EQ(back.names.mSize, 0);
    // Every class counts as current in the plain format.
    const MetaVersionInfo* row = stream.FindVersionInfo(GetMetaClassDescription<JsonAll>());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->mVersionCrc, GetSerializedVersionInfo(GetMetaClassDescription<JsonAll>())->mVersionCrc);
}

TEST_F(JsonReadTest, NonFiniteValuesRoundTrip)
{
    JsonAll all;
    all.f = -std::numeric_limits<float>::infinity();
    all.d = std::nan("");
    JsonAll back;
    ASSERT_EQ(ReadJson(WriteJson(all, 1), back), 1);
    EXPECT_TRUE(std::isinf(back.f) && back.f < 0);
    EXPECT_TRUE(std::isnan(back.d));
}

TEST_F(JsonReadTest, ScalarConversions)
{
    struct Case
    {
        const char* value;
        int32_t asInt;
        float asFloat;
        bool asBool;
    };
    const Case cases[] = {
        {"5", 5, 5.0f, true},   {"0", 0, 0.0f, false},     {"true", 1, 1.0f, true},    {"false", 0, 0.0f, false},
        {"2.7", 2, 2.7f, true}, {"-2.7", -2, -2.7f, true}, {"1e2", 100, 100.0f, true},
    };
    for (const Case& c : cases)
    {
        const std::string text = "{" + K("a") + ":" + c.value + "}";
        JsonInt i;
        JsonFloat f;
        JsonBool b;
        i.a = 77;
        EXPECT_EQ(ReadJson(text, i), 1) << c.value;
        EXPECT_EQ(ReadJson(text, f), 1) << c.value;
        EXPECT_EQ(ReadJson(text, b), 1) << c.value;
        EXPECT_EQ(i.a, c.asInt) << c.value;
        EXPECT_FLOAT_EQ(f.a, c.asFloat) << c.value;
        EXPECT_EQ(b.a, c.asBool) << c.value;
    }
}

TEST_F(JsonReadTest, AStringReadAsANumberLeavesTheDestination)
{
    JsonInt i;
    i.a = 77;
    MetaStream_JSON stream(1);
    ASSERT_EQ(ReadJson("{" + K("a") + ":\"12\"}", i, &stream), 1);
    EXPECT_EQ(i.a, 77);
    EXPECT_EQ(stream.GetPos(), 1u);
}

TEST_F(JsonReadTest, MissingAndMisshapenMembers)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool expectMessage;
    };
    const Case cases[] = {
        {"absent", "{" + K("other") + ":1}", false},
        {"null", "{" + K("a") + ":null}", false},
        {"object value", "{" + K("a") + ":{" + K("x") + ":1}}", true},
        {"empty document", "{}", false},
    };
    for (const Case& c : cases)
    {
        JsonInt i;
        i.a = 77;
        MetaStream_JSON stream(1);
        EXPECT_EQ(ReadJson(c.text, i, &stream), 1) << c.name;
        EXPECT_EQ(i.a, 77) << c.name;
        EXPECT_EQ(HasMessage(stream, MetaStream_JSON::kMissingDataMessage), c.expectMessage) << c.name;
    }
}

TEST_F(JsonReadTest, MembersOutOfOrderAreFoundByName)
{
    JsonSample sample;
    const std::string text = "{" + K("c") + ":{\"Stream Data\":[2]," + K("DCArray") + ":[3,4]}," + K("a") + ":9}";
    MetaStream_JSON stream(1);
    ASSERT_EQ(ReadJson(text, sample, &stream), 1);
    EXPECT_EQ(sample.a, 9);
    ASSERT_EQ(sample.c.mSize, 2);
    EXPECT_EQ(sample.c[1], 4);
    EXPECT_EQ(stream.GetDocument()->mRoot.mChildCount, 0);
}

// Inside an array element, opening the element's own key again stays on the element (as the writer
// does for an object reopened under the same name); any other name is a member the element lacks.
TEST_F(JsonReadTest, AnElementReopenedUnderItsOwnKeyStaysOnTheElement)
{
    const std::string text = "{" + K("arr") + ":[7]}";
    const struct
    {
        const char* mName;
        int32_t mExpected;
    } cases[] = {{"1", 7}, {"2", -1}};
    for (const auto& c : cases)
    {
        ByteSource source(AsBytes(text));
        MetaStream_JSON stream(1);
        ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
        stream.BeginObject("arr", nullptr);
        stream.SetObjectAsArrayType();
        const int token = stream.BeginAnonObject(nullptr);
        ASSERT_EQ(token, 1);
        stream.BeginObject(c.mName, nullptr);
        int32_t value = -1;
        stream.SerializeInt32(&value);
        stream.EndObject(c.mName);
        stream.EndAnonObject(token);
        stream.EndObject("arr");
        EXPECT_EQ(value, c.mExpected) << c.mName;
    }
}

// An array's bare values and its object elements keep their places among the elements, and each
// counts toward what the array still holds.
TEST_F(JsonReadTest, BareValuesAndObjectElementsOfAnArrayReadInTheirPlaces)
{
    const std::string text = "{" + K("arr") + ":[5,{" + K("x") + ":6},7,8]}";
    ByteSource source(AsBytes(text));
    MetaStream_JSON stream(1);
    ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
    stream.BeginObject("arr", nullptr);
    stream.SetObjectAsArrayType();
    EXPECT_TRUE(stream.CountFits(4, 1));
    EXPECT_FALSE(stream.CountFits(5, 1));
    int32_t values[4] = {-1, -1, -1, -1};
    for (int32_t i = 0; i < 4; ++i)
    {
        const int token = stream.BeginAnonObject(nullptr);
        EXPECT_EQ(token, i + 1);
        if (i == 1)
            stream.BeginObject("x", nullptr);
        stream.SerializeInt32(&values[i]);
        if (i == 1)
            stream.EndObject("x");
        stream.EndAnonObject(token);
        EXPECT_TRUE(stream.CountFits(3 - i, 1)) << i;
        EXPECT_FALSE(stream.CountFits(4 - i, 1)) << i;
    }
    stream.EndObject("arr");
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 6);
    EXPECT_EQ(values[2], 7);
    EXPECT_EQ(values[3], 8);
    EXPECT_EQ(stream.GetMessageCount(), 0);
}

// Arrays nested in arrays (and lists nested in a value list) close exactly what they opened: the
// members after them stay members of their object.
TEST_F(JsonReadTest, NestedArraysKeepTheMembersAfterThem)
{
    const std::string cases[] = {
        "{" + K("x") + ":[[1,2],[3]]," + K("a") + ":9}",
        "{" + K("x") + ":[[[]],[[4]],5]," + K("a") + ":9}",
        "{" + K("x") + ":{\"Stream Data\":[1,[2,[3]],4]," + K("y") + ":1}," + K("a") + ":9}",
    };
    for (const std::string& text : cases)
    {
        JsonInt i;
        EXPECT_EQ(ReadJson(text, i), 1) << text;
        EXPECT_EQ(i.a, 9) << text;
    }
}

// The elements of a nested array are the values of its own node.
TEST_F(JsonReadTest, ANestedArrayIsAnElementOfItsArray)
{
    JsonSample sample;
    const std::string text = "{" + K("c") + ":{\"Stream Data\":[3]," + K("DCArray") + ":[[1,2],4,[5]]}}";
    ASSERT_EQ(ReadJson(text, sample), 1);
    ASSERT_EQ(sample.c.mSize, 3);
    EXPECT_EQ(sample.c[0], 1);
    EXPECT_EQ(sample.c[1], 4);
    EXPECT_EQ(sample.c[2], 5);
}

TEST_F(JsonReadTest, VersionTableUnderLiteralOrHashedKey)
{
    const std::string row = "[{\"Stream Data\":[\"AAAAAAAAAAE=\",5]}]";
    for (const std::string& key : {std::string("\"_metaVersionInfo\""), K("_metaVersionInfo")})
    {
        const std::string text =
            "{" + key + ":{\"Stream Data\":[1]," + K("DCArray") + ":" + row + "}," + K("a") + ":4}";
        JsonInt i;
        MetaStream_JSON stream(MetaStream_JSON::eFormat_Plain);
        ASSERT_EQ(ReadJson(text, i, &stream, MetaStream_JSON::eFormat_Plain), 1) << key;
        EXPECT_EQ(i.a, 4);
        EXPECT_EQ(stream.GetFormat(), MetaStream_JSON::eFormat_Versioned);
        const MetaVersionInfo* info = stream.FindVersionInfoByCrc(1);
        ASSERT_NE(info, nullptr) << key;
        EXPECT_EQ(info->mVersionCrc, 5u);
    }
}

// A bare value among the rows is a (useless) row of its own: the rows after it are still read.
TEST_F(JsonReadTest, VersionTableRowsAfterABareValueAreRead)
{
    const std::string text = "{" + K("_metaVersionInfo") + ":{\"Stream Data\":[2]," + K("DCArray") +
                             ":[9,{\"Stream Data\":[\"AAAAAAAAAAE=\",5]}]}," + K("a") + ":4}";
    JsonInt i;
    MetaStream_JSON stream(MetaStream_JSON::eFormat_Versioned);
    ASSERT_EQ(ReadJson(text, i, &stream), 1);
    EXPECT_EQ(i.a, 4);
    const MetaVersionInfo* info = stream.FindVersionInfoByCrc(1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mVersionCrc, 5u);
}

TEST_F(JsonReadTest, MalformedTextFailsTheAttach)
{
    const char* const texts[] = {
        "",
        "{",
        "{\"1\":}",
        "{\"1\":5,}",
        "{\"1\":5} trailing",
        "[1,2",
        "{\"1\":2147483648}", // beyond 32-bit integers
        "{\"1\":\"unterminated}",
        "nul",
    };
    for (const char* text : texts)
    {
        JsonInt i;
        i.a = 77;
        MetaStream_JSON stream(1);
        EXPECT_EQ(ReadJson(text, i, &stream), -1) << text;
        EXPECT_EQ(i.a, 77) << text;
        EXPECT_FALSE(stream.IsRead()) << text;
        if (*text)
        {
            EXPECT_GE(stream.GetMessageCount(), 1) << text;
        }
    }
}

TEST_F(JsonReadTest, CommentsAreAllowed)
{
    JsonInt i;
    EXPECT_EQ(ReadJson("/* c */{" + K("a") + "://x\n6}", i), 1);
    EXPECT_EQ(i.a, 6);
}

TEST_F(JsonReadTest, DeepNestingIsRefused)
{
    std::string text;
    for (int n = 0; n < 100000; ++n)
        text += "[";
    JsonInt i;
    EXPECT_EQ(ReadJson(text, i), -1);
}

TEST_F(JsonReadTest, HugeArrayCountFromDataFailsWithoutReserving)
{
    JsonSample sample;
    const std::string text =
        "{" + K("a") + ":1," + K("c") + ":{\"Stream Data\":[2000000000]," + K("DCArray") + ":[1,2]}}";
    EXPECT_EQ(ReadJson(text, sample), 0);
    EXPECT_EQ(sample.c.mCapacity, 0);
}

TEST_F(JsonReadTest, RawDataIsBoundedByTheDestination)
{
    // 12 bytes of base64 text decode to 9 bytes; the destination holds 4.
    const std::string text = "{" + K("v") + ":\"QUJDREVGR0hJ\"}";
    ByteSource source(AsBytes(text));
    MetaStream_JSON stream(1);
    ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
    stream.BeginObject("v", nullptr);
    char guard[8] = {'x', 'x', 'x', 'x', 'G', 'G', 'G', 'G'};
    EXPECT_EQ(stream.ReadData(guard, 4), 4u);
    EXPECT_EQ(std::string(guard, 8), "ABCDGGGG");
    // Nothing left: an error, not a crash.
    EXPECT_EQ(stream.ReadData(guard, 4), 0u);
    EXPECT_TRUE(HasMessage(stream, MetaStream_JSON::kMissingDataMessage));
    stream.EndObject("v");
}

TEST_F(JsonReadTest, ReadDataStreamStopsWhenTheValuesRunOut)
{
    const std::string text = "{" + K("v") + ":{\"Stream Data\":[\"QUJD\",\"REVG\"]}}";
    struct Case
    {
        uint64_t size;
        bool expectStream;
    };
    for (const Case c : {Case{6, true}, Case{5, true}, Case{7, false}, Case{uint64_t{1} << 40, false}})
    {
        ByteSource source(AsBytes(text));
        MetaStream_JSON stream(1);
        ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
        stream.BeginObject("v", nullptr);
        Ptr<DataStream> data;
        stream.ReadDataStream(data, c.size);
        EXPECT_EQ(static_cast<bool>(data), c.expectStream) << c.size;
        if (data)
        {
            const Bytes bytes = StreamBytes(data);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("ABCDEF").substr(0, c.size));
        }
        stream.EndObject("v");
    }
}

TEST_F(JsonReadTest, ReadDataStreamZeroFillsWhatTheValuesDoNotHold)
{
    // "QQ==" decodes to one byte although four characters could hold three.
    const std::string text = "{" + K("v") + ":\"QQ==\"}";
    ByteSource source(AsBytes(text));
    MetaStream_JSON stream(1);
    ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
    stream.BeginObject("v", nullptr);
    Ptr<DataStream> data;
    stream.ReadDataStream(data, 3);
    ASSERT_TRUE(data);
    EXPECT_EQ(StreamBytes(data), (Bytes{'A', 0, 0}));
    EXPECT_TRUE(HasMessage(stream, MetaStream_JSON::kMissingDataMessage));
    stream.EndObject("v");
}

TEST_F(JsonReadTest, AnObjectMissingEverythingKeepsItsValues)
{
    JsonAll all = MakeAll();
    const JsonAll before = MakeAll();
    MetaStream_JSON stream(1);
    ASSERT_EQ(ReadJson("{\"1\":[]}", all, &stream), 1);
    ExpectSame(before, all);
    EXPECT_EQ(stream.GetMessageCount(), 0);
}

TEST_F(JsonReadTest, ShortBase64ForA64BitValueKeepsTheDestination)
{
    const std::string text = "{" + K("v") + ":\"QUJD\"}";
    ByteSource source(AsBytes(text));
    MetaStream_JSON stream(1);
    ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
    stream.BeginObject("v", nullptr);
    uint64_t v = 123;
    stream.SerializeUInt64(&v);
    EXPECT_EQ(v, 123u);
    EXPECT_GE(stream.GetMessageCount(), 1);
    stream.EndObject("v");
}

TEST_F(JsonReadTest, StreamsReadOnSeveralThreadsAtOnce)
{
    JsonAll all = MakeAll();
    const std::string text = WriteJson(all, MetaStream_JSON::eFormat_Versioned);
    constexpr int kThreads = 4;
    int ok[kThreads] = {};
    std::thread threads[kThreads];
    for (int t = 0; t < kThreads; ++t)
    {
        threads[t] = std::thread([&, t] {
            for (int n = 0; n < 50; ++n)
            {
                JsonAll back;
                if (ReadJson(text, back) == 1 && back.items.mSize == 2 && back.items[1].x == 2)
                    ++ok[t];
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(ok[t], 50);
}
// Every proper prefix of a written document (a transfer cut short) is refused whole.
TEST_F(JsonReadTest, EveryTruncationOfADocumentIsRefused)
{
    JsonAll all = MakeAll();
    const std::string text = WriteJson(all, MetaStream_JSON::eFormat_Versioned);
    for (size_t length = 0; length < text.size(); ++length)
    {
        JsonAll back;
        MetaStream_JSON stream(MetaStream_JSON::eFormat_Versioned);
        EXPECT_EQ(ReadJson(text.substr(0, length), back, &stream), -1) << length;
        EXPECT_FALSE(stream.IsRead()) << length;
    }
}

// Empty strings, empty arrays and an element with nothing but empty members come back as written.
TEST_F(JsonReadTest, EmptyContainersRoundTrip)
{
    JsonAll all;
    all.items.AddDefault();
    const std::string text = WriteJson(all, MetaStream_JSON::eFormat_Versioned);
    JsonAll back;
    back.s = "stale";
    ASSERT_EQ(ReadJson(text, back), 1) << text;
    EXPECT_TRUE(back.s.empty()) << text;
    EXPECT_EQ(back.names.mSize, 0) << text;
    ASSERT_EQ(back.items.mSize, 1) << text;
    EXPECT_TRUE(back.items[0].label.empty()) << text;
    EXPECT_EQ(back.items[0].x, 0) << text;
}

// Nesting up to the parser's limit is read; one level more is refused.
TEST_F(JsonReadTest, NestingAtTheLimitIsAccepted)
{
    for (int32_t depth : {JSONTextParser::kMaxDepth - 1, JSONTextParser::kMaxDepth})
    {
        // The outer object is one level; the arrays make the rest.
        const std::string text = "{" + K("a") + ":" + std::string(static_cast<size_t>(depth), '[') +
                                 std::string(static_cast<size_t>(depth), ']') + "}";
        JsonInt i;
        const bool accepted = ReadJson(text, i) != -1;
        EXPECT_EQ(accepted, depth < JSONTextParser::kMaxDepth) << depth;
    }
}
} // namespace
