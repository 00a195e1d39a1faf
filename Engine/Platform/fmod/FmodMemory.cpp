#include "fmod/FmodMemory.h"

#include "fmod/FmodStudio.h"

#include <mutex>

namespace
{
struct FmodPool
{
    uint64_t limit = 0; // 0: unlimited
    uint64_t current = 0;
    uint64_t maximum = 0;
};

FmodPool gFmodPool;
std::mutex gFmodPoolLock;
} // namespace

FMOD_RESULT FMOD_Memory_Initialize(void* pool, int32_t length, FMOD_MEMORY_ALLOC_CALLBACK alloc,
                                   FMOD_MEMORY_REALLOC_CALLBACK, FMOD_MEMORY_FREE_CALLBACK, uint32_t)
{
    if (fmodstandin::StudioSystemCount() > 0)
        return FMOD_ERR_INITIALIZED;
    if (length < 0 || (pool == nullptr && alloc == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(gFmodPoolLock);
    gFmodPool.limit = pool != nullptr ? static_cast<uint64_t>(length) : 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Memory_GetStats(int32_t* current, int32_t* maximum, bool)
{
    std::lock_guard<std::mutex> lock(gFmodPoolLock);
    if (current != nullptr)
        *current = static_cast<int32_t>(gFmodPool.current);
    if (maximum != nullptr)
        *maximum = static_cast<int32_t>(gFmodPool.maximum);
    return FMOD_OK;
}

namespace fmodstandin
{

bool ChargeMemory(uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(gFmodPoolLock);
    if (gFmodPool.limit != 0 && gFmodPool.current + bytes > gFmodPool.limit)
        return false;
    gFmodPool.current += bytes;
    if (gFmodPool.current > gFmodPool.maximum)
        gFmodPool.maximum = gFmodPool.current;
    return true;
}

void ReleaseMemory(uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(gFmodPoolLock);
    gFmodPool.current = bytes > gFmodPool.current ? 0 : gFmodPool.current - bytes;
}

void ResetMemoryPool()
{
    std::lock_guard<std::mutex> lock(gFmodPoolLock);
    gFmodPool = FmodPool();
}

} // namespace fmodstandin
