#include "StreamTestSupport.h"
#include "core/hashing/CRC.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "streams/DataStreamReader.h"
#include "streams/MemoryStreams.h"
#include "streams/StreamChecksums.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

Ptr<DataStream> WithLength(uint32_t length, uint32_t bodyBytes)
{
    Ptr<DataStream> stream = CreateNamedMemoryStream(Symbol("s"), nullptr);
    DataStreamWriter writer(stream, 0);
    writer.Write(&length, 4);
    std::vector<uint8_t> body(bodyBytes, 'x');
    if (bodyBytes)
        writer.Write(body.data(), bodyBytes);
    return stream;
}

} // namespace

TEST(StreamReaderThreaded, StringLengthsAreCheckedAgainstTheLimit)
{
    struct Case
    {
        uint32_t stored, body;
        bool ok;
    } cases[] = {{0, 0, true}, {65536, 65536, true}, {65537, 65537, false}, {10, 5, false}, {0xFFFFFFFF, 4, false}};
    for (const Case& c : cases)
    {
        DataStreamReader reader(WithLength(c.stored, c.body), 0);
        String text("unchanged");
        EXPECT_EQ(reader.ReadString(text), c.ok) << c.stored;
        if (c.ok)
        {
            EXPECT_EQ(text.length(), c.stored);
        }
        else
        {
            EXPECT_STREQ(text.c_str(), "unchanged");
        }
        if (c.stored > DataStreamReader::kMaxStringLength)
        {
            EXPECT_EQ(reader.GetPosition(), 4u); // refused without reading further
        }
    }
}

TEST(StreamReaderThreaded, ReadStringIntoRespectsTheCapacity)
{
    struct Case
    {
        uint32_t capacity, stored;
        bool ok;
    } cases[] = {{8, 7, true}, {8, 8, false}, {1, 0, true}, {0, 0, false}};
    for (const Case& c : cases)
    {
        DataStreamReader reader(WithLength(c.stored, c.stored), 0);
        char buffer[16];
        std::memset(buffer, '#', sizeof(buffer));
        uint32_t capacity = c.capacity;
        EXPECT_EQ(reader.ReadStringInto(buffer, &capacity), c.ok) << c.capacity << "/" << c.stored;
        if (c.ok)
        {
            EXPECT_EQ(capacity, c.stored + 1);
            EXPECT_EQ(buffer[c.stored], '\0');
        }
        EXPECT_EQ(buffer[8], '#'); // never past the room given
    }
}

TEST(StreamReaderThreaded, WriterRoundTripsStringsAndFloats)
{
    Ptr<DataStream> stream = CreateNamedMemoryStream(Symbol("rw"), nullptr);
    DataStreamWriter writer(stream, 0);
    ASSERT_TRUE(writer.WriteString(String("hello")));
    ASSERT_TRUE(writer.WriteFloat3(1.0f, 2.5f, -3.0f));
    ASSERT_TRUE(writer.WriteFloat2(4.0f, 5.0f));
    EXPECT_EQ(writer.GetPosition(), 4u + 5u + 12u + 8u);

    DataStreamReader reader(stream, 0);
    String text;
    ASSERT_TRUE(reader.ReadString(text));
    EXPECT_STREQ(text.c_str(), "hello");
    float values[5];
    uint32_t count = 0;
    ASSERT_TRUE(reader.Read(values, sizeof(values), &count));
    EXPECT_EQ(count, sizeof(values));
    EXPECT_EQ(values[1], 2.5f);
    EXPECT_EQ(values[4], 5.0f);

    reader.Reset();
    EXPECT_FALSE(reader.Read(values, 4));
    EXPECT_EQ(reader.GetPosition(), 0u);
}

TEST(StreamChecksumsThreaded, CrcsOfWholeStreamsAndRanges)
{
    std::vector<uint8_t> bytes = PatternBytes(1500000);
    Ptr<DataStream> stream = CreateNamedBufferStream(Symbol("c"), bytes.data(), bytes.size());
    EXPECT_EQ(StreamCRC32(stream, 0), CRC32(0, bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(StreamCRC32(CreateNamedNullStream(Symbol("e")), 1234), 1234u);
    EXPECT_EQ(StreamCRC32(nullptr, 5), 0u);
    EXPECT_EQ(StreamCRC64(stream, 9, 100, 1000), CRC64(9, bytes.data() + 100, 1000u));
    EXPECT_EQ(StreamCRC64(stream, 0, 0, 0), CRC64(0, bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(StreamCRC64(stream, 0, bytes.size() - 10, 1000), CRC64(0, bytes.data() + bytes.size() - 10, 10u));

    Ptr<DataStream> clone = stream;
    CloneStream(clone);
    EXPECT_EQ(clone.Get(), stream.Get());
    Ptr<DataStream> sub = stream->CreateSubStream(10, 20);
    Ptr<DataStream> subClone = sub;
    CloneStream(subClone);
    EXPECT_EQ(subClone.Get(), sub.Get());
}
