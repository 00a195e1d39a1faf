#pragma once

#include "streams/DataStream.h"

// A stream that stands for a range of its source and reads through a cache copy of the source's
// first bytes (at the same positions) while the cache stream exists and holds the requested bytes.
// The first successful write goes to the source and ends the use of the cache for good.
class DataStreamCached : public DataStream
{
public:
    POOLED_ALLOCATION("DataStreamCached")

    // start and size give the range of the source (size 0: to the source's end).
    static Ptr<DataStream> Create(const WeakPtr<DataStream>& cache, const Ptr<DataStream>& source, uint64_t start,
                                  uint64_t size);

    bool Read(DataStreamOp& op) override;
    bool ReadBlocking(DataStreamOp& op) override;
    bool WriteBlocking(DataStreamOp& op) override;
    void GetInfo(DataStreamInfo& info, uint32_t flags) override;
    Ptr<DataStream> GetSubStream(const DataStreamRange& range) override;
    JobHandle<DataStreamOp> AsyncRead(const DataStreamOp& op) override;
    JobHandle<DataStreamOp> AsyncCopy(const DataStreamCopyOp& op) override;

    Ptr<DataStream> mpSource;
    WeakPtr<DataStream> mpCache;
    uint64_t mCachedSize = 0;
    uint64_t mStart = 0;
    uint64_t mSize = 0;

private:
    DataStreamCached(const ResourceAddress& address, const WeakPtr<DataStream>& cache, const Ptr<DataStream>& source,
                     uint64_t start, uint64_t size);

    DataStreamOp MapRequest(const DataStreamOp& op) const;
    // The stream that serves a mapped read: the cache when it still exists and holds every byte.
    Ptr<DataStream> PickReader(const DataStreamOp& mapped) const;
};
