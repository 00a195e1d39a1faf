#pragma once

// The values of one uniform block for the GPU. Depending on the device they live in a platform
// buffer bound by range, or only in a CPU copy that draws upload themselves. Writes made while a
// frame is built go through the frame's upload list (ParameterBufferUploadList) and reach the GPU
// on the render thread.

#include "core/object/ListNode.h"
#include "render/QXGFXResource.h"

#include <cstdint>

struct EffectParameterLayout;
struct GFXPlatformBuffer;

// How a parameter buffer's contents reach the GPU.
enum EffectParameterBufferUsage : uint32_t
{
    eEffectParameterBufferUsage_Fixed = 0,   // immutable: made once from the whole block
    eEffectParameterBufferUsage_Flushed = 1, // kept in the CPU copy, uploaded when the list is flushed
    eEffectParameterBufferUsage_Direct = 2,  // written straight to the GPU with discard
};

// Memory categories of parameter buffers.
constexpr uint32_t kUniformBufferMemoryCategory = 20;    // "Uniform Buffer"
constexpr uint32_t kStreamingUniformMemoryCategory = 21; // "Streaming Uniform"

class QXEffectParameterBuffer : public QXGFXResource, public ListNode<QXEffectParameterBuffer, 0>
{
public:
    enum Flags : uint32_t
    {
        eFlag_Queued = 1, // linked in an upload list
    };

    QXEffectParameterBuffer() = default;
    // Deletes the platform buffer and frees the CPU copy.
    ~QXEffectParameterBuffer() override;

    void SetSize(uint32_t words, uint32_t usage);
    // The block size of a uniform-buffer parameter type (0 for a type without one).
    void SetParameterType(int32_t type, uint32_t usage);
    // The layout's total word count.
    void SetParameterLayout(const EffectParameterLayout& layout, uint32_t usage);

    uint32_t GetSizeInBytes() const { return mSize * 4; }

    // ---- fields, in order (the list links come with the bases) ------------------------------------
    GFXPlatformBuffer* mpPlatformBuffer = nullptr;
    void* mpCPUCopy = nullptr; // 16-byte aligned, mSize words
    uint32_t mFlags = 0;
    uint32_t mMemoryCategory = kUniformBufferMemoryCategory;
    uint32_t mUsage = eEffectParameterBufferUsage_Flushed;
    uint32_t mSize = 0; // words
};

// Holders of parameter buffers count references on them.
inline void PtrModifyRefCount(QXEffectParameterBuffer* buffer, int delta)
{
    buffer->ModifyRefCount(delta);
}
