#pragma once

// The jobs that transform the data of another job in memory (eStreamJobClass_Memory): compression,
// decompression, copy of a range, encipherment and decipherment with the shared cipher.

#include "core/jobs/Job.h"
#include "streams/DataStreamOp.h"
#include "streams/StreamJobs.h"

// Compresses the dependency's first mInputSize bytes. Data that does not get smaller is passed on
// unchanged (the full mInputSize bytes), the dependency kept alive for it.
class CompressJob : public Job
{
public:
    CompressJob(const CompressJobParams& params, uint32_t flags);
    ~CompressJob() override;
    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return &mResult; }

    CompressJobParams mParams;
    DataStreamOp mResult;
    JobHandleBase mKept;
    bool mOwnsOutput = false;
};

// Decompresses mStoredSize bytes of the dependency's result into exactly mRawSize bytes.
class DecompressJob : public Job
{
public:
    DecompressJob(const DecompressJobParams& params, uint32_t flags);
    ~DecompressJob() override;
    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return &mResult; }

    DecompressJobParams mParams;
    DataStreamOp mResult;
    bool mOwnsOutput = false;
};

// Copies mSize bytes of the dependency's result from mSrcOffset; fails when the range is not
// inside the bytes the dependency produced.
class CopyJob : public Job
{
public:
    CopyJob(const CopyJobParams& params, uint32_t flags);
    ~CopyJob() override;
    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return &mResult; }

    CopyJobParams mParams;
    DataStreamOp mResult;
    bool mOwnsOutput = false;
};

// Enciphers (or deciphers) in place the whole 8-byte blocks of the dependency's processed bytes;
// a tail of 1 to 7 bytes stays as it is. Keeps the dependency (whose buffer it points into).
class CipherJob : public Job
{
public:
    CipherJob(const CipherJobParams& params, uint32_t flags, bool encipher);
    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return &mResult; }

    DataStreamOp mResult;
    bool mbEncipher;
};

class EncryptJob : public CipherJob
{
public:
    EncryptJob(const CipherJobParams& params, uint32_t flags) : CipherJob(params, flags, true) {}
};

class DecryptJob : public CipherJob
{
public:
    DecryptJob(const CipherJobParams& params, uint32_t flags) : CipherJob(params, flags, false) {}
};
