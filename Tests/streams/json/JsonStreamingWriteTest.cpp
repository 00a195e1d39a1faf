// The writer prints while the operations run: text already printed changes when an object's shape
// turns out different (a second value, values after children, a late array mark), when a position
// is rewritten, and when the class table is put in front on Close. Each case is one sequence of
// stream operations and the whole document it must give.

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "JsonTestSupport.h"
#include "streams/MetaStream_JSONDocument.h"

namespace
{
class JsonStreamingWriteTest : public ::testing::Test
{
protected:
    void SetUp() override { StartJsonTests(); }
};

void Int(MetaStream& s, int32_t v)
{
    s.SerializeInt32(&v);
}

std::string Write(int format, const std::function<void(MetaStream&)>& ops)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream_JSON stream(format);
    EXPECT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
    ops(stream);
    const uint64_t closed = stream.Close();
    const std::string text = AsText(StreamBytes(target));
    EXPECT_EQ(closed, text.size());
    return text;
}

// The empty class table that leads every versioned document written without described objects.
std::string EmptyTable()
{
    return K("_metaVersionInfo") + ":{\"Stream Data\":[0]," + K("DCArray") + ":[]}";
}

TEST_F(JsonStreamingWriteTest, PrintedTextFollowsTheObjectsShape)
{
    struct Case
    {
        const char* name;
        int format;
        std::function<void(MetaStream&)> ops;
        std::string expected;
    };
    const Case cases[] = {
        {"a second value opens the value list", 1,
         [](MetaStream& s) {
             s.BeginObject("o", nullptr);
             Int(s, 1);
             Int(s, 2);
             s.EndObject("o");
         },
         "{" + EmptyTable() + "," + K("o") + ":{\"Stream Data\":[1,2]}}"},
        {"plain format drops values beside others", 2,
         [](MetaStream& s) {
             s.BeginObject("o", nullptr);
             Int(s, 1);
             Int(s, 2);
             s.BeginObject("x", nullptr);
             Int(s, 3);
             s.EndObject("x");
             Int(s, 4);
             s.EndObject("o");
         },
         "{" + K("o") + ":{" + K("x") + ":3}}"},
        {"values after children go in front of them", 1,
         [](MetaStream& s) {
             s.BeginObject("o", nullptr);
             s.BeginObject("x", nullptr);
             Int(s, 3);
             s.EndObject("x");
             Int(s, 1);
             s.BeginObject("y", nullptr);
             s.EndObject("y");
             Int(s, 2);
             s.EndObject("o");
         },
         "{" + EmptyTable() + "," + K("o") + ":{\"Stream Data\":[1,2]," + K("x") + ":3," + K("y") + ":{}}}"},
        {"a late array mark drops the children's keys", 1,
         [](MetaStream& s) {
             s.BeginObject("o", nullptr);
             Int(s, 1);
             Int(s, 2);
             s.BeginObject("x", nullptr);
             Int(s, 3);
             s.EndObject("x");
             s.BeginObject("y", nullptr);
             String text("a,\"b\"]");
             s.SerializeString(&text);
             s.EndObject("y");
             s.SetObjectAsArrayType();
             Int(s, 4);
             s.EndObject("o");
         },
         "{" + EmptyTable() + "," + K("o") + ":[{\"Stream Data\":[1,2,4]},3,\"a,\\\"b\\\"]\"]}"},
        {"root values come before the class table", 1, [](MetaStream& s) { Int(s, 7); },
         "{\"Stream Data\":[7]," + EmptyTable() + "}"},
        {"objects left open are closed", 2,
         [](MetaStream& s) {
             s.BeginObject("o", nullptr);
             s.BeginObject("x", nullptr);
             s.SetObjectAsArrayType();
         },
         "{" + K("o") + ":{" + K("x") + ":[]}}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Write(c.format, c.ops), c.expected) << c.name;
}

// A placeholder written early and patched at the end, with text of another length, after the class
// table has grown and objects with several values and children came between.
TEST_F(JsonStreamingWriteTest, PatchedPositionsAndTheClassTableComeOutRight)
{
    JsonSample sample;
    sample.a = 5;
    sample.c.Push(1);
    sample.c.Push(2);
    for (int format : {1, 2})
    {
        Ptr<DataStream> target = NewMemoryStream();
        MetaStream_JSON stream(format);
        ASSERT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
        stream.BeginObject("count", nullptr);
        const uint64_t pos = stream.GetPos();
        int32_t count = 0;
        stream.SerializeInt32(&count);
        String label("x");
        stream.SerializeString(&label); // the count now sits in a value list (versioned format)
        stream.EndObject("count");
        ASSERT_EQ(MetaSerializeObject(&stream, &sample, GetMetaClassDescription<JsonSample>()), 1);
        const DCArray<MetaVersionInfo> table = stream.GetDocument()->mVersionInfo;
        const uint64_t end = stream.GetPos();
        stream.SetPos(pos);
        count = -123456;
        stream.SerializeInt32(&count);
        label = "a longer label";
        stream.SerializeString(&label);
        stream.SetPos(end);
        stream.Close();

        // The same document written straight, without a rewrite.
        Ptr<DataStream> straight = NewMemoryStream();
        MetaStream_JSON reference(format);
        ASSERT_TRUE(reference.Attach(straight, eMetaStreamMode_Write, MetaStreamParams()));
        reference.BeginObject("count", nullptr);
        reference.SerializeInt32(&count);
        reference.SerializeString(&label);
        reference.EndObject("count");
        ASSERT_EQ(MetaSerializeObject(&reference, &sample, GetMetaClassDescription<JsonSample>()), 1);
        reference.Close();

        const std::string text = AsText(StreamBytes(target));
        EXPECT_EQ(text, AsText(StreamBytes(straight))) << format;
        if (format == 1)
        {
            ASSERT_GE(table.mSize, 1);
            EXPECT_EQ(text.compare(0, K("_metaVersionInfo").size() + 1, "{" + K("_metaVersionInfo")), 0) << text;
            EXPECT_NE(text.find("\"Stream Data\":[-123456,\"a longer label\"]"), std::string::npos) << text;
        }
        else
        {
            EXPECT_EQ(text.find("123456"), std::string::npos) << text; // dropped beside another value
        }
    }
}

// Buffers pass from one document to the next on a thread: a small document after a large one holds
// nothing of it.
TEST_F(JsonStreamingWriteTest, ADocumentAfterALargerOneHoldsOnlyItsOwnText)
{
    JsonSample large;
    for (int32_t i = 0; i < 20000; ++i)
        large.c.Push(i);
    JsonInt small;
    small.a = 9;
    for (int format : {1, 2})
    {
        const std::string first = WriteJson(small, format);
        EXPECT_GT(WriteJson(large, format).size(), 20000u);
        EXPECT_EQ(WriteJson(small, format), first);
    }
    EXPECT_EQ(WriteJson(small, MetaStream_JSON::eFormat_Plain), "{" + K("a") + ":9}");
}
// Each thread keeps its own buffers: documents written on several threads at once are all whole.
TEST_F(JsonStreamingWriteTest, WritesOnSeveralThreadsAtOnceGiveTheSameText)
{
    JsonSample sample;
    for (int32_t i = 0; i < 500; ++i)
        sample.c.Push(i);
    const std::string expected = WriteJson(sample, MetaStream_JSON::eFormat_Versioned);
    constexpr int kThreads = 4;
    int same[kThreads] = {};
    std::thread threads[kThreads];
    for (int t = 0; t < kThreads; ++t)
    {
        threads[t] = std::thread([&, t] {
            for (int n = 0; n < 50; ++n)
                same[t] += WriteJson(sample, MetaStream_JSON::eFormat_Versioned) == expected ? 1 : 0;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(same[t], 50);
}
} // namespace
