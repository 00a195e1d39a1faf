#include "core/thread/ClockRegistry.h"

#include "os/CriticalSection.h"

#include <atomic>
#include <map>

namespace
{
std::atomic<int32_t> gNextClockId{1};

CriticalSection& RegistryLock()
{
    static CriticalSection lock;
    return lock;
}

std::map<int32_t, const float*>& Clocks()
{
    static std::map<int32_t, const float*> clocks;
    return clocks;
}
} // namespace

int32_t ClockRegistry::NewClockId()
{
    return gNextClockId.fetch_add(1, std::memory_order_relaxed);
}

void ClockRegistry::Add(int32_t id, const float* pValue)
{
    RegistryLock().Enter();
    try
    {
        Clocks()[id] = pValue;
    }
    catch (const std::exception&)
    {
    }
    RegistryLock().Leave();
}

void ClockRegistry::Remove(int32_t id)
{
    RegistryLock().Enter();
    Clocks().erase(id);
    RegistryLock().Leave();
}

bool ClockRegistry::Read(int32_t id, float* pValue)
{
    bool found = false;
    RegistryLock().Enter();
    const auto it = Clocks().find(id);
    if (it != Clocks().end() && it->second != nullptr)
    {
        *pValue = *it->second;
        found = true;
    }
    RegistryLock().Leave();
    return found;
}
