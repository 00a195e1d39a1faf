#pragma once

#include <cstddef>
#include <cstdint>

struct ThreadContext;

// Per-thread scratch memory: a stack of bytes in the calling thread's context, taken by bumping an
// offset and given back all at once by restoring an earlier offset (a mark). Every function acts on
// the calling thread and answers the neutral value (null, 0, false) when it has no context.

// A block, or null when the thread has no buffer, the buffer is locked or the block does not fit.
void* ThreadTempAlloc(size_t size, size_t alignment);
uint32_t ThreadTempGetMark();
void ThreadTempSetMark(uint32_t mark);
// Bytes left; 0 while locked.
uint64_t ThreadTempGetFree();
// Hands the whole free area (buffer + offset) to one caller until ThreadTempUnlock; allocation fails
// meanwhile. Null without a buffer, and null when the buffer is already locked (the area has an owner).
void* ThreadTempLock();
void ThreadTempUnlock();
bool ThreadTempIsLocked();
// Gives the thread a buffer of size bytes when it has none and size is positive (general heap,
// "Heap GP2", alignment 32). A failed allocation leaves it without a buffer and with size 0.
void ThreadTempCreate(int64_t size);
// Frees the buffer and clears offset, size and the locked flag.
void ThreadTempRelease();

// The same on an explicit context (thread start and shutdown use them for other contexts' records).
void ThreadTempCreate(ThreadContext& context, int64_t size);
void ThreadTempRelease(ThreadContext& context);

// Restores the scratch mark taken at construction when the scope ends.
class ScopedThreadValue
{
public:
    ScopedThreadValue() : mMark(ThreadTempGetMark()) {}
    ~ScopedThreadValue() { ThreadTempSetMark(mMark); }
    ScopedThreadValue(const ScopedThreadValue&) = delete;
    ScopedThreadValue& operator=(const ScopedThreadValue&) = delete;

private:
    uint32_t mMark;
};

// Mark save and restore, plus allocation from the thread scratch for the scope's lifetime.
class FrameTempScope
{
public:
    FrameTempScope() : mMark(ThreadTempGetMark()) {}
    ~FrameTempScope() { ThreadTempSetMark(mMark); }
    FrameTempScope(const FrameTempScope&) = delete;
    FrameTempScope& operator=(const FrameTempScope&) = delete;

    void* Allocate(size_t size, size_t alignment) { return ThreadTempAlloc(size, alignment); }

private:
    uint32_t mMark;
};
