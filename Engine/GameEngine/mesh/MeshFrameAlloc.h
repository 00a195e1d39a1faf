#pragma once

// The per-frame memory of the mesh render object's frame work. Records that outlive one call
// (parameter references, zeroed words the draws point at) come from the frame's LinearHeap; the
// scratch arrays of one render call come from the calling thread's temporary buffer and go back
// with its mark. Nothing here is freed one by one. Every function answers null for a negative or
// oversized count and without memory.

#include <cstdint>

class LinearHeap;
struct DrawParameters;
struct MeshViewContext;

// count zeroed 64-bit words.
uint64_t* NewZeroedArray(LinearHeap& heap, int32_t count, uint32_t alignment);
// count cleared parameter references (one empty DrawParameters head each), or one.
DrawParameters* NewParameterRefs(LinearHeap& heap, int32_t count, uint32_t alignment);
DrawParameters* NewParameterRef(LinearHeap& heap, uint32_t alignment);
// count records of four zeroed 64-bit words.
uint64_t* NewZeroedRecords32(LinearHeap& heap, int32_t count, uint32_t alignment);

// ---- the calling thread's temporary buffer (released by restoring its mark) ------------------
// count zero-initialised view contexts.
MeshViewContext* NewThreadViewContexts(int32_t count);
// count records of 11 zeroed 64-bit words.
uint64_t* NewThreadZeroedRecords88(int32_t count);
// count records of 63 64-bit words: the first 61 all bits set, the last two zero.
uint64_t* NewThreadMaskRecords504(int32_t count);
// count records of four zeroed 64-bit words.
uint64_t* NewThreadZeroedRecords32(int32_t count);
