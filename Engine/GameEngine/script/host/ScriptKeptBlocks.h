#pragma once

// The large blocks of a closing script state, kept for the state booted right after it. Every boot
// makes the same large arrays (the global table's nodes, the string table, the libraries' tables):
// handed the blocks the last state let go of, a restart finds them already in memory instead of
// asking the engine heap for fresh pages and faulting each one in. Main thread only, like the
// allocator that uses it.

#include <cstddef>

namespace ScriptKeptBlocks
{
// While on, Offer takes blocks; turned off, it takes none (what it holds stays until Release).
void SetKeeping(bool keeping);
// Keeps a general-heap block of blockSize usable bytes; false when not keeping, or full.
bool Offer(void* block, size_t blockSize);
// A kept block of at least size bytes and at most twice that (the best fit), or null; its usable
// size in *blockSize.
void* Take(size_t size, size_t* blockSize);
// Gives every block still kept back to the engine heap.
void Release();
// Blocks held now.
size_t GetCount();
} // namespace ScriptKeptBlocks
