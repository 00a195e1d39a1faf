#include "os/HugePages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace os
{
namespace
{

size_t RoundedToHugePages(size_t bytes)
{
    return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
}

} // namespace

bool HugePageModeServesRequests(const char* modeText)
{
    if (modeText == nullptr)
        return false;
    return std::strstr(modeText, "[always]") != nullptr || std::strstr(modeText, "[madvise]") != nullptr;
}

bool HugePagesServeRequests()
{
    // Read without the C library's streams: the engine's heap asks this while it makes itself.
    const int file = open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char text[128];
    const ssize_t got = read(file, text, sizeof(text) - 1);
    close(file);
    if (got <= 0)
        return false;
    text[got] = '\0';
    return HugePageModeServesRequests(text);
}

void* ReserveHugePageRange(size_t bytes)
{
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kHugePageBytes)
        return nullptr;
    const size_t size = RoundedToHugePages(bytes);
    // One huge page more than asked, so that a boundary lies inside; the ends around it go back.
    const size_t mapped = size + kHugePageBytes;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePageBytes - 1) & ~(uintptr_t{kHugePageBytes} - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t tail = start + mapped - (aligned + size);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* range = reinterpret_cast<void*>(aligned);
    // Without the advice (a kernel without huge pages) the range still works, page by page.
    madvise(range, size, MADV_HUGEPAGE);
    return range;
}

void ReleaseHugePageRange(void* range, size_t bytes)
{
    if (range != nullptr && bytes != 0)
        munmap(range, RoundedToHugePages(bytes));
}

} // namespace os
