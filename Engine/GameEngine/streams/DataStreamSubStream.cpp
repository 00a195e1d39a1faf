#include "streams/DataStreamSubStream.h"

#include "streams/DataStreamNull.h"

Ptr<DataStream> DataStreamSubStream::Create(const Ptr<DataStream>& parent, const ResourceAddress& address,
                                            uint64_t start, uint64_t size)
{
    if (!parent)
        return nullptr;
    return Ptr<DataStream>(new DataStreamSubStream(address, parent, start, size));
}

DataStreamOp DataStreamSubStream::MapRequest(const DataStreamOp& op) const
{
    DataStreamOp mapped = op;
    mapped.mSize = static_cast<uint32_t>(StreamRange::Clip(op.mOffset, op.mSize, mSize));
    mapped.mOffset = mStart + op.mOffset;
    mapped.mProcessed = 0;
    return mapped;
}

bool DataStreamSubStream::Read(DataStreamOp& op)
{
    DataStreamOp mapped = MapRequest(op);
    const bool result = mapped.mSize == 0 ? true : mpParent->Read(mapped);
    op.mProcessed = mapped.mProcessed;
    return result;
}

bool DataStreamSubStream::Write(DataStreamOp& op)
{
    DataStreamOp mapped = MapRequest(op);
    const bool result = mapped.mSize == 0 ? true : mpParent->Write(mapped);
    op.mProcessed = mapped.mProcessed;
    return result;
}

bool DataStreamSubStream::ReadBlocking(DataStreamOp& op)
{
    DataStreamOp mapped = MapRequest(op);
    const bool result = mapped.mSize == 0 ? true : mpParent->ReadBlocking(mapped);
    op.mProcessed = mapped.mProcessed;
    return result;
}

bool DataStreamSubStream::WriteBlocking(DataStreamOp& op)
{
    DataStreamOp mapped = MapRequest(op);
    const bool result = mapped.mSize == 0 ? true : mpParent->WriteBlocking(mapped);
    op.mProcessed = mapped.mProcessed;
    return result;
}

void DataStreamSubStream::GetInfo(DataStreamInfo& info, uint32_t flags)
{
    mpParent->GetInfo(info, flags);
    if ((flags & DataStreamInfo::kWantSize) == 0)
        return;
    uint64_t size = info.mSize > mStart ? info.mSize - mStart : 0;
    if (mSize != 0 && mSize < size)
        size = mSize;
    info.mSize = size;
}

bool DataStreamSubStream::Copy(DataStreamCopyOp& op)
{
    DataStreamCopyOp mapped = op;
    mapped.mSize = StreamRange::Clip(op.mSrcOffset, op.mSize, mSize);
    mapped.mSrcOffset = mStart + op.mSrcOffset;
    mapped.mCopied = 0;
    const bool result = mapped.mSize == 0 ? true : mpParent->Copy(mapped);
    op.mCopied = mapped.mCopied;
    return result;
}

Ptr<DataStream> DataStreamSubStream::GetSubStream(const DataStreamRange& range)
{
    if (range.mAddress == mAddress && range.mOffset == 0 && range.mSize == 0)
        return Ptr<DataStream>(this);
    uint64_t start = 0;
    uint64_t size = 0;
    if (!StreamRange::Nest(mStart, mSize, range.mOffset, range.mSize, start, size))
        return DataStreamNull::Create(range.mAddress);
    return Create(mpParent, range.mAddress, start, size);
}

JobHandle<DataStreamOp> DataStreamSubStream::AsyncRead(const DataStreamOp& op)
{
    return mpParent->AsyncRead(MapRequest(op));
}

JobHandle<DataStreamOp> DataStreamSubStream::AsyncWrite(const DataStreamOp& op)
{
    return mpParent->AsyncWrite(MapRequest(op));
}

JobHandle<DataStreamOp> DataStreamSubStream::AsyncCopy(const DataStreamCopyOp& op)
{
    DataStreamCopyOp mapped = op;
    mapped.mSize = StreamRange::Clip(op.mSrcOffset, op.mSize, mSize);
    mapped.mSrcOffset = mStart + op.mSrcOffset;
    mapped.mCopied = 0;
    return mpParent->AsyncCopy(mapped);
}
