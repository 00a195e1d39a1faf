#pragma once

// Allocator of the standard trees, lists and deques inside Map, Set, List and Deque: StdAllocator
// (single objects from the size-class pools, arrays from the general heap), except that an
// exhausted pool or heap is reported the way the standard containers understand, as
// std::bad_alloc, instead of a null pointer they would construct into. The engine containers
// catch it in their generic operations, so a failed insertion there changes nothing.

#include <cstddef>
#include <new>

#include "core/memory/StdAllocator.h"

template <class T>
class NodeAllocator : public StdAllocator<T>
{
public:
    using value_type = T;

    template <class U>
    struct rebind
    {
        using other = NodeAllocator<U>;
    };

    NodeAllocator() noexcept = default;
    template <class U>
    NodeAllocator(const NodeAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n)
    {
        T* p = StdAllocator<T>::allocate(n);
        if (!p)
            throw std::bad_alloc();
        return p;
    }

    template <class U>
    bool operator==(const NodeAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const NodeAllocator<U>&) const noexcept
    {
        return false;
    }
};
