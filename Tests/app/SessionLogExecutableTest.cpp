// The session log across three runs of the engine executable on one user folder, online and
// pointed at the loopback web services: the first run leaves its session store and a page, the
// second uploads them as "elog_session" documents, and the third deletes them through the delete
// list that the second wrote.

#include "support/TestFolderLocation.h"
#include "support/network/FakeWebServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace
{

// The event-log files of the user folder (wherever the engine put it under HOME), by name.
std::set<std::string> EventLogFiles(const std::filesystem::path& home, std::filesystem::path* folder = nullptr)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("session_", 0) == 0 &&
            (entry.path().extension() == ".estore" || entry.path().extension() == ".epage"))
        {
            names.insert(name);
            if (folder != nullptr)
                *folder = entry.path().parent_path();
        }
    }
    return names;
}

} // namespace

TEST(SessionLogExecutableTest, ThreeRunsLeaveUploadAndDeleteTheFirstSessionLog)
{
#ifndef ENGINE_EXECUTABLE_PATH
    GTEST_SKIP() << "no engine executable in this build";
#else
    FakeWebServices services;
    services.ServeBulkResource("vhg-item-3r.");
    TempFolder folder{"session_log_runs"};
    const std::filesystem::path game = folder.mPath / "game";
    const std::filesystem::path home = folder.mPath / "home";
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(home);
    std::ofstream(game / "_resgame.lua") << "local set = CreateSetDescription('Game')\n"
                                            "set.logicalDestination = '<>'\nset.enableMode = 'constant'\n"
                                            "RegisterSetDescription(set)\n";
    std::ofstream(game / "_project.lua") << "PropertyCreate(GetPreferences(), 'Varnholt API URL', 'String', '"
                                         << services.BaseUrl() << "')\n";
    const std::string root = folder.mPath.string();
    // A run quits after its boot script unless the script quits by itself; its frame limit then only
    // bounds a script that waits for something (the watchdog bounds the wall-clock time).
    auto run = [&](const std::string& boot, bool quitAfterBoot = true) {
        std::ofstream(game / "_boot.lua") << boot << (quitAfterBoot ? "EngineQuit()\n" : "");
        const std::string command =
            "cd '" + game.string() +
            "' && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME='" + home.string() +
            "' '" ENGINE_EXECUTABLE_PATH "' --online --data '" + game.string() + "' --lock-file '" + root +
            "/engine.lock' --fixed-step 0.0333333 --frame-limit " + std::string(quitAfterBoot ? "60" : "1000000") +
            " --watchdog 20";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    // The first run: a written page and events left in the store's current page.
    ASSERT_EQ(
        run("local name = EventLogGetActiveSessionLogName()\n"
            "local f = io.open('out.txt', 'w') f:write(tostring(name)) f:close()\n"
            "CreateEventLogEvent('Loading', 1)\nForceEventLogFlushPage(name)\nCreateEventLogEvent('Loading', 2)\n"),
        0);
    std::ifstream out(game / "out.txt");
    const std::string first((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    ASSERT_EQ(first.rfind("session_", 0), 0u) << first;
    std::filesystem::path user;
    const std::set<std::string> firstFiles = EventLogFiles(home, &user);
    ASSERT_EQ(firstFiles.size(), 2u);
    EXPECT_EQ(firstFiles.count(first + ".estore"), 1u);
    const std::string page = *firstFiles.rbegin();
    EXPECT_EQ(page.rfind(first + "_Page", 0), 0u) << page;
    EXPECT_TRUE(services.BulkUploads().empty());

    // Sessions are told apart by the second they started in.
    const std::time_t firstSession = std::stoll(first.substr(8));
    while (std::time(nullptr) <= firstSession)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    // The uploads run beside the frames and a run that quits drops what is still in flight (a later
    // run sends it again), so this run quits only once the delete list names the first session's
    // files, which happens when their upload completes, however slowly the machine serves it.
    const std::string deleteList = (user / "elfdl.prop").string();
    ASSERT_EQ(run("ThreadStart(function()\n"
                  "  while true do\n"
                  "    local f = io.open('" +
                      deleteList +
                      "', 'rb')\n"
                      "    local text = f and f:read('*a') or ''\n"
                      "    if f then f:close() end\n"
                      "    if string.find(text, '" +
                      first +
                      "', 1, true) then break end\n"
                      "    WaitForNextFrame()\n"
                      "  end\n"
                      "  EngineQuit()\n"
                      "end)\n",
                  false),
              0);
    const auto uploads = services.BulkUploads();
    ASSERT_EQ(uploads.size(), 2u);
    for (const auto& [key, body] : uploads)
    {
        EXPECT_EQ(key.rfind("elog_session", 0), 0u) << key;
        EXPECT_NE(body.find("Stream Data"), std::string::npos) << key;
    }
    EXPECT_TRUE(std::filesystem::exists(user / "elfdl.prop"));
    EXPECT_EQ(EventLogFiles(home).count(page), 1u) << "deleted by the next run";

    ASSERT_EQ(run(""), 0);
    const std::set<std::string> left = EventLogFiles(home);
    EXPECT_EQ(left.count(first + ".estore"), 0u);
    EXPECT_EQ(left.count(page), 0u);
    EXPECT_FALSE(left.empty()) << "the later runs' store";
#endif
}
