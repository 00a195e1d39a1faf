#pragma once

// The layout of the dump files the exception handler writes (see README.md): a fixed header, then
// sections, each a fixed section header followed by its bytes. Every number is little-endian in
// the machine's own width as stated; the file ends with an end section of size 0.

#include <cstdint>

namespace crashkit
{

constexpr char kDumpMagic[8] = {'V', 'H', 'C', 'R', 'A', 'S', 'H', '\0'};
constexpr uint32_t kDumpFormatVersion = 1;

// The dump type bits the engine passes (the names of the masks it was written against). Only the
// full-memory bit changes what is written: with it, the whole stack mapping of the crashing thread;
// without it, 16 KiB from just below the stack pointer (its red zone) upwards, where the live
// frames are. Heap memory is never written.
enum DumpType : uint32_t
{
    kDumpWithDataSegs = 0x1,
    kDumpWithFullMemory = 0x2,
    kDumpWithIndirectlyReferencedMemory = 0x40,
    kDumpIgnoreInaccessibleMemory = 0x20000,
};

constexpr uint64_t kNormalStackWindowBytes = 16 * 1024;

struct DumpHeader
{
    char magic[8];
    uint32_t version;
    uint32_t dumpType;
    int32_t signal;
    int32_t signalCode;    // si_code: how the signal came (a fault, a kill, a queue)
    uint64_t faultAddress; // si_addr for faults, 0 otherwise
    int32_t processId;
    int32_t threadId;
    uint64_t timeNanoseconds; // CLOCK_REALTIME at the crash
};
static_assert(sizeof(DumpHeader) == 48);

enum DumpSectionKind : uint32_t
{
    kSectionEnd = 0,
    // The machine registers: uint32_t architecture (kArch*), uint32_t count, then count uint64_t
    // values in the order the architecture's table in README.md gives.
    kSectionRegisters = 1,
    // The stack walk: uint64_t return addresses, innermost first (the faulting instruction first).
    kSectionStackWalk = 2,
    // Stack memory of the crashing thread: uint64_t start address, then the bytes from there.
    kSectionStackMemory = 3,
    // The memory map: the text of /proc/self/maps at the crash (cut at kMaxMapBytes).
    kSectionMemoryMap = 4,
};

struct DumpSectionHeader
{
    uint32_t kind;
    uint32_t reserved;
    uint64_t size; // bytes that follow this header
};
static_assert(sizeof(DumpSectionHeader) == 16);

enum DumpArchitecture : uint32_t
{
    kArchUnknown = 0,
    kArchX86_64 = 1,
    kArchAArch64 = 2,
};

constexpr uint64_t kMaxMapBytes = 256 * 1024;
constexpr uint32_t kMaxWalkFrames = 64;

} // namespace crashkit
