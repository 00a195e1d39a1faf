#pragma once

#include <cstddef>
#include <cstdint>

// Holder of one scratch block: taken from the calling thread's scratch buffer, or from the general
// heap ("Heap GP1") when the scratch has no room. Freeing restores the scratch mark taken before the
// block (or frees the heap block). Use it on the thread that allocated it, in stack order.
class TempBuffer
{
public:
    TempBuffer() = default;
    ~TempBuffer() { Free(); }
    TempBuffer(const TempBuffer&) = delete;
    TempBuffer& operator=(const TempBuffer&) = delete;

    // Null when the holder already has a block, size is not positive, or no memory was found.
    void* Allocate(int32_t size, uint32_t alignment);
    void Free();

    void* GetBuffer() const { return mBuffer; }
    int32_t GetSize() const { return mSize; }
    bool IsFromHeap() const { return mBuffer != nullptr && mMark == kHeapMark; }

private:
    static constexpr int32_t kHeapMark = -1;

    void* mBuffer = nullptr;
    int32_t mSize = 0;
    int32_t mMark = 0; // scratch mark to restore; kHeapMark when the block came from the general heap
};
