#pragma once

#include <cstddef>
#include <new>

// Class-level allocation from the size-class object pools: a block of the first pool that serves
// size, or a main-heap block when no pool does (sizes above the largest class). tag names the class
// in the pool's records. Null when out of memory.
void* PooledAllocate(size_t size, const char* tag) noexcept;
// Gives back a block that PooledAllocate made for size bytes; null is accepted.
void PooledFree(void* block, size_t size) noexcept;

// Declares a class's operator new and delete on the pools, under tag (a string). Operator new
// answers null when the pool is exhausted, and the new-expression then yields null. The sized
// delete is given the size new was given, so a block goes back to the pool it came from; new and
// delete are declared together so that they always form one pair. The nothrow form is the same
// allocation (generic object functions spell it), and construction in place stays available.
#define POOLED_ALLOCATION(tag)                                             \
    static void* operator new(size_t size) noexcept                        \
    {                                                                      \
        return PooledAllocate(size, tag);                                  \
    }                                                                      \
    static void* operator new(size_t size, const std::nothrow_t&) noexcept \
    {                                                                      \
        return PooledAllocate(size, tag);                                  \
    }                                                                      \
    static void operator delete(void* block, size_t size) noexcept         \
    {                                                                      \
        PooledFree(block, size);                                           \
    }                                                                      \
    static void* operator new(size_t, void* place) noexcept                \
    {                                                                      \
        return place;                                                      \
    }                                                                      \
    static void operator delete(void*, void*) noexcept {}
