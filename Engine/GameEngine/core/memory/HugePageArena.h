#pragma once

#include <cstddef>

#include "core/memory/SubHeap.h"

// Small blocks carved out of one reserved range that asks the kernel for huge pages, by a sub-heap
// (TLSF with its lists of freed small blocks) that takes the range 2 MiB at a time as its blocks
// need room. Where a page fault costs microseconds, a start that writes a few hundred fresh pages
// of small blocks then pays a few huge-page faults instead. Room taken stays with the arena. Nothing
// here locks: the owner serialises every call.
//
// Without a destructor, so that a global arena still works for blocks freed by static destructors.
class HugePageArena
{
public:
    // Requests of this many bytes or more are not carved here: a chunk is resident whole once touched,
    // and large blocks are better mapped on their own, where pages nobody writes cost nothing.
    static constexpr size_t kBlockLimit = 128 * 1024;

    HugePageArena() = default;
    HugePageArena(const HugePageArena&) = delete;
    HugePageArena& operator=(const HugePageArena&) = delete;

    // Reserves the range (at least one chunk) and makes its first chunk the sub-heap's room. False,
    // with an arena that carves nothing, when the space cannot be had or the arena exists already.
    bool Create(size_t reserveBytes);
    // Gives the range back; every block of it is gone. For arenas that end before the process does.
    void Destroy();
    bool IsCreated() const { return mBase != nullptr; }

    // Whether the block lies in the room taken so far (a block of another heap never does).
    bool Owns(const void* block) const { return mHeap.Contains(block); }

    // A block of at least size bytes, aligned to 8, or null: size 0 or at the limit or above, the
    // range used up, or no arena.
    void* Alloc(size_t size);
    // Resizes a block of the arena, in place or by moving it within the arena (its bytes kept up to
    // the smaller size). Null, with the block unchanged, when the size is 0 or at the limit or above
    // or the range has no room left: the caller then moves it elsewhere.
    void* Realloc(void* block, size_t size);
    void Free(void* block) { mHeap.Free(block); }
    // The bytes a block of the arena can hold.
    static size_t BlockSize(const void* block);

    // Chunks taken so far (each resident once its first block is written).
    size_t ChunksInUse() const;

private:
    bool AddChunk();

    SubHeap mHeap;
    char* mBase = nullptr;
    char* mEnd = nullptr; // of the reservation
};
