#include "os/PagePopulate.h"

#include "os/SystemInfo.h"

#include <elf.h>
#include <link.h>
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

// The first object the loader lists is the program itself: the range from its read-only data
// segment's start to the unwinding tables inside it, through `found`; stops after that object.
int FindProgramConstants(dl_phdr_info* info, size_t, void* found)
{
    auto* range = static_cast<uintptr_t*>(found);
    uintptr_t unwind = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_GNU_EH_FRAME)
            unwind = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
    for (int i = 0; i < info->dlpi_phnum && unwind != 0; ++i)
    {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & (PF_W | PF_X)) != 0)
            continue;
        const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        if (begin < unwind && unwind <= begin + segment.p_memsz)
        {
            range[0] = begin;
            range[1] = unwind;
        }
    }
    return 1;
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

bool PopulateProgramConstantsForRead()
{
    uintptr_t range[2] = {0, 0};
    dl_iterate_phdr(&FindProgramConstants, range);
    if (range[1] <= range[0])
        return false;
    return PopulatePagesForRead(reinterpret_cast<const void*>(range[0]), range[1] - range[0]);
}

} // namespace os
