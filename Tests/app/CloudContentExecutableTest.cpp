// Downloaded content from the engine executable, online and pointed at the loopback web services:
// a content location synced and mounted makes its files resources (ResourceExists), and so does the
// next start, which restores the location from its manifest; a SyncFs file system refreshed in one
// run is found by the next. The description script that came with a download never runs, and no
// mount logs an error.

#ifdef ENGINE_EXECUTABLE_PATH
#include "ExecutableRunSupport.h"
#endif
#include "os/MD5.h"
#include "support/TestFolderLocation.h"
#include "support/network/FakeWebServices.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string Md5Text(const std::string& bytes)
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint8_t digest[MD5_DIGEST_SIZE];
    MD5Final(digest, &context);
    const String text = String::ToHex(digest, sizeof(digest));
    return std::string(text.c_str(), text.length());
}

// What the script sees of the downloaded files, one line.
constexpr const char* kReportExists =
    "local function Report(step)\n"
    "  local f = io.open('out.txt', 'a')\n"
    "  f:write(step, ' ', tostring(ResourceExists('dlc_note.txt')), ' ', tostring(ResourceExists('dlc_more.txt')),\n"
    "          '\\n')\n"
    "  f:close()\n"
    "end\n";

} // namespace

TEST(CloudContentExecutableTest, DownloadedContentIsFoundAfterItsMountAndAfterARestartWithoutRunningItsScripts)
{
#ifndef ENGINE_EXECUTABLE_PATH
    GTEST_SKIP() << "no engine executable in this build";
#else
    FakeWebServices services;
    services.AnswerAuth("vhg-auth.", "account-7", "url-token-7", "");
    services.ServeCloudSync("vhg-cloud.");
    TempFolder folder{"cloud_content_runs"};
    const ExecutableRun engine(folder.mPath, services.BaseUrl());
    const std::filesystem::path marker = folder.mPath / "downloaded-script-ran";
    // A description script that would map the folder itself and leave a mark: it must not run.
    const std::string script = "io.open('" + marker.string() + "', 'w'):close()\n";
    const std::pair<std::string, std::string> files[] = {
        {"dlc_note.txt", "hello world\n"}, {"dlc_more.txt", "more\n"}, {"_resdlc.lua", script}};
    for (const auto& [name, bytes] : files)
        services.PutCloudSyncFile("dlc1", name, bytes, Md5Text(bytes));

    const std::filesystem::path home = folder.mPath / "home";
    const int first = engine.Run(home, std::string(kReportExists) +
                                           "function onSync(...)\n"
                                           "  Report('synced')\n"
                                           "  NetworkAPICloudMountContent('dlc1')\n"
                                           "  Report('mounted')\n"
                                           "  EngineQuit()\n"
                                           "end\n"
                                           "Report('boot')\n"
                                           "if not NetworkAPICloudSyncContent('dlc1', false, 'onSync') then\n"
                                           "  EngineQuit()\n"
                                           "end\n");
    const std::string firstErr = engine.Stderr();
    EXPECT_EQ(first, 0) << firstErr;
    EXPECT_EQ(engine.Out(), "boot false false\nsynced false false\nmounted true true\n") << firstErr;
    EXPECT_NE(firstErr.find(": 0 errors"), std::string::npos) << firstErr;

    std::filesystem::remove(engine.mGame / "out.txt");
    const int second = engine.Run(home, std::string(kReportExists) + "Report('restart')\nEngineQuit()\n");
    EXPECT_EQ(second, 0) << engine.Stderr();
    EXPECT_EQ(engine.Out(), "restart true true\n") << engine.Stderr();
    EXPECT_NE(engine.Stderr().find(": 0 errors"), std::string::npos) << engine.Stderr();
    EXPECT_FALSE(std::filesystem::exists(marker));
#endif
}

TEST(CloudContentExecutableTest, ASyncFsFolderRefreshedInOneRunIsFoundByTheNextWithoutRunningItsScripts)
{
#ifndef ENGINE_EXECUTABLE_PATH
    GTEST_SKIP() << "no engine executable in this build";
#else
    FakeWebServices services;
    TempFolder folder{"syncfs_content_runs"};
    const ExecutableRun engine(folder.mPath, services.BaseUrl());
    std::ofstream(engine.mGame / "_project.lua", std::ios::app)
        << "PropertyCreate(GetPreferences(), 'SyncFs URL', 'String', '" << services.SyncFsBaseUrl() << "')\n";
    const std::filesystem::path marker = folder.mPath / "downloaded-script-ran";
    const std::pair<std::string, std::string> files[] = {
        {"dlc_note.txt", "hello world\n"},
        {"dlc_more.txt", "more\n"},
        {"_resfs.lua", "io.open('" + marker.string() + "', 'w'):close()\n"}};
    std::string manifest = "{\"fsk\":\"fs1\",\"objects\":[";
    for (const auto& [name, bytes] : files)
    {
        const std::string md5 = Md5Text(bytes);
        manifest += std::string(manifest.back() == '[' ? "" : ",") + "{\"name\":\"" + name + "\",\"url\":\"" +
                    services.PutSyncFsContent(md5, bytes) + "\",\"md5\":\"" + md5 +
                    "\",\"content-length\":" + std::to_string(bytes.size()) + "}";
    }
    services.PutSyncFsManifest("fs1", manifest + "]}", "t1");

    const std::filesystem::path home = folder.mPath / "home";
    const int first = engine.Run(home, std::string(kReportExists) + "function onRefresh(ok, detail)\n"
                                                                    "  Report('refreshed ' .. tostring(ok))\n"
                                                                    "  EngineQuit()\n"
                                                                    "end\n"
                                                                    "SyncFsAsync('fs1', 'onRefresh')\n");
    EXPECT_EQ(first, 0) << engine.Stderr();
    EXPECT_EQ(engine.Out(), "refreshed true false false\n") << engine.Stderr();

    std::filesystem::remove(engine.mGame / "out.txt");
    const int second = engine.Run(home, std::string(kReportExists) + "Report('restart')\nEngineQuit()\n");
    EXPECT_EQ(second, 0) << engine.Stderr();
    EXPECT_EQ(engine.Out(), "restart true true\n") << engine.Stderr();
    EXPECT_NE(engine.Stderr().find(": 0 errors"), std::string::npos) << engine.Stderr();
    EXPECT_FALSE(std::filesystem::exists(marker));
#endif
}
