#pragma once

#include <cstddef>

namespace os
{

// Makes every page that [begin, begin + bytes) reaches resident and writable in one call, as a
// write to each page would, without changing a byte of them (pages already resident keep their
// contents; fresh ones read as zeros). For memory about to be written: a page first touched by the
// program costs a fault trap of its own, which costs far more than the call's share for that page.
// The whole pages reached must belong to mappings the process may write. False where the system
// refuses (a kernel without the call, memory not mapped or not writable): what it did not populate
// then faults in as it is touched, as it would have without the call. An empty range succeeds.
bool PopulatePagesForWrite(void* begin, size_t bytes);

// Maps every page that [begin, begin + bytes) reaches for reading in one call, as a read of each
// page would: a file's pages come from its cached contents, an untouched anonymous page reads as
// zeros. For code and read-only data about to be run or read page after page, which the kernel
// otherwise maps a few pages per fault trap. The whole pages reached must belong to mappings the
// process may read. False where the system refuses (a kernel without the call, memory not mapped
// or not readable), with nothing changed. An empty range succeeds.
bool PopulatePagesForRead(const void* begin, size_t bytes);

// Maps the running program's constant data for reading in one call: its read-only segment (string
// literals, tables) up to the unwinding tables that follow it, which only a thrown exception or a
// crash report reads. A start reads literals and tables scattered over most of that data, which
// otherwise costs a fault trap every few pages. False when the program has no such segment or the
// system refuses; nothing is changed then.
bool PopulateProgramConstantsForRead();

} // namespace os
