#include "streams/StreamTransferJobs.h"

#include "core/jobs/JobScheduler.h"
#include "core/memory/MainHeap.h"
#include "core/memory/VHAllocator.h"
#include "streams/DataStreamInfo.h"
#include "streams/StreamJobs.h"

#include <new>

namespace
{

constexpr uint32_t kReadInfoFlags = 6;
constexpr uint32_t kTransferBufferAlignment = 16;

int32_t ReadClassOf(DataStream* stream)
{
    if (stream == nullptr)
        return eStreamJobClass_Transfer;
    DataStreamInfo info;
    stream->GetInfo(info, kReadInfoFlags);
    const int32_t kind = info.mKind == DataStreamInfo::kKindAppend ? info.mInnerKind : info.mKind;
    return kind == 1 ? eStreamJobClass_SlowMedium : eStreamJobClass_Transfer;
}

void ReleaseOpBuffer(DataStreamOp& op)
{
    if (op.mpAllocator != nullptr && op.mpBuffer != nullptr)
        op.mpAllocator->Free(op.mpBuffer);
    op.mpBuffer = nullptr;
}

} // namespace

void SetStreamJobKey(Job* job, DataStreamPriority priority, float deadline, uint64_t orderKey)
{
    job->key.sortPriority = priority;
    job->key.deadline = deadline;
    job->key.sequence = orderKey;
}

int32_t GetDependencyState(const Job* job)
{
    if (job->dependency.IsEmpty())
        return 0;
    JobScheduler* scheduler = JobScheduler::Get();
    return scheduler != nullptr ? scheduler->GetState(job->dependency) : 0;
}

DataStreamOp* GetDependencyResult(const Job* job)
{
    Job* dependency = job->dependency.GetJob();
    return dependency != nullptr ? static_cast<DataStreamOp*>(dependency->GetResult()) : nullptr;
}

ReadJob::ReadJob(const Ptr<DataStream>& stream, const DataStreamOp& op, uint32_t flags)
    : Job(flags, ReadClassOf(stream.Get())), mpStream(stream), mpTarget(stream.Get()), mOp(op)
{
    SetStreamJobKey(this, op.mPriority, op.mDeadline, op.mOrderKey);
}

ReadJob::ReadJob(DataStream* stream, const DataStreamOp& op, uint32_t flags)
    : Job(flags, ReadClassOf(stream)), mpTarget(stream), mOp(op)
{
    SetStreamJobKey(this, op.mPriority, op.mDeadline, op.mOrderKey);
}

ReadJob::~ReadJob()
{
    ReleaseOpBuffer(mOp);
}

Job* ReadJob::Execute(JobWorker*)
{
    mOp.mProcessed = 0;
    // A read queued after other work (a piece of a copy) does not run when that work failed.
    const int32_t dependencyState = GetDependencyState(this);
    if (dependencyState != 0)
    {
        SetState(dependencyState);
        return nullptr;
    }
    if (mOp.mpBuffer == nullptr)
    {
        if (mOp.mSize == 0)
        {
            SetState(eStreamJobState_Done);
            return nullptr;
        }
        VHAllocator* allocator = mOp.mpAllocator != nullptr ? mOp.mpAllocator : GetAsyncHeapAllocator();
        void* buffer = allocator != nullptr && mOp.mSize <= 0x7FFFFFFFu
                           ? allocator->Alloc(static_cast<int32_t>(mOp.mSize), kTransferBufferAlignment)
                           : nullptr;
        if (buffer == nullptr)
        {
            SetState(eStreamJobState_OutOfMemory);
            return nullptr;
        }
        mOp.mpAllocator = allocator;
        mOp.mpBuffer = buffer;
    }
    const bool ok = mpTarget != nullptr && mpTarget->ReadBlocking(mOp);
    SetState(ok ? eStreamJobState_Done : eStreamJobState_Failed);
    return nullptr;
}

WriteJob::WriteJob(const Ptr<DataStream>& stream, const DataStreamOp& op, uint32_t flags)
    : Job(flags, eStreamJobClass_Transfer), mpStream(stream), mpTarget(stream.Get()), mOp(op)
{
    SetStreamJobKey(this, op.mPriority, op.mDeadline, op.mOrderKey);
}

WriteJob::WriteJob(DataStream* stream, const DataStreamOp& op, uint32_t flags)
    : Job(flags, eStreamJobClass_Transfer), mpTarget(stream), mOp(op)
{
    SetStreamJobKey(this, op.mPriority, op.mDeadline, op.mOrderKey);
}

WriteJob::~WriteJob()
{
    ReleaseOpBuffer(mOp);
}

Job* WriteJob::Execute(JobWorker*)
{
    mOp.mProcessed = 0;
    const int32_t dependencyState = GetDependencyState(this);
    if (dependencyState != 0)
    {
        SetState(dependencyState);
        return nullptr;
    }
    const bool ok = mpTarget != nullptr && (mOp.mSize == 0 || mOp.mpBuffer != nullptr) && mpTarget->WriteBlocking(mOp);
    SetState(ok ? eStreamJobState_Done : eStreamJobState_Failed);
    return nullptr;
}

WriteCopyJob::WriteCopyJob(const Ptr<DataStream>& dest, const DataStreamOp& op, uint32_t flags)
    : Job(flags | eJobFlag_StoreDependency, eStreamJobClass_Transfer), mpDest(dest), mOp(op)
{
    mOp.mpAllocator = nullptr; // the data belongs to the dependency
    mOp.mpBuffer = nullptr;
    SetStreamJobKey(this, op.mPriority, op.mDeadline, op.mOrderKey);
}

Job* WriteCopyJob::Execute(JobWorker*)
{
    mOp.mProcessed = 0;
    const int32_t dependencyState = GetDependencyState(this);
    const DataStreamOp* source = GetDependencyResult(this);
    if (dependencyState != 0 || source == nullptr)
    {
        mpDest = nullptr;
        SetState(dependencyState != 0 ? dependencyState : int32_t(eStreamJobState_Failed));
        return nullptr;
    }
    // A read that came back short (the end of its data) is written as far as it went.
    if (source->mProcessed < mOp.mSize)
        mOp.mSize = source->mProcessed;
    bool ok = true;
    if (mOp.mSize > 0)
    {
        mOp.mpBuffer = source->mpBuffer;
        ok = mpDest && mOp.mpBuffer != nullptr && mpDest->WriteBlocking(mOp);
        // The dependency and its buffer go when this job finishes.
        mOp.mpBuffer = nullptr;
    }
    // The target is let go here, before the job counts as done, not when its handle goes (on the
    // thread that waited for it): a file written whole is then installed by this worker, its
    // flushes off the waiting thread, and before anyone is told the write finished.
    mpDest = nullptr;
    SetState(ok ? eStreamJobState_Done : eStreamJobState_Failed);
    return nullptr;
}

CopySummaryJob::CopySummaryJob(const DataStreamCopyOp& op, int32_t pieceCount)
    : Job(0, eStreamJobClass_Memory), mPieceCount(pieceCount)
{
    mOp.mOffset = op.mDestOffset;
    mOp.mSize = op.mSize > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(op.mSize);
    mOp.mbFinal = op.mbFinal;
    mOp.mPriority = op.mPriority;
    mOp.mDeadline = op.mDeadline;
    SetStreamJobKey(this, op.mPriority, op.mDeadline, 0);
    if (pieceCount > 0)
    {
        void* block = MainHeapAlloc(sizeof(JobHandleBase) * static_cast<size_t>(pieceCount), AllocParams{});
        mpPieces = static_cast<JobHandleBase*>(block);
        if (mpPieces != nullptr)
        {
            for (int32_t i = 0; i < pieceCount; ++i)
                new (mpPieces + i) JobHandleBase();
        }
        else
            mPieceCount = 0;
    }
}

CopySummaryJob::~CopySummaryJob()
{
    for (int32_t i = 0; i < mPieceCount; ++i)
        mpPieces[i].~JobHandleBase();
    if (mpPieces != nullptr)
        MainHeapFree(mpPieces);
}

Job* CopySummaryJob::Execute(JobWorker*)
{
    uint64_t total = 0;
    int32_t state = 0;
    for (int32_t i = 0; i < mPieceCount; ++i)
    {
        Job* piece = mpPieces[i].GetJob();
        if (piece == nullptr)
        {
            if (state == 0)
                state = eStreamJobState_Failed;
            continue;
        }
        if (state == 0 && piece->GetState() != 0)
            state = piece->GetState();
        if (const DataStreamOp* result = static_cast<const DataStreamOp*>(piece->GetResult()))
            total += result->mProcessed;
        mpPieces[i].Release();
    }
    mOp.mProcessed = total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
    SetState(state);
    return nullptr;
}
