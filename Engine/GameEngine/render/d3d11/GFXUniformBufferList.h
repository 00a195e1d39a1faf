#pragma once

// The pooled uniform buffers of per-draw uniform data: intrusive lists of nodes (24-byte blocks of
// the engine's pools, tagged "UniformBuffer"), one free list and one used list per size bucket.
// Buffers are taken from the front of a free list and go to the front of the used list; at frame
// end the used list is put before the free list, so the frame's buffers are reused first, most
// recently used first.

#include <cstdint>

struct ID3D11Buffer;

struct GFXUniformBufferNode
{
    GFXUniformBufferNode* mpNext = nullptr;
    ID3D11Buffer* mpBuffer = nullptr;
    uint32_t mBucket = 0;
};

struct GFXUniformBufferList
{
    uint32_t mCount = 0;
    GFXUniformBufferNode* mpFirst = nullptr;
    GFXUniformBufferNode* mpLast = nullptr;

    void PushFront(GFXUniformBufferNode* node)
    {
        node->mpNext = mpFirst;
        mpFirst = node;
        if (mpLast == nullptr)
            mpLast = node;
        ++mCount;
    }

    GFXUniformBufferNode* PopFront()
    {
        GFXUniformBufferNode* node = mpFirst;
        if (node == nullptr)
            return nullptr;
        mpFirst = node->mpNext;
        if (mpFirst == nullptr)
            mpLast = nullptr;
        node->mpNext = nullptr;
        --mCount;
        return node;
    }

    // Moves every node of `front` before this list's nodes, leaving `front` empty.
    void Prepend(GFXUniformBufferList& front)
    {
        if (front.mpFirst == nullptr)
            return;
        front.mpLast->mpNext = mpFirst;
        if (mpLast == nullptr)
            mpLast = front.mpLast;
        mpFirst = front.mpFirst;
        mCount += front.mCount;
        front = GFXUniformBufferList{};
    }
};

// Size buckets of 256 bytes, 256 bytes to 64 KiB: lists 0-255 free, 256-511 used this frame.
constexpr uint32_t kGFXUniformBufferBuckets = 256;
