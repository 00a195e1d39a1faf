#include "render/QXGFXBuffer.h"

#include "core/jobs/Job.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/MainHeap.h"
#include "core/thread/FrameTimer.h"
#include "render/GFXVertexFormats.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformBuffers.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "streams/DataStream.h"
#include "streams/MetaStream.h"

#include <new>

namespace
{
constexpr size_t kCPUDataAlignment = 32;

// Creates a buffer's platform buffer from the bytes its read job brought in. The buffer is kept
// alive by the reference CreateAsync took for the job, dropped once the job has completed.
class QXMeshBufferCreateJob : public Job
{
public:
    static constexpr uint32_t kFlags = eJobFlag_Device | eJobFlag_StoreDependency;

    explicit QXMeshBufferCreateJob(QXGFXBuffer* buffer)
        : Job(kFlags, 1, JobKey{0, FrameTimer::GetGameClock(), 0}), mpBuffer(buffer)
    {
    }

    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return nullptr; }

private:
    QXGFXBuffer* mpBuffer;
};

Job* QXMeshBufferCreateJob::Execute(JobWorker*)
{
    JobScheduler* scheduler = JobScheduler::Get();
    if (dependency.IsEmpty() || scheduler == nullptr)
    {
        SetState(eJobState_Failed);
        return nullptr;
    }
    const int32_t readState = scheduler->GetState(dependency);
    if (readState != eJobState_Success)
    {
        SetState(readState); // the data stream is kept for another attempt
        return nullptr;
    }
    const auto* read = static_cast<const DataStreamOp*>(scheduler->GetResult(dependency));
    if (read != nullptr && read->mpBuffer != nullptr)
    {
        // A stream that ends before the buffer's contents is not uploaded: the device would read
        // past the bytes that arrived.
        const uint64_t needed = uint64_t(mpBuffer->mCount) * mpBuffer->mStride;
        if (read->mProcessed < needed)
        {
            SetState(eJobState_Failed);
            return nullptr;
        }
        const int32_t token = BeginDeviceObjectCreation();
        const bool uploaded = mpBuffer->Upload(mpBuffer->mCount, read->mpBuffer);
        EndDeviceObjectCreation(token);
        if (!uploaded)
        {
            SetState(eJobState_OutOfMemory);
            return nullptr;
        }
    }
    mpBuffer->mpDataStream = nullptr;
    SetState(eJobState_Success);
    return nullptr;
}

// The completion of a creation job: drops the reference taken for it.
void DropJobReference(void* data)
{
    static_cast<QXGFXBuffer*>(data)->ModifyRefCount(-1);
}

QXGFXBuffer* NewBuffer(uint32_t bufferUsage, uint32_t count, uint32_t format, uint32_t stride, uint32_t resourceUsage)
{
    QXGFXBuffer* buffer = new (std::nothrow) QXGFXBuffer;
    if (buffer == nullptr)
        return nullptr;
    buffer->mBufferUsage = bufferUsage;
    buffer->mCount = count;
    buffer->mBufferFormat = format;
    buffer->mStride = stride;
    buffer->mResourceUsage = resourceUsage;
    return buffer;
}
} // namespace

QXGFXBuffer::QXGFXBuffer() = default;

QXGFXBuffer::~QXGFXBuffer()
{
    DeletePlatformBuffer(mpPlatformBuffer);
    mpPlatformBuffer = nullptr;
    FreeCPUData();
    mpDataStream = nullptr;
    ReleaseJob();
}

void QXGFXBuffer::OnLastReference()
{
    FreeCPUData();
}

void QXGFXBuffer::FreeCPUData()
{
    MainHeap::Free(mpCPUData);
    mpCPUData = nullptr;
    mCPUDataCapacity = 0;
}

bool QXGFXBuffer::Upload(uint32_t count, const void* data)
{
    if (mpPlatformBuffer != nullptr && !NeedsNewBuffer(mResourceUsage, mGPUCount, count))
    {
        GFXPlatformBufferUpdate update;
        update.mpData = data;
        update.mSize = count * mStride;
        return UpdatePlatformBuffer(mpPlatformBuffer, update);
    }
    mGPUCount = count;
    DeletePlatformBuffer(mpPlatformBuffer);
    mpPlatformBuffer = nullptr;
    mGPUSize = 0;
    const uint64_t bytes = uint64_t(count) * mStride;
    if (bytes > 0xFFFFFFFFu)
        return false;
    GFXPlatformBufferDesc desc;
    desc.mMemoryCategory = mMemoryCategory;
    desc.mResourceUsage = mResourceUsage;
    desc.mBufferFormat = mBufferFormat;
    desc.mBufferUsage = mBufferUsage;
    desc.mStride = mStride;
    desc.mpInitialData = data;
    desc.mSize = static_cast<uint32_t>(bytes);
    mpPlatformBuffer = CreatePlatformBuffer(desc);
    if (mpPlatformBuffer == nullptr)
        return false;
    mGPUSize = mpPlatformBuffer->mObject.mMemory.mSize;
    return true;
}

bool QXGFXBuffer::UploadCPUData()
{
    return mpCPUData != nullptr ? Upload(mCPUDataCapacity, mpCPUData) : true;
}

void* QXGFXBuffer::AllocateCPUData()
{
    if (mpCPUData != nullptr && mCPUDataCapacity >= mCount)
        return mpCPUData;
    FreeCPUData();
    const uint64_t bytes = uint64_t(mCount) * mStride;
    if (bytes > 0xFFFFFFFFu)
        return nullptr;
    mpCPUData = MainHeap::Alloc(static_cast<size_t>(bytes), kCPUDataAlignment);
    if (mpCPUData != nullptr)
        mCPUDataCapacity = mCount;
    return mpCPUData;
}

void QXGFXBuffer::TakeCPUData(void* block)
{
    if (block == mpCPUData)
        return;
    FreeCPUData();
    mpCPUData = block;
    mCPUDataCapacity = block != nullptr ? mCount : 0;
}

bool QXGFXBuffer::NeedsNewBuffer(uint32_t resourceUsage, uint32_t gpuCount, uint32_t count)
{
    return resourceUsage == 0 || resourceUsage == 4 || gpuCount < count;
}

uint32_t QXGFXBuffer::GetGPUSize() const
{
    return mpPlatformBuffer != nullptr ? mGPUSize : mCount * mStride;
}

void QXGFXBuffer::CopyFrom(QXGFXBuffer& source, uint32_t fence)
{
    SetLastGPUFence(fence);
    source.SetLastGPUFence(fence);
    GFXPlatformBuffer* destination = mpPlatformBuffer;
    const GFXPlatformBuffer* from = source.mpPlatformBuffer;
    if (destination != nullptr && from != nullptr && destination->mObject.mKind == eGFXPlatformObject_Buffer &&
        from->mObject.mKind == eGFXPlatformObject_Buffer)
        CopyPlatformBuffer(destination, from);
}

JobHandleBase QXGFXBuffer::CreateAsync()
{
    JobScheduler* scheduler = JobScheduler::Get();
    if (scheduler == nullptr)
        return JobHandleBase();
    JobHandleBase read;
    const uint64_t bytes = uint64_t(mCount) * mStride;
    if (mpDataStream && bytes <= 0xFFFFFFFFu)
    {
        DataStreamOp op;
        op.mSize = static_cast<uint32_t>(bytes);
        read = mpDataStream->AsyncRead(op);
    }
    QXMeshBufferCreateJob* job = new (std::nothrow) QXMeshBufferCreateJob(this);
    if (job == nullptr)
        return JobHandleBase();
    JobHandleBase handle = scheduler->EnqueueJob(read, job);
    ModifyRefCount(1);
    AssignJob(handle, &DropJobReference, this);
    return handle;
}

JobHandleBase QXGFXBuffer::LoadAsync(MetaStream& stream)
{
    if (!stream.IsRead())
        return JobHandleBase();
    const uint64_t bytes = uint64_t(mCount) * mStride;
    stream.BeginBlock();
    const uint64_t start = stream.GetPos();
    Ptr<DataStream> data;
    stream.ReadDataStream(data, bytes);
    stream.EndBlock();
    if (!data || stream.GetPos() < start + bytes || data->GetSize() != bytes)
        return JobHandleBase();
    mpDataStream = data;
    return CreateAsync();
}

QXGFXBuffer* CreateGFXBuffer(uint32_t bufferUsage, uint32_t count, uint32_t format, uint32_t resourceUsage)
{
    const VertexFormatInfo* info = VertexFormatInfo::Get(static_cast<int32_t>(format));
    return NewBuffer(bufferUsage, count, format, info != nullptr ? info->mSize : 0, resourceUsage);
}

QXGFXBuffer* CreateIndexBuffer(uint32_t count, uint32_t format, uint32_t resourceUsage)
{
    return CreateGFXBuffer(eGFXBufferUsage_Index, count, format, resourceUsage);
}

QXGFXBuffer* CreateVertexBuffer(uint32_t count, uint32_t stride, uint32_t resourceUsage)
{
    return NewBuffer(eGFXBufferUsage_Vertex, count, 0, stride, resourceUsage);
}

QXGFXBuffer* CreateGFXBufferWithStride(uint32_t bufferUsage, uint32_t count, uint32_t stride, uint32_t resourceUsage)
{
    return NewBuffer(bufferUsage, count, 0, stride, resourceUsage);
}
