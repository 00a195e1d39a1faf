#pragma once

#include <cstddef>

// Two-Level Segregated Fit allocator (Masmano, Ripoll, Crespo, Real): constant-time allocation and
// release of variable-sized blocks inside memory the caller provides. Every block and every size is
// aligned to 8 bytes; sizes below 256 bytes share the first first-level class (lists of 8-byte
// steps), each larger power-of-two range is split into 32 second-level lists.
//
// A control structure (tlsf_size() bytes) holds the bitmaps and the free-list heads; pools of
// memory are added to it. Nothing here locks: the owner serialises every call.

using tlsf_t = void*;
using pool_t = void*;

// Bytes of the control structure: an empty sentinel block, the first-level bitmap, 25 second-level
// bitmaps and 25 x 32 free-list heads.
size_t tlsf_size();
// Alignment of every block and size.
size_t tlsf_align_size();
// Smallest and (exclusive) largest block sizes.
size_t tlsf_block_size_min();
size_t tlsf_block_size_max();
// Bytes a pool spends on its own bookkeeping (its trailing sentinel and the first block's size word).
size_t tlsf_pool_overhead();
// Bytes each block spends on its size word.
size_t tlsf_alloc_overhead();

// Builds a control structure at *memory* (8-byte aligned). Returns null (and prints why) otherwise.
tlsf_t tlsf_create(void* memory);
// Control structure in the first tlsf_size() bytes, one pool over the rest; null when either fails.
tlsf_t tlsf_create_with_pool(void* memory, size_t bytes);
// The pool that tlsf_create_with_pool placed after the control structure.
pool_t tlsf_get_pool(tlsf_t tlsf);
// Adds [memory, memory + bytes) as a pool. Null (and a printed reason) when the memory is not
// aligned or the size lies outside the range a pool may have.
pool_t tlsf_add_pool(tlsf_t tlsf, void* memory, size_t bytes);

// Null for 0 bytes, for 2^32 bytes or more, and when no free block is large enough.
void* tlsf_malloc(tlsf_t tlsf, size_t bytes);
// As tlsf_malloc, the result aligned to *alignment* (a power of two); null for other alignments.
void* tlsf_memalign(tlsf_t tlsf, size_t alignment, size_t bytes);
// Null block: allocates. Size 0: frees and returns null. Grows in place into a free next block
// when that suffices, otherwise moves the contents. On failure returns null and the block stays.
void* tlsf_realloc(tlsf_t tlsf, void* block, size_t bytes);
// Null is accepted.
void tlsf_free(tlsf_t tlsf, void* block);
// Usable size of a block (without the flag bits); 0 for null.
size_t tlsf_block_size(void* block);

// Calls *walker* (block, size, used flag, user) for every block of a pool up to its sentinel. A null
// walker prints each block on standard output.
using tlsf_walker = void (*)(void* block, size_t size, int used, void* user);
void tlsf_walk_pool(pool_t pool, tlsf_walker walker, void* user);

// Integrity checks for diagnostics: the number of inconsistencies found (0 when sound).
int tlsf_check(tlsf_t tlsf);
int tlsf_check_pool(pool_t pool);
