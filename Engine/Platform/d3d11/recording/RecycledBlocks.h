#pragma once

// Large subresource blocks kept when their resource goes, for the next resource of the same size.
// A fresh large block is pages the kernel has to fault in and zero one by one on first write; a
// kept one is memory the process already has, usually still in cache. What a kept block holds is
// whatever its last owner left there: the taker decides what the bytes must read as.

#include <cstddef>

namespace d3d11rec
{
// Blocks smaller than this are freed at once: the allocator reuses them without new pages anyway.
constexpr size_t kRecycledBlockMinBytes = 64 * 1024;
// At most this many bytes are kept; a block that would go beyond is freed.
constexpr size_t kRecycledBytesLimit = 32 * 1024 * 1024;

// A kept block of exactly this size (the most recently kept one), or null.
void* TakeRecycledBlock(size_t size);
// Keeps a block from malloc or calloc for a later TakeRecycledBlock, or frees it. Null is ignored.
void RecycleBlock(void* block, size_t size);
// Frees every kept block.
void FreeRecycledBlocks();
// The bytes kept now.
size_t RecycledBytes();
} // namespace d3d11rec
