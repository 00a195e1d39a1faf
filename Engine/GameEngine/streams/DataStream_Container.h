#pragma once

// A read-only view of an opened container stream: the uncompressed payload as a plain byte range.
// Reads of chunked containers run as jobs: each touched window is read, deciphered when the kind
// is enciphered, and decompressed; whole windows straight into the caller's buffer, partial ones
// through the shared window cache and a copy job.

#include "streams/DataStream.h"
#include "streams/DataStreamContainerImpl.h"

class DataStream_Container : public DataStream
{
public:
    POOLED_ALLOCATION("DataStream_Container")

    // A new view on impl (its stream count grows by one). limit 0: up to the end.
    static Ptr<DataStream> Create(const ResourceAddress& address, DataStreamContainerImpl* impl, uint64_t offset,
                                  uint64_t limit);
    ~DataStream_Container() override;

    bool Read(DataStreamOp& op) override;
    // All reading goes through Read and AsyncRead.
    bool ReadBlocking(DataStreamOp& op) override;
    bool WriteBlocking(DataStreamOp& op) override;
    void GetInfo(DataStreamInfo& info, uint32_t flags) override;
    // A further view on the same container, never past this view's end when it is bounded.
    Ptr<DataStream> GetSubStream(const DataStreamRange& range) override;
    JobHandle<DataStreamOp> AsyncRead(const DataStreamOp& op) override;
    // Reads through AsyncRead (a container refuses ReadBlocking), in pieces.
    JobHandle<DataStreamOp> AsyncCopy(const DataStreamCopyOp& op) override;

    // Window b of impl, decompressed into output (null: a buffer of the window cache).
    static JobHandle<DataStreamOp> ReadChunkAsync(DataStreamContainerImpl* impl, uint32_t b, void* output,
                                                  DataStreamPriority priority, float deadline);

    Ptr<DataStreamContainerImpl> mpImpl;
    uint64_t mOffset = 0;
    uint64_t mLimit = 0;

private:
    DataStream_Container(const ResourceAddress& address, DataStreamContainerImpl* impl, uint64_t offset,
                         uint64_t limit);
    // The payload position and the bytes of a request that lie inside the view and the payload.
    void ClipRequest(const DataStreamOp& op, uint64_t& position, uint32_t& length) const;
};
