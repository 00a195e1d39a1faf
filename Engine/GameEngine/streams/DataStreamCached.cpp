#include "streams/DataStreamCached.h"

#include "streams/DataStreamNull.h"
#include "streams/DataStreamSubStream.h"
#include "streams/StreamJobs.h"

Ptr<DataStream> DataStreamCached::Create(const WeakPtr<DataStream>& cache, const Ptr<DataStream>& source,
                                         uint64_t start, uint64_t size)
{
    if (!source)
        return nullptr;
    return Ptr<DataStream>(new DataStreamCached(source->GetAddress(), cache, source, start, size));
}

DataStreamCached::DataStreamCached(const ResourceAddress& address, const WeakPtr<DataStream>& cache,
                                   const Ptr<DataStream>& source, uint64_t start, uint64_t size)
    : DataStream(address), mpSource(source), mpCache(cache), mStart(start), mSize(size)
{
    if (DataStream* cacheStream = mpCache.Get())
        mCachedSize = cacheStream->GetSize();
}

DataStreamOp DataStreamCached::MapRequest(const DataStreamOp& op) const
{
    DataStreamOp mapped = op;
    mapped.mSize = static_cast<uint32_t>(StreamRange::Clip(op.mOffset, op.mSize, mSize));
    mapped.mOffset = mStart + op.mOffset;
    mapped.mProcessed = 0;
    return mapped;
}

Ptr<DataStream> DataStreamCached::PickReader(const DataStreamOp& mapped) const
{
    // Hold the cache while it serves the read, so that it cannot go away half way.
    Ptr<DataStream> cache(mpCache.Get());
    if (cache && mapped.mOffset <= mCachedSize && mapped.mSize <= mCachedSize - mapped.mOffset)
        return cache;
    return mpSource;
}

bool DataStreamCached::Read(DataStreamOp& op)
{
    DataStreamOp mapped = MapRequest(op);
    const bool result = PickReader(mapped)->Read(mapped);
    op.mProcessed = mapped.mProcessed;
    return result;
}

bool DataStreamCached::ReadBlocking(DataStreamOp& op)
{
    DataStreamOp mapped = MapRequest(op);
    const bool result = PickReader(mapped)->ReadBlocking(mapped);
    op.mProcessed = mapped.mProcessed;
    return result;
}

bool DataStreamCached::WriteBlocking(DataStreamOp& op)
{
    DataStreamOp mapped = MapRequest(op);
    const bool result = mpSource->WriteBlocking(mapped);
    op.mProcessed = mapped.mProcessed;
    if (result)
    {
        mCachedSize = 0;
        mpCache.Reset();
    }
    return result;
}

void DataStreamCached::GetInfo(DataStreamInfo& info, uint32_t flags)
{
    mpSource->GetInfo(info, flags);
    if ((flags & DataStreamInfo::kWantSize) == 0)
        return;
    uint64_t size = info.mSize > mStart ? info.mSize - mStart : 0;
    if (mSize != 0 && mSize < size)
        size = mSize;
    info.mSize = size;
}

Ptr<DataStream> DataStreamCached::GetSubStream(const DataStreamRange& range)
{
    if (range.mAddress == mAddress && range.mOffset == 0 && range.mSize == 0)
        return Ptr<DataStream>(this);
    uint64_t start = 0;
    uint64_t size = 0;
    if (!StreamRange::Nest(mStart, mSize, range.mOffset, range.mSize, start, size))
        return DataStreamNull::Create(range.mAddress);
    if (mpCache.Get() != nullptr)
    {
        Ptr<DataStream> result(new DataStreamCached(range.mAddress, mpCache, mpSource, start, size));
        return result;
    }
    DataStreamRange sourceRange;
    sourceRange.mAddress = range.mAddress;
    sourceRange.mOffset = start;
    sourceRange.mSize = size;
    return mpSource->GetSubStream(sourceRange);
}

JobHandle<DataStreamOp> DataStreamCached::AsyncRead(const DataStreamOp& op)
{
    DataStreamOp mapped = MapRequest(op);
    return PickReader(mapped)->AsyncRead(mapped);
}

JobHandle<DataStreamOp> DataStreamCached::AsyncCopy(const DataStreamCopyOp& op)
{
    // Pieces read through this stream, so each piece is served by the cache while it holds it.
    DataStreamCopyOp clipped = op;
    clipped.mSize = StreamRange::Clip(op.mSrcOffset, op.mSize, mSize);
    clipped.mCopied = 0;
    return SubmitPiecewiseCopy(Ptr<DataStream>(this), clipped, kAsyncCopyPieceSize, false);
}
