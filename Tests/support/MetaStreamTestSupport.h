#pragma once

// Shared helpers of the meta stream tests: start-up registration, streams over byte vectors and
// hand-made stream bytes.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "streams/ContainerSerialize.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"
#include "streams/SerializedVersionInfo.h"
#include "streams/StreamsStartUp.h"
#include "support/SchedulerFixture.h"

using Bytes = std::vector<uint8_t>;

// What start-up registers for serialisation; harmless to repeat (and needed again after a test has
// shut the descriptions down).
inline void StartSerialisation()
{
    ASSERT_TRUE(StartUpToStreams());
}

// Serialisation with a job scheduler of two groups: compressed sections and closing jobs run on it.
class SerialisationWithJobsTest : public SchedulerTest
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        SchedulerTest::SetUp();
    }
};

inline Ptr<DataStream> NewMemoryStream()
{
    return CreateMemoryStream(ResourceAddress(Symbol("test.bin"), ResourceAddress::eScheme_Memory), nullptr);
}

inline Bytes StreamBytes(const Ptr<DataStream>& stream)
{
    Bytes bytes(stream->GetSize());
    if (!bytes.empty())
    {
        DataStreamOp op;
        op.mpBuffer = bytes.data();
        op.mSize = static_cast<uint32_t>(bytes.size());
        stream->Read(op);
        bytes.resize(op.mProcessed);
    }
    return bytes;
}

// A read stream over a copy of the bytes (the copy lives as long as the holder).
struct ByteSource
{
    explicit ByteSource(const Bytes& bytes) : mBytes(bytes)
    {
        if (mBytes.empty())
            mBytes.reserve(1);
        mStream = CreateBufferStream(ResourceAddress(Symbol("source.bin"), ResourceAddress::eScheme_Memory),
                                     mBytes.data(), mBytes.size());
    }
    Bytes mBytes;
    Ptr<DataStream> mStream;
};

// Little-endian byte building.
struct ByteWriter
{
    Bytes mBytes;
    ByteWriter& U8(uint8_t v)
    {
        mBytes.push_back(v);
        return *this;
    }
    ByteWriter& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    ByteWriter& U64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            mBytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    ByteWriter& Text(const char* text)
    {
        U32(static_cast<uint32_t>(std::strlen(text)));
        mBytes.insert(mBytes.end(), text, text + std::strlen(text));
        return *this;
    }
    ByteWriter& Raw(const char* text)
    {
        mBytes.insert(mBytes.end(), text, text + std::strlen(text));
        return *this;
    }
    ByteWriter& Append(const Bytes& more)
    {
        mBytes.insert(mBytes.end(), more.begin(), more.end());
        return *this;
    }
};

inline uint32_t ReadU32(const Bytes& bytes, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}
inline uint64_t ReadU64(const Bytes& bytes, size_t at)
{
    uint64_t v = 0;
    std::memcpy(&v, bytes.data() + at, 8);
    return v;
}

// Runs serialize(stream) on a write stream and answers the complete stream's bytes.
template <class Serialize>
Bytes WriteStreamWith(Serialize&& serialize, int32_t* pResult = nullptr)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    const int32_t result = serialize(stream);
    if (pResult)
        *pResult = result;
    stream.Close();
    return StreamBytes(target);
}

// Runs serialize(stream) on a read stream over bytes; -1 when the stream does not open.
template <class Serialize>
int32_t ReadStreamWith(const Bytes& bytes, Serialize&& serialize)
{
    ByteSource source(bytes);
    MetaStream stream;
    if (!stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()))
        return -1;
    return serialize(stream);
}

// Writes one object with MetaSerializeObject into a complete stream and answers its bytes.
template <class T>
Bytes WriteObject(T& object, int32_t* pResult = nullptr)
{
    return WriteStreamWith(
        [&](MetaStream& stream) { return MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>()); },
        pResult);
}

template <class T>
int32_t ReadObject(const Bytes& bytes, T& object)
{
    return ReadStreamWith(
        bytes, [&](MetaStream& stream) { return MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>()); });
}

// The default section of a written stream (header without classes or with the given count).
inline Bytes DefaultSection(const Bytes& stream)
{
    if (stream.size() < 20)
        return Bytes();
    const uint32_t classes = ReadU32(stream, 16);
    const size_t header = 20 + 12 * static_cast<size_t>(classes);
    const uint32_t size = ReadU32(stream, 4) & 0x7FFFFFFF;
    return Bytes(stream.begin() + static_cast<long>(header), stream.begin() + static_cast<long>(header + size));
}

// The stream with its default section cut to its first `keep` bytes.
inline Bytes WithDefaultSectionCut(const Bytes& stream, uint32_t keep)
{
    const uint32_t classes = ReadU32(stream, 16);
    const size_t header = 20 + 12 * static_cast<size_t>(classes);
    const uint32_t size = ReadU32(stream, 4);
    Bytes out(stream.begin(), stream.begin() + static_cast<long>(header + keep));
    out.insert(out.end(), stream.begin() + static_cast<long>(header + size), stream.end());
    std::memcpy(out.data() + 4, &keep, 4);
    return out;
}

// A complete version 6 stream around a default section, listing the given classes.
inline Bytes MakeStream(const Bytes& defaultSection, const std::vector<MetaVersionInfo>& classes = {},
                        const Bytes& debugSection = {})
{
    ByteWriter w;
    w.Raw("6VSM")
        .U32(static_cast<uint32_t>(defaultSection.size()))
        .U32(static_cast<uint32_t>(debugSection.size()))
        .U32(0);
    w.U32(static_cast<uint32_t>(classes.size()));
    for (const MetaVersionInfo& c : classes)
        w.U64(c.mTypeSymbolCrc).U32(c.mVersionCrc);
    w.Append(defaultSection).Append(debugSection);
    return w.mBytes;
}
