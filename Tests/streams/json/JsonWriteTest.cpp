// Writing documents: the exact text of small documents in both formats, value formats, positions,
// documents larger than the first print buffer, and non-finite numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <openssl/evp.h>
#include <rapidjson/document.h>

#include "JsonTestSupport.h"
#include "streams/MetaStream_JSONDocument.h"

namespace
{
class JsonWriteTest : public ::testing::Test
{
protected:
    void SetUp() override { StartJsonTests(); }
};

// Reference base64 of the 8 big-endian bytes of a value.
std::string Base64Of(uint64_t v)
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(v >> (56 - 8 * i));
    unsigned char out[16] = {};
    const int n = EVP_EncodeBlock(out, bytes, 8);
    std::string text(reinterpret_cast<char*>(out), static_cast<size_t>(n));
    // '/' is escaped in JSON strings.
    std::string escaped;
    for (char c : text)
        escaped += c == '/' ? std::string("\\/") : std::string(1, c);
    return escaped;
}

bool IsValidJson(const std::string& text)
{
    rapidjson::Document d;
    d.Parse(text.c_str(), text.size());
    return !d.HasParseError();
}

TEST_F(JsonWriteTest, PlainDocumentOfSample)
{
    JsonSample sample;
    sample.a = 5;
    sample.c.Push(1);
    sample.c.Push(2);
    uint64_t closed = 0;
    const std::string text = WriteJson(sample, MetaStream_JSON::eFormat_Plain, &closed);
    EXPECT_EQ(text, "{" + K("a") + ":5," + K("c") + ":{" + K("DCArray") + ":[1,2]}}");
    EXPECT_EQ(closed, text.size());
}

TEST_F(JsonWriteTest, VersionedDocumentOfSampleStartsWithTheClassTable)
{
    JsonSample sample;
    sample.a = 5;
    sample.c.Push(1);
    sample.c.Push(2);
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream_JSON stream(MetaStream_JSON::eFormat_Versioned);
    ASSERT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
    ASSERT_EQ(MetaSerializeObject(&stream, &sample, GetMetaClassDescription<JsonSample>()), 1);
    const DCArray<MetaVersionInfo> table = stream.GetDocument()->mVersionInfo;
    ASSERT_GE(table.mSize, 1);
    stream.Close();

    std::string rows;
    for (int32_t i = 0; i < table.mSize; ++i)
    {
        if (i)
            rows += ",";
        rows += "{\"Stream Data\":[\"" + Base64Of(table[i].mTypeSymbolCrc) + "\"," +
                std::to_string(static_cast<int32_t>(table[i].mVersionCrc)) + "]}";
    }
    const std::string expected = "{" + K("_metaVersionInfo") + ":{\"Stream Data\":[" + std::to_string(table.mSize) +
                                 "]," + K("DCArray") + ":[" + rows + "]}," + K("a") + ":5," + K("c") +
                                 ":{\"Stream Data\":[2]," + K("DCArray") + ":[1,2]}}";
    EXPECT_EQ(AsText(StreamBytes(target)), expected);
}

TEST_F(JsonWriteTest, EmptyArrayInPlainFormat)
{
    JsonSample sample;
    sample.a = -3;
    EXPECT_EQ(WriteJson(sample, MetaStream_JSON::eFormat_Plain),
              "{" + K("a") + ":-3," + K("c") + ":{" + K("DCArray") + ":[]}}");
}

// One value written at the top level of a stream, through the stream's own operations.
template <class F>
std::string WriteOne(F&& write)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream_JSON stream(MetaStream_JSON::eFormat_Plain);
    EXPECT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
    stream.BeginObject("v", nullptr);
    write(stream);
    stream.EndObject("v");
    stream.Close();
    const std::string text = AsText(StreamBytes(target));
    const std::string prefix = "{" + K("v") + ":";
    EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
    return text.size() > prefix.size() ? text.substr(prefix.size(), text.size() - prefix.size() - 1) : text;
}

TEST_F(JsonWriteTest, ValueFormats)
{
    struct Case
    {
        const char* name;
        std::string (*write)();
        std::string expected;
    };
    const Case cases[] = {
        {"uint64 1",
         [] {
             return WriteOne([](MetaStream& s) {
                 uint64_t v = 1;
                 s.SerializeUInt64(&v);
             });
         },
         "\"AAAAAAAAAAE=\""},
        {"int32",
         [] {
             return WriteOne([](MetaStream& s) {
                 int32_t v = -17;
                 s.SerializeInt32(&v);
             });
         },
         "-17"},
        {"uint32 above int32",
         [] {
             return WriteOne([](MetaStream& s) {
                 uint32_t v = 0x80000000u;
                 s.SerializeUInt32(&v);
             });
         },
         "-2147483648"},
        {"uint8",
         [] {
             return WriteOne([](MetaStream& s) {
                 uint8_t v = 200;
                 s.SerializeUInt8(&v);
             });
         },
         "200"},
        {"float %g",
         [] {
             return WriteOne([](MetaStream& s) {
                 float v = 0.1f;
                 s.SerializeFloat(&v);
             });
         },
         "0.1"},
        {"double %g",
         [] {
             return WriteOne([](MetaStream& s) {
                 double v = 1234567.0;
                 s.SerializeDouble(&v);
             });
         },
         "1.23457e+06"},
        {"bool",
         [] {
             return WriteOne([](MetaStream& s) {
                 bool v = true;
                 s.SerializeBool(&v);
             });
         },
         "true"},
        {"string escaping",
         [] {
             return WriteOne([](MetaStream& s) {
                 String v("a\"b\\c/d\n\x01");
                 s.SerializeString(&v);
             });
         },
         "\"a\\\"b\\\\c\\/d\\n\\u0001\""},
        {"raw bytes", [] { return WriteOne([](MetaStream& s) { s.WriteData("abc", 3); }); }, "\"YWJj\""},
        {"raw bytes empty", [] { return WriteOne([](MetaStream& s) { s.WriteData("", 0); }); }, "\"\""},
        {"NaN",
         [] {
             return WriteOne([](MetaStream& s) {
                 double v = std::nan("");
                 s.SerializeDouble(&v);
             });
         },
         "\"NaN\""},
        {"-inf",
         [] {
             return WriteOne([](MetaStream& s) {
                 float v = -std::numeric_limits<float>::infinity();
                 s.SerializeFloat(&v);
             });
         },
         "\"-Infinity\""},
        {"symbol",
         [] {
             return WriteOne([](MetaStream& s) {
                 Symbol v(uint64_t{0x0102030405060708ull});
                 s.SerializeSymbol(&v);
             });
         },
         "\"AQIDBAUGBwg=\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.write(), c.expected) << c.name;
}

TEST_F(JsonWriteTest, NonFiniteNumbersGiveValidJson)
{
    JsonAll all;
    all.f = std::numeric_limits<float>::infinity();
    all.d = std::nan("");
    for (int format : {1, 2})
    {
        const std::string text = WriteJson(all, format);
        EXPECT_TRUE(IsValidJson(text)) << text;
    }
}

TEST_F(JsonWriteTest, SetPosRewritesTheValueInPlace)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream_JSON stream(MetaStream_JSON::eFormat_Plain);
    ASSERT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
    stream.BeginObject("count", nullptr);
    const uint64_t pos = stream.GetPos();
    int32_t count = 0;
    stream.SerializeInt32(&count);
    stream.EndObject("count");
    stream.BeginObject("next", nullptr);
    int32_t next = 7;
    stream.SerializeInt32(&next);
    stream.EndObject("next");
    const uint64_t end = stream.GetPos();
    EXPECT_EQ(end, pos + 2);
    stream.SetPos(pos);
    count = 42;
    stream.SerializeInt32(&count);
    stream.SetPos(end);
    stream.Close();
    EXPECT_EQ(AsText(StreamBytes(target)), "{" + K("count") + ":42," + K("next") + ":7}");
}

TEST_F(JsonWriteTest, SecondTopLevelObjectGoesIntoAnIndexNamedChild)
{
    JsonInt first, second;
    first.a = 1;
    second.a = 2;
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream_JSON stream(MetaStream_JSON::eFormat_Plain);
    ASSERT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
    MetaSerializeObject(&stream, &first, GetMetaClassDescription<JsonInt>());
    MetaSerializeObject(&stream, &second, GetMetaClassDescription<JsonInt>());
    stream.Close();
    EXPECT_EQ(AsText(StreamBytes(target)), "{" + K("a") + ":1," + K("1") + ":{" + K("a") + ":2}}");
}

TEST_F(JsonWriteTest, DocumentLargerThanThePrintBufferIsWrittenWhole)
{
    JsonSample sample;
    for (int32_t i = 0; i < 100000; ++i)
        sample.c.Push(1000000 + i);
    uint64_t closed = 0;
    const std::string text = WriteJson(sample, MetaStream_JSON::eFormat_Versioned, &closed);
    EXPECT_GT(text.size(), 0x40000u);
    EXPECT_EQ(closed, text.size());
    EXPECT_TRUE(IsValidJson(text));
}

// Element keys come from a per-document cache that grows with the longest array; every index,
// inside the cache and beyond its limit, must give the same key as computing it afresh, and a long
// run of indices must stay cheap (the cache once grew one slot at a time, quadratic in the length).
TEST_F(JsonWriteTest, ElementKeysOfALongArrayMatchTheComputedKeys)
{
    using Document = MetaStream_JSON::Document;
    Document document(MetaStream_JSON::eFormat_Plain);
    auto matches = [&document](int32_t n) {
        size_t length = 0;
        const char* cached = document.ElementKey(n, &length);
        char expected[Document::kKeyTextSize];
        const size_t expectedLength = Document::ElementKeyText(n, expected);
        return std::string(cached, length) == std::string(expected, expectedLength);
    };
    for (int32_t n = 1; n <= 100000; ++n)
        ASSERT_TRUE(matches(n)) << "element " << n;
    // Indices already cached come back unchanged after the cache has grown past them.
    for (int32_t n : {1, 2, 17, 1000, 65536})
        EXPECT_TRUE(matches(n)) << "element " << n;
}

TEST_F(JsonWriteTest, DroppingAnUnclosedWriteStreamStillWritesIt)
{
    Ptr<DataStream> target = NewMemoryStream();
    {
        JsonInt value;
        value.a = 9;
        MetaStream_JSON stream(MetaStream_JSON::eFormat_Plain);
        ASSERT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
        MetaSerializeObject(&stream, &value, GetMetaClassDescription<JsonInt>());
    }
    EXPECT_EQ(AsText(StreamBytes(target)), "{" + K("a") + ":9}");
}

TEST_F(JsonWriteTest, AttachRefusesNullStreamAndModeZero)
{
    MetaStream_JSON stream(MetaStream_JSON::eFormat_Plain);
    EXPECT_FALSE(stream.Attach(Ptr<DataStream>(), eMetaStreamMode_Write, MetaStreamParams()));
    EXPECT_FALSE(stream.Attach(NewMemoryStream(), eMetaStreamMode_Closed, MetaStreamParams()));
    EXPECT_EQ(stream.GetStreamType(), 1);
    EXPECT_TRUE(stream.GetStreamFlags() & eMetaStreamFlag_VersionsMatch);
}

TEST_F(JsonWriteTest, CloseAndDetachGivesTheText)
{
    JsonInt value;
    value.a = 3;
    MetaStream_JSON stream(MetaStream_JSON::eFormat_Plain);
    ASSERT_TRUE(stream.AttachForWrite(nullptr, MetaStreamParams()));
    MetaSerializeObject(&stream, &value, GetMetaClassDescription<JsonInt>());
    Ptr<DataStream> out;
    stream.CloseAndDetach(out);
    ASSERT_TRUE(out);
    EXPECT_EQ(AsText(StreamBytes(out)), "{" + K("a") + ":3}");
}
} // namespace

namespace
{
// Values written after a child object still print before the children, in the "Stream Data" list,
// and a rewrite at an earlier position lands in the node that holds that position.
TEST_F(JsonWriteTest, ValuesAfterAChildPrintBeforeItAndRewritesFindTheirNode)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream_JSON stream(MetaStream_JSON::eFormat_Versioned);
    ASSERT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
    stream.BeginObject("outer", nullptr);
    stream.BeginObject("inner", nullptr);
    const uint64_t innerPos = stream.GetPos();
    int32_t v = 1;
    stream.SerializeInt32(&v);
    stream.EndObject("inner");
    v = 2;
    stream.SerializeInt32(&v);
    v = 3;
    stream.SerializeInt32(&v);
    const uint64_t end = stream.GetPos();
    stream.SetPos(innerPos);
    v = 9;
    stream.SerializeInt32(&v);
    stream.SetPos(end);
    stream.EndObject("outer");
    stream.Close();
    EXPECT_EQ(AsText(StreamBytes(target)), "{" + K("_metaVersionInfo") + ":{\"Stream Data\":[0]," + K("DCArray") +
                                               ":[]}," + K("outer") + ":{\"Stream Data\":[2,3]," + K("inner") + ":9}}");
}
} // namespace
