// DebugString in streams: its text is never stored, but a String's place is kept.

#include <gtest/gtest.h>

#include "core/text/String.h"
#include "meta/DebugString.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "streams/StreamMetaRegistration.h"
#include "support/MetaStreamTestSupport.h"
#include <vector>

#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// A version 6 stream with no classes around `section` as its default section.
std::vector<uint8_t> StreamAround(const std::vector<uint8_t>& section)
{
    std::vector<uint8_t> bytes{'6', 'V', 'S', 'M'};
    auto u32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    u32(static_cast<uint32_t>(section.size()));
    u32(0);
    u32(0);
    u32(0);
    bytes.insert(bytes.end(), section.begin(), section.end());
    return bytes;
}

int32_t ReadDebugString(std::vector<uint8_t> bytes, DebugString& value)
{
    bytes.reserve(bytes.size() + 1);
    Ptr<DataStream> source = CreateBufferStream(ResourceAddress(Symbol("debug.bin"), ResourceAddress::eScheme_Memory),
                                                bytes.data(), bytes.size());
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return -1;
    return MetaSerializeObject(&stream, &value, GetMetaClassDescription<DebugString>());
}

class DebugStringStreamThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        RegisterStreamMetaOperations();
    }
};

TEST_F(DebugStringStreamThreadedTest, SerializeWithoutAnOpenStreamDoesNothing)
{
    DebugString value("unchanged");
    EXPECT_EQ(DebugString::MetaOperation_Serialize(&value, GetMetaClassDescription<DebugString>(), nullptr, nullptr),
              1);
    EXPECT_EQ(value.mText, "unchanged");
}

TEST_F(DebugStringStreamThreadedTest, TheStreamLayerAddsSerialisation)
{
    EXPECT_NE(GetMetaClassDescription<DebugString>()->GetOperation(eMetaOpId_Serialize), nullptr);
}

TEST_F(DebugStringStreamThreadedTest, WritesAnEmptyStringAndReadsOneWithoutTouchingTheText)
{
    DebugString value("never stored");
    std::vector<uint8_t> buffer(256, 0xEE);
    Ptr<DataStream> target = CreateBufferStream(ResourceAddress(Symbol("debug.bin"), ResourceAddress::eScheme_Memory),
                                                buffer.data(), buffer.size());
    MetaStream writer;
    ASSERT_TRUE(writer.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
    EXPECT_EQ(MetaSerializeObject(&writer, &value, GetMetaClassDescription<DebugString>()), 1);
    const uint64_t size = writer.Close();
    ASSERT_GE(size, 4u);
    ASSERT_LE(size, buffer.size());
    const std::vector<uint8_t> written(buffer.begin(), buffer.begin() + static_cast<long>(size));
    // The stream ends with the empty String: a zero length.
    EXPECT_EQ(std::vector<uint8_t>(written.end() - 4, written.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(value.mText, "never stored");

    DebugString read("kept");
    EXPECT_EQ(ReadDebugString(StreamAround({3, 0, 0, 0, 'a', 'b', 'c'}), read), 1);
    EXPECT_EQ(read.mText, "kept");
}

// A String that is not there to be read is a failed read, not an empty debug text.
TEST_F(DebugStringStreamThreadedTest, TruncatedStoredStringFails)
{
    DebugString read("kept");
    EXPECT_EQ(ReadDebugString(StreamAround({9, 0, 0, 0, 'a'}), read), 0);
    EXPECT_EQ(read.mText, "kept");
}
} // namespace
