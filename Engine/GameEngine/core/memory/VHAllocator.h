#pragma once

#include <cstdint>

// Abstract allocator object. Alloc gives a block or null; Free gives a block back.
class VHAllocator
{
public:
    virtual ~VHAllocator() = default;
    virtual void* Alloc(int32_t size, uint32_t alignment) = 0;
    virtual void Free(void* block) = 0;
};

// The general heap, tagged "Heap All".
class VHAllocator_Default : public VHAllocator
{
public:
    void* Alloc(int32_t size, uint32_t alignment) override;
    void Free(void* block) override;
};

// The asynchronous heap (its allocation and free are defined with the async heap).
class VHAllocator_AsyncHeap : public VHAllocator
{
public:
    void* Alloc(int32_t size, uint32_t alignment) override;
    void Free(void* block) override;
};

// The allocator objects published by InitializeAllocators; null before it and after ShutdownAllocators.
VHAllocator* GetDefaultAllocator();
VHAllocator* GetAsyncHeapAllocator();
