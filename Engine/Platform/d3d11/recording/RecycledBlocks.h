#pragma once

// Subresource blocks, each starting on a cache line, and the large ones kept when their resource
// goes, for the next resource of the same size.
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

// Blocks start on a cache line, as device memory does: a copy between two blocks that both do
// (a frame's texture upload and the texture's bytes) runs some 10% faster than one whose ends lie
// 16 bytes off a line, and a 256-byte block spans four lines, not five.
constexpr size_t kBlockAlignment = 64;

// A zeroed block of `size` bytes on a cache line (a large one as pages nobody has touched), or
// null when memory ran out. Freed by FreeBlock, or handed to RecycleBlock.
void* AllocateBlock(size_t size);
// Frees a block from AllocateBlock. Null is ignored.
void FreeBlock(void* block);
// A kept block of exactly this size (the most recently kept one), or null.
void* TakeRecycledBlock(size_t size);
// Keeps a block from AllocateBlock for a later TakeRecycledBlock, or frees it. Null is ignored.
void RecycleBlock(void* block, size_t size);
// Frees every kept block.
void FreeRecycledBlocks();
// The bytes kept now.
size_t RecycledBytes();
} // namespace d3d11rec
