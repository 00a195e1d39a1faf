#include "render/RenderFrameUpdateList.h"

#include "core/jobs/JobScheduler.h"
#include "core/memory/AsyncHeap.h"
#include "core/memory/LinearHeap.h"
#include "core/thread/ThreadContext.h"
#include "render/JobOwner.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/QXGFXBuffer.h"
#include "render/d3d11/GFXPlatformBuffers.h"
#include "render/effects/EffectParameterTypes.h"

#include <climits>

namespace
{
constexpr uint32_t kUpdateDataAlignment = 16;
constexpr uint32_t kUploadSpaceStepWords = 64; // 256 bytes: the offset step of uniform-buffer ranges
constexpr uint32_t kMinUploadChunkWords = 8192;

// Removes every entry of a list, running `each` on it first.
template <class T, class F>
void DrainUpdateEntries(LinkedList<T, 0>& list, F each)
{
    while (T* entry = list.GetHead())
    {
        each(*entry);
        list.Remove(entry);
    }
}

void FreeOwnedUpdateData(void*& data, bool& owned)
{
    if (owned)
        AsyncHeap::Free(data);
    data = nullptr;
    owned = false;
}
} // namespace

RenderFrameUpdateList::RenderFrameUpdateList(LinearHeap* heap, UniformBufferPools* pools, int32_t frameNumber,
                                             int32_t fence)
    : mpHeap(heap), mFrameNumber(frameNumber), mFence(fence), mpPools(pools),
      mLargeBlockThreshold(heap != nullptr ? heap->GetPageSize() / 2 : 0)
{
}

RenderFrameUpdateList::~RenderFrameUpdateList()
{
    ReleaseTextureEntries();
    DrainUpdateEntries(mBufferUpdates,
                       [](BufferUpdate& entry) { FreeOwnedUpdateData(entry.mpData, entry.mbOwnsData); });
    DrainUpdateEntries(mBufferContents,
                       [](BufferContents& entry) { FreeOwnedUpdateData(entry.mpData, entry.mbOwnsData); });
    DrainUpdateEntries(mJobWaits, [](JobWait& entry) { entry.mHandle.Release(); });
    DrainUpdateEntries(mCreationWaits, [](CreationWait&) {});
    DrainUpdateEntries(mFailedCreations, [](CreationWait&) {});
    DrainUpdateEntries(mApplyCallbacks, [](ApplyCall&) {});
    DrainUpdateEntries(mResourceCopies, [](ResourceCopy&) {});
}

template <class T>
T* RenderFrameUpdateList::NewEntry()
{
    return mpHeap != nullptr ? mpHeap->New<T>(alignof(T)) : nullptr;
}

// The texture work of the list (RenderFrameTextureWork.cpp) takes its entries here too: a build
// that compiles each file alone needs them made in this one.
template RenderFrameUpdateList::TextureResidency*
RenderFrameUpdateList::NewEntry<RenderFrameUpdateList::TextureResidency>();
template RenderFrameUpdateList::TextureUpload* RenderFrameUpdateList::NewEntry<RenderFrameUpdateList::TextureUpload>();
template RenderFrameUpdateList::ToonGradient* RenderFrameUpdateList::NewEntry<RenderFrameUpdateList::ToonGradient>();

void* RenderFrameUpdateList::AllocateData(uint32_t size, bool& owned, uint32_t alignment)
{
    owned = false;
    if (mpHeap == nullptr)
        return nullptr;
    if (size > static_cast<uint32_t>(mLargeBlockThreshold))
    {
        owned = true;
        return AsyncHeap::Alloc(size, alignment);
    }
    return mpHeap->Alloc(static_cast<int32_t>(size), alignment);
}

void* RenderFrameUpdateList::UpdateBuffer(QXEffectParameterBuffer* buffer, uint32_t offset, uint32_t size,
                                          int32_t parameterType)
{
    if (size == 0)
    {
        const EffectParameterDesc* desc = GetEffectParameterDesc(parameterType);
        size = desc != nullptr ? desc->mSize * 4 : 0;
    }
    if (size == 0 || size > INT32_MAX)
        return nullptr;
    if (buffer != nullptr)
        buffer->SetLastUsedFrame(static_cast<uint32_t>(mFrameNumber));
    BufferUpdate* entry = NewEntry<BufferUpdate>();
    if (entry == nullptr)
        return nullptr;
    entry->mpData = AllocateData(size, entry->mbOwnsData, kUpdateDataAlignment);
    if (entry->mpData == nullptr)
        return nullptr;
    entry->mpBuffer = buffer;
    entry->mSize = size;
    entry->mOffset = offset;
    entry->mParameterType = parameterType;
    mBufferUpdates.AddTail(entry);
    mTotalBufferBytes += size;
    return entry->mpData;
}

void* RenderFrameUpdateList::UpdateBufferContents(QXGFXResource* binding, QXGFXBuffer* buffer, uint32_t count)
{
    if (buffer == nullptr)
        return nullptr;
    if (count == 0)
        count = buffer->mCount;
    const uint64_t bytes = uint64_t(count) * buffer->mStride;
    if (bytes == 0 || bytes > INT32_MAX)
        return nullptr;
    buffer->SetLastUsedFrame(static_cast<uint32_t>(mFrameNumber));
    BufferContents* entry = NewEntry<BufferContents>();
    if (entry == nullptr)
        return nullptr;
    entry->mpData = AllocateData(static_cast<uint32_t>(bytes), entry->mbOwnsData, kUpdateDataAlignment);
    if (entry->mpData == nullptr)
        return nullptr;
    const bool remade = buffer->mResourceUsage == 0 || buffer->mResourceUsage == 4 || buffer->mCount < count;
    if (remade && binding != nullptr)
    {
        binding->SetLastUsedFrame(static_cast<uint32_t>(mFrameNumber));
        entry->mpStaleBinding = binding;
    }
    buffer->mCount = remade ? count : (buffer->mCount > count ? buffer->mCount : count);
    entry->mpBuffer = buffer;
    entry->mSize = static_cast<uint32_t>(bytes);
    entry->mCount = count;
    mBufferContents.AddTail(entry);
    mTotalBufferBytes += bytes;
    return entry->mpData;
}

void* RenderFrameUpdateList::GrowBuffer(QXGFXBuffer* buffer, uint32_t count)
{
    if (buffer == nullptr)
        return nullptr;
    if (count == 0)
        count = buffer->mCount;
    const uint64_t bytes = uint64_t(count) * buffer->mStride;
    if (bytes == 0 || bytes > INT32_MAX)
        return nullptr;
    buffer->SetLastUsedFrame(static_cast<uint32_t>(mFrameNumber));
    BufferContents* entry = NewEntry<BufferContents>();
    if (entry == nullptr)
        return nullptr;
    entry->mpData = AllocateData(static_cast<uint32_t>(bytes), entry->mbOwnsData, kUpdateDataAlignment);
    if (entry->mpData == nullptr)
        return nullptr;
    if (buffer->mCount < count)
        buffer->mCount = count;
    entry->mpBuffer = buffer;
    entry->mSize = static_cast<uint32_t>(bytes);
    entry->mCount = count;
    mBufferContents.AddTail(entry);
    mTotalBufferBytes += bytes;
    return entry->mpData;
}

bool RenderFrameUpdateList::AddBufferDependency(QXGFXBuffer* buffer)
{
    if (buffer == nullptr)
        return false;
    buffer->SetLastUsedFrame(static_cast<uint32_t>(mFrameNumber));
    BufferContents* entry = NewEntry<BufferContents>();
    if (entry == nullptr)
        return false;
    entry->mpBuffer = buffer;
    entry->mCount = buffer->mCount;
    mBufferContents.AddTail(entry);
    return true;
}

bool RenderFrameUpdateList::WaitForJob(const JobHandleBase& handle, bool always)
{
    JobWait* entry = NewEntry<JobWait>();
    if (entry == nullptr)
        return false;
    entry->mHandle = handle;
    entry->mbAlways = always;
    mJobWaits.AddTail(entry);
    return true;
}

bool RenderFrameUpdateList::AddBufferCreation(JobOwnerBase* creation, RetryCallback retry, void* argument)
{
    CreationWait* entry = NewEntry<CreationWait>();
    if (entry == nullptr)
        return false;
    entry->mpCreation = creation;
    entry->mpRetry = retry;
    entry->mpRetryArgument = argument;
    mCreationWaits.AddTail(entry);
    return true;
}

bool RenderFrameUpdateList::AddApplyCallback(ApplyCallback callback, void* data)
{
    ApplyCall* entry = NewEntry<ApplyCall>();
    if (entry == nullptr)
        return false;
    entry->mpCallback = callback;
    entry->mpData = data;
    mApplyCallbacks.AddTail(entry);
    return true;
}

bool RenderFrameUpdateList::AddResourceCopy(QXGFXBuffer* destination, QXGFXBuffer* source)
{
    if (destination != nullptr)
        destination->SetLastUsedFrame(static_cast<uint32_t>(mFrameNumber));
    if (source != nullptr)
        source->SetLastUsedFrame(static_cast<uint32_t>(mFrameNumber));
    ResourceCopy* entry = NewEntry<ResourceCopy>();
    if (entry == nullptr)
        return false;
    entry->mpDestination = destination;
    entry->mpSource = source;
    mResourceCopies.AddTail(entry);
    return true;
}

bool RenderFrameUpdateList::AllocateUploadSpace(UniformUploadSpace& space, uint32_t words)
{
    if (words > UINT32_MAX - (kUploadSpaceStepWords - 1))
        return false;
    const uint32_t rounded = (words + kUploadSpaceStepWords - 1) / kUploadSpaceStepWords * kUploadSpaceStepWords;
    if (mUploadChunk.mpBuffer == nullptr || mUploadChunk.mCapacity - mUploadChunk.mUsed < rounded)
    {
        UniformUploadChunk chunk;
        const uint32_t chunkWords = rounded > kMinUploadChunkWords ? rounded : kMinUploadChunkWords;
        if (mpPools == nullptr || !mpPools->AcquireChunk(*this, chunkWords, chunk) || chunk.mpBuffer == nullptr)
            return false;
        chunk.mUsed = 0;
        mUploadChunk = chunk;
    }
    space.mpBuffer = mUploadChunk.mpBuffer;
    space.mpWrite = static_cast<unsigned char*>(mUploadChunk.mpBase) + size_t(mUploadChunk.mUsed) * 4;
    space.mOffset = mUploadChunk.mUsed;
    mUploadChunk.mUsed += rounded;
    return true;
}

int32_t RenderFrameUpdateList::OutOfMemory(RenderFrameFailedMemory& failed)
{
    failed.mGeneralBytes = TakeHostAllocFailures();
    const int64_t device = TakeDeviceAllocFailures();
    failed.mDeviceBytes = static_cast<int32_t>(device > INT32_MAX ? INT32_MAX : device);
    return eRenderFrameApply_OutOfMemory;
}

int32_t RenderFrameUpdateList::ApplyCreationWaits(bool force)
{
    while (CreationWait* entry = mCreationWaits.GetHead())
    {
        JobOwnerBase* creation = entry->mpCreation;
        if (creation != nullptr)
        {
            // Finish rather than IsIdle: a creation whose job has finished counts as done at once,
            // not only after the job's completion callback has run on the finishing thread, so a
            // wake set off by that job finds the creation ready.
            if (force)
                creation->Wait();
            else if (creation->Finish() != 0)
                return eRenderFrameApply_NotReady;
        }
        mCreationWaits.Remove(entry);
        if (creation != nullptr && creation->GetStatus() != 0 && entry->mpRetry != nullptr)
            mFailedCreations.AddTail(entry);
    }
    return eRenderFrameApply_Done;
}

int32_t RenderFrameUpdateList::ApplyJobWaits(bool force)
{
    JobScheduler* scheduler = JobScheduler::Get();
    while (JobWait* entry = mJobWaits.GetHead())
    {
        if (scheduler != nullptr && !entry->mHandle.IsEmpty())
        {
            if (entry->mbAlways || force)
                scheduler->Wait(entry->mHandle);
            else if (!scheduler->IsComplete(entry->mHandle))
                return eRenderFrameApply_NotReady;
        }
        entry->mHandle.Release();
        mJobWaits.Remove(entry);
    }
    return eRenderFrameApply_Done;
}

int32_t RenderFrameUpdateList::ApplyBufferUpdates(RenderFrameFailedMemory& failed)
{
    // The entries live on the frame's heap and nothing reads one once it is done, so they leave the
    // list together, handed to a list that is dropped, rather than being unlinked one at a time.
    // The device is asked once where uniform buffers live, not once an entry.
    const bool gpu = mBufferUpdates.GetHead() != nullptr && ParameterBufferUploadList::UniformBuffersOnGPU();
    for (BufferUpdate* entry = mBufferUpdates.GetHead(); entry != nullptr;
         entry = LinkedList<BufferUpdate, 0>::Next(entry))
    {
        // The buffers lie apart and are cold here: the next one is asked for while this one is
        // written.
        if (const BufferUpdate* ahead = LinkedList<BufferUpdate, 0>::Next(entry))
            __builtin_prefetch(ahead->mpBuffer);
        if (entry->mpBuffer != nullptr &&
            !mUploadBatch.Write(entry->mpBuffer, entry->mpData, entry->mSize, entry->mOffset, gpu))
        {
            // The entries done so far leave; this one and the rest stay for the next application.
            while (mBufferUpdates.GetHead() != entry)
                mBufferUpdates.Remove(mBufferUpdates.GetHead());
            return OutOfMemory(failed);
        }
        FreeOwnedUpdateData(entry->mpData, entry->mbOwnsData);
    }
    LinkedList<BufferUpdate, 0> applied;
    applied.AppendList(mBufferUpdates);
    if (!mUploadBatch.Flush())
        return OutOfMemory(failed);
    return eRenderFrameApply_Done;
}

int32_t RenderFrameUpdateList::ApplyBufferContents(RenderFrameFailedMemory& failed)
{
    while (BufferContents* entry = mBufferContents.GetHead())
    {
        QXGFXBuffer* buffer = entry->mpBuffer;
        if (buffer != nullptr)
        {
            // The stale binding's input layouts belong to the effect cache, which drops what it made
            // for an object when the object goes; nothing is kept for it here.
            // A dependency carries no data: it only makes sure the device object exists.
            const bool needed = entry->mpData != nullptr || buffer->GetPlatformBuffer() == nullptr;
            if (needed && !buffer->Upload(entry->mCount, entry->mpData))
                return OutOfMemory(failed);
        }
        FreeOwnedUpdateData(entry->mpData, entry->mbOwnsData);
        mBufferContents.Remove(entry);
    }
    return eRenderFrameApply_Done;
}

int32_t RenderFrameUpdateList::ApplyCallbacks(RenderFrameFailedMemory& failed, uint32_t fence)
{
    ApplyCall* entry = mApplyCallbacks.GetHead();
    while (entry != nullptr)
    {
        ApplyCall* next = LinkedList<ApplyCall, 0>::Next(entry);
        const int32_t result = entry->mpCallback != nullptr ? entry->mpCallback(fence, entry->mpData) : 1;
        if (result == 1)
            mApplyCallbacks.Remove(entry);
        else if (result != 2)
            return OutOfMemory(failed);
        entry = next;
    }
    return eRenderFrameApply_Done;
}

bool RenderFrameUpdateList::HasWorkToApply() const
{
    // The resource copies are not applied here, and the upload batch keeps buffers only when a
    // flush failed: then the next application retries it.
    return !mTextureResidency.IsEmpty() || !mCreationWaits.IsEmpty() || !mJobWaits.IsEmpty() ||
           !mFailedCreations.IsEmpty() || !mToonGradients.IsEmpty() || !mBufferUpdates.IsEmpty() ||
           !mBufferContents.IsEmpty() || !mTextureUploads.IsEmpty() || !mApplyCallbacks.IsEmpty() ||
           mUploadBatch.GetCount() != 0;
}

int32_t RenderFrameUpdateList::Apply(RenderFrameFailedMemory& failed, int32_t mode, int32_t frameNumber, uint32_t fence)
{
    (void)frameNumber;
    const bool force = mode == eRenderFrameApply_Force;
    mUploadChunk = UniformUploadChunk{};
    // An idle frame's list holds nothing: each step below would only find its list empty, so only
    // the global requests are served, as a list of work would have them served too.
    if (!HasWorkToApply())
    {
        ServeGlobalTextureRequests(kGlobalTextureBudgetSeconds);
        failed = RenderFrameFailedMemory{};
        return eRenderFrameApply_Done;
    }
    int32_t result = ApplyTextureResidency(failed, force);
    if (result != eRenderFrameApply_Done)
        return result;
    if ((result = ApplyCreationWaits(force)) != eRenderFrameApply_Done)
        return result;
    if ((result = ApplyJobWaits(force)) != eRenderFrameApply_Done)
        return result;
    ServeGlobalTextureRequests(kGlobalTextureBudgetSeconds);
    if (!mTextureResidency.IsEmpty())
        return eRenderFrameApply_NotReady;
    if (!mFailedCreations.IsEmpty())
        return eRenderFrameApply_OutOfMemory; // the failed amounts are left as they were
    ApplyToonGradients();
    if ((result = ApplyBufferUpdates(failed)) != eRenderFrameApply_Done)
        return result;
    if ((result = ApplyBufferContents(failed)) != eRenderFrameApply_Done)
        return result;
    if ((result = ApplyTextureUploads(failed)) != eRenderFrameApply_Done)
        return result;
    if ((result = ApplyCallbacks(failed, fence)) != eRenderFrameApply_Done)
        return result;
    failed = RenderFrameFailedMemory{};
    return eRenderFrameApply_Done;
}

void RenderFrameUpdateList::ExecuteResourceCopies(int32_t frameNumber)
{
    DrainUpdateEntries(mResourceCopies, [frameNumber](ResourceCopy& entry) {
        if (entry.mpDestination == nullptr || entry.mpSource == nullptr)
            return;
        entry.mpDestination->SetLastUsedFrame(static_cast<uint32_t>(frameNumber));
        entry.mpSource->SetLastUsedFrame(static_cast<uint32_t>(frameNumber));
        if (entry.mpDestination->GetPlatformBuffer() != nullptr && entry.mpSource->GetPlatformBuffer() != nullptr)
            CopyPlatformBuffer(entry.mpDestination->GetPlatformBuffer(), entry.mpSource->GetPlatformBuffer());
    });
}

bool RenderFrameUpdateList::WakeWhenReady(Job* (*wake)(void* data, int32_t state), void* data)
{
    JobScheduler* scheduler = JobScheduler::Get();
    if (scheduler == nullptr || wake == nullptr)
        return false;
    // Applications stop at the first creation or job still running, so the head of each list is
    // what the last one waited for; an empty handle (finished meanwhile) calls wake at once.
    if (CreationWait* entry = mCreationWaits.GetHead(); entry != nullptr && entry->mpCreation != nullptr)
    {
        scheduler->OnCompletion(entry->mpCreation->AcquireHandle(), wake, data);
        return true;
    }
    if (JobWait* entry = mJobWaits.GetHead(); entry != nullptr && !entry->mHandle.IsEmpty())
    {
        scheduler->OnCompletion(entry->mHandle, wake, data);
        return true;
    }
    return false;
}

void RenderFrameUpdateList::ReArmCreations()
{
    CreationWait* entry = mFailedCreations.GetHead();
    while (entry != nullptr)
    {
        CreationWait* next = LinkedList<CreationWait, 0>::Next(entry);
        mFailedCreations.Remove(entry);
        const bool running = entry->mpCreation != nullptr && !entry->mpCreation->IsIdle();
        if (running || (entry->mpRetry != nullptr && entry->mpRetry(entry->mpCreation, entry->mpRetryArgument)))
            mCreationWaits.AddTail(entry);
        entry = next;
    }
}
