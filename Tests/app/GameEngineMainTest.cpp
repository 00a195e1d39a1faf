// The engine main on a small game folder: project and boot scripts, the quit request, the restart
// in place with its reset word, the game window's size from hostile preferences.

#include "ShellTestSupport.h"

#include "app/Platform_PC.h"
#include "app/commandline/CommandLine.h"
#include "app/headless/GameWindow_WTL.h"
#include "app/platform/Platform.h"
#include "app/platform/PlatformSettings.h"
#include "app/prefs/AsyncSavePrefs.h"
#include "app/shell/EngineLaunch.h"
#include "app/shell/EnginePlatformSteps.h"
#include "app/shell/EngineSteps.h"
#include "app/shell/MessageLoop.h"
#include "app/shell/ShellRenderFrames.h"
#include "app/shell/UnattendedRun.h"
#include "core/math/Vector2.h"
#include "core/thread/VHPlatform.h"
#include "d3d11/Dxgi.h"
#include "meta/MetaClassDescription.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "render/EffectParameterBufferCache.h"
#include "render/RenderThread.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/config/RenderTargetTable.h"
#include "script/host/ScriptManager.h"
#include "support/TestFolderLocation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/wait.h>

namespace
{

constexpr const char* kDescription = "local set = CreateSetDescription('Game')\n"
                                     "set.logicalDestination = '<>'\nset.enableMode = 'constant'\n"
                                     "RegisterSetDescription(set)\n";

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A game folder (the scripts write "out.txt" into the current folder, which the test makes the
// game folder), run unattended on a fixed clock.
class GameEngineMainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Write("_resgame.lua", kDescription);
        Write("_project.lua", "local f = io.open('out.txt', 'a') f:write('project\\n') f:close()\n");
        Write("_boot.lua", "local f = io.open('out.txt', 'a') f:write('boot ', tostring(loaded), '\\n') f:close()\n");
        mPrevious = std::filesystem::current_path();
        mPreviousWorkingFolder = Platform::GetSettings().workingFolder;
        std::filesystem::current_path(mFolder.mPath);
        SetShellDataFolder(mFolder.mPath.c_str());
        DXGISetVerticalBlankWait(false);
    }
    void TearDown() override
    {
        UnattendedRun::Stop();
        Platform::GetSettings().workingFolder = mPreviousWorkingFolder;
        std::filesystem::current_path(mPrevious);
        GameEngine::SetResetFlags(GameEngine::kResetFirstStart, true);
    }
    void Write(const char* name, const char* text) { std::ofstream(mFolder.mPath / name) << text; }
    std::string Out() const { return ReadText(mFolder.mPath / "out.txt"); }

    TempFolder mFolder{"shell_main"};
    std::filesystem::path mPrevious;
    String mPreviousWorkingFolder;
};

UnattendedRunOptions FixedFrames(int64_t frames)
{
    UnattendedRunOptions options;
    options.fixedStepSeconds = 1.0 / 30.0;
    options.frameLimit = frames;
    return options;
}

} // namespace

TEST_F(GameEngineMainTest, ProjectScriptThenBootScriptThenTheFrameLimit)
{
    UnattendedRun::Start(FixedFrames(5));
    const uint32_t boots = GetScriptBootCount();
    EXPECT_EQ(GameEngine::Main(nullptr), UnattendedRun::kExitLimit);
    EXPECT_EQ(Out(), "project\nboot false\n");
    // The game-data mount, the initialisation and the first frame each boot scripting once.
    EXPECT_EQ(GetScriptBootCount() - boots, 3u);
    EXPECT_FALSE(GameEngine::IsInitialized());
    EXPECT_EQ(UnattendedRun::GetFrameCount(), 5);
}

namespace
{
// Whether the command line was set while the initialisation ran (after step 1 stored it) and when
// the first frame began.
bool gCommandLineDuringInit = false;
bool gCommandLineAtFirstFrame = true;
bool gFirstFrameSeen = false;
void RecordCommandLineState(EngineStepTable table, const EngineStep& step)
{
    if (table == EngineStepTable::Initialize && std::string(step.id) == "2")
        gCommandLineDuringInit = HasCommandLine();
    if (table == EngineStepTable::Frame && !gFirstFrameSeen)
    {
        gFirstFrameSeen = true;
        gCommandLineAtFirstFrame = HasCommandLine();
    }
}
} // namespace

// The engine main stores the command line for the initialisation only and clears it before the
// run: the run then shows the window and plays the boot script whatever the text asked.
TEST_F(GameEngineMainTest, CommandLineInformsOnlyTheInitialisation)
{
    Write("_other.lua", "local f = io.open('out.txt', 'a') f:write('other ', tostring(loaded), '\\n') f:close()\n");
    const struct
    {
        const char* commandLine;
        bool setDuringInit;
    } cases[] = {
        {"Run ", true}, {"LoadScript _other.lua", true}, {"NoSuchCommand at all", true}, {"x", true}, {"", false},
    };
    SetEngineStepTraceHook(&RecordCommandLineState);
    for (const auto& c : cases)
    {
        std::filesystem::remove(mFolder.mPath / "out.txt");
        gCommandLineDuringInit = !c.setDuringInit;
        gFirstFrameSeen = false;
        gCommandLineAtFirstFrame = true;
        UnattendedRun::Start(FixedFrames(3));
        EXPECT_EQ(GameEngine::Main(c.commandLine), UnattendedRun::kExitLimit) << c.commandLine;
        EXPECT_EQ(Out(), "project\nboot false\n") << c.commandLine;
        EXPECT_EQ(gCommandLineDuringInit, c.setDuringInit) << c.commandLine;
        EXPECT_TRUE(gFirstFrameSeen) << c.commandLine;
        EXPECT_FALSE(gCommandLineAtFirstFrame) << c.commandLine;
        EXPECT_FALSE(HasCommandLine()) << c.commandLine;
        UnattendedRun::Stop();
    }
    SetEngineStepTraceHook(nullptr);
}

namespace
{
int32_t gLaunches = -1;
int32_t gShutdowns = -1;
// Reads the usage counts of the preferences while the run goes on, then ends it.
bool ReadUsageCountsAndStop(int& result)
{
    UnattendedRun::OnLoopPass(result);
    PropertySet* prefs = GetGlobalPrefs().GetObject();
    const int32_t* launches = prefs != nullptr ? prefs->GetKeyValue<int32_t>(Symbol("Usage Launch Count")) : nullptr;
    const int32_t* shutdowns = prefs != nullptr ? prefs->GetKeyValue<int32_t>(Symbol("Usage Shutdown Count")) : nullptr;
    gLaunches = launches != nullptr ? *launches : 0;
    gShutdowns = shutdowns != nullptr ? *shutdowns : 0;
    result = UnattendedRun::kExitLimit;
    return true;
}

// The preference saves still in flight as the steps after their wait begin.
int32_t gPrefsSavesAfterTheirWait = -1;
void CountPrefsSavesAfterTheirWait(EngineStepTable table, const EngineStep& step)
{
    if (table == EngineStepTable::Shutdown && std::string(step.id) == "39")
        gPrefsSavesAfterTheirWait = GetAsyncSavePrefsCount();
}
} // namespace

// The preferences are saved in the platform's user folder at shutdown and read again by the next
// run: each run counts one launch, and each clean shutdown one more. The save at shutdown goes on
// while the event stores save theirs, and is over before the steps after its wait.
TEST_F(GameEngineMainTest, UsageCountsSurviveFromRunToRunInTheUserFolder)
{
    int32_t launches[2] = {};
    int32_t shutdowns[2] = {};
    SetEngineStepTraceHook(&CountPrefsSavesAfterTheirWait);
    for (int run = 0; run < 2; ++run)
    {
        gPrefsSavesAfterTheirWait = -1;
        UnattendedRun::Start(FixedFrames(0));
        SetMessageLoopPassHook(&ReadUsageCountsAndStop);
        EXPECT_EQ(GameEngine::Main(nullptr), UnattendedRun::kExitLimit);
        launches[run] = gLaunches;
        shutdowns[run] = gShutdowns;
        UnattendedRun::Stop();
        EXPECT_EQ(gPrefsSavesAfterTheirWait, 0) << run;
    }
    SetEngineStepTraceHook(nullptr);
    EXPECT_GE(launches[0], 1);
    EXPECT_EQ(launches[1], launches[0] + 1);
    EXPECT_EQ(shutdowns[1], shutdowns[0] + 1);
    const std::filesystem::path home(Platform::GetSettings().documentsFolder.c_str());
    bool saved = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        saved = saved || entry.path().filename() == "prefs.prop";
    EXPECT_TRUE(saved) << "under " << home;
}

// The seeded script draws are the same in the engine executable as in this process.
TEST_F(GameEngineMainTest, SeededDrawsOfTheExecutableAreThoseOfThisProcess)
{
#ifndef ENGINE_EXECUTABLE_PATH
    GTEST_SKIP() << "no engine executable in this build";
#else
    Write("_boot.lua", "RandomSeed(7) local r = {} for i = 1, 5 do r[i] = RandomInt(1, 6) end "
                       "local f = io.open('out.txt', 'a') f:write(table.concat(r, ' '), '\\n') f:close()\n");
    UnattendedRun::Start(FixedFrames(3));
    EXPECT_EQ(GameEngine::Main(nullptr), UnattendedRun::kExitLimit);
    UnattendedRun::Stop();
    const std::string inProcess = Out();
    ASSERT_EQ(std::count(inProcess.begin(), inProcess.end(), ' '), 4) << inProcess;
    std::filesystem::remove(mFolder.mPath / "out.txt");

    const std::string folder = mFolder.mPath.string();
    const std::string command = "HOME='" + folder + "/home' '" ENGINE_EXECUTABLE_PATH "' --data '" + folder +
                                "' --lock-file '" + folder + "/engine.lock' --fixed-step 0.0333333 --frame-limit 3";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), UnattendedRun::kExitLimit);
    EXPECT_EQ(Out(), inProcess);
#endif
}

namespace
{
// A platform that may refuse to start and counts its updates.
struct CountingPlatform : VHPlatform
{
    bool starts = true;
    int updates = 0;
    bool Initialize() override { return starts; }
    void Update() override { ++updates; }
};
} // namespace

// The application starts only when the platform does, and the platform is updated once per pass.
TEST_F(GameEngineMainTest, RunAsksThePlatformToStartAndUpdatesItEveryPass)
{
    InstallEnginePlatform();
    const struct
    {
        bool starts;
        int result;
        int updates;
    } cases[] = {{true, UnattendedRun::kExitLimit, 4}, {false, 1, 0}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
        ASSERT_NE(Platform::Get(), nullptr) << "the start-up creates the platform";
        CountingPlatform platform;
        platform.starts = c.starts;
        VHPlatform::Set(&platform);
        UnattendedRun::Start(FixedFrames(4));
        EXPECT_EQ(GameEngine::Run(), c.result) << c.starts;
        EXPECT_EQ(platform.updates, c.updates) << c.starts;
        UnattendedRun::Stop();
        VHPlatform::Set(Platform::Get());
        GameEngine::Shutdown();
        EXPECT_EQ(Platform::Get(), nullptr) << "the shutdown destroys the platform";
    }
}

TEST_F(GameEngineMainTest, QuitRequestEndsTheRunWithZero)
{
    Write("_boot.lua", "local f = io.open('out.txt', 'a') f:write('boot\\n') f:close()\n");
    UnattendedRun::Start(FixedFrames(1000));
    // The script function that asks for the quit is not registered by the shell; its call is.
    SetMessageLoopPassHook([](int& result) {
        if (UnattendedRun::OnLoopPass(result))
            return true;
        if (UnattendedRun::GetFrameCount() == 3 && GameWindow_WTL::Get() != nullptr)
            GameEngine::RequestQuit();
        return false;
    });
    EXPECT_EQ(GameEngine::Main(nullptr), UnattendedRun::kExitQuit);
    EXPECT_EQ(Out(), "project\nboot\n");
    EXPECT_EQ(UnattendedRun::GetFrameCount(), 3) << "the quit ends the pass it was posted in";
}

namespace
{
int gPasses = 0;
bool RestartOnThirdPassOfFirstLife(int& result)
{
    UnattendedRun::OnLoopPass(result);
    ++gPasses;
    if (gPasses == 3)
    {
        GameEngine::SetResetUserBit(5, true);
        GameEngine::SetResetFlags(GameEngine::kResetRequested, true);
        GameEngine::RequestReset();
    }
    if (gPasses < 8)
        return false;
    result = UnattendedRun::kExitLimit;
    return true;
}
} // namespace

TEST_F(GameEngineMainTest, RestartInPlaceRunsBothScriptsAgainAndKeepsTheResetWord)
{
    UnattendedRun::Start(FixedFrames(0));
    gPasses = 0;
    SetMessageLoopPassHook(&RestartOnThirdPassOfFirstLife);
    const uint32_t boots = GetScriptBootCount();
    EXPECT_EQ(GameEngine::Main(nullptr), UnattendedRun::kExitLimit);
    EXPECT_EQ(GetScriptBootCount() - boots, 6u);
    EXPECT_EQ(Out(), "project\nboot false\nproject\nboot false\n");
    EXPECT_EQ(GameEngine::GetResetCode() & GameEngine::kResetReasonMask, GameEngine::kResetRequested);
    EXPECT_TRUE(GameEngine::GetResetUserBit(5));
    GameEngine::SetResetUserBit(5, false);
}

namespace
{
struct RenderFeatureLives
{
    int passes = 0;
    bool madeAtFirstPass = false;
    int32_t levelAfterRestart = -2;
    bool shadowsHQAfterRestart = true;
    // The linear depth target's usage: float (12) at level 0, half float (11) below it.
    int32_t linearDepthUsageAtStart = -1;
    int32_t linearDepthUsageAtMid2 = -1;
    int32_t linearDepthUsageAfterRestart = -1;
    // The batch buffer cache lives from the render start to its teardown, in each life.
    bool batchCacheAtStart = false;
    bool batchCacheAfterRestart = false;
};
int32_t LinearDepthUsage()
{
    return GetRenderTargetConstantDesc(eRenderTargetID_LinearDepth).mUsage;
}
RenderFeatureLives gRenderFeatureLives;
// Changes the feature table in the first life, asks for a restart, and reads the table in the second.
bool ChangeRenderFeaturesThenRestart(int& result)
{
    UnattendedRun::OnLoopPass(result);
    RenderFeatureLives& lives = gRenderFeatureLives;
    ++lives.passes;
    if (lives.passes == 1)
    {
        lives.madeAtFirstPass = RenderFeatures::GetQualityLevel() == eRenderQuality_High &&
                                !RenderFeatures::IsEnabled(eRenderFeature_ShadowsHQ);
        lives.linearDepthUsageAtStart = LinearDepthUsage();
        lives.batchCacheAtStart = GetEffectParameterBufferCache() != nullptr;
        RenderFeatures::SetQualityLevel(eRenderQuality_Mid2);
        lives.linearDepthUsageAtMid2 = LinearDepthUsage();
        RenderFeatures::SetFeatureEnabled(eRenderFeature_ShadowsHQ, true);
    }
    if (lives.passes == 3)
    {
        GameEngine::SetResetFlags(GameEngine::kResetRequested, true);
        GameEngine::RequestReset();
    }
    if (lives.passes < 8)
        return false;
    lives.levelAfterRestart = RenderFeatures::GetQualityLevel();
    lives.shadowsHQAfterRestart = RenderFeatures::IsEnabled(eRenderFeature_ShadowsHQ);
    lives.linearDepthUsageAfterRestart = LinearDepthUsage();
    lives.batchCacheAfterRestart = GetEffectParameterBufferCache() != nullptr;
    result = UnattendedRun::kExitLimit;
    return true;
}
} // namespace

// Render start makes the feature table (level High, high-quality shadows off) and builds the
// render target and post-effect tables for that level; the render teardown frees the feature
// table, so a restart in place starts over from the same tables.
TEST_F(GameEngineMainTest, RestartInPlaceRebuildsTheRenderFeatureTable)
{
    UnattendedRun::Start(FixedFrames(0));
    gRenderFeatureLives = RenderFeatureLives();
    SetMessageLoopPassHook(&ChangeRenderFeaturesThenRestart);
    EXPECT_EQ(GameEngine::Main(nullptr), UnattendedRun::kExitLimit);
    EXPECT_TRUE(gRenderFeatureLives.madeAtFirstPass);
    EXPECT_EQ(gRenderFeatureLives.levelAfterRestart, eRenderQuality_High);
    EXPECT_FALSE(gRenderFeatureLives.shadowsHQAfterRestart);
    EXPECT_EQ(gRenderFeatureLives.linearDepthUsageAtStart, 12);
    EXPECT_EQ(gRenderFeatureLives.linearDepthUsageAtMid2, 11);
    EXPECT_EQ(gRenderFeatureLives.linearDepthUsageAfterRestart, 12);
    EXPECT_FALSE(RenderFeatures::Exists());
    EXPECT_TRUE(gRenderFeatureLives.batchCacheAtStart);
    EXPECT_TRUE(gRenderFeatureLives.batchCacheAfterRestart);
    EXPECT_EQ(GetEffectParameterBufferCache(), nullptr);
}

namespace
{
// The registry's type names, oldest first (the registry lists the newest first).
std::vector<std::string> RegisteredTypeNamesOldestFirst()
{
    std::vector<MetaClassDescription*> descriptions(GetMetaClassDescriptions(nullptr, 0));
    descriptions.resize(GetMetaClassDescriptions(descriptions.data(), descriptions.size()));
    std::vector<std::string> names;
    for (auto it = descriptions.rbegin(); it != descriptions.rend(); ++it)
        names.emplace_back((*it)->GetName().c_str());
    return names;
}

std::vector<std::string> gTypesOfFirstLife;
std::vector<std::string> gTypesOfSecondLife;
int gRegistryPasses = 0;
// Takes the registry on the second pass of the first life, asks for a restart on the third, and
// takes it again on the last pass, in the second life.
bool RecordRegistryOfBothLives(int& result)
{
    UnattendedRun::OnLoopPass(result);
    ++gRegistryPasses;
    if (gRegistryPasses == 2)
        gTypesOfFirstLife = RegisteredTypeNamesOldestFirst();
    if (gRegistryPasses == 3)
    {
        GameEngine::SetResetFlags(GameEngine::kResetRequested, true);
        GameEngine::RequestReset();
    }
    if (gRegistryPasses < 8)
        return false;
    gTypesOfSecondLife = RegisteredTypeNamesOldestFirst();
    result = UnattendedRun::kExitLimit;
    return true;
}
} // namespace

// The second life describes the same types as the first, in the same order: each life's start-up
// rows contribute and register as the first life's did. The lives run in a child process started for
// this case alone, so that its first life is the first of its process.
TEST_F(GameEngineMainTest, RestartInPlaceRegistersTheSameDescriptionsInTheSameOrder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            UnattendedRun::Start(FixedFrames(0));
            gRegistryPasses = 0;
            SetMessageLoopPassHook(&RecordRegistryOfBothLives);
            const uint32_t boots = GetScriptBootCount();
            const int result = GameEngine::Main(nullptr);
            bool same = result == UnattendedRun::kExitLimit && GetScriptBootCount() - boots == 6u &&
                        gTypesOfFirstLife.size() > 700u && gTypesOfSecondLife.size() == gTypesOfFirstLife.size();
            for (size_t i = 0; same && i < gTypesOfFirstLife.size(); ++i)
            {
                if (gTypesOfSecondLife[i] != gTypesOfFirstLife[i])
                {
                    std::fprintf(stderr, "registry place %zu: %s, first life %s\n", i, gTypesOfSecondLife[i].c_str(),
                                 gTypesOfFirstLife[i].c_str());
                    same = false;
                }
            }
            std::fprintf(stderr, "types %zu then %zu\n", gTypesOfFirstLife.size(), gTypesOfSecondLife.size());
            std::_Exit(same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(GameEngineMainTest, ShutdownScriptFunctionRunsOnceWhileScriptsStillRun)
{
    Write("_boot.lua",
          "function OnShutdown() local f = io.open('out.txt', 'a') f:write('shutdown\\n') f:close() end\n");
    UnattendedRun::Start(FixedFrames(4));
    SetMessageLoopPassHook([](int& result) {
        UnattendedRun::OnLoopPass(result);
        if (UnattendedRun::GetFrameCount() == 2)
            ScriptManager::ExecuteForResults("RegisterShutdownCallback('OnShutdown')");
        if (UnattendedRun::GetFrameCount() < 3)
            return false;
        result = UnattendedRun::kExitLimit;
        return true;
    });
    EXPECT_EQ(GameEngine::Main(nullptr), UnattendedRun::kExitLimit);
    EXPECT_EQ(Out(), "project\nshutdown\n");
}

TEST(HeadlessWindowTest, HostileWindowSizesFallBackToTheDefault)
{
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    PropertySet* prefs = GetGlobalPrefs().GetObject();
    ASSERT_NE(prefs, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        Vector2 size;
        int32_t width;
        int32_t height;
    } cases[] = {
        {Vector2(640.0f, 360.0f), 640, 360},   {Vector2(nan, 360.0f), 1024, 576}, {Vector2(640.0f, inf), 1024, 576},
        {Vector2(-640.0f, 360.0f), 1024, 576}, {Vector2(0.0f, 0.0f), 1024, 576},  {Vector2(1e30f, 1e30f), 1024, 576},
        {Vector2(16384.0f, 1.0f), 16384, 1},
    };
    for (const auto& c : cases)
    {
        prefs->SetKeyValue(Symbol("Window Size"), c.size);
        int32_t width = 0;
        int32_t height = 0;
        GameWindow_WTL::ReadClientSize(prefs, width, height);
        EXPECT_EQ(width, c.width) << c.size.x << " x " << c.size.y;
        EXPECT_EQ(height, c.height) << c.size.x << " x " << c.size.y;
    }
    int32_t width = 0;
    int32_t height = 0;
    GameWindow_WTL::ReadClientSize(nullptr, width, height);
    EXPECT_EQ(width, GameWindow_WTL::kDefaultClientWidth);
    EXPECT_EQ(height, GameWindow_WTL::kDefaultClientHeight);
    // The device's back buffer is never empty and follows the window mode the start-up applied:
    // without "Windowed" that is fullscreen at the display's size, windowed it is the device's own
    // window size (the swap chain stretches either to the window). Which mode is in force depends on
    // what an earlier case of this process left, so the size is checked against the mode.
    RenderDevice::GetBackBufferSize(width, height);
    // A fullscreen size of 0 x 0 (the default) stands for the display's own size.
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    const Vector2 modeSize =
        RenderDevice::IsWindowed() ? RenderDevice::GetWindowSize() : RenderDevice::GetFullscreenSize();
    if (modeSize.x > 0.0f && modeSize.y > 0.0f)
    {
        EXPECT_EQ(width, static_cast<int32_t>(modeSize.x));
        EXPECT_EQ(height, static_cast<int32_t>(modeSize.y));
    }
    GameEngine::Shutdown();
}
