#pragma once

// The allocator of the 512 KiB pages of whole-stream memory copies. Freed pages go on a free list
// and are handed out again last-in first-out, so loading and releasing large resources does not go
// back to the heap each time; Trim gives pages back under memory pressure. Every operation takes
// the allocator's own lock, so pages may be allocated and freed from any thread, also while the
// list is trimmed.

#include "core/memory/VHAllocator.h"
#include "os/CriticalSection.h"

#include <cstdint>

class CachePageAllocator : public VHAllocator
{
public:
    static constexpr uint32_t kPageSize = 0x80000;

    CachePageAllocator() = default;
    ~CachePageAllocator() override;

    // Size and alignment are ignored: every page is kPageSize bytes, aligned to at least 8.
    void* Alloc(int32_t size, uint32_t alignment) override;
    void Free(void* page) override;
    // Gives free pages back to the heap until at least `bytes` were released or none is left.
    void TrimPages(uint64_t bytes);
    int32_t GetFreePageCount() const { return mFreeCount; }

    // The global instance, made at engine start-up and destroyed at shutdown.
    static void Create();
    static void Destroy();
    static CachePageAllocator* Get();
    static void Trim(uint64_t bytes);

private:
    struct FreePage
    {
        FreePage* mpNext;
        FreePage* mpPrev;
    };

    mutable CriticalSection mLock;
    int32_t mFreeCount = 0;
    FreePage* mpLast = nullptr;
    FreePage* mpFirst = nullptr;
};
