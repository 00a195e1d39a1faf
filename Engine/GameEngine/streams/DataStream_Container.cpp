#include "streams/DataStream_Container.h"

#include "core/jobs/JobScheduler.h"
#include "core/memory/MainHeap.h"
#include "core/memory/VHAllocator.h"
#include "streams/DataStreamContainerCache.h"
#include "streams/DataStreamNull.h"
#include "streams/DataStreamSubStream.h"
#include "streams/StreamJobs.h"

#include <cstring>
#include <new>

namespace
{

// The window jobs of one read.
class HandleList
{
public:
    ~HandleList() { Reset(); }
    bool Reserve(uint32_t count)
    {
        Reset();
        if (count == 0)
            return true;
        mpHandles = static_cast<JobHandleBase*>(MainHeapAlloc(sizeof(JobHandleBase) * count, AllocParams{}));
        if (mpHandles == nullptr)
            return false;
        for (uint32_t i = 0; i < count; ++i)
            new (mpHandles + i) JobHandleBase();
        mCapacity = count;
        return true;
    }
    void Reset()
    {
        for (uint32_t i = 0; i < mCapacity; ++i)
            mpHandles[i].~JobHandleBase();
        if (mpHandles != nullptr)
            MainHeapFree(mpHandles);
        mpHandles = nullptr;
        mCapacity = mCount = 0;
    }
    void Append(const JobHandleBase& handle) { mpHandles[mCount++] = handle; }
    // One handle over every job issued.
    JobHandleBase Combine() const
    {
        JobHandleBase combined;
        if (mCount == 0)
            return combined;
        Job** jobs = static_cast<Job**>(MainHeapAlloc(sizeof(Job*) * mCount, AllocParams{}));
        if (jobs == nullptr)
            return combined;
        uint32_t n = 0;
        for (uint32_t i = 0; i < mCount; ++i)
            if (Job* job = mpHandles[i].GetJob())
                jobs[n++] = job;
        combined.SetJobs(jobs, static_cast<int32_t>(n));
        MainHeapFree(jobs);
        return combined;
    }
    // Waits for every handle (the combined one when it could be made, else one by one).
    int32_t WaitAll(JobWorker* worker) const
    {
        JobScheduler* scheduler = JobScheduler::Get();
        if (scheduler == nullptr || mCount == 0)
            return 0;
        JobHandleBase combined = Combine();
        if (!combined.IsEmpty() || mCount == 0)
            return scheduler->Wait(combined, worker);
        int32_t state = 0;
        for (uint32_t i = 0; i < mCount; ++i)
        {
            const int32_t s = scheduler->Wait(mpHandles[i], worker);
            state = s > state ? s : state;
        }
        return state;
    }

    JobHandleBase* mpHandles = nullptr;
    uint32_t mCapacity = 0;
    uint32_t mCount = 0;
};

// Issues the jobs of the windows a read touches. Bytes of windows already in the cache are copied
// at once into dest and added to processed; a failure is recorded in status.
void ReadContainerWindows(DataStreamContainerImpl* impl, uint32_t len, uint32_t b, uint32_t windowCount,
                          uint32_t position, uint8_t* dest, DataStreamPriority priority, float deadline,
                          HandleList& handles, uint32_t& processed, int32_t& status)
{
    const uint32_t w = impl->mWindowSize;
    DataStreamContainerCache* cache = DataStreamContainerCache::Get();
    while (len > 0 && b < windowCount)
    {
        const uint32_t part = len < w - position ? len : w - position;
        if (part == w && position == 0)
        {
            handles.Append(DataStream_Container::ReadChunkAsync(impl, b, dest, priority, deadline));
        }
        else
        {
            JobHandle<DataStreamOp> window;
            if (cache != nullptr)
                window = cache->Lookup(impl, static_cast<int32_t>(b));
            Job* job = window.GetJob();
            if (job != nullptr && job->IsFinished())
            {
                const DataStreamOp* result = window.GetResult();
                if (job->GetState() != 0)
                    status = job->GetState();
                else if (result == nullptr || result->mProcessed < position + part)
                    status = 2;
                else
                {
                    std::memcpy(dest, static_cast<const uint8_t*>(result->mpBuffer) + position, part);
                    processed += part;
                }
            }
            else
            {
                if (window.IsEmpty())
                {
                    window = DataStream_Container::ReadChunkAsync(impl, b, nullptr, priority, deadline);
                    if (cache != nullptr && !window.IsEmpty())
                        window = cache->Insert(impl, static_cast<int32_t>(b), window);
                }
                CopyJobParams copy;
                copy.mpOutput = dest;
                copy.mSrcOffset = position;
                copy.mSize = part;
                copy.mPriority = priority;
                copy.mDeadline = deadline;
                handles.Append(SubmitCopyJob(window, copy, 0));
            }
        }
        len -= part;
        dest += part;
        b += 1;
        position = 0;
    }
}

// One asynchronous read of a chunked container: runs after its window jobs and gathers them.
class DataStreamContainerTask : public Job
{
public:
    explicit DataStreamContainerTask(const DataStreamOp& op) : Job(0, eStreamJobClass_Memory), mOp(op)
    {
        key.sortPriority = op.mPriority;
        key.deadline = op.mDeadline;
        key.sequence = 0;
    }
    ~DataStreamContainerTask() override
    {
        if (mOp.mpAllocator != nullptr && mOp.mpBuffer != nullptr)
            mOp.mpAllocator->Free(mOp.mpBuffer);
    }
    Job* Execute(JobWorker*) override
    {
        int32_t state = mStatus;
        for (uint32_t i = 0; i < mHandles.mCount; ++i)
        {
            Job* job = mHandles.mpHandles[i].GetJob();
            if (job == nullptr)
            {
                state = 2;
                continue;
            }
            if (job->GetState() != 0)
                state = job->GetState();
            else if (const DataStreamOp* result = static_cast<const DataStreamOp*>(job->GetResult()))
                mOp.mProcessed += result->mProcessed;
        }
        mHandles.Reset();
        if (state != 0)
            mOp.mProcessed = 0;
        SetState(state);
        return nullptr;
    }
    void* GetResult() override { return &mOp; }

    int32_t mStatus = 0;
    DataStreamOp mOp;
    HandleList mHandles;
};

} // namespace

DataStream_Container::DataStream_Container(const ResourceAddress& address, DataStreamContainerImpl* impl,
                                           uint64_t offset, uint64_t limit)
    : DataStream(address), mpImpl(impl), mOffset(offset), mLimit(limit)
{
    impl->mStreamCount.fetch_add(1, std::memory_order_acq_rel);
}

Ptr<DataStream> DataStream_Container::Create(const ResourceAddress& address, DataStreamContainerImpl* impl,
                                             uint64_t offset, uint64_t limit)
{
    if (impl == nullptr)
        return nullptr;
    return Ptr<DataStream>(new DataStream_Container(address, impl, offset, limit));
}

DataStream_Container::~DataStream_Container()
{
    if (mpImpl->mStreamCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        mpImpl->ReleaseCacheEntries();
}

void DataStream_Container::ClipRequest(const DataStreamOp& op, uint64_t& position, uint32_t& length) const
{
    uint64_t len = op.mSize;
    // The view's limit, in 64 bits: a request at or past it reads nothing.
    if (mLimit != 0)
        len = op.mOffset >= mLimit ? 0 : (len < mLimit - op.mOffset ? len : mLimit - op.mOffset);
    position = mOffset + op.mOffset;
    const uint64_t payload = mpImpl->GetPayloadSize();
    if (position < mOffset || position >= payload)
        len = 0;
    else if (len > payload - position)
        len = payload - position;
    length = static_cast<uint32_t>(len);
}

bool DataStream_Container::Read(DataStreamOp& op)
{
    op.mProcessed = 0;
    uint64_t position = 0;
    uint32_t len = 0;
    ClipRequest(op, position, len);
    DataStreamContainerImpl* impl = mpImpl.Get();
    if (impl->IsPlain())
    {
        if (len == 0)
            return true;
        Ptr<DataStream> stream = impl->GetReadStream();
        DataStreamOp mapped = op;
        mapped.mOffset = impl->mBaseOffset + position;
        mapped.mSize = len;
        mapped.mProcessed = 0;
        const bool result = stream && stream->Read(mapped);
        op.mProcessed = mapped.mProcessed;
        return result;
    }
    if (len == 0)
        return true;
    if (op.mpBuffer == nullptr)
        return false;
    const uint32_t w = impl->mWindowSize;
    const uint32_t first = static_cast<uint32_t>(position / w);
    const uint32_t last = static_cast<uint32_t>((position + len - 1) / w);
    HandleList handles;
    if (!handles.Reserve(last - first + 1))
        return false;
    uint32_t processed = 0;
    int32_t status = 0;
    ReadContainerWindows(impl, len, first, impl->GetChunkCount(), static_cast<uint32_t>(position % w),
                         static_cast<uint8_t*>(op.mpBuffer), op.mPriority, op.mDeadline, handles, processed, status);
    // Every issued job writes into the caller's buffer: all of them finish before this returns.
    const int32_t state = handles.WaitAll(op.mpWorker);
    if (status != 0 || state != 0)
        return false;
    for (uint32_t i = 0; i < handles.mCount; ++i)
    {
        Job* job = handles.mpHandles[i].GetJob();
        if (job == nullptr)
            return false;
        processed += static_cast<const DataStreamOp*>(job->GetResult())->mProcessed;
    }
    op.mProcessed = processed;
    return true;
}

bool DataStream_Container::ReadBlocking(DataStreamOp& op)
{
    op.mProcessed = 0;
    return false;
}

bool DataStream_Container::WriteBlocking(DataStreamOp& op)
{
    op.mProcessed = 0;
    return false;
}

void DataStream_Container::GetInfo(DataStreamInfo& info, uint32_t flags)
{
    DataStreamContainerImpl* impl = mpImpl.Get();
    if ((flags & DataStreamInfo::kWantSize) != 0)
    {
        // The plain kind reports its stored payload length, not the size of the stream under it.
        uint64_t size = impl->GetPayloadSize();
        size = size > mOffset ? size - mOffset : 0;
        if (mLimit != 0 && mLimit < size)
            size = mLimit;
        info.mSize = size;
    }
    impl->mLock.Enter();
    info.mBasePosition = impl->mBasePosition + mOffset;
    info.mKind = impl->mMediumKind;
    impl->mLock.Leave();
}

Ptr<DataStream> DataStream_Container::GetSubStream(const DataStreamRange& range)
{
    if (range.mAddress == mAddress && range.mOffset == 0 && range.mSize == 0)
        return Ptr<DataStream>(this);
    uint64_t start = 0;
    uint64_t size = 0;
    if (!StreamRange::Nest(mOffset, mLimit, range.mOffset, range.mSize, start, size))
        return DataStreamNull::Create(range.mAddress);
    return Create(range.mAddress, mpImpl.Get(), start, size);
}

JobHandle<DataStreamOp> DataStream_Container::AsyncRead(const DataStreamOp& op)
{
    JobScheduler* scheduler = JobScheduler::Get();
    if (scheduler == nullptr)
        return JobHandle<DataStreamOp>();
    DataStreamContainerImpl* impl = mpImpl.Get();
    uint64_t position = 0;
    uint32_t len = 0;
    ClipRequest(op, position, len);
    if (impl->IsPlain())
    {
        Ptr<DataStream> stream = impl->GetReadStream();
        DataStreamOp mapped = op;
        mapped.mOffset = impl->mBaseOffset + position;
        mapped.mSize = len;
        return stream ? stream->AsyncRead(mapped) : JobHandle<DataStreamOp>();
    }

    DataStreamOp request = op;
    request.mProcessed = 0;
    if (request.mpBuffer == nullptr && len > 0)
    {
        VHAllocator* allocator = request.mpAllocator != nullptr ? request.mpAllocator : GetAsyncHeapAllocator();
        void* buffer =
            allocator != nullptr && len <= 0x7FFFFFFFu ? allocator->Alloc(static_cast<int32_t>(len), 16) : nullptr;
        if (buffer == nullptr)
            return JobHandle<DataStreamOp>(JobHandleBase::Adopt(scheduler->GetStaticJob(3)));
        request.mpAllocator = allocator;
        request.mpBuffer = buffer;
    }
    DataStreamContainerTask* task = new (std::nothrow) DataStreamContainerTask(request);
    if (task == nullptr)
    {
        if (op.mpBuffer == nullptr && request.mpBuffer != nullptr)
            request.mpAllocator->Free(request.mpBuffer);
        return JobHandle<DataStreamOp>(JobHandleBase::Adopt(scheduler->GetStaticJob(3)));
    }
    if (len > 0)
    {
        const uint32_t w = impl->mWindowSize;
        const uint32_t first = static_cast<uint32_t>(position / w);
        const uint32_t last = static_cast<uint32_t>((position + len - 1) / w);
        if (!task->mHandles.Reserve(last - first + 1))
            task->mStatus = 3;
        else
            ReadContainerWindows(impl, len, first, impl->GetChunkCount(), static_cast<uint32_t>(position % w),
                                 static_cast<uint8_t*>(request.mpBuffer), op.mPriority, op.mDeadline, task->mHandles,
                                 task->mOp.mProcessed, task->mStatus);
    }
    JobHandleBase after = task->mHandles.Combine();
    return JobHandle<DataStreamOp>(scheduler->EnqueueJob(after, task));
}

JobHandle<DataStreamOp> DataStream_Container::AsyncCopy(const DataStreamCopyOp& op)
{
    return SubmitPiecewiseCopy(Ptr<DataStream>(this), op, kAsyncCopyPieceSize, true);
}

JobHandle<DataStreamOp> DataStream_Container::ReadChunkAsync(DataStreamContainerImpl* impl, uint32_t b, void* output,
                                                             DataStreamPriority priority, float deadline)
{
    const uint64_t chunkOffset = impl->mChunkOffsets[static_cast<int32_t>(b)];
    const uint32_t stored = static_cast<uint32_t>(impl->mChunkOffsets[static_cast<int32_t>(b) + 1] - chunkOffset);
    Ptr<DataStream> stream = impl->GetReadStream();
    JobHandle<DataStreamOp> handle;
    if (stream)
    {
        DataStreamOp read;
        read.mSize = stored;
        read.mOffset = impl->mBaseOffset + chunkOffset;
        read.mPriority = priority;
        read.mDeadline = deadline;
        handle = stream->AsyncRead(read);
    }
    if (impl->mbEnciphered)
    {
        CipherJobParams cipher;
        cipher.mPriority = priority;
        cipher.mDeadline = deadline;
        handle = SubmitDecryptJob(handle, cipher, 0);
    }
    DecompressJobParams params;
    params.mCompressionType = static_cast<int32_t>(impl->mCompressionType);
    params.mpAllocator = output == nullptr ? DataStreamContainerCache::Get() : nullptr;
    params.mpOutput = output;
    params.mStoredSize = stored;
    params.mRawSize = impl->mWindowSize;
    params.mPriority = priority;
    params.mDeadline = deadline;
    return SubmitDecompressJob(handle, params, 0);
}
