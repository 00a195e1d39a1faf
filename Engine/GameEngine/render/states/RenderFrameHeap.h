#pragma once

// The game thread's frame heap: each frame build takes its per-scene scratch from it and resets it
// when the frame is submitted. Pages are 0x80000 bytes; a single larger request gets a page of its
// own size. Game thread only.

#include <cstdint>

class LinearHeap;

inline constexpr int32_t kRenderFrameHeapPageSize = 0x80000;

// Makes the heap unless it exists; false when there is no memory for it.
bool CreateRenderFrameHeap();
// The heap, or null before creation and after destruction.
LinearHeap* GetRenderFrameHeap();
// Clears the global first, then frees every page and deletes the heap (nothing without a heap).
void DestroyRenderFrameHeap();
