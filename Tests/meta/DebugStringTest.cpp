#include <cstring>

#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "core/CRC.h"
#include "core/String.h"
#include "core/Symbol.h"
#include "meta/DebugString.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"

namespace
{
class DebugStringTest : public ::testing::Test
{
protected:
    void SetUp() override { StartMetaTypes(); }
    MetaClassDescription* Description() { return GetMetaClassDescription<DebugString>(); }
};

TEST_F(DebugStringTest, DescriptionIsNamedWithNoFlagsAndItsOwnOperations)
{
    MetaClassDescription* d = Description();
    EXPECT_EQ(d->GetName(), String("DebugString"));
    EXPECT_EQ(d->mHash, Symbol("DebugString").GetCRC());
    EXPECT_EQ(d->mFlags & ~uint32_t(MetaClassDescription::eFlag_Initialised), 0u);
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(DebugString)));
    for (int32_t id : {eMetaOpId_Serialize, eMetaOpId_ConvertFrom, eMetaOpId_StateCrc, eMetaOpId_ToString,
                       eMetaOpId_FromString})
        EXPECT_NE(d->GetOperation(id), nullptr) << id;
    EXPECT_EQ(FindMetaClassDescription(Symbol("DebugString")), d);
}

TEST_F(DebugStringTest, TextRoundTripsThroughToAndFromString)
{
    DebugString value;
    String in("line with\0zero", 14);
    ASSERT_EQ(PerformMetaOperation(&value, Description(), nullptr, eMetaOpId_FromString, nullptr, &in), 1);
    EXPECT_EQ(value.mText.size(), 14u);
    String out("old");
    ASSERT_EQ(PerformMetaOperation(&value, Description(), nullptr, eMetaOpId_ToString, nullptr, &out), 1);
    EXPECT_EQ(out.length(), 14u);
    EXPECT_EQ(std::memcmp(out.c_str(), in.c_str(), 14), 0);
}

TEST_F(DebugStringTest, ConvertsFromStringAndHandsOtherSourcesToTheDefault)
{
    DebugString value("keep");
    String source("new text");
    MetaOperationConvertFrom fromString{&source, GetMetaClassDescription<String>()};
    EXPECT_EQ(PerformMetaOperation(&value, Description(), nullptr, eMetaOpId_ConvertFrom, nullptr, &fromString), 1);
    EXPECT_EQ(value.mText, "new text");

    int32_t number = 5;
    MetaOperationConvertFrom fromInt{&number, GetMetaClassDescription<int>()};
    EXPECT_EQ(PerformMetaOperation(&value, Description(), nullptr, eMetaOpId_ConvertFrom, nullptr, &fromInt), 0);
    EXPECT_EQ(value.mText, "new text");
}

TEST_F(DebugStringTest, StateCrcContinuesOverTheTextBytes)
{
    DebugString value("abc");
    MetaOperationStateCrc crc;
    crc.mCrc = 0x1234u;
    EXPECT_EQ(PerformMetaOperation(&value, Description(), nullptr, eMetaOpId_StateCrc, nullptr, &crc), 1);
    EXPECT_EQ(crc.mCrc, CRC32(0x1234u, "abc", 3));
}

TEST_F(DebugStringTest, SerializeWithoutAnOpenStreamDoesNothing)
{
    DebugString value("unchanged");
    EXPECT_EQ(DebugString::MetaOperation_Serialize(&value, Description(), nullptr, nullptr), 1);
    EXPECT_EQ(value.mText, "unchanged");
}

TEST_F(DebugStringTest, ObjectFunctionsMakeCopyAndDestroyStrings)
{
    MetaClassDescription* d = Description();
    auto* made = static_cast<DebugString*>(d->New());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->mText.empty());
    made->mText = "copied text that is longer than a small-string buffer";
    alignas(DebugString) unsigned char storage[sizeof(DebugString)];
    d->CopyConstruct(storage, made);
    EXPECT_EQ(reinterpret_cast<DebugString*>(storage)->mText, made->mText);
    d->Destroy(storage);
    d->Delete(made);
}
} // namespace

#include <vector>

#include "core/AllocatorSetup.h"
#include "core/AsyncHeap.h"
#include "streams/CachePageAllocator.h"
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
    Ptr<DataStream> source =
        CreateBufferStream(ResourceAddress(Symbol("debug.bin"), ResourceAddress::eScheme_Memory), bytes.data(), bytes.size());
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return -1;
    return MetaSerializeObject(&stream, &value, GetMetaClassDescription<DebugString>());
}

class DebugStringStreamTest : public ::testing::Test
{
protected:
    // The heaps that stream sections draw on, as the engine creates them at start-up.
    static void SetUpTestSuite()
    {
        AsyncHeap::Create();
        InitializeAllocators();
        CachePageAllocator::Create();
    }
    static void TearDownTestSuite() { CachePageAllocator::Destroy(); }

    void SetUp() override
    {
        StartMetaTypes();
        RegisterSerializeOperations();
    }
};

TEST_F(DebugStringStreamTest, WritesAnEmptyStringAndReadsOneWithoutTouchingTheText)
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
TEST_F(DebugStringStreamTest, TruncatedStoredStringFails)
{
    DebugString read("kept");
    EXPECT_EQ(ReadDebugString(StreamAround({9, 0, 0, 0, 'a'}), read), 0);
    EXPECT_EQ(read.mText, "kept");
}
} // namespace
