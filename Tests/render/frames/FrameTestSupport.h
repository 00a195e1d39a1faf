#pragma once

// What the frame tests share: a frame update list on a heap of its own, parameter buffers and GPU
// buffers the test holds a reference on, and the bytes the recording device keeps for a buffer.

#include "../GFXContextFixture.h"
#include "core/memory/LinearHeap.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderFrameUpdateList.h"
#include "render/d3d11/GFXPlatformBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

// Holds one reference on a GPU resource; dropping it deletes the resource (no resource manager).
template <class T>
struct Held
{
    explicit Held(T* resource) : mp(resource)
    {
        if (mp != nullptr)
            mp->ModifyRefCount(1);
    }
    ~Held()
    {
        if (mp != nullptr)
            mp->ModifyRefCount(-1);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return mp; }
    T* get() const { return mp; }
    T* mp;
};

inline QXEffectParameterBuffer* NewParameterBuffer(uint32_t words, uint32_t usage)
{
    auto* buffer = new QXEffectParameterBuffer;
    buffer->SetSize(words, usage);
    return buffer;
}

inline std::vector<uint8_t> PlatformBytes(const GFXPlatformBuffer* buffer)
{
    return buffer != nullptr ? d3d11rec::ReadBack(buffer->mpBuffer, 0) : std::vector<uint8_t>();
}

inline std::vector<uint8_t> BytePattern(uint32_t size, uint8_t first)
{
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(first + i * 7);
    return bytes;
}

// A frame update list on a linear heap of its own (page size as given).
struct TestFrame
{
    explicit TestFrame(int32_t frameNumber = 2, UniformBufferPools* pools = nullptr, int32_t pageSize = 0x10000)
        : heap(pageSize, -1, eMiscAlloc), list(std::make_unique<RenderFrameUpdateList>(&heap, pools, frameNumber, 0))
    {
    }
    LinearHeap heap;
    std::unique_ptr<RenderFrameUpdateList> list;
};
