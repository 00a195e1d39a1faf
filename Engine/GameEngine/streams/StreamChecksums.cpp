#include "streams/StreamChecksums.h"

#include "core/hashing/CRC.h"
#include "core/memory/TempBuffer.h"
#include "streams/DataStream.h"

namespace
{

constexpr uint32_t kChunkBytes = 0x80000;

} // namespace

uint32_t StreamCRC32(const Ptr<DataStream>& stream, uint32_t start)
{
    if (!stream)
        return 0;
    TempBuffer temp;
    void* buffer = temp.Allocate(kChunkBytes, 16);
    if (buffer == nullptr)
        return start;
    uint32_t crc = start;
    uint64_t position = 0;
    for (;;)
    {
        DataStreamOp op;
        op.mpBuffer = buffer;
        op.mSize = kChunkBytes;
        op.mOffset = position;
        if (!stream->Read(op))
            break;
        crc = CRC32(crc, buffer, op.mProcessed);
        position += op.mProcessed;
        if (op.mProcessed < kChunkBytes)
            break;
    }
    return crc;
}

uint64_t StreamCRC64(const Ptr<DataStream>& stream, uint64_t start, uint64_t offset, uint64_t length)
{
    if (!stream)
        return 0;
    const uint64_t size = stream->GetSize();
    if (length == 0)
        length = size;
    const uint64_t end = offset <= size && length <= size - offset ? offset + length : size;
    if (offset >= end)
        return start;
    const uint64_t chunk = length < kChunkBytes ? length : kChunkBytes;
    TempBuffer temp;
    void* buffer = temp.Allocate(static_cast<int32_t>(chunk), 16);
    if (buffer == nullptr)
        return start;
    uint64_t crc = start;
    uint64_t position = offset;
    while (position < end)
    {
        const uint64_t want = end - position < chunk ? end - position : chunk;
        DataStreamOp op;
        op.mpBuffer = buffer;
        op.mSize = static_cast<uint32_t>(want);
        op.mOffset = position;
        if (!stream->Read(op))
            break;
        crc = CRC64(crc, buffer, op.mProcessed);
        position += op.mProcessed;
        if (op.mProcessed < want)
            break;
    }
    return crc;
}

void CloneStream(Ptr<DataStream>& stream)
{
    if (!stream)
        return;
    Ptr<DataStream> clone = stream->CreateSubStream(0, 0);
    stream = clone;
}
