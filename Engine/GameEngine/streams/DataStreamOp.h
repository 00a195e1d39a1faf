#pragma once

// The request records of byte streams: one read or write (DataStreamOp) and one copy into another
// stream (DataStreamCopyOp). A request carries its own stream position: streams keep none.

#include "core/object/Ptr.h"

#include <cstdint>

class DataStream;
class VHAllocator;
class JobWorker;

// Scheduling priority of a stream request; larger values run first.
enum DataStreamPriority : int32_t
{
    eDataStreamPriority_Low = 0,
    eDataStreamPriority_Default = 1,
};

struct DataStreamOp
{
    // Allocator of mpBuffer. A job that carries the request releases the buffer through it; a job
    // given no buffer allocates one through it (null: the asynchronous heap) and records it here.
    VHAllocator* mpAllocator = nullptr;
    void* mpBuffer = nullptr; // bytes to write, or room for the bytes read
    uint32_t mSize = 0;       // bytes requested
    uint64_t mOffset = 0;     // stream position of the first byte
    uint32_t mProcessed = 0;  // result: bytes transferred
    bool mbFinal = false;     // set on the write that carries the last piece of a final copy
    DataStreamPriority mPriority = eDataStreamPriority_Default;
    float mDeadline = 0.0f;
    JobWorker* mpWorker = nullptr; // the calling job worker, when the caller runs inside a job
    uint64_t mOrderKey = 0;        // ordering key handed to the job that carries the request
};

struct DataStreamCopyOp
{
    Ptr<DataStream> mpDest;
    uint64_t mDestOffset = 0;
    uint64_t mSrcOffset = 0;
    uint64_t mSize = 0;   // bytes to copy
    uint64_t mCopied = 0; // result: bytes copied
    bool mbFinal = false; // passed on to the write of the last piece
    DataStreamPriority mPriority = eDataStreamPriority_Default;
    float mDeadline = 0.0f;
    JobWorker* mpWorker = nullptr;
};
