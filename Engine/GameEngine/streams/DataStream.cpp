#include "streams/DataStream.h"

#include "core/memory/MainHeap.h"
#include "core/memory/TempBuffer.h"
#include "core/memory/ThreadTempAlloc.h"
#include "streams/DataStreamAppendStream.h"
#include "streams/DataStreamSubStream.h"
#include "streams/StreamJobs.h"
#include "streams/StreamTransferJobs.h"

namespace
{

constexpr uint64_t kHeapBounceBytes = 8192;
constexpr uint64_t kMaxBounceBytes = 0x80000;

} // namespace

DataStream::~DataStream() = default;

void DataStream::ModifyRefCount(int32_t delta)
{
    if (mRefCount.fetch_add(delta, std::memory_order_acq_rel) + delta == 0)
        delete this;
}

bool DataStream::Read(DataStreamOp& op)
{
    op.mProcessed = 0;
    DataStreamOp request = op;
    // A buffer the caller hands in stays the caller's; only one the job allocates is released.
    if (request.mpBuffer != nullptr)
        request.mpAllocator = nullptr;
    ReadJob job(this, request, eJobFlag_NotCounted);
    const int32_t state = RunStreamJobNow(&job, op.mpWorker);
    op.mProcessed = job.mOp.mProcessed;
    return state == eStreamJobState_Done;
}

bool DataStream::Write(DataStreamOp& op)
{
    op.mProcessed = 0;
    DataStreamOp request = op;
    request.mpAllocator = nullptr;
    WriteJob job(this, request, eJobFlag_NotCounted);
    const int32_t state = RunStreamJobNow(&job, op.mpWorker);
    op.mProcessed = job.mOp.mProcessed;
    return state == eStreamJobState_Done;
}

JobHandle<DataStreamOp> DataStream::AsyncRead(const DataStreamOp& op)
{
    return SubmitReadJob(Ptr<DataStream>(this), op, 0);
}

JobHandle<DataStreamOp> DataStream::AsyncWrite(const DataStreamOp& op)
{
    return SubmitWriteJob(Ptr<DataStream>(this), op, 0);
}

JobHandle<DataStreamOp> DataStream::AsyncCopy(const DataStreamCopyOp& op)
{
    return SubmitPiecewiseCopy(Ptr<DataStream>(this), op, kAsyncCopyPieceSize, false);
}

bool DataStream::Copy(DataStreamCopyOp& op)
{
    op.mCopied = 0;
    if (!op.mpDest)
        return false;

    // The bounce buffer comes from the thread's scratch buffer when it has room, else the heap.
    TempBuffer temp;
    void* heapBlock = nullptr;
    void* buffer = nullptr;
    uint64_t bufferSize = 0;
    const uint64_t freeScratch = ThreadTempGetFree();
    if (freeScratch >= kHeapBounceBytes)
    {
        bufferSize = freeScratch < kMaxBounceBytes ? freeScratch : kMaxBounceBytes;
        bufferSize &= ~uint64_t(15);
        buffer = temp.Allocate(static_cast<int32_t>(bufferSize), 16);
    }
    if (buffer == nullptr)
    {
        bufferSize = kHeapBounceBytes;
        heapBlock = MainHeapAlloc(bufferSize, AllocParams{-1, 32});
        buffer = heapBlock;
        if (buffer == nullptr)
            return false;
    }

    // Pieces are at most bufferSize bytes, so copies of any length (4 GiB and more) go through
    // 32-bit requests.
    bool result = true;
    uint64_t remaining = op.mSize;
    while (remaining > 0)
    {
        DataStreamOp read;
        read.mpBuffer = buffer;
        read.mSize = static_cast<uint32_t>(remaining < bufferSize ? remaining : bufferSize);
        read.mOffset = op.mSrcOffset + op.mCopied;
        read.mPriority = op.mPriority;
        read.mDeadline = op.mDeadline;
        read.mpWorker = op.mpWorker;
        result = Read(read);
        if (!result || read.mProcessed == 0)
            break;

        DataStreamOp write;
        write.mpBuffer = buffer;
        write.mSize = read.mProcessed;
        write.mOffset = op.mDestOffset + op.mCopied;
        write.mbFinal = op.mbFinal && read.mProcessed >= remaining;
        write.mPriority = op.mPriority;
        write.mDeadline = op.mDeadline;
        write.mpWorker = op.mpWorker;
        result = op.mpDest->Write(write);
        op.mCopied += write.mProcessed;
        remaining -= write.mProcessed < remaining ? write.mProcessed : remaining;
        if (!result || write.mProcessed < read.mProcessed)
            break;
    }

    if (heapBlock != nullptr)
        MainHeapFree(heapBlock);
    return result;
}

Ptr<DataStream> DataStream::GetSubStream(const DataStreamRange& range)
{
    if (range.mAddress == mAddress && range.mOffset == 0 && range.mSize == 0)
        return Ptr<DataStream>(this);
    return DataStreamSubStream::Create(Ptr<DataStream>(this), range.mAddress, range.mOffset, range.mSize);
}

Ptr<DataStream> DataStream::Append(const Ptr<DataStream>& other)
{
    return DataStreamAppendStream::Create(mAddress, Ptr<DataStream>(this), other);
}

bool DataStream::Truncate(uint64_t)
{
    return false;
}

uint64_t DataStream::CopyToStream(const Ptr<DataStream>& dest, uint64_t destOffset, uint64_t srcOffset, uint64_t size)
{
    DataStreamCopyOp op;
    op.mpDest = dest;
    op.mDestOffset = destOffset;
    op.mSrcOffset = srcOffset;
    op.mSize = size;
    if (size == 0)
    {
        DataStreamInfo info;
        GetInfo(info, DataStreamInfo::kWantSize);
        op.mSize = info.mSize;
    }
    Copy(op);
    return op.mCopied;
}

bool CopyWholeStream(DataStream* source, const Ptr<DataStream>& dest)
{
    DataStreamCopyOp op;
    op.mpDest = dest;
    op.mSize = source->GetSize();
    return source->Copy(op) && op.mCopied == op.mSize;
}

Ptr<DataStream> DataStream::CreateSubStream(uint64_t offset, uint64_t size)
{
    DataStreamRange range;
    range.mAddress = mAddress;
    range.mOffset = offset;
    range.mSize = size;
    return GetSubStream(range);
}

uint64_t DataStream::GetSize()
{
    DataStreamInfo info;
    GetInfo(info, DataStreamInfo::kWantSize);
    return info.mSize;
}

void PtrModifyRefCount(DataStream* stream, int delta)
{
    stream->ModifyRefCount(delta);
}
