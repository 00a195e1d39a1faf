#include "app/platform/CrashDumps.h"

#include "app/GameEngine.h"
#include "app/platform/StoreClients.h"
#include "crashkit/ExceptionHandler.h"
#include "steam/SteamCrashReporting.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr const char* kFullDumpVariable = "VARNHOLT_ENABLE_FULLDUMP";
constexpr size_t kEnvironmentBufferBytes = 260;

bool EndsWithDumpExtension(const char* name)
{
    const size_t length = std::strlen(name);
    return length > 4 && std::strcmp(name + length - 4, ".dmp") == 0;
}

bool Newer(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

} // namespace

uint32_t ChooseCrashDumpType(const char* fullDumpSetting)
{
    return fullDumpSetting != nullptr && fullDumpSetting[0] == '1' ? kFullCrashDumpType : kNormalCrashDumpType;
}

std::vector<CrashDumpFile> ListCrashDumps(const std::string& folder)
{
    std::vector<CrashDumpFile> files;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return files;
    const int folderFd = dirfd(directory);
    while (const dirent* entry = readdir(directory))
    {
        if (!EndsWithDumpExtension(entry->d_name))
            continue;
        struct statx status = {};
        if (statx(folderFd, entry->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MTIME | STATX_BTIME, &status) != 0 ||
            !S_ISREG(status.stx_mode))
            continue;
        const statx_timestamp& time = (status.stx_mask & STATX_BTIME) != 0 ? status.stx_btime : status.stx_mtime;
        CrashDumpFile file;
        file.name = entry->d_name;
        file.created.tv_sec = time.tv_sec;
        file.created.tv_nsec = time.tv_nsec;
        files.push_back(std::move(file));
    }
    closedir(directory);
    return files;
}

std::vector<CrashDumpFile> SelectCrashDumpsToDelete(std::vector<CrashDumpFile> files, size_t keep)
{
    if (files.size() <= keep)
        return {};
    std::stable_sort(files.begin(), files.end(),
                     [](const CrashDumpFile& a, const CrashDumpFile& b) { return Newer(a.created, b.created); });
    files.erase(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(keep));
    return files;
}

size_t PruneCrashDumps(const std::string& folder, size_t keep)
{
    size_t deleted = 0;
    for (const CrashDumpFile& file : SelectCrashDumpsToDelete(ListCrashDumps(folder), keep))
    {
        if (unlink((folder + "/" + file.name).c_str()) == 0)
            ++deleted;
    }
    return deleted;
}

void CleanupCrashDumps()
{
    PruneCrashDumps(".", kCrashDumpsKept);
}

void InitializeCrashDumps()
{
    // The handler lives until the process ends, across engine restarts.
    static std::unique_ptr<crashkit::ExceptionHandler> handler;
    if (handler != nullptr)
        return;
    CleanupCrashDumps();
    char setting[kEnvironmentBufferBytes] = {};
    if (const char* value = std::getenv(kFullDumpVariable))
        std::strncpy(setting, value, sizeof(setting) - 1);
    handler =
        std::make_unique<crashkit::ExceptionHandler>(".", nullptr, &CrashDumpCallback, nullptr, crashkit::kHandlerAll,
                                                     ChooseCrashDumpType(setting), nullptr, nullptr);
}

uint32_t CrashDumpBuildNumber(const char* revision)
{
    if (revision == nullptr)
        return 0;
    char digits[5] = {};
    std::strncpy(digits, revision, 4);
    return static_cast<uint32_t>(std::strtol(digits, nullptr, 16));
}

bool CrashDumpCallback(const char*, const char*, void*, const crashkit::CrashContext* crash, const void*, bool)
{
    if (IsSteamActive())
    {
        const uint32_t code = crash != nullptr ? static_cast<uint32_t>(crash->signal) : 0;
        SteamAPI_WriteMiniDump(code, crash, CrashDumpBuildNumber(GameEngine::GetBuildRevision()));
    }
    return true;
}
