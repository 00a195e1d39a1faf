// Crash dumps as the engine sets them up: the dump mask from the environment, pruning to the three
// newest dumps, the Steam build number, and a child process that crashes after the set-up.

#include "app/GameEngine.h"
#include "app/platform/CrashDumps.h"
#include "app/platform/StoreClients.h"
#include "steam/SteamCrashReporting.h"
#include "steam/SteamStandIn.h"
#include "support/CrashDumpReader.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

void WriteFile(const std::filesystem::path& path, const std::string& text = "old dump")
{
    std::ofstream(path) << text;
}

std::vector<std::string> SortedDumps(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() == ".dmp")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Five dumps made one after another, named so that name order is not age order; the last three
// made are the newest.
std::vector<std::string> MakeFiveDumps(const std::filesystem::path& folder)
{
    const std::vector<std::string> madeInOrder = {"c.dmp", "e.dmp", "a.dmp", "d.dmp", "b.dmp"};
    for (const std::string& name : madeInOrder)
    {
        WriteFile(folder / name);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return {"a.dmp", "b.dmp", "d.dmp"};
}

TEST(CrashDumps, FullDumpSettingChoosesTheMask)
{
    const struct
    {
        const char* setting;
        uint32_t mask;
    } cases[] = {{"1", kFullCrashDumpType},     {"10", kFullCrashDumpType}, {"0", kNormalCrashDumpType},
                 {"yes", kNormalCrashDumpType}, {"", kNormalCrashDumpType}, {nullptr, kNormalCrashDumpType}};
    for (const auto& c : cases)
        EXPECT_EQ(ChooseCrashDumpType(c.setting), c.mask) << (c.setting ? c.setting : "unset");
    EXPECT_EQ(kNormalCrashDumpType, 0x41u);
    EXPECT_EQ(kFullCrashDumpType, 0x20043u);
}

TEST(CrashDumps, PruningKeepsTheThreeNewest)
{
    TempFolder folder("crash_prune");
    const std::vector<std::string> newest = MakeFiveDumps(folder.mPath);
    EXPECT_EQ(PruneCrashDumps(folder.mPath.string(), kCrashDumpsKept), 2u);
    EXPECT_EQ(SortedDumps(folder.mPath), newest);
    // Three or fewer: nothing goes.
    EXPECT_EQ(PruneCrashDumps(folder.mPath.string(), kCrashDumpsKept), 0u);
    EXPECT_EQ(SortedDumps(folder.mPath).size(), 3u);
}

TEST(CrashDumps, PruningTouchesRegularDumpFilesOnly)
{
    TempFolder folder("crash_prune_kinds");
    const std::filesystem::path outside = folder.mPath / "outside";
    std::filesystem::create_directory(outside);
    WriteFile(outside / "target.dmp");
    std::filesystem::create_directory(folder.mPath / "folder.dmp");
    std::filesystem::create_symlink(outside / "target.dmp", folder.mPath / "link.dmp");
    WriteFile(folder.mPath / "notes.txt");
    WriteFile(folder.mPath / ".dmp");
    for (const char* name : {"1.dmp", "2.dmp", "3.dmp", "4.dmp"})
        WriteFile(folder.mPath / name);

    const std::vector<CrashDumpFile> listed = ListCrashDumps(folder.mPath.string());
    EXPECT_EQ(listed.size(), 4u);
    EXPECT_EQ(PruneCrashDumps(folder.mPath.string(), kCrashDumpsKept), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(folder.mPath / "folder.dmp"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.mPath / "link.dmp"));
    EXPECT_TRUE(std::filesystem::exists(outside / "target.dmp"));
    EXPECT_TRUE(std::filesystem::exists(folder.mPath / "notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder.mPath / ".dmp"));
    // A folder that does not exist has no dumps.
    EXPECT_EQ(PruneCrashDumps((folder.mPath / "missing").string(), kCrashDumpsKept), 0u);
}

TEST(CrashDumps, EqualTimesKeepListingOrder)
{
    const timespec older{100, 0};
    const timespec newer{100, 5};
    std::vector<CrashDumpFile> files = {
        {"first", older}, {"second", newer}, {"third", older}, {"fourth", older}, {"fifth", newer}};
    std::vector<std::string> deleted;
    for (const CrashDumpFile& file : SelectCrashDumpsToDelete(files, 3))
        deleted.push_back(file.name);
    // Newest first: second, fifth; then the older ones in listing order: first, third, fourth.
    EXPECT_EQ(deleted, (std::vector<std::string>{"third", "fourth"}));
    EXPECT_TRUE(SelectCrashDumpsToDelete(files, 5).empty());
}

TEST(CrashDumps, BuildNumberIsTheRevisionsFirstFourHexDigits)
{
    const struct
    {
        const char* revision;
        uint32_t number;
    } cases[] = {{"1a2b3c4d5e6f", 0x1a2b},
                 {"ffff0000", 0xffff},
                 {"abc", 0xabc},
                 {"0000", 0},
                 {"", 0},
                 {"zz12", 0},
                 {nullptr, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CrashDumpBuildNumber(c.revision), c.number) << (c.revision ? c.revision : "null");
    EXPECT_EQ(CrashDumpBuildNumber(GameEngine::GetBuildRevision()), 0u);
    EXPECT_EQ(std::strlen(GameEngine::GetBuildRevision()), 40u);
}

struct CrashRun
{
    int status = 0;
    std::vector<std::string> dumpsAfter;
};

// A child enters the folder, sets the environment, sets up crash dumps as the engine main does, and
// writes through a null pointer.
CrashRun CrashAfterSetUp(const std::filesystem::path& folder, const char* fullDumpSetting, bool steamRunning = false)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            ::signal(signal, SIG_DFL);
        if (chdir(folder.c_str()) != 0)
            _exit(90);
        if (fullDumpSetting != nullptr)
            setenv("VARNHOLT_ENABLE_FULLDUMP", fullDumpSetting, 1);
        else
            unsetenv("VARNHOLT_ENABLE_FULLDUMP");
        steam_standin::SetMiniDumpRecordFile("steam_minidumps.txt");
        if (steamRunning)
        {
            // The child inherits the store clients of the cases run before it in this process.
            ForgetStoreClientsForTesting();
            steam_standin::Settings steam;
            steam.libraryPresent = true;
            steam_standin::Configure(steam);
            StartSteamClient();
            UpdateSteamClient();
        }
        InitializeCrashDumps();
        InitializeCrashDumps(); // a second set-up changes nothing
        raise(SIGSEGV);
        _exit(91);
    }
    CrashRun run;
    waitpid(pid, &run.status, 0);
    run.dumpsAfter = SortedDumps(folder);
    return run;
}

TEST(CrashDumps, SetUpPrunesThenACrashLeavesOneMoreDump)
{
    TempFolder folder("crash_run");
    const std::vector<std::string> newest = MakeFiveDumps(folder.mPath);
    const CrashRun run = CrashAfterSetUp(folder.mPath, nullptr);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGSEGV);
    ASSERT_EQ(run.dumpsAfter.size(), 4u);
    std::string fresh;
    for (const std::string& name : run.dumpsAfter)
    {
        if (std::find(newest.begin(), newest.end(), name) == newest.end())
            fresh = name;
    }
    ASSERT_FALSE(fresh.empty());
    const ReadCrashDump dump = ReadCrashDumpFile((folder.mPath / fresh).string());
    ASSERT_TRUE(dump.valid);
    EXPECT_EQ(dump.header.signal, SIGSEGV);
    EXPECT_EQ(dump.header.dumpType, kNormalCrashDumpType);
    // No Steam client runs, so nothing was handed to its crash reporting.
    EXPECT_FALSE(std::filesystem::exists(folder.mPath / "steam_minidumps.txt"));
}

TEST(CrashDumps, FullDumpSettingReachesTheDump)
{
    const struct
    {
        const char* setting;
        uint32_t mask;
    } cases[] = {{"1", kFullCrashDumpType}, {"yes", kNormalCrashDumpType}};
    for (const auto& c : cases)
    {
        TempFolder folder("crash_mask");
        const CrashRun run = CrashAfterSetUp(folder.mPath, c.setting);
        ASSERT_EQ(run.dumpsAfter.size(), 1u) << c.setting;
        EXPECT_EQ(ReadCrashDumpFile((folder.mPath / run.dumpsAfter[0]).string()).header.dumpType, c.mask);
    }
}

TEST(CrashDumps, WhileSteamRunsTheCrashGoesToItsReportingWithTheBuildNumber)
{
    TempFolder folder("crash_steam");
    const CrashRun run = CrashAfterSetUp(folder.mPath, nullptr, true);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGSEGV);
    EXPECT_EQ(run.dumpsAfter.size(), 1u);
    std::ifstream record(folder.mPath / "steam_minidumps.txt");
    std::string line;
    ASSERT_TRUE(std::getline(record, line));
    EXPECT_EQ(line,
              std::to_string(SIGSEGV) + " " + std::to_string(CrashDumpBuildNumber(GameEngine::GetBuildRevision())));
    EXPECT_FALSE(std::getline(record, line)); // one report
}

TEST(CrashDumps, SteamStandInRecordsWhatItIsHanded)
{
    const steam_standin::MiniDumpRecord before = steam_standin::GetMiniDumpRecord();
    SteamAPI_WriteMiniDump(11, nullptr, 0x1a2b);
    const steam_standin::MiniDumpRecord after = steam_standin::GetMiniDumpRecord();
    EXPECT_EQ(after.calls, before.calls + 1);
    EXPECT_EQ(after.exceptionCode, 11u);
    EXPECT_EQ(after.buildId, 0x1a2bu);
}

} // namespace
