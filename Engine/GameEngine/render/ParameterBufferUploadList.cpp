#include "render/ParameterBufferUploadList.h"

#include "core/memory/MainHeap.h"
#include "core/thread/ThreadContext.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformBuffers.h"

#include <climits>
#include <cstring>

namespace
{
constexpr size_t kCPUCopyAlignment = 16;
// Capability bit of a device that keeps uniform buffers on the GPU and binds them by range.
constexpr int32_t kUniformBuffersOnGPUCapability = 1;

using UploadLinks = LinkedList<QXEffectParameterBuffer, 0>;

// After a failed write in a flush: the list is made again from the buffer that failed on, in
// order. The buffers before it were written and had their links cleared; it and those after it
// still have theirs.
void DropWrittenBefore(UploadLinks& list, QXEffectParameterBuffer* failed)
{
    UploadLinks rest;
    for (QXEffectParameterBuffer* buffer = failed; buffer != nullptr;)
    {
        QXEffectParameterBuffer* next = UploadLinks::Next(buffer);
        rest.AddTail(buffer);
        buffer = next;
    }
    UploadLinks written;
    written.AppendList(list);
    list.AppendList(rest);
}
} // namespace

void ParameterBufferUploadList::Init()
{
    while (QXEffectParameterBuffer* buffer = mList.GetHead())
    {
        buffer->mFlags &= ~QXEffectParameterBuffer::eFlag_Queued;
        mList.Remove(buffer);
    }
}

bool ParameterBufferUploadList::UniformBuffersOnGPU()
{
    return RenderDevice::HasCapability(kUniformBuffersOnGPUCapability);
}

bool ParameterBufferUploadList::Write(QXEffectParameterBuffer* buffer, const void* data, uint32_t length,
                                      uint32_t offset)
{
    return buffer != nullptr && Write(buffer, data, length, offset, UniformBuffersOnGPU());
}

bool ParameterBufferUploadList::Write(QXEffectParameterBuffer* buffer, const void* data, uint32_t length,
                                      uint32_t offset, bool gpu)
{
    if (buffer == nullptr)
        return false;
    const bool needsCopy = !gpu || buffer->mUsage == eEffectParameterBufferUsage_Flushed;
    const uint32_t size = buffer->GetSizeInBytes();
    // A write that starts past the end writes nothing (the subtraction would wrap).
    const uint32_t n = offset < size ? (length < size - offset ? length : size - offset) : 0;

    if (needsCopy && buffer->mpCPUCopy == nullptr)
    {
        buffer->mpCPUCopy = MainHeap::Alloc(size, kCPUCopyAlignment);
        if (buffer->mpCPUCopy == nullptr)
        {
            AddHostAllocFailure(static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size));
            return false;
        }
    }
    if (buffer->mpCPUCopy != nullptr && n > 0)
        std::memcpy(static_cast<unsigned char*>(buffer->mpCPUCopy) + offset, data, n);
    if (!gpu)
        return true; // draws upload the CPU copy themselves

    if (buffer->mpPlatformBuffer != nullptr && buffer->mUsage != eEffectParameterBufferUsage_Fixed)
    {
        if (buffer->mUsage == eEffectParameterBufferUsage_Direct)
        {
            if (n == 0)
                return true;
            // Callers give the whole block for direct buffers; a shorter write is written as given,
            // never read past the caller's bytes.
            const GFXPlatformBufferUpdate update = offset == 0 && length >= size
                                                       ? GFXPlatformBufferUpdate{data, size, 0}
                                                       : GFXPlatformBufferUpdate{data, n, offset};
            return UpdatePlatformBuffer(buffer->mpPlatformBuffer, update);
        }
        // The GPU copy waits for the flush, so the buffer must be in the list: a buffer written
        // again after its first flush would otherwise never reach the GPU again.
        Enqueue(buffer, n);
        return true;
    }

    const bool whole = offset == 0 && n == size;
    // An immutable buffer is made from its whole block or not at all: the device refuses one
    // without contents, so it is not asked.
    if (buffer->mUsage == eEffectParameterBufferUsage_Fixed && !whole)
        return false;
    GFXPlatformBufferDesc desc;
    desc.mMemoryCategory = buffer->mMemoryCategory;
    desc.mResourceUsage = buffer->mUsage == eEffectParameterBufferUsage_Fixed ? 0u : 2u;
    desc.mBufferFormat = 0;
    desc.mBufferUsage = eGFXBufferUsage_Uniform;
    desc.mStride = 0;
    desc.mpInitialData = whole ? data : nullptr;
    desc.mSize = size;
    DeletePlatformBuffer(buffer->mpPlatformBuffer);
    buffer->mpPlatformBuffer = CreatePlatformBuffer(desc);
    const bool created = buffer->mpPlatformBuffer != nullptr;

    if (!whole)
        Enqueue(buffer, n);
    return created;
}

void ParameterBufferUploadList::Enqueue(QXEffectParameterBuffer* buffer, uint32_t written)
{
    if (written == 0 || (buffer->mFlags & QXEffectParameterBuffer::eFlag_Queued) != 0)
        return;
    buffer->mFlags |= QXEffectParameterBuffer::eFlag_Queued;
    mList.AddTail(buffer);
}

bool ParameterBufferUploadList::Flush()
{
    // The written buffers leave the list together at the end, handed to a list that is dropped,
    // each with its links cleared as it is done, rather than being unlinked one at a time.
    QXEffectParameterBuffer* next = nullptr;
    for (QXEffectParameterBuffer* buffer = mList.GetHead(); buffer != nullptr; buffer = next)
    {
        // A frame's buffers lie apart, and what the device keeps of each is cold by the time the
        // flush reaches it (a frame's texture uploads run through the caches between two flushes):
        // the next buffer's device objects are asked for while this one is written, so that each
        // write waits on memory for its own buffer only.
        if (QXEffectParameterBuffer* ahead = UploadLinks::Next(buffer))
            if (GFXPlatformBuffer* platform = ahead->mpPlatformBuffer)
            {
                __builtin_prefetch(platform->mpBuffer);
                __builtin_prefetch(ahead->mpCPUCopy);
                if (QXEffectParameterBuffer* further = UploadLinks::Next(ahead))
                    __builtin_prefetch(further->mpPlatformBuffer);
            }
        if (buffer->mpPlatformBuffer != nullptr && buffer->mpCPUCopy != nullptr)
        {
            const GFXPlatformBufferUpdate update{buffer->mpCPUCopy, buffer->GetSizeInBytes(), 0};
            if (!UpdatePlatformBuffer(buffer->mpPlatformBuffer, update))
            {
                // The buffers written so far leave; this one and the rest stay queued.
                DropWrittenBefore(mList, buffer);
                return false;
            }
        }
        next = UploadLinks::Next(buffer);
        buffer->mFlags &= ~QXEffectParameterBuffer::eFlag_Queued;
        UploadLinks::NodeOf(buffer)->mpPrev = nullptr;
        UploadLinks::NodeOf(buffer)->mpNext = nullptr;
    }
    UploadLinks written;
    written.AppendList(mList);
    return true;
}
