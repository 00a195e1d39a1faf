#pragma once

#include <cstddef>
#include <cstdint>

// The operating system's private, growable heap under the engine's general heap. Its operations do
// no locking of their own: the caller serialises them with PrivateHeapLock/PrivateHeapUnlock, and
// the lock may be taken before anything else in the process has been constructed.
namespace os
{

void PrivateHeapLock();
void PrivateHeapUnlock();

// A block of at least size bytes aligned to 16, or null when memory is exhausted.
void* PrivateHeapAlloc(size_t size);
// Resizes a block, possibly moving it (the contents move with it). On failure the result is null and
// the old block stays valid and unchanged.
void* PrivateHeapRealloc(void* block, size_t size);
void PrivateHeapFree(void* block);

// Test support: the next count allocations and reallocations fail as if memory were exhausted.
void PrivateHeapInjectFailures(uint32_t count);
// Whether an injected failure is due, using it up: for heaps carved beside this one, whose requests
// are to fail as this heap's would.
bool PrivateHeapTakeInjectedFailure();

} // namespace os
