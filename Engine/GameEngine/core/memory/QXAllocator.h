#pragma once

#include <cstdint>

// The renderer's allocator interface. It has no destructor slot: objects are never deleted through it.
class IQXAllocator
{
public:
    virtual void* Allocate(int32_t size) = 0;
    virtual void Free(void* block) = 0;

protected:
    ~IQXAllocator() = default;
};

// The general heap with alignment 16.
class QXHeapAllocator : public IQXAllocator
{
public:
    void* Allocate(int32_t size) override;
    void Free(void* block) override;
};

// The calling thread's scratch buffer with alignment 4; Free does nothing (the thread's scratch mark
// gives the memory back).
class QXFastTempAllocator : public IQXAllocator
{
public:
    void* Allocate(int32_t size) override;
    void Free(void* block) override;
};

// Allocates nothing.
class QXNullAllocator : public IQXAllocator
{
public:
    void* Allocate(int32_t size) override;
    void Free(void* block) override;
};
