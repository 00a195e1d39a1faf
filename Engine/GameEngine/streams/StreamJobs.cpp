#include "streams/StreamJobs.h"

#include "core/jobs/JobScheduler.h"
#include "core/memory/MainHeap.h"
#include "streams/DataStream.h"
#include "streams/StreamDataJobs.h"
#include "streams/StreamTransferJobs.h"

#include <new>

namespace
{

// Queues a prepared job after dependency (none: at once); the handle holds the creator's reference.
JobHandle<DataStreamOp> Enqueue(const JobHandleBase& dependency, Job* job)
{
    JobScheduler* scheduler = JobScheduler::Get();
    if (job == nullptr)
        return JobHandle<DataStreamOp>();
    if (scheduler == nullptr)
    {
        delete job;
        return JobHandle<DataStreamOp>();
    }
    return JobHandle<DataStreamOp>(scheduler->EnqueueJob(dependency, job));
}

} // namespace

JobHandle<DataStreamOp> SubmitReadJob(const Ptr<DataStream>& stream, const DataStreamOp& op, uint32_t flags)
{
    if (!stream || JobScheduler::Get() == nullptr)
        return JobHandle<DataStreamOp>();
    return Enqueue(JobHandleBase(), new (std::nothrow) ReadJob(stream, op, flags));
}

JobHandle<DataStreamOp> SubmitWriteJob(const Ptr<DataStream>& stream, const DataStreamOp& op, uint32_t flags)
{
    if (!stream || JobScheduler::Get() == nullptr)
        return JobHandle<DataStreamOp>();
    return Enqueue(JobHandleBase(), new (std::nothrow) WriteJob(stream, op, flags));
}

JobHandle<DataStreamOp> SubmitWriteCopyJob(const JobHandleBase& dependency, const Ptr<DataStream>& dest,
                                           const DataStreamOp& op, uint32_t flags)
{
    if (!dest || JobScheduler::Get() == nullptr)
        return JobHandle<DataStreamOp>();
    return Enqueue(dependency, new (std::nothrow) WriteCopyJob(dest, op, flags));
}

JobHandle<DataStreamOp> SubmitCopyJob(const JobHandleBase& dependency, const CopyJobParams& params, uint32_t flags)
{
    if (JobScheduler::Get() == nullptr)
        return JobHandle<DataStreamOp>();
    return Enqueue(dependency, new (std::nothrow) CopyJob(params, flags));
}

JobHandle<DataStreamOp> SubmitCompressJob(const JobHandleBase& dependency, const CompressJobParams& params,
                                          uint32_t flags)
{
    if (JobScheduler::Get() == nullptr)
        return JobHandle<DataStreamOp>();
    return Enqueue(dependency, new (std::nothrow) CompressJob(params, flags));
}

JobHandle<DataStreamOp> SubmitDecompressJob(const JobHandleBase& dependency, const DecompressJobParams& params,
                                            uint32_t flags)
{
    if (params.mStoredSize == params.mRawSize)
    {
        CopyJobParams copy;
        copy.mpAllocator = params.mpAllocator;
        copy.mpOutput = params.mpOutput;
        copy.mSrcOffset = 0;
        copy.mSize = params.mRawSize;
        copy.mPriority = params.mPriority;
        copy.mDeadline = params.mDeadline;
        return SubmitCopyJob(dependency, copy, flags);
    }
    if (JobScheduler::Get() == nullptr)
        return JobHandle<DataStreamOp>();
    return Enqueue(dependency, new (std::nothrow) DecompressJob(params, flags));
}

JobHandle<DataStreamOp> SubmitEncryptJob(const JobHandleBase& dependency, const CipherJobParams& params, uint32_t flags)
{
    if (JobScheduler::Get() == nullptr)
        return JobHandle<DataStreamOp>();
    return Enqueue(dependency, new (std::nothrow) EncryptJob(params, flags));
}

JobHandle<DataStreamOp> SubmitDecryptJob(const JobHandleBase& dependency, const CipherJobParams& params, uint32_t flags)
{
    if (JobScheduler::Get() == nullptr)
        return JobHandle<DataStreamOp>();
    return Enqueue(dependency, new (std::nothrow) DecryptJob(params, flags));
}

int32_t RunStreamJobNow(Job* job, JobWorker* worker)
{
    if (JobScheduler* scheduler = JobScheduler::Get())
        return scheduler->ExecuteJobNow(job, worker);
    // Before the scheduler starts (and after it stops) the job runs here, alone.
    job->Execute(nullptr);
    return job->GetState();
}

JobHandle<DataStreamOp> SubmitPiecewiseCopy(const Ptr<DataStream>& source, const DataStreamCopyOp& op,
                                            uint32_t pieceSize, bool readThroughAsyncRead)
{
    JobScheduler* scheduler = JobScheduler::Get();
    if (!source || !op.mpDest || scheduler == nullptr || pieceSize == 0)
        return JobHandle<DataStreamOp>();

    const uint64_t pieces64 = op.mSize == 0 ? 1 : (op.mSize + pieceSize - 1) / pieceSize;
    if (pieces64 > 0x7FFFFFFF)
        return JobHandle<DataStreamOp>();
    const int32_t pieceCount = static_cast<int32_t>(pieces64);

    CopySummaryJob* summary = nullptr;
    if (pieceCount > 1)
    {
        summary = new (std::nothrow) CopySummaryJob(op, pieceCount);
        if (summary == nullptr || summary->mPieceCount != pieceCount)
        {
            delete summary;
            return JobHandle<DataStreamOp>();
        }
    }

    JobHandleBase previousWrite;
    uint64_t done = 0;
    for (int32_t i = 0; i < pieceCount; ++i)
    {
        const uint64_t left = op.mSize - done;
        const uint32_t size = static_cast<uint32_t>(left < pieceSize ? left : pieceSize);

        DataStreamOp read;
        read.mSize = size;
        read.mOffset = op.mSrcOffset + done;
        read.mPriority = op.mPriority;
        read.mDeadline = op.mDeadline;
        JobHandleBase readHandle;
        if (readThroughAsyncRead)
            readHandle = source->AsyncRead(read);
        else
        {
            // The next piece is read only once the previous one is written: one piece in memory.
            ReadJob* job = new (std::nothrow) ReadJob(source, read, eJobFlag_StoreDependency);
            if (job != nullptr)
                readHandle = scheduler->EnqueueJob(previousWrite, job);
        }

        DataStreamOp write;
        write.mSize = size;
        write.mOffset = op.mDestOffset + done;
        write.mbFinal = op.mbFinal && i + 1 == pieceCount;
        write.mPriority = op.mPriority;
        write.mDeadline = op.mDeadline;
        JobHandleBase writeHandle;
        if (!readHandle.IsEmpty())
            writeHandle = SubmitWriteCopyJob(readHandle, op.mpDest, write, 0);
        if (writeHandle.IsEmpty())
        {
            // Nothing more can be queued: what was queued finishes, the summary reports the failure.
            if (summary == nullptr)
                return JobHandle<DataStreamOp>();
            break;
        }
        if (summary != nullptr)
            summary->mpPieces[i] = writeHandle;
        previousWrite = writeHandle;
        done += size;
    }
    if (summary == nullptr)
        return JobHandle<DataStreamOp>(previousWrite);

    // The summary runs after every piece that was queued.
    JobHandleBase after;
    Job** jobs = static_cast<Job**>(MainHeapAlloc(sizeof(Job*) * static_cast<size_t>(pieceCount), AllocParams{}));
    if (jobs != nullptr)
    {
        int32_t count = 0;
        for (int32_t i = 0; i < summary->mPieceCount; ++i)
            if (Job* piece = summary->mpPieces[i].GetJob())
                jobs[count++] = piece;
        after.SetJobs(jobs, count);
        MainHeapFree(jobs);
    }
    else
        after = previousWrite;
    return JobHandle<DataStreamOp>(scheduler->EnqueueJob(after, summary));
}
