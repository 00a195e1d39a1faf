#pragma once

// DataStream: the engine's byte stream. Resources, archives, cache files and uploads are read and
// written through it. A stream is reference counted (Ptr<DataStream>), weakly referable
// (WeakPtr<DataStream>) and keeps the address it was opened under. Every request carries its own
// position, so one stream serves any number of callers at once.
//
// Read and Write are the entry points for callers; ReadBlocking and WriteBlocking do the transfer
// on the calling thread. The base Read and Write run a read or write job at once on the calling
// thread, so that every transfer obeys the job scheduler's queues and order, whichever thread asks;
// AsyncRead, AsyncWrite and AsyncCopy queue the jobs and return their handle at once.

#include "address/ResourceAddress.h"
#include "core/jobs/JobHandle.h"
#include "core/memory/PooledAllocation.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "streams/DataStreamInfo.h"
#include "streams/DataStreamOp.h"
#include "streams/DataStreamRange.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class DataStream : public WeakPointerID
{
public:
    explicit DataStream(const ResourceAddress& address) : mAddress(address) {}
    ~DataStream() override;

    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;

    // Adds delta atomically; the stream deletes itself when the count reaches 0.
    void ModifyRefCount(int32_t delta);
    int32_t GetRefCount() const { return mRefCount.load(std::memory_order_relaxed); }

    // True when the transfer succeeded; mProcessed holds the bytes transferred (fewer at the end of
    // the data). A failed transfer leaves the bytes transferred so far in mProcessed.
    virtual bool Read(DataStreamOp& op);
    virtual bool Write(DataStreamOp& op);
    virtual bool ReadBlocking(DataStreamOp& op) = 0;
    virtual bool WriteBlocking(DataStreamOp& op) = 0;
    // Flag bit 0 (DataStreamInfo::kWantSize) asks for mSize.
    virtual void GetInfo(DataStreamInfo& info, uint32_t flags) = 0;
    // Copies op.mSize bytes from op.mSrcOffset into op.mpDest at op.mDestOffset through a bounce
    // buffer of at most 512 KiB; op.mCopied holds the bytes copied.
    virtual bool Copy(DataStreamCopyOp& op);
    virtual Ptr<DataStream> GetSubStream(const DataStreamRange& range);
    virtual Ptr<DataStream> Append(const Ptr<DataStream>& other);
    virtual bool Truncate(uint64_t size);
    // The handle's result is the job's own copy of the request, with mProcessed filled and, for
    // reads, mpBuffer pointing at the data (a buffer the job allocated lives as long as the job).
    // An empty handle when the job could not be queued (no scheduler, no memory).
    virtual JobHandle<DataStreamOp> AsyncRead(const DataStreamOp& op);
    virtual JobHandle<DataStreamOp> AsyncWrite(const DataStreamOp& op);
    // A read and a dependent write per piece of at most kAsyncCopyPieceSize bytes.
    virtual JobHandle<DataStreamOp> AsyncCopy(const DataStreamCopyOp& op);

    // Pieces of asynchronous copies: requests stay 32-bit and one piece is in memory at a time.
    static constexpr uint32_t kAsyncCopyPieceSize = 0x1000000;

    // Copies size bytes (0: the whole stream) and answers the bytes copied.
    uint64_t CopyToStream(const Ptr<DataStream>& dest, uint64_t destOffset, uint64_t srcOffset, uint64_t size);
    // GetSubStream under the stream's own address.
    Ptr<DataStream> CreateSubStream(uint64_t offset, uint64_t size);
    // GetInfo with the size flag: the stream's size, 0 when it cannot tell.
    uint64_t GetSize();

    const ResourceAddress& GetAddress() const { return mAddress; }

    // Stream objects live in the size-class pools, under their class names (a stream class declares
    // its own POOLED_ALLOCATION; one that does not is recorded as a DataStream).
    POOLED_ALLOCATION("DataStream")

private:
    std::atomic<int32_t> mRefCount{0};

public:
    ResourceAddress mAddress;
};

// Out of line, so that the location vocabulary below the streams can hold streams by declaration.
void PtrModifyRefCount(DataStream* stream, int delta);
// Copies the whole source stream into dest from offset 0 (the location code, which sees streams
// only by declaration, copies resources through it); true when every byte arrived.
bool CopyWholeStream(DataStream* source, const Ptr<DataStream>& dest);
