#pragma once

// The parameter buffers written while a frame was built whose GPU copy still waits for their CPU
// copy: first in, first out. The list does not own the buffers; the render thread flushes it when
// it applies the frame.

#include "core/object/ListNode.h"
#include "render/QXEffectParameterBuffer.h"

#include <cstdint>

class ParameterBufferUploadList
{
public:
    ParameterBufferUploadList() = default;
    // Unlinks what is still queued, so no buffer is left pointing into a list that has gone.
    ~ParameterBufferUploadList() { Init(); }
    ParameterBufferUploadList(const ParameterBufferUploadList&) = delete;
    ParameterBufferUploadList& operator=(const ParameterBufferUploadList&) = delete;

    // Empties the list; the buffers that were in it lose their queued mark.
    void Init();

    // Writes `length` bytes of `data` at byte `offset` of the buffer (clipped to its end). Keeps a
    // CPU copy where the device has no range binding or the buffer is flushed; makes the platform
    // buffer when it has none (from the data when they are the whole block); queues the buffer when
    // its GPU copy still has to be written. False when the CPU copy or the platform buffer cannot
    // be made, or a direct write fails.
    bool Write(QXEffectParameterBuffer* buffer, const void* data, uint32_t length, uint32_t offset);
    // The same, for a caller that writes many buffers in a row and has asked the device once
    // (UniformBuffersOnGPU) whether it keeps uniform buffers on the GPU: the answer cannot change
    // while the render thread holds the device.
    bool Write(QXEffectParameterBuffer* buffer, const void* data, uint32_t length, uint32_t offset, bool gpu);
    static bool UniformBuffersOnGPU();
    // Writes each queued buffer's whole CPU copy to its platform buffer and unlinks it. A failed
    // write stops the flush, leaving that buffer and the rest queued: false.
    bool Flush();

    int32_t GetCount() const { return mList.GetCount(); }
    QXEffectParameterBuffer* GetHead() const { return mList.GetHead(); }

private:
    // Queues a buffer that received bytes, once.
    void Enqueue(QXEffectParameterBuffer* buffer, uint32_t written);

    LinkedList<QXEffectParameterBuffer, 0> mList;
};
