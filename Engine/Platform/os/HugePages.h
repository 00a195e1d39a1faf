#pragma once

#include <cstddef>

// Memory that the kernel may back with huge pages: one fault then makes a whole 2 MiB resident, where
// small pages cost a fault trap each as they are first written.
namespace os
{

// The size of the huge pages that anonymous memory can be backed with (x86-64: 2 MiB).
constexpr size_t kHugePageBytes = size_t{2} << 20;

// Whether the kernel hands huge pages to memory that asks for them: its transparent huge page mode
// (the text of /sys/kernel/mm/transparent_hugepage/enabled, the mode in use in brackets) is
// "always" or "madvise". False for "never", for text without a bracketed mode and for null.
bool HugePageModeServesRequests(const char* modeText);

// The running kernel's answer to the same question; false when the mode cannot be read.
bool HugePagesServeRequests();

// Reserves bytes (rounded up to whole huge pages) of readable, writable address space that starts
// on a huge page boundary and asks for huge pages. Nothing of it is resident or charged until it is
// written; what is written reads as zeros before. Null when the space cannot be had.
void* ReserveHugePageRange(size_t bytes);

// Gives back a range from ReserveHugePageRange (the same size); nothing for null.
void ReleaseHugePageRange(void* range, size_t bytes);

} // namespace os
