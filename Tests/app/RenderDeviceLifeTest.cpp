// The render device in the engine's lives: created and classified by the device settings of the
// render start-up, kept by a restart in place, released at the render teardown; a device that
// cannot be created ends the process with the "DirectX Error" text and exit code 1.

#include "app/GameEngine.h"
#include "app/platform/Platform.h"
#include "app/platform/PlatformSettings.h"
#include "app/shell/EngineLaunch.h"
#include "app/shell/MessageLoop.h"
#include "app/shell/ShellRenderFrames.h"
#include "app/shell/UnattendedRun.h"
#include "core/jobs/JobScheduler.h"
#include "d3d11/D3D11.h"
#include "d3d11/Dxgi.h"
#include "d3d11/recording/RecordingControl.h"
#include "render/GFXPlatform.h"
#include "render/QXTexture.h"
#include "render/RenderTargetPool.h"
#include "render/RenderThread.h"
#include "render/config/RenderDevice.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
// A game folder with the least a life needs, run unattended on a fixed clock.
class RenderDeviceLifeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ofstream(mFolder.mPath / "_resgame.lua")
            << "local set = CreateSetDescription('Game')\nset.logicalDestination = '<>'\n"
               "set.enableMode = 'constant'\nRegisterSetDescription(set)\n";
        mPrevious = std::filesystem::current_path();
        mPreviousWorkingFolder = Platform::GetSettings().workingFolder;
        std::filesystem::current_path(mFolder.mPath);
        SetShellDataFolder(mFolder.mPath.c_str());
        DXGISetVerticalBlankWait(false);
        d3d11rec::ResetRecording();
        ASSERT_TRUE(d3d11rec::Census().empty()) << "objects of an earlier test are still alive";
    }
    void TearDown() override
    {
        SetMessageLoopPassHook(nullptr);
        UnattendedRun::Stop();
        Platform::GetSettings().workingFolder = mPreviousWorkingFolder;
        std::filesystem::current_path(mPrevious);
        GameEngine::SetResetFlags(GameEngine::kResetFirstStart, true);
        EXPECT_TRUE(d3d11rec::Messages().empty()) << "validation message: " << d3d11rec::Messages().front();
        EXPECT_TRUE(d3d11rec::Census().empty()) << d3d11rec::Census().size() << " objects still alive";
        d3d11rec::ResetRecording();
    }

    static UnattendedRunOptions Frames(int64_t frames)
    {
        UnattendedRunOptions options;
        options.fixedStepSeconds = 1.0 / 30.0;
        options.frameLimit = frames;
        return options;
    }

    TempFolder mFolder{"render_device_life"};
    std::filesystem::path mPrevious;
    String mPreviousWorkingFolder;
};

// What the loop passes saw of the device, per life.
struct SeenDevice
{
    ID3D11Device1* device = nullptr;
    int32_t gpuId = 0;
    int32_t passes = 0;
    bool platformContext = false;
    int32_t deviceJobLimit = 0;
};
SeenDevice gSeenFirstLife;
SeenDevice gSeenSecondLife;

bool WatchDeviceOverARestart(int& result)
{
    UnattendedRun::OnLoopPass(result);
    SeenDevice& seen = gSeenFirstLife.passes < 3 ? gSeenFirstLife : gSeenSecondLife;
    seen.device = RenderDevice::GetDevice();
    seen.gpuId = RenderDevice::GetGPUId();
    seen.platformContext = GetPlatformContext() != nullptr;
    seen.deviceJobLimit = JobScheduler::Get() != nullptr ? JobScheduler::Get()->GetDeviceLimit() : -1;
    ++seen.passes;
    if (gSeenFirstLife.passes == 3 && gSeenSecondLife.passes == 0)
    {
        GameEngine::SetResetFlags(GameEngine::kResetRequested, true);
        GameEngine::RequestReset();
    }
    if (gSeenSecondLife.passes < 2)
        return false;
    result = UnattendedRun::kExitLimit;
    return true;
}

TEST_F(RenderDeviceLifeTest, DeviceLivesFromTheRenderStartUpToTheTeardownAcrossARestart)
{
    gSeenFirstLife = SeenDevice();
    gSeenSecondLife = SeenDevice();
    UnattendedRun::Start(Frames(0));
    SetMessageLoopPassHook(&WatchDeviceOverARestart);
    EXPECT_EQ(GameEngine::Main(nullptr), UnattendedRun::kExitLimit);
    ASSERT_NE(gSeenFirstLife.device, nullptr);
    EXPECT_EQ(gSeenFirstLife.gpuId, 63) << "the default adapter is high-end standard";
    EXPECT_EQ(gSeenSecondLife.device, gSeenFirstLife.device) << "a restart keeps the device";
    EXPECT_EQ(d3d11rec::CallCount("D3D11CreateDevice"), 1u);
    // The graphics platform context lives with the device and hands its job limit to the scheduler.
    EXPECT_TRUE(gSeenFirstLife.platformContext);
    EXPECT_TRUE(gSeenSecondLife.platformContext);
    EXPECT_EQ(d3d11rec::GetCounters().created[static_cast<size_t>(d3d11rec::ObjectKind::Query)], 4u)
        << "one context across the restart";
    EXPECT_GE(gSeenFirstLife.deviceJobLimit, 1);
    EXPECT_LE(gSeenFirstLife.deviceJobLimit, 8);
    // The second life's scheduler is new: the kept context hands it the same limit, or no worker
    // would make a device object in that life.
    EXPECT_EQ(gSeenSecondLife.deviceJobLimit, gSeenFirstLife.deviceJobLimit);
    // Released at the teardown (the fixture checks the census).
    EXPECT_EQ(RenderDevice::GetDevice(), nullptr);
    EXPECT_EQ(GetPlatformContext(), nullptr);
    EXPECT_EQ(RenderDevice::GetGPUId(), 0);
}

// The whole start-up runs in a child process, which the failure ends.
TEST_F(RenderDeviceLifeTest, FailedDeviceCreationEndsTheProcessWithTheDirectXErrorText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            d3d11rec::FailDeviceCreation(DXGI_ERROR_UNSUPPORTED);
            UnattendedRun::Start(Frames(3));
            GameEngine::Main(nullptr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "Error: DirectX Error: Unknown error 0x887A0004");
}
// A device whose fence queries cannot all be made has no graphics platform: the start-up ends with
// the render device error.
TEST_F(RenderDeviceLifeTest, AFenceQueryThatCannotBeMadeEndsTheStartUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            d3d11rec::FailNthCreation(d3d11rec::ObjectKind::Query, 2);
            UnattendedRun::Start(Frames(3));
            GameEngine::Main(nullptr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "this error cannot be recovered");
}

// The render target pool through a life: a texture the game side takes and gives back while it holds
// the device waits in the pool, and the render teardown deletes it before the device goes.
int32_t gPooledFree = -1;
int32_t gPoolPasses = 0;

bool PoolATargetTexture(int& result)
{
    UnattendedRun::OnLoopPass(result);
    if (++gPoolPasses == 1)
    {
        RenderThread::LockDevice();
        RenderTargetDesc desc;
        desc.mWidth = 16;
        desc.mHeight = 16;
        desc.mUsage = 1;
        QXTexture* texture = RenderTargetPool::Acquire(desc, "life");
        if (texture != nullptr && RenderTargetPool::ReleaseTexture(texture))
            gPooledFree = RenderTargetPool::GetFreeCount();
        RenderThread::UnlockDevice();
    }
    if (gPoolPasses < 3)
        return false;
    result = UnattendedRun::kExitLimit;
    return true;
}

TEST_F(RenderDeviceLifeTest, TheRenderTeardownEmptiesTheRenderTargetPool)
{
    gPooledFree = -1;
    gPoolPasses = 0;
    UnattendedRun::Start(Frames(0));
    SetMessageLoopPassHook(&PoolATargetTexture);
    EXPECT_EQ(GameEngine::Main(nullptr), UnattendedRun::kExitLimit);
    EXPECT_EQ(gPooledFree, 1);
    EXPECT_EQ(RenderTargetPool::GetFreeCount() + RenderTargetPool::GetUsedCount(), 0);
    // The fixture checks that no device object outlived the device.
}
} // namespace
