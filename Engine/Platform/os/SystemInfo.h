#pragma once

#include <cstddef>
#include <cstdint>

namespace os
{

// The machine's memory as the engine's heap budget needs it.
struct MemoryStatus
{
    uint64_t totalPhysical = 0;     // installed physical memory, bytes
    uint64_t availablePhysical = 0; // physical memory not in use, bytes
    uint64_t totalVirtual = 0;      // size of the process's user address space, bytes
};

// Fills status; false when the figures cannot be read.
bool QueryMemoryStatus(MemoryStatus& status);

// Number of logical processors the operating system lets this process use (at least 1).
int32_t GetLogicalProcessorCount();

// True when the process may use one logical processor only: a thread that waits for another then
// gains nothing by looking again before it sleeps, as the other cannot run meanwhile. Asked once
// (the processors a process may use are set when it starts).
bool HasOneProcessorOnly();

size_t GetPageSize();

// Writes the machine's name, NUL-terminated and cut to fit; false (and an empty text) when unknown.
bool GetComputerName(char* buffer, size_t capacity);

} // namespace os
