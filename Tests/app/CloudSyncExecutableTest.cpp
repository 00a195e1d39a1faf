// Cloud sync from the engine executable, online and pointed at the loopback web services: the boot
// script syncs a user-data location holding one file (the credentials are uploaded first, for the
// service token), and a second run on an empty user folder gets the file back byte for byte. The
// completions reach the script with their arguments in order.

#include "support/TestFolderLocation.h"
#include "support/network/FakeWebServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace
{

// The user folder of a run: where its session log was written, wherever under HOME that is.
std::filesystem::path UserFolderUnder(const std::filesystem::path& home)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.path().filename().string().rfind("session_", 0) == 0 && entry.path().extension() == ".estore")
            return entry.path().parent_path();
    return std::filesystem::path();
}

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Syncs "saves" (every ".sav" file of the user folder, starting a session) and writes what the
// completion hears; the run ends there.
constexpr const char* kSyncBoot =
    "function onSync(...)\n"
    "  local parts = {}\n"
    "  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end\n"
    "  local f = io.open('out.txt', 'a') f:write('sync ' .. table.concat(parts, ',') .. '\\n') f:close()\n"
    "  EngineQuit()\n"
    "end\n"
    "local started = NetworkAPICloudSyncUserData('saves', {'*.sav'}, 'onSync', true, true)\n"
    "local f = io.open('out.txt', 'w') f:write('started ' .. tostring(started) .. '\\n') f:close()\n"
    "if not started then EngineQuit() end\n";

} // namespace

TEST(CloudSyncExecutableTest, ASecondMachineGetsTheSyncedFileBack)
{
#ifndef ENGINE_EXECUTABLE_PATH
    GTEST_SKIP() << "no engine executable in this build";
#else
    FakeWebServices services;
    services.AnswerAuth("vhg-auth.", "account-7", "url-token-7", "");
    services.ServeCloudSync("vhg-cloud.");
    TempFolder folder{"cloud_sync_runs"};
    const std::filesystem::path game = folder.mPath / "game";
    std::filesystem::create_directories(game);
    std::ofstream(game / "_resgame.lua") << "local set = CreateSetDescription('Game')\n"
                                            "set.logicalDestination = '<>'\nset.enableMode = 'constant'\n"
                                            "RegisterSetDescription(set)\n";
    std::ofstream(game / "_project.lua") << "PropertyCreate(GetPreferences(), 'Varnholt API URL', 'String', '"
                                         << services.BaseUrl() << "')\n";
    const std::string root = folder.mPath.string();
    auto run = [&](const std::filesystem::path& home, const std::string& boot) {
        std::filesystem::create_directories(home);
        std::ofstream(game / "_boot.lua") << boot;
        const std::string command =
            "cd '" + game.string() +
            "' && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME='" + home.string() +
            "' '" ENGINE_EXECUTABLE_PATH "' --online --data '" + game.string() + "' --lock-file '" + root +
            "/engine.lock' --watchdog 20";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    // The first machine: a run to make its user folder, then the save put there and synced.
    const std::filesystem::path firstHome = folder.mPath / "first";
    ASSERT_EQ(run(firstHome, "EngineQuit()\n"), 0);
    const std::filesystem::path firstUser = UserFolderUnder(firstHome);
    ASSERT_FALSE(firstUser.empty());
    std::ofstream(firstUser / "slot1.sav", std::ios::binary) << "hello world\n";
    ASSERT_EQ(run(firstHome, kSyncBoot), 0);
    // (local changed, text, failed, conflict, start flag, lockout, fourth flag)
    EXPECT_EQ(FileText(game / "out.txt"), "started true\nsync false,,false,false,true,false,false\n");
    EXPECT_EQ(services.CloudSyncFiles("saves"), (std::map<std::string, std::string>{{"slot1.sav", "hello world\n"}}));
    EXPECT_TRUE(std::filesystem::exists(firstUser / "saves.mft"));

    // The second machine: an empty user folder gets the save back.
    const std::filesystem::path secondHome = folder.mPath / "second";
    ASSERT_EQ(run(secondHome, kSyncBoot), 0);
    EXPECT_EQ(FileText(game / "out.txt"), "started true\nsync true,,false,false,true,false,false\n");
    const std::filesystem::path secondUser = UserFolderUnder(secondHome);
    ASSERT_FALSE(secondUser.empty());
    EXPECT_EQ(FileText(secondUser / "slot1.sav"), "hello world\n");
    EXPECT_TRUE(std::filesystem::exists(secondUser / "saves.mft"));

    // Both runs uploaded the credentials for a token, then sent a Sync and a Commit each.
    std::vector<std::string> actions;
    for (const FakeCloudSyncRequest& request : services.CloudSyncRequests())
        actions.push_back(request.action + " " + std::to_string(request.requestId));
    EXPECT_EQ(actions, (std::vector<std::string>{"Sync 1", "Commit 2", "Sync 1", "Commit 2"}));
    size_t authRequests = 0;
    for (const FakeHttpRequest& request : services.Requests())
        authRequests += request.target == "/1/auth/" ? 1 : 0;
    EXPECT_EQ(authRequests, 2u);
#endif
}
