#pragma once

// Stream jobs: every transfer of the base stream operations and every compression,
// decompression, window copy and encipherment of container streams runs as a job of the job
// scheduler. Jobs that work on another job's data are queued after it (their dependency) and take
// their input from its result; a failed dependency passes its state on unchanged, so the last
// handle of a chain reports the first failure. States: eStreamJobState_Done, eStreamJobState_Failed
// (the transfer or transformation failed), eStreamJobState_OutOfMemory (a buffer could not be
// allocated).
//
// Queue classes: reads and writes run one at a time in eStreamJobClass_Transfer, reads of kind-1
// media one at a time in eStreamJobClass_SlowMedium, everything that only works on memory in
// parallel in eStreamJobClass_Memory.

#include "core/jobs/JobHandle.h"
#include "core/object/Ptr.h"
#include "streams/DataStreamOp.h"

#include <cstdint>

class DataStream;
class Job;
class VHAllocator;

// Scheduler queue classes of stream jobs.
enum StreamJobClass : int32_t
{
    eStreamJobClass_Transfer = 0,
    eStreamJobClass_Memory = 1,
    eStreamJobClass_SlowMedium = 2,
};

// Job states of stream jobs: the scheduler's own states, by the names the stream code uses.
enum StreamJobState : int32_t
{
    eStreamJobState_Done = eJobState_Success,
    eStreamJobState_Failed = eJobState_Failed,
    eStreamJobState_OutOfMemory = eJobState_OutOfMemory,
};

struct CompressJobParams
{
    int32_t mCompressionType = 0; // 0 raw deflate, 1 Oodle
    VHAllocator* mpAllocator = nullptr;
    void* mpOutput = nullptr; // null: the job allocates it
    uint32_t mInputSize = 0;
    DataStreamPriority mPriority = eDataStreamPriority_Default;
    float mDeadline = 0.0f;
};

struct DecompressJobParams
{
    int32_t mCompressionType = 0;
    VHAllocator* mpAllocator = nullptr;
    void* mpOutput = nullptr;
    uint32_t mStoredSize = 0;
    uint32_t mRawSize = 0;
    DataStreamPriority mPriority = eDataStreamPriority_Default;
    float mDeadline = 0.0f;
};

struct CopyJobParams
{
    VHAllocator* mpAllocator = nullptr;
    void* mpOutput = nullptr;
    uint32_t mSrcOffset = 0;
    uint32_t mSize = 0;
    DataStreamPriority mPriority = eDataStreamPriority_Default;
    float mDeadline = 0.0f;
};

struct CipherJobParams
{
    DataStreamPriority mPriority = eDataStreamPriority_Default;
    float mDeadline = 0.0f;
};

// Each allocates its job on the general heap and returns its handle; an empty handle when there is
// no scheduler or no memory for the job.
JobHandle<DataStreamOp> SubmitReadJob(const Ptr<DataStream>& stream, const DataStreamOp& op, uint32_t flags);
JobHandle<DataStreamOp> SubmitWriteJob(const Ptr<DataStream>& stream, const DataStreamOp& op, uint32_t flags);
JobHandle<DataStreamOp> SubmitWriteCopyJob(const JobHandleBase& dependency, const Ptr<DataStream>& dest,
                                           const DataStreamOp& op, uint32_t flags);
JobHandle<DataStreamOp> SubmitCopyJob(const JobHandleBase& dependency, const CopyJobParams& params, uint32_t flags);
JobHandle<DataStreamOp> SubmitCompressJob(const JobHandleBase& dependency, const CompressJobParams& params,
                                          uint32_t flags);
// A stored size equal to the raw size makes a copy job of the raw size instead.
JobHandle<DataStreamOp> SubmitDecompressJob(const JobHandleBase& dependency, const DecompressJobParams& params,
                                            uint32_t flags);
JobHandle<DataStreamOp> SubmitEncryptJob(const JobHandleBase& dependency, const CipherJobParams& params,
                                         uint32_t flags);
JobHandle<DataStreamOp> SubmitDecryptJob(const JobHandleBase& dependency, const CipherJobParams& params,
                                         uint32_t flags);

// Runs a job at once on the calling thread through the scheduler (or directly when there is no
// scheduler) and answers its state.
int32_t RunStreamJobNow(Job* job, JobWorker* worker);

// An asynchronous copy in pieces of at most pieceSize bytes, so that copies of any length go
// through 32-bit requests and hold one piece in memory at a time: each piece is a read followed by
// a write-copy, and the next piece's read waits for the previous write. With readThroughAsyncRead
// the pieces are read with the source's own AsyncRead (streams whose reads are themselves jobs,
// such as containers) and all issued at once. The handle's result is the last write's request for
// a copy of one piece, and a summary request (mProcessed = bytes written, capped at 32 bits) for
// more; its state is the first failure.
JobHandle<DataStreamOp> SubmitPiecewiseCopy(const Ptr<DataStream>& source, const DataStreamCopyOp& op,
                                            uint32_t pieceSize, bool readThroughAsyncRead);
