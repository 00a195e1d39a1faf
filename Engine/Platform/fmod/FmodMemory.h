#pragma once

// The stand-in's memory pool: every object it makes and every loaded bank's bytes are counted
// against the pool the caller set, and an allocation beyond it fails with FMOD_ERR_MEMORY. Without a
// pool nothing is limited. The pool's bytes themselves are only the caller's promise of room; the
// stand-in allocates from the C++ heap and counts.

#include "fmod/FmodTypes.h"

using FMOD_MEMORY_ALLOC_CALLBACK = void* (*)(uint32_t size, uint32_t type, const char* source);
using FMOD_MEMORY_REALLOC_CALLBACK = void* (*)(void* block, uint32_t size, uint32_t type, const char* source);
using FMOD_MEMORY_FREE_CALLBACK = void (*)(void* block, uint32_t type, const char* source);

// Sets the pool; refused with FMOD_ERR_INITIALIZED while a Studio system exists, and with
// FMOD_ERR_INVALID_PARAM for a null pool or a length below 0. A null pool with callbacks is taken as
// no limit.
FMOD_RESULT FMOD_Memory_Initialize(void* pool, int32_t length, FMOD_MEMORY_ALLOC_CALLBACK alloc,
                                   FMOD_MEMORY_REALLOC_CALLBACK realloc, FMOD_MEMORY_FREE_CALLBACK free,
                                   uint32_t memoryTypeFlags);
// The bytes counted now and the most ever counted.
FMOD_RESULT FMOD_Memory_GetStats(int32_t* current, int32_t* maximum, bool blocking);

namespace fmodstandin
{
// Counts bytes against the pool; false (nothing counted) when they do not fit.
bool ChargeMemory(uint64_t bytes);
void ReleaseMemory(uint64_t bytes);
// Forgets the pool and the counts (the last Studio system went).
void ResetMemoryPool();
} // namespace fmodstandin
