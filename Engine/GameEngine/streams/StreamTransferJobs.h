#pragma once

// The jobs that move bytes between a stream and memory: ReadJob, WriteJob and WriteCopyJob (a
// write of the data another job produced), and CopySummaryJob, which closes a copy made of pieces.

#include "core/jobs/Job.h"
#include "core/object/Ptr.h"
#include "streams/DataStream.h"
#include "streams/DataStreamOp.h"

// Reads the request into its buffer; allocates the buffer (alignment 16) when the request has none
// and a size above 0. The buffer is released through the recorded allocator when the job goes.
class ReadJob : public Job
{
public:
    // The medium kind (GetInfo flags 6) selects the queue class: 2 for kind 1 (append streams:
    // inner kind 1), else 0.
    ReadJob(const Ptr<DataStream>& stream, const DataStreamOp& op, uint32_t flags);
    // The synchronous form, run at once on the caller's stack: the caller keeps the stream alive,
    // so the job takes no reference (a stream may be read before anybody counts it).
    ReadJob(DataStream* stream, const DataStreamOp& op, uint32_t flags);
    ~ReadJob() override;
    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return &mOp; }

    Ptr<DataStream> mpStream;
    DataStream* mpTarget;
    DataStreamOp mOp;
};

class WriteJob : public Job
{
public:
    WriteJob(const Ptr<DataStream>& stream, const DataStreamOp& op, uint32_t flags);
    WriteJob(DataStream* stream, const DataStreamOp& op, uint32_t flags);
    ~WriteJob() override;
    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return &mOp; }

    Ptr<DataStream> mpStream;
    DataStream* mpTarget;
    DataStreamOp mOp;
};

// Writes the dependency's result bytes at the request's offset: at most the request's size, and
// never more than the dependency produced.
class WriteCopyJob : public Job
{
public:
    WriteCopyJob(const Ptr<DataStream>& dest, const DataStreamOp& op, uint32_t flags);
    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return &mOp; }

    Ptr<DataStream> mpDest;
    DataStreamOp mOp;
};

// Queued after every piece of a copy: adds up the bytes the pieces wrote and takes the first
// failure as its state.
class CopySummaryJob : public Job
{
public:
    CopySummaryJob(const DataStreamCopyOp& op, int32_t pieceCount);
    ~CopySummaryJob() override;
    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return &mOp; }

    DataStreamOp mOp;
    JobHandleBase* mpPieces = nullptr; // the write of each piece, in order
    int32_t mPieceCount = 0;
};

// Sets the scheduling values of a stream job from its request.
void SetStreamJobKey(Job* job, DataStreamPriority priority, float deadline, uint64_t orderKey);
// The state of a job's stored dependency (0 when it has none) and its result request (null when
// it has no single job).
int32_t GetDependencyState(const Job* job);
DataStreamOp* GetDependencyResult(const Job* job);
