#pragma once

// Crash dumps: set up once per process, first thing in the engine main. A crash then leaves a dump
// file in the current directory (the crash kit's format, crashkit/README.md) and, while the Steam
// client runs, is handed to its crash reporting with the build number. Old dumps are pruned at set-up
// so that three remain from earlier runs.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace crashkit
{
struct CrashContext;
}

// The dump masks: data segments and indirectly referenced memory, and with full memory (which here
// means the whole stack of the crashing thread) when "VARNHOLT_ENABLE_FULLDUMP" starts with '1'.
constexpr uint32_t kNormalCrashDumpType = 0x41;
constexpr uint32_t kFullCrashDumpType = 0x20043;
constexpr size_t kCrashDumpsKept = 3;

// The mask for the value of "VARNHOLT_ENABLE_FULLDUMP" (null when unset).
uint32_t ChooseCrashDumpType(const char* fullDumpSetting);

// Prunes the current directory's dumps and installs the exception handler; later calls do nothing.
void InitializeCrashDumps();
// Keeps the three newest "*.dmp" files of the current directory and deletes the others.
void CleanupCrashDumps();

// One dump file as the pruning sees it: its name and creation time (its modification time where
// the file system keeps no creation time).
struct CrashDumpFile
{
    std::string name;
    timespec created = {};
};

// The regular "*.dmp" files of `folder` in listing order (directories and links are skipped).
std::vector<CrashDumpFile> ListCrashDumps(const std::string& folder);
// The files to delete so that the `keep` newest remain: newest first by creation time, equal times
// in listing order, everything after the first `keep`.
std::vector<CrashDumpFile> SelectCrashDumpsToDelete(std::vector<CrashDumpFile> files, size_t keep);
// Lists, selects and deletes; returns how many files were deleted.
size_t PruneCrashDumps(const std::string& folder, size_t keep);

// The build number the Steam client gets: the revision's first four characters (all of it when it
// has four or fewer) read as a hexadecimal number.
uint32_t CrashDumpBuildNumber(const char* revision);

// The exception handler's dump callback: hands the crash to the Steam client when it runs. Always
// answers true. Runs inside the crash handling: touches no engine state.
bool CrashDumpCallback(const char* dumpPath, const char* dumpId, void* context, const crashkit::CrashContext* crash,
                       const void* assertion, bool succeeded);
