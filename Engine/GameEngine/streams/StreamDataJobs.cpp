#include "streams/StreamDataJobs.h"

#include "core/memory/VHAllocator.h"
#include "oodle/OodleLZ.h"
#include "streams/Blowfish.h"
#include "streams/Compression.h"
#include "streams/StreamTransferJobs.h"

#include <cstring>

namespace
{

constexpr uint32_t kDataJobBufferAlignment = 16;

// Allocates size bytes for a job's output; the allocator used is recorded in *allocator.
void* AllocateOutput(VHAllocator*& allocator, uint32_t size)
{
    if (allocator == nullptr)
        allocator = GetAsyncHeapAllocator();
    if (allocator == nullptr || size > 0x7FFFFFFFu)
        return nullptr;
    return allocator->Alloc(static_cast<int32_t>(size), kDataJobBufferAlignment);
}

// An output size the platform reports as 64-bit, or 0 when it is none or too large for one block.
uint32_t ClampOutputSize(int64_t needed)
{
    return needed > 0 && needed <= 0x7FFFFFFF ? static_cast<uint32_t>(needed) : 0;
}

// Gives a job the output block it was not handed: true when it has one (or needs none); false, with
// the job out of memory and nothing processed, when the block could not be made.
bool EnsureOwnedOutput(Job* job, DataStreamOp& result, VHAllocator*& allocator, void*& output, bool& ownsOutput,
                       uint32_t size)
{
    if (output != nullptr || size == 0)
        return true;
    output = AllocateOutput(allocator, size);
    if (output == nullptr)
    {
        job->SetState(eStreamJobState_OutOfMemory);
        result.mProcessed = 0;
        return false;
    }
    ownsOutput = true;
    return true;
}

// A failed dependency: its state goes on, with nothing processed.
bool PassOnFailure(Job* job, DataStreamOp& result, void* output, uint32_t size)
{
    const int32_t state = GetDependencyState(job);
    const DataStreamOp* source = GetDependencyResult(job);
    if (state == 0 && source != nullptr && source->mpBuffer != nullptr)
        return false;
    job->SetState(state != 0 ? state : int32_t(eStreamJobState_Failed));
    result.mpBuffer = output;
    result.mSize = size;
    result.mProcessed = 0;
    return true;
}

} // namespace

CompressJob::CompressJob(const CompressJobParams& params, uint32_t flags)
    : Job(flags | eJobFlag_StoreDependency, eStreamJobClass_Memory), mParams(params)
{
    SetStreamJobKey(this, params.mPriority, params.mDeadline, 0);
}

CompressJob::~CompressJob()
{
    if (mOwnsOutput && mParams.mpOutput != nullptr && mParams.mpAllocator != nullptr)
        mParams.mpAllocator->Free(mParams.mpOutput);
}

Job* CompressJob::Execute(JobWorker*)
{
    const uint32_t input = mParams.mInputSize;
    uint32_t capacity = input;
    if (mParams.mCompressionType == 1)
    {
        capacity = ClampOutputSize(OodleLZ_GetCompressedBufferSizeNeeded(input));
    }
    if (PassOnFailure(this, mResult, mParams.mpOutput, capacity))
        return nullptr;
    const DataStreamOp& source = *GetDependencyResult(this);
    if (!EnsureOwnedOutput(this, mResult, mParams.mpAllocator, mParams.mpOutput, mOwnsOutput, capacity))
        return nullptr;
    mResult = source;
    mResult.mpAllocator = nullptr;
    uint32_t length = capacity;
    bool compressed = false;
    if (mParams.mpOutput != nullptr && input > 0)
    {
        if (mParams.mCompressionType == 0)
            compressed = CompressDeflate(mParams.mpOutput, &length, source.mpBuffer, input);
        else if (mParams.mCompressionType == 1)
            compressed = CompressOodle(mParams.mpOutput, &length, source.mpBuffer, input);
    }
    if (compressed && length < input)
    {
        mResult.mpBuffer = mParams.mpOutput;
        mResult.mSize = length;
        mResult.mProcessed = length;
    }
    else
    {
        // Stored as it is: all input bytes (a zero-padded window stays whole, so that a stored
        // chunk is never shorter than its window unless it is compressed).
        mResult.mSize = input;
        mResult.mProcessed = input;
        mKept = dependency;
        if (mOwnsOutput && mParams.mpOutput != nullptr)
            mParams.mpAllocator->Free(mParams.mpOutput);
        mParams.mpOutput = nullptr;
        mOwnsOutput = false;
    }
    SetState(eStreamJobState_Done);
    return nullptr;
}

DecompressJob::DecompressJob(const DecompressJobParams& params, uint32_t flags)
    : Job(flags | eJobFlag_StoreDependency, eStreamJobClass_Memory), mParams(params)
{
    SetStreamJobKey(this, params.mPriority, params.mDeadline, 0);
}

DecompressJob::~DecompressJob()
{
    if (mOwnsOutput && mParams.mpOutput != nullptr && mParams.mpAllocator != nullptr)
        mParams.mpAllocator->Free(mParams.mpOutput);
}

Job* DecompressJob::Execute(JobWorker*)
{
    uint32_t outputSize = mParams.mRawSize;
    if (mParams.mCompressionType == 1)
    {
        outputSize = ClampOutputSize(OodleLZ_GetDecodeBufferSize(mParams.mRawSize, 1));
    }
    if (PassOnFailure(this, mResult, mParams.mpOutput, outputSize))
        return nullptr;
    const DataStreamOp& source = *GetDependencyResult(this);
    if (!EnsureOwnedOutput(this, mResult, mParams.mpAllocator, mParams.mpOutput, mOwnsOutput, outputSize))
        return nullptr;
    mResult = source;
    mResult.mpAllocator = nullptr;
    mResult.mpBuffer = mParams.mpOutput;
    mResult.mSize = mParams.mRawSize;
    mResult.mProcessed = mParams.mRawSize;
    // The stored bytes must all have arrived (a truncated source reads short).
    bool ok = mParams.mpOutput != nullptr && source.mProcessed >= mParams.mStoredSize && outputSize >= mParams.mRawSize;
    if (ok)
    {
        if (mParams.mCompressionType == 0)
            ok = DecompressDeflate(mParams.mpOutput, mParams.mRawSize, source.mpBuffer, mParams.mStoredSize);
        else if (mParams.mCompressionType == 1)
            ok = DecompressOodle(mParams.mpOutput, mParams.mRawSize, source.mpBuffer, mParams.mStoredSize);
        else
            ok = false;
    }
    if (!ok)
        mResult.mProcessed = 0;
    SetState(ok ? eStreamJobState_Done : eStreamJobState_Failed);
    return nullptr;
}

CopyJob::CopyJob(const CopyJobParams& params, uint32_t flags)
    : Job(flags | eJobFlag_StoreDependency, eStreamJobClass_Memory), mParams(params)
{
    SetStreamJobKey(this, params.mPriority, params.mDeadline, 0);
}

CopyJob::~CopyJob()
{
    if (mOwnsOutput && mParams.mpOutput != nullptr && mParams.mpAllocator != nullptr)
        mParams.mpAllocator->Free(mParams.mpOutput);
}

Job* CopyJob::Execute(JobWorker*)
{
    if (PassOnFailure(this, mResult, mParams.mpOutput, mParams.mSize))
        return nullptr;
    const DataStreamOp& source = *GetDependencyResult(this);
    if (!EnsureOwnedOutput(this, mResult, mParams.mpAllocator, mParams.mpOutput, mOwnsOutput, mParams.mSize))
        return nullptr;
    mResult = source;
    mResult.mpAllocator = nullptr;
    mResult.mpBuffer = mParams.mpOutput;
    mResult.mSize = mParams.mSize;
    // The range must lie inside the bytes the dependency produced.
    const uint64_t end = uint64_t(mParams.mSrcOffset) + mParams.mSize;
    if (end > source.mProcessed)
    {
        mResult.mProcessed = 0;
        SetState(eStreamJobState_Failed);
        return nullptr;
    }
    if (mParams.mSize > 0)
        std::memcpy(mParams.mpOutput, static_cast<const uint8_t*>(source.mpBuffer) + mParams.mSrcOffset, mParams.mSize);
    mResult.mProcessed = mParams.mSize;
    SetState(eStreamJobState_Done);
    return nullptr;
}

CipherJob::CipherJob(const CipherJobParams& params, uint32_t flags, bool encipher)
    : Job(flags | eJobFlag_StoreDependency | eJobFlag_KeepDependency, eStreamJobClass_Memory), mbEncipher(encipher)
{
    SetStreamJobKey(this, params.mPriority, params.mDeadline, 0);
}

Job* CipherJob::Execute(JobWorker*)
{
    if (PassOnFailure(this, mResult, nullptr, 0))
        return nullptr;
    mResult = *GetDependencyResult(this);
    mResult.mpAllocator = nullptr;
    const uint32_t length = mResult.mProcessed & ~7u;
    if (length > 0)
    {
        Ptr<Blowfish> cipher = Blowfish::GetGlobal();
        if (!cipher)
        {
            SetState(eStreamJobState_OutOfMemory);
            return nullptr;
        }
        if (mbEncipher)
            cipher->EncryptBuffer(mResult.mpBuffer, length);
        else
            cipher->DecryptBuffer(mResult.mpBuffer, length);
    }
    SetState(eStreamJobState_Done);
    return nullptr;
}
