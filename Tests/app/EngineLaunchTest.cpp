// The executable's options and its single-instance lock.

#include "app/shell/EngineLaunch.h"

#include "app/platform/PlatformSettings.h"

#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

bool Parse(std::vector<const char*> arguments, EngineLaunchOptions& options, std::string& error)
{
    arguments.insert(arguments.begin(), "engine");
    return ParseEngineLaunchOptions(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

} // namespace

TEST(EngineLaunchTest, OptionsAreReadUntilTheCommandLine)
{
    EngineLaunchOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--data", "game", "--fixed-step", "0.0333", "--frame-limit", "30", "--time-limit", "2.5",
                       "--watchdog", "4", "--lock-file", "x.lock", "--fail-device", "-run", "a.lua"},
                      options, error))
        << error;
    EXPECT_EQ(options.dataFolder, "game");
    EXPECT_DOUBLE_EQ(options.unattended.fixedStepSeconds, 0.0333);
    EXPECT_EQ(options.unattended.frameLimit, 30);
    EXPECT_DOUBLE_EQ(options.unattended.timeLimitSeconds, 2.5);
    EXPECT_DOUBLE_EQ(options.unattended.watchdogSeconds, 4.0);
    EXPECT_EQ(options.lockFile, "x.lock");
    EXPECT_TRUE(options.failDevice);
    EXPECT_EQ(options.commandLine, "-run a.lua");

    EngineLaunchOptions capture;
    ASSERT_TRUE(Parse({"--sound-capture", "run.wav"}, capture, error)) << error;
    EXPECT_EQ(capture.soundCapture, "run.wav");
    EXPECT_TRUE(options.soundCapture.empty());

    EngineLaunchOptions traced;
    ASSERT_TRUE(Parse({"--trace", "Texture", "--sound-capture", "run.wav"}, traced, error)) << error;
    EXPECT_EQ(traced.traceCategory, "Texture");
    EXPECT_EQ(traced.soundCapture, "run.wav");

    // Sound plays on SDL's device or by the clock, nowhere else.
    for (const char* where : {"device", "clock"})
    {
        EngineLaunchOptions output;
        ASSERT_TRUE(Parse({"--sound-output", where}, output, error)) << error;
        EXPECT_EQ(output.soundOutput, where);
    }
    EngineLaunchOptions speakers;
    EXPECT_FALSE(Parse({"--sound-output", "speakers"}, speakers, error));
    EXPECT_EQ(error, "option --sound-output needs a value: device or clock");

    // Offline unless told: --online makes the platform report a connection.
    EngineLaunchOptions online;
    ASSERT_TRUE(Parse({"--online", "--data", "game"}, online, error)) << error;
    EXPECT_TRUE(online.online);
    EXPECT_FALSE(options.online);
    EXPECT_FALSE(Platform::GetSettings().connectedToInternet);
    ASSERT_TRUE(ApplyEngineServiceOptions(online, error)) << error;
    EXPECT_TRUE(Platform::GetSettings().connectedToInternet);
    Platform::GetSettings().connectedToInternet = false;

    // A frame's graph written as its dump, named after the frame.
    EngineLaunchOptions dumped;
    ASSERT_TRUE(Parse({"--dump-frame-graph", "60"}, dumped, error)) << error;
    EXPECT_EQ(dumped.frameGraphDumpFrame, 60);
    EXPECT_EQ(dumped.frameGraphDumpFile, "frame_graph_60.txt");

    // The recording device unless told; frame dumps kept in their order, repeated.
    EXPECT_EQ(options.device, "recording");
    EngineLaunchOptions vulkan;
    ASSERT_TRUE(Parse({"--device", "vulkan", "--frame-dump", "30:road.png", "--frame-dump", "2:b.png"}, vulkan, error))
        << error;
    EXPECT_EQ(vulkan.device, "vulkan");
    EXPECT_EQ(vulkan.frameDumps, (std::vector<std::string>{"30:road.png", "2:b.png"}));
    EXPECT_FALSE(vulkan.deviceLockstep);
    EngineLaunchOptions lockstep;
    ASSERT_TRUE(Parse({"--device", "vulkan", "--device-lockstep", "--data", "game"}, lockstep, error)) << error;
    EXPECT_TRUE(lockstep.deviceLockstep);
    EXPECT_EQ(lockstep.dataFolder, "game");
    EXPECT_TRUE(lockstep.deviceAdapter.empty());
    EXPECT_TRUE(lockstep.deviceLog.empty());
    EngineLaunchOptions parity;
    ASSERT_TRUE(Parse({"--device-adapter", "vulkan", "--device-log", "calls.txt"}, parity, error)) << error;
    EXPECT_EQ(parity.deviceAdapter, "vulkan");
    EXPECT_EQ(parity.deviceLog, "calls.txt");

    EngineLaunchOptions afterSeparator;
    ASSERT_TRUE(Parse({"--", "--data", "x"}, afterSeparator, error));
    EXPECT_EQ(afterSeparator.commandLine, "--data x");
    EXPECT_TRUE(afterSeparator.dataFolder.empty());
}

TEST(EngineLaunchTest, BadOptionsAreRefusedWithAReason)
{
    const std::vector<std::vector<const char*>> cases = {
        {"--frames", "3"},
        {"--frame-limit"},
        {"--frame-limit", "-3"},
        {"--frame-limit", "2.5"},
        {"--fixed-step", "nan"},
        {"--fixed-step", "1e999"},
        {"--time-limit", "abc"},
        {"--watchdog", "-1"},
        {"--time-limit", "3s"},
        {"--data"},
        {"--sound-capture"},
        {"--sound-capture", ""},
        {"--trace"},
        {"--trace", ""},
        {"--dump-frame-graph"},
        {"--dump-frame-graph", "0"},
        {"--dump-frame-graph", "60:x.txt"},
        {"--device"},
        {"--device", "metal"},
        {"--device", ""},
        {"--frame-dump"},
        {"--frame-dump", "30"},
        {"--frame-dump", "0:road.png"},
        {"--frame-dump", "30:"},
        {"--device-adapter"},
        {"--device-adapter", "metal"},
        {"--device-log"},
        {"--device-log", ""},
    };
    for (const auto& arguments : cases)
    {
        EngineLaunchOptions options;
        std::string error;
        EXPECT_FALSE(Parse(arguments, options, error)) << arguments[0];
        EXPECT_FALSE(error.empty()) << arguments[0];
    }
}

TEST(EngineLaunchTest, HelpAndUnknownOptionsAreToldApart)
{
    EngineLaunchOptions help;
    std::string error;
    ASSERT_TRUE(Parse({"--data", "game", "--help"}, help, error)) << error;
    EXPECT_TRUE(help.showHelp);
    EXPECT_FALSE(help.unknownOption);

    EngineLaunchOptions unknown;
    EXPECT_FALSE(Parse({"--frames", "3"}, unknown, error));
    EXPECT_TRUE(unknown.unknownOption);
    EngineLaunchOptions badValue;
    EXPECT_FALSE(Parse({"--frame-limit", "-3"}, badValue, error));
    EXPECT_FALSE(badValue.unknownOption) << "a known option with a bad value is not unknown";
}

// The usage lists every option on a line of its own, and every option it lists is one the parser
// takes (with a value where the row names one).
TEST(EngineLaunchTest, TheUsageListsExactlyTheOptionsTheParserTakes)
{
    const std::string usage = EngineLaunchUsage();
    size_t count = 0;
    const EngineLaunchOptionRow* rows = GetEngineLaunchOptionRows(count);
    ASSERT_GT(count, 0u);
    EXPECT_EQ(static_cast<size_t>(std::count(usage.begin(), usage.end(), '\n')), count + 1) << usage;
    for (size_t i = 0; i < count; ++i)
    {
        const std::string name = rows[i].name;
        EXPECT_NE(usage.find("\n  " + name + (rows[i].value != nullptr ? " " : "")), std::string::npos) << name;
        std::vector<const char*> arguments = {rows[i].name};
        // A value of the form the row names: a number, a present and a file, a device's name.
        if (rows[i].value != nullptr)
            arguments.push_back(std::string(rows[i].value) == "N:FILE" ? "1:frame.png"
                                : name == "--sound-output"             ? "device"
                                : std::string(rows[i].value) == "NAME" ? "recording"
                                                                       : "1");
        EngineLaunchOptions options;
        std::string error;
        EXPECT_TRUE(Parse(arguments, options, error)) << name << ": " << error;
    }
}

TEST(EngineLaunchTest, SecondLockOnTheSameFileIsRefused)
{
    TempFolder folder("launch_lock");
    EngineLaunchOptions options;
    options.lockFile = (folder.mPath / "engine.lock").string();
    EXPECT_TRUE(AcquireSingleInstanceLock(options, "/usr/games/engine"));
    EXPECT_FALSE(AcquireSingleInstanceLock(options, "/usr/games/engine")) << "the first lock is kept";

    // Without a lock file named, the lock is named after the executable in the current folder.
    EngineLaunchOptions named;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.mPath);
    EXPECT_TRUE(AcquireSingleInstanceLock(named, "/opt/bin/mygame"));
    EXPECT_TRUE(std::filesystem::exists(folder.mPath / "mygame.lock"));
    EXPECT_FALSE(AcquireSingleInstanceLock(named, "/elsewhere/mygame"));
    std::filesystem::current_path(previous);

    EngineLaunchOptions unusable;
    unusable.lockFile = (folder.mPath / "missing" / "engine.lock").string();
    EXPECT_TRUE(AcquireSingleInstanceLock(unusable, "engine")) << "a lock file that cannot be made admits the run";
}

TEST(EngineLaunchTest, ALockFileThatIsASymbolicLinkIsNotFollowed)
{
    TempFolder folder("launch_lock_link");
    const std::filesystem::path dangling = folder.mPath / "elsewhere.txt";
    const std::filesystem::path existing = folder.mPath / "existing.txt";
    std::ofstream(existing) << "kept";
    struct Case
    {
        const char* name;
        std::filesystem::path target;
    };
    for (const Case& c : {Case{"dangling", dangling}, Case{"existing", existing}})
    {
        EngineLaunchOptions options;
        options.lockFile = (folder.mPath / (std::string(c.name) + ".lock")).string();
        std::filesystem::create_symlink(c.target, options.lockFile);
        EXPECT_TRUE(AcquireSingleInstanceLock(options, "engine")) << c.name;
        EXPECT_TRUE(std::filesystem::is_symlink(options.lockFile)) << c.name;
        // Nothing was created or locked through the link: the target can still be locked.
        EngineLaunchOptions direct;
        direct.lockFile = c.target.string();
        EXPECT_EQ(std::filesystem::exists(c.target), c.target == existing) << c.name;
        EXPECT_TRUE(AcquireSingleInstanceLock(direct, "engine")) << c.name;
    }
}
