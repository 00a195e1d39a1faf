#pragma once

// The Steam client's crash reporting, as our stand-in for the Steam library offers it. There is no
// Steam client here: a mini-dump handed over is recorded, so a run (or a test) can see what the
// engine passed. Safe to call from a crash handler: no allocation, no locks.

#include <cstdint>

// Hands a crash to the Steam client's reporting: the exception code (here the signal number), the
// exception information (the crash kit's context) and the build number.
void SteamAPI_WriteMiniDump(uint32_t exceptionCode, const void* exceptionInfo, uint32_t buildId);

namespace steam_standin
{

struct MiniDumpRecord
{
    uint32_t calls = 0;
    uint32_t exceptionCode = 0;
    uint32_t buildId = 0;
};

// What SteamAPI_WriteMiniDump received so far in this process.
MiniDumpRecord GetMiniDumpRecord();

// Also append one line "<code> <build id>\n" per call to this file (created 0600), so that a
// crash that ends the process leaves its record behind. Null or empty stops it. The path is copied.
void SetMiniDumpRecordFile(const char* path);

} // namespace steam_standin
