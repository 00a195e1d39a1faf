#include "streams/DataStreamCached.h"

#include "streams/StreamJobs.h"
#include "streams/StreamWindow.h"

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
    return StreamWindow::MapOp(op, mStart, mSize);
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
    if (flags & DataStreamInfo::kWantSize)
        info.mSize = StreamWindow::VisibleSize(info.mSize, mStart, mSize);
}

Ptr<DataStream> DataStreamCached::GetSubStream(const DataStreamRange& range)
{
    Ptr<DataStream> answer;
    uint64_t start = 0;
    uint64_t size = 0;
    if (StreamWindow::AnswerSubStream(*this, range, mStart, mSize, answer, start, size))
        return answer;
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
