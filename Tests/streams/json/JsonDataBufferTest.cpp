// Raw data handed out as streams while a JSON document is read: each stream's bytes live in a
// JSONBuffer that the JSON stream owns until it is destroyed.

#include <gtest/gtest.h>

#include <string>

#include "JsonTestSupport.h"
#include "streams/MetaStream_JSONBuffer.h"

namespace
{
class JsonDataBufferTest : public ::testing::Test
{
protected:
    void SetUp() override { StartJsonTests(); }
};

TEST_F(JsonDataBufferTest, HandedOutStreamsLiveInOwnedBuffersUntilTheStreamGoes)
{
    // "ABC", "DEF" and "GHI" in base64.
    const std::string text = "{" + K("v") + ":{\"Stream Data\":[\"QUJD\",\"REVG\",\"R0hJ\"]}}";
    ByteSource source(AsBytes(text));
    Ptr<DataStream> first;
    Ptr<DataStream> second;
    {
        MetaStream_JSON stream(MetaStream_JSON::eFormat_Versioned);
        ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
        stream.BeginObject("v", nullptr);
        stream.ReadDataStream(first, 6);
        stream.ReadDataStream(second, 3);
        ASSERT_TRUE(first);
        ASSERT_TRUE(second);

        // Two buffers, under the empty name, in the order they were handed out.
        EXPECT_EQ(stream.GetObjDataCount(), 2);
        const JSONBuffer* buffer = stream.GetObjData<JSONBuffer>(Symbol());
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->mSize, 6u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->mpData), 6), "ABCDEF");
        const ObjData* record = stream.GetFirstObjData();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mpObjDescription, GetMetaClassDescription<JSONBuffer>());
        ASSERT_NE(record->mpNext, nullptr);
        EXPECT_EQ(static_cast<const JSONBuffer*>(record->mpNext->mpObj)->mSize, 3u);

        // Closing keeps them: the streams stay readable until the JSON stream is destroyed.
        stream.EndObject("v");
        stream.Close();
        EXPECT_EQ(stream.GetObjDataCount(), 2);
        const Bytes a = StreamBytes(first);
        const Bytes b = StreamBytes(second);
        EXPECT_EQ(std::string(a.begin(), a.end()), "ABCDEF");
        EXPECT_EQ(std::string(b.begin(), b.end()), "GHI");
    }
    // The buffers went with the stream (a leak would show under the address sanitizer).
}

TEST_F(JsonDataBufferTest, RefusedReadsOwnNothing)
{
    const std::string text = "{" + K("v") + ":\"QUJD\"}";
    ByteSource source(AsBytes(text));
    MetaStream_JSON stream(MetaStream_JSON::eFormat_Versioned);
    ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
    stream.BeginObject("v", nullptr);
    Ptr<DataStream> data;
    stream.ReadDataStream(data, 1000);
    EXPECT_FALSE(data);
    EXPECT_EQ(stream.GetObjDataCount(), 0);
}

TEST_F(JsonDataBufferTest, BufferIsDescribedAndFreedThroughItsDescription)
{
    MetaClassDescription* type = GetMetaClassDescription<JSONBuffer>();
    EXPECT_EQ(type->GetName(), String("JSONBuffer"));
    EXPECT_EQ(type->mClassSize, static_cast<int32_t>(sizeof(JSONBuffer)));
    JSONBuffer* buffer = static_cast<JSONBuffer*>(type->New());
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->Allocate(16));
    EXPECT_EQ(buffer->mSize, 16u);
    for (uint64_t i = 0; i < buffer->mSize; ++i)
        EXPECT_EQ(buffer->mpData[i], 0u);
    // Allocating again replaces the bytes; an empty buffer still has a block.
    ASSERT_TRUE(buffer->Allocate(0));
    EXPECT_NE(buffer->mpData, nullptr);
    EXPECT_EQ(buffer->mSize, 0u);
    type->Delete(buffer);
}
} // namespace
