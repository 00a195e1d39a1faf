#include "os/PagePopulate.h"

#include "os/SystemInfo.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace os
{
namespace
{

enum class Support : int
{
    Unknown,
    Yes,
    No,
};
std::atomic<Support> gReadSupport{Support::Unknown};
std::atomic<Support> gWriteSupport{Support::Unknown};

// Whether the kernel knows the advice (Linux 5.14 on): it checks the advice before the length, so
// an empty range answers without touching anything. Asked once; a kernel without it then costs no
// system call per request.
bool Supported(std::atomic<Support>& known, int advice)
{
    Support support = known.load(std::memory_order_relaxed);
    if (support == Support::Unknown)
    {
        void* const aligned = reinterpret_cast<void*>(GetPageSize());
        support = madvise(aligned, 0, advice) == 0 ? Support::Yes : Support::No;
        known.store(support, std::memory_order_relaxed);
    }
    return support == Support::Yes;
}

bool Populate(const void* begin, size_t bytes, std::atomic<Support>& known, int advice)
{
    if (bytes == 0)
        return true;
    if (!Supported(known, advice))
        return false;
    const uintptr_t page = GetPageSize();
    const uintptr_t first = reinterpret_cast<uintptr_t>(begin) & ~(page - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(begin) + bytes + page - 1) & ~(page - 1);
    return madvise(reinterpret_cast<void*>(first), last - first, advice) == 0;
}

} // namespace

bool PopulatePagesForWrite(void* begin, size_t bytes)
{
    return Populate(begin, bytes, gWriteSupport, MADV_POPULATE_WRITE);
}

bool PopulatePagesForRead(const void* begin, size_t bytes)
{
    return Populate(begin, bytes, gReadSupport, MADV_POPULATE_READ);
}

} // namespace os
