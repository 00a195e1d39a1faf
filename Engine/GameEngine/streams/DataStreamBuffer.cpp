#include "streams/DataStreamBuffer.h"

#include "streams/DataStreamNull.h"
#include "streams/DataStreamSubStream.h"

#include <cstring>

Ptr<DataStream> DataStreamBuffer::Create(const ResourceAddress& address, void* data, uint64_t size)
{
    if (data == nullptr || size == 0)
        return DataStreamNull::Create(address);
    return Ptr<DataStream>(new DataStreamBuffer(address, data, size));
}

bool DataStreamBuffer::ReadBlocking(DataStreamOp& op)
{
    const uint64_t n = StreamRange::Clip(op.mOffset, op.mSize, mSize);
    if (n != 0)
        std::memcpy(op.mpBuffer, mpData + op.mOffset, n);
    op.mProcessed = static_cast<uint32_t>(n);
    return true;
}

bool DataStreamBuffer::WriteBlocking(DataStreamOp& op)
{
    const uint64_t n = StreamRange::Clip(op.mOffset, op.mSize, mSize);
    if (n != 0)
        std::memcpy(mpData + op.mOffset, op.mpBuffer, n);
    op.mProcessed = static_cast<uint32_t>(n);
    return true;
}

void DataStreamBuffer::GetInfo(DataStreamInfo& info, uint32_t)
{
    info.mSize = mSize;
    info.mKind = DataStreamInfo::kKindMemory;
}

Ptr<DataStream> DataStreamBuffer::GetSubStream(const DataStreamRange& range)
{
    if (range.mAddress == mAddress && range.mOffset == 0 && range.mSize == 0)
        return Ptr<DataStream>(this);
    uint64_t start = 0;
    uint64_t size = 0;
    if (!StreamRange::Nest(0, mSize, range.mOffset, range.mSize, start, size))
        return DataStreamNull::Create(range.mAddress);
    return Create(range.mAddress, mpData + start, size);
}
