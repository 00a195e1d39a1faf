#pragma once

#include "core/object/Ptr.h"
#include "streams/DataStream.h"

#include <cstdint>
#include <vector>

// Bytes of a fixed pattern, different at every position.
inline std::vector<uint8_t> PatternBytes(size_t count, uint32_t seed = 1)
{
    std::vector<uint8_t> bytes(count);
    uint32_t x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < count; ++i)
    {
        x = x * 1664525u + 1013904223u;
        bytes[i] = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
}

inline bool ReadAt(DataStream* stream, uint64_t offset, void* buffer, uint32_t size, uint32_t* processed)
{
    DataStreamOp op;
    op.mpBuffer = buffer;
    op.mSize = size;
    op.mOffset = offset;
    const bool result = stream->Read(op);
    *processed = op.mProcessed;
    return result;
}

inline bool WriteAt(DataStream* stream, uint64_t offset, const void* buffer, uint32_t size, uint32_t* processed)
{
    DataStreamOp op;
    op.mpBuffer = const_cast<void*>(buffer);
    op.mSize = size;
    op.mOffset = offset;
    const bool result = stream->Write(op);
    *processed = op.mProcessed;
    return result;
}

inline std::vector<uint8_t> ReadAll(DataStream* stream)
{
    const uint64_t size = stream->GetSize();
    std::vector<uint8_t> bytes;
    if (size == 0)
        return bytes;
    bytes.resize(static_cast<size_t>(size));
    uint32_t processed = 0;
    ReadAt(stream, 0, bytes.data(), static_cast<uint32_t>(size), &processed);
    bytes.resize(processed);
    return bytes;
}

// A stream whose transfers fail (or, with a limit, serve that many bytes of zeros).
class FailingStream : public DataStream
{
public:
    explicit FailingStream(uint64_t size = 1 << 20) : DataStream(ResourceAddress()), mSize(size) {}
    bool ReadBlocking(DataStreamOp& op) override
    {
        ++mReads;
        op.mProcessed = 0;
        return false;
    }
    bool WriteBlocking(DataStreamOp& op) override
    {
        op.mProcessed = 0;
        return false;
    }
    void GetInfo(DataStreamInfo& info, uint32_t flags) override
    {
        if ((flags & DataStreamInfo::kWantSize) != 0)
            info.mSize = mSize;
    }
    uint64_t mSize;
    int mReads = 0;
};
