#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory/MainHeap.h"
#include "core/memory/ObjectPool.h"

// Allocator of the standard containers inside the engine's containers. A single object comes from
// the size-class pool of its size (looked up once per size, shared by every type of that size);
// several objects, and objects that no pool serves, come from the general heap. Failure gives null.
template <class T>
class StdAllocator
{
public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;

    template <class U>
    struct rebind
    {
        using other = StdAllocator<U>;
    };

    StdAllocator() noexcept = default;
    template <class U>
    StdAllocator(const StdAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n)
    {
        if (n == 1 && kPoolable)
        {
            if (ObjectPool* pool = GetPoolForSize<sizeof(T)>())
                return static_cast<T*>(pool->Allocate(sizeof(T), nullptr));
        }
        if (n > SIZE_MAX / sizeof(T))
            return nullptr;
        return static_cast<T*>(MainHeapAlloc(n * sizeof(T), AllocParams{-1, kHeapAlignment}));
    }

    void deallocate(T* p, size_t n)
    {
        if (p == nullptr)
            return;
        if (n == 1 && kPoolable)
        {
            if (ObjectPool* pool = GetPoolForSize<sizeof(T)>())
            {
                pool->Free(p);
                return;
            }
        }
        MainHeapFree(p);
    }

    template <class U>
    bool operator==(const StdAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const StdAllocator<U>&) const noexcept
    {
        return false;
    }

private:
    // Pool blocks are aligned for objects of their size up to 16 bytes; more demanding types go
    // to the general heap.
    static constexpr bool kPoolable = alignof(T) <= 16 && sizeof(T) <= 768;
    static constexpr uint64_t kHeapAlignment = alignof(T) > 16 ? alignof(T) : 16;
};
