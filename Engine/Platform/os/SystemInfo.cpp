#include "os/SystemInfo.h"

#include <cstring>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace os
{

bool QueryMemoryStatus(MemoryStatus& status)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return false;
    status.totalPhysical = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    const long availablePages = sysconf(_SC_AVPHYS_PAGES);
    status.availablePhysical =
        availablePages > 0 ? static_cast<uint64_t>(availablePages) * static_cast<uint64_t>(pageSize) : 0;

    // The user half of a 64-bit address space (47 bits on x86-64 and on the usual arm64 set-up),
    // narrowed by an address-space limit when one is set.
    uint64_t addressSpace = sizeof(void*) >= 8 ? (uint64_t{1} << 47) : (uint64_t{1} << 31);
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<uint64_t>(limit.rlim_cur) < addressSpace)
        addressSpace = static_cast<uint64_t>(limit.rlim_cur);
    status.totalVirtual = addressSpace;
    return true;
}

int32_t GetLogicalProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int32_t>(online) : 1;
}

bool HasOneProcessorOnly()
{
    static const bool one = GetLogicalProcessorCount() <= 1;
    return one;
}

size_t GetPageSize()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<size_t>(size) : 4096;
}

bool GetComputerName(char* buffer, size_t capacity)
{
    if (buffer == nullptr || capacity == 0)
        return false;
    buffer[0] = '\0';
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return false;
    const size_t length = std::strlen(name);
    const size_t kept = length < capacity - 1 ? length : capacity - 1;
    std::memcpy(buffer, name, kept);
    buffer[kept] = '\0';
    return true;
}

} // namespace os
