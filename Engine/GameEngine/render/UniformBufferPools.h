#pragma once

// Where a frame's uniform upload space comes from: the frame slot's uniform-buffer pools hand the
// frame update list whole chunks (one parameter buffer each), which the list then cuts into
// 256-byte-aligned regions for the frame's draws.

#include <cstdint>

class QXEffectParameterBuffer;
class RenderFrameUpdateList;

// A chunk of upload space: a parameter buffer, the start of its data block for this frame, its
// capacity and how much of it is handed out (32-bit words).
struct UniformUploadChunk
{
    QXEffectParameterBuffer* mpBuffer = nullptr;
    void* mpBase = nullptr;
    uint32_t mCapacity = 0;
    uint32_t mUsed = 0;
};

class UniformBufferPools
{
public:
    virtual ~UniformBufferPools() = default;
    // A chunk of exactly `words` words for the list's frame; false when none can be had.
    virtual bool AcquireChunk(RenderFrameUpdateList& list, uint32_t words, UniformUploadChunk& chunk) = 0;
};
