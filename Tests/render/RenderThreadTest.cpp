// The render thread and the hand-off of frames: frame numbers, the limit of three frames on the render
// side, device ownership and locking (with stacked frames too), frames handed back for lack of memory
// and drawn again in order, frames not ready arming a wake and kept ahead of later ones, the overlay
// pass's answers, and threaded rendering switched off. The render thread is slowed only by latches
// the test opens; nothing sleeps.

#include "core/diag/EngineClock.h"
#include "core/memory/LinearHeap.h"
#include "core/thread/ThreadContext.h"
#include "render/FrameTargetTable.h"
#include "render/QXTexture.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderThread.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderTargetTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace
{

// A stand-in for a frame's resource work list: the test's own record, placed on the frame heap.
struct TestUpdates
{
    int32_t frameNumber;
};

struct Harness
{
    std::mutex lock;
    std::vector<std::string> log;
    std::counting_semaphore<1024> gate{0};    // opened one draw (or apply) at a time by the test
    std::atomic<int32_t> gatedFrame{-1};      // the frame whose draw or apply waits at the gate (-1 none)
    std::atomic<bool> gateApply{false};       // the gate sits in the resource work rather than the draw
    std::atomic<int32_t> failFrame{-1};       // this frame's first apply runs out of memory
    std::atomic<int32_t> failForcedFrame{-1}; // the same for a forced apply (lockstep)
    std::atomic<int32_t> notReadyFrame{-1};   // this frame's applies answer "not ready" until `ready`
    std::atomic<bool> ready{false};
    std::counting_semaphore<1024> armed{0}; // one count each time the render thread arms a wake
    std::atomic<int32_t> armedFrame{-1};
    std::atomic<Job* (*)(void*, int32_t)> wake{nullptr};
    std::atomic<void*> wakeData{nullptr};
    int32_t failBytes[2] = {0, 0};
    std::atomic<int32_t> overlayFrame{-1}; // passes of frames from this number on get the answers below
    // Each overlay pass's frame number, dt and time since a new frame.
    struct OverlayTiming
    {
        int32_t frame;
        float dt;
        float sinceNewFrame;
    };
    std::vector<OverlayTiming> overlayTimings;
    int32_t overlayAnswers[3] = {0, 0, 0};
    std::atomic<int32_t> ownGraphDraws{0};
    std::atomic<int32_t> presents{0};
    std::atomic<bool> renderThreadCouldUseDevice{false};
    std::vector<std::pair<uint64_t, uint64_t>> purges;
    std::atomic<bool> purgeLocksDevice{false}; // the purge lets device objects go, as an eviction does
    std::atomic<bool> purgeOwnedDevice{false}; // the game side held the device during the last purge

    void Note(const std::string& entry)
    {
        std::lock_guard<std::mutex> guard(lock);
        log.push_back(entry);
    }
    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> guard(lock);
        return log;
    }
};

Harness* gHarness = nullptr;

RenderFrameUpdateList* MakeUpdates(LinearHeap& heap, UniformBufferPools*, int32_t frameNumber, uint32_t)
{
    return reinterpret_cast<RenderFrameUpdateList*>(heap.New<TestUpdates>(16, TestUpdates{frameNumber}));
}

int32_t ApplyUpdates(RenderFrameUpdateList& list, int32_t mode, int32_t failed[2], int32_t frameNumber, uint32_t)
{
    if (mode != 0)
    {
        // The first forced apply of a pass is the frame's own (the pass's own list comes after it).
        int32_t forced = frameNumber;
        return gHarness->failForcedFrame.compare_exchange_strong(forced, -1) ? -1 : 0;
    }
    EXPECT_EQ(reinterpret_cast<TestUpdates&>(list).frameNumber, frameNumber);
    int32_t gated = frameNumber;
    if (gHarness->gateApply && gHarness->gatedFrame.compare_exchange_strong(gated, -1))
        gHarness->gate.acquire(); // the first apply only
    if (frameNumber == gHarness->notReadyFrame && !gHarness->ready)
        return 1;
    int32_t expected = frameNumber;
    if (gHarness->failFrame.compare_exchange_strong(expected, -1))
    {
        failed[0] += gHarness->failBytes[0];
        failed[1] += gHarness->failBytes[1];
        gHarness->Note("deferred " + std::to_string(frameNumber));
        return -1;
    }
    return 0;
}

bool ArmWake(RenderFrameUpdateList& list, Job* (*wake)(void*, int32_t), void* data)
{
    gHarness->armedFrame = reinterpret_cast<TestUpdates&>(list).frameNumber;
    gHarness->wake = wake;
    gHarness->wakeData = data;
    gHarness->armed.release();
    return true;
}

void Purge(uint64_t general, uint64_t device)
{
    // An evicted texture locks the device to let its device objects go.
    if (gHarness->purgeLocksDevice)
        RenderThread::LockDevice();
    gHarness->purgeOwnedDevice = RenderThread::GameSideOwnsDevice();
    std::lock_guard<std::mutex> guard(gHarness->lock);
    gHarness->purges.emplace_back(general, device);
}

bool DrawFrame(void* userData, const RenderFrameGraph::ExecuteContext&)
{
    const int32_t number = static_cast<int32_t>(reinterpret_cast<intptr_t>(userData));
    gHarness->renderThreadCouldUseDevice = RenderThread::CanUseDevice();
    if (!gHarness->gateApply && number == gHarness->gatedFrame)
        gHarness->gate.acquire();
    gHarness->Note("draw " + std::to_string(number));
    return true;
}

// Notes the size and planned uses of the depth buffer in the frame's target table.
bool NoteDepthTarget(void*, const RenderFrameGraph::ExecuteContext& context)
{
    const FrameTargetTable::Entry* depth =
        context.mpFrameTargets != nullptr ? context.mpFrameTargets->GetEntry(eRenderTargetID_DepthBuffer) : nullptr;
    if (depth == nullptr)
        gHarness->Note("no table");
    else
        gHarness->Note("depth " + std::to_string(depth->mDesc.mWidth) + "x" + std::to_string(depth->mDesc.mHeight) +
                       " uses " + std::to_string(depth->mPlannedUses));
    return true;
}

bool DrawOwnGraph(void*, const RenderFrameGraph::ExecuteContext&)
{
    ++gHarness->ownGraphDraws;
    return true;
}

int32_t Overlay(RenderFrameGraph& graph, RenderFrameTargets&, float dt, bool, float sinceNewFrame)
{
    {
        std::lock_guard<std::mutex> guard(gHarness->lock);
        gHarness->overlayTimings.push_back({graph.GetFrameNumber(), dt, sinceNewFrame});
    }
    // The pass of a frame carries the frame's number.
    const int32_t index = graph.GetFrameNumber() - gHarness->overlayFrame;
    const int32_t first = gHarness->overlayFrame;
    const int32_t answer = first >= 0 && index >= 0 && index < 3 ? gHarness->overlayAnswers[index] : 0;
    if (answer == 2)
        graph.AddCallback(&DrawOwnGraph, nullptr);
    return answer;
}

void Present()
{
    ++gHarness->presents;
}

// Builds the current frame with one drawing callback (or none) and submits it; the frame's number.
int32_t BuildAndSubmit(bool withGraph = true)
{
    const int32_t number = RenderThread::GetCurrentFrameNumber();
    if (withGraph)
    {
        RenderThread::BeginFrameGraph();
        RenderThread::GetCurrentFrameGraph()->AddCallback(&DrawFrame, reinterpret_cast<void*>(intptr_t{number}));
    }
    RenderThread::SubmitFrame();
    return number;
}

std::vector<std::string> Draws(const std::vector<std::string>& log)
{
    std::vector<std::string> draws;
    for (const std::string& entry : log)
        if (entry.rfind("draw ", 0) == 0)
            draws.push_back(entry);
    return draws;
}

class RenderThreadThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gHarness = &mHarness;
        RenderThreadHooks& hooks = GetRenderThreadHooks();
        hooks = RenderThreadHooks{};
        hooks.makeUpdateList = &MakeUpdates;
        hooks.applyUpdateList = &ApplyUpdates;
        hooks.wakeWhenReady = &ArmWake;
        hooks.purge = &Purge;
        hooks.overlayPass = &Overlay;
        hooks.present = &Present;
        RenderThread::SetMultithreadEnabled(true);
        ASSERT_TRUE(RenderThread::Start());
        // The render side holds the device from the start, as render initialisation leaves it.
        RenderThread::UnlockDevice();
    }
    void TearDown() override
    {
        mHarness.gate.release(64);
        RenderThread::Shutdown();
        RenderThread::SetMultithreadEnabled(true);
        EXPECT_FALSE(RenderThread::Exists());
        GetRenderThreadHooks() = RenderThreadHooks{};
        gHarness = nullptr;
    }

    Harness mHarness;
};

TEST(RenderThreadFirstFrameTest, FirstFrameOfTheProcessIsNumberTwo)
{
    // In a process of its own, so that no earlier case has counted frames.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = RenderThread::GetCurrentFrameNumber() == 0 && RenderThread::Start() &&
                      RenderThread::GetCurrentFrameNumber() == 2;
            RenderThread::UnlockDevice();
            RenderThread::SubmitFrame();
            ok = ok && RenderThread::GetCurrentFrameNumber() == 3;
            RenderThread::Shutdown();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RenderThreadThreadedTest, FourthSubmitWaitsUntilTheRenderThreadReturnsASlot)
{
    const int32_t first = RenderThread::GetCurrentFrameNumber();
    EXPECT_EQ(first, RenderThread::GetFrameCounter() - 1);
    mHarness.gatedFrame = first;
    std::atomic<int32_t> submitted{0};
    std::vector<int32_t> numbers;
    std::thread game([&] {
        for (int32_t i = 0; i < 4; ++i)
        {
            numbers.push_back(BuildAndSubmit());
            mHarness.Note("submitted " + std::to_string(i + 1));
            ++submitted;
        }
    });
    while (submitted < 3)
        std::this_thread::yield();
    // Three frames are on the render side, the first held at its draw.
    EXPECT_GE(RenderThread::GetFramesInFlight(), 3);
    mHarness.gate.release();
    game.join();

    EXPECT_EQ(numbers, (std::vector<int32_t>{first, first + 1, first + 2, first + 3}));
    const std::vector<std::string> log = mHarness.Log();
    auto at = [&](const std::string& entry) {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i] == entry)
                return static_cast<int32_t>(i);
        return -1;
    };
    // The first drawn frame is kept for redrawing; a slot comes back when the second is drawn.
    ASSERT_GE(at("draw " + std::to_string(first + 1)), 0);
    EXPECT_LT(at("draw " + std::to_string(first + 1)), at("submitted 4"));
    EXPECT_LT(at("submitted 3"), at("draw " + std::to_string(first)));
}

TEST_F(RenderThreadThreadedTest, LockDeviceWaitsForEveryFrameAndTakesTheDevice)
{
    const int32_t a = BuildAndSubmit();
    const int32_t b = BuildAndSubmit();
    EXPECT_FALSE(RenderThread::CanUseDevice()) << "the render side owns the device";
    RenderThread::LockDevice();
    EXPECT_TRUE(RenderThread::GameSideOwnsDevice());
    EXPECT_TRUE(RenderThread::CanUseDevice());
    EXPECT_EQ(RenderThread::GetFramesInFlight(), 0) << "the held frame came back too";
    EXPECT_EQ(Draws(mHarness.Log()),
              (std::vector<std::string>{"draw " + std::to_string(a), "draw " + std::to_string(b)}));
    EXPECT_EQ(mHarness.presents, 2);
    EXPECT_TRUE(mHarness.renderThreadCouldUseDevice);
    // A second lock returns at once: the game side owns the device.
    RenderThread::LockDevice();
    EXPECT_TRUE(RenderThread::GameSideOwnsDevice());
    RenderThread::UnlockDevice();
    EXPECT_FALSE(RenderThread::GameSideOwnsDevice());
}

// Whatever frames and locks alternate, each lock takes back every frame and the device, and every
// frame is drawn once, in order.
TEST_F(RenderThreadThreadedTest, LocksBetweenSubmitsNeitherLoseNorRepeatFrames)
{
    const int32_t framesPerRound[] = {0, 1, 2, 3, 5, 1, 0, 4};
    std::vector<std::string> expected;
    for (const int32_t frames : framesPerRound)
    {
        for (int32_t i = 0; i < frames; ++i)
            expected.push_back("draw " + std::to_string(BuildAndSubmit()));
        RenderThread::LockDevice();
        EXPECT_TRUE(RenderThread::GameSideOwnsDevice());
        EXPECT_EQ(RenderThread::GetFramesInFlight(), 0) << frames;
        EXPECT_EQ(Draws(mHarness.Log()), expected) << frames;
        RenderThread::UnlockDevice();
    }
    EXPECT_EQ(mHarness.presents, static_cast<int32_t>(expected.size()));
}

TEST_F(RenderThreadThreadedTest, EveryDrawnFrameAdvancesTheTextureFrame)
{
    const int32_t before = GetTextureFrameNumber();
    BuildAndSubmit();
    BuildAndSubmit();
    BuildAndSubmit();
    RenderThread::LockDevice();
    EXPECT_EQ(Draws(mHarness.Log()).size(), 3u);
    EXPECT_EQ(GetTextureFrameNumber(), before + 3);
    RenderThread::UnlockDevice();
}

TEST_F(RenderThreadThreadedTest, EachFrameTargetTableFollowsTheRenderViewAndTheFrameCounts)
{
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
    RenderDevice::GetRenderViewSize(savedWidth, savedHeight);
    BuildRenderTargetTable(0);
    // Frame by frame: the view size, then how often the frame uses the depth buffer.
    struct Case
    {
        int32_t width;
        int32_t height;
        int32_t depthUses;
    };
    const Case cases[] = {{320, 240, 0}, {320, 240, 2}, {640, 480, 2}, {640, 480, 0}, {320, 240, 1}};
    std::vector<std::string> expected;
    for (const Case& c : cases)
    {
        RenderDevice::SetRenderViewSize(c.width, c.height);
        RenderThread::BeginFrameGraph();
        RenderThread::GetCurrentFrameGraph()->AddCallback(&NoteDepthTarget, nullptr);
        for (int32_t i = 0; i < c.depthUses; ++i)
            RenderThread::GetCurrentFrameTargets()->AddUse(eRenderTargetID_DepthBuffer);
        RenderThread::SubmitFrame();
        // The render thread reads the view size when it draws: the frame is drawn before the next
        // size is set.
        RenderThread::LockDevice();
        RenderThread::UnlockDevice();
        expected.push_back("depth " + std::to_string(c.width) + "x" + std::to_string(c.height) + " uses " +
                           std::to_string(c.depthUses));
    }
    RenderDevice::SetRenderViewSize(savedWidth, savedHeight);
    EXPECT_EQ(mHarness.Log(), expected);
}

TEST_F(RenderThreadThreadedTest, LockDeviceWithOneStackedFrameReturnsOnceTwoSlotsAreFree)
{
    BuildAndSubmit();
    BuildAndSubmit();
    // A nested frame: the same number, one more slot on the game side.
    const int32_t number = RenderThread::GetCurrentFrameNumber();
    EXPECT_TRUE(RenderThread::BeginFrameGraph());
    EXPECT_TRUE(RenderThread::BeginFrameGraph());
    EXPECT_EQ(RenderThread::GetCurrentFrameNumber(), number);
    RenderThread::LockDevice();
    EXPECT_TRUE(RenderThread::GameSideOwnsDevice());
    EXPECT_EQ(RenderThread::GetFramesInFlight(), 0);
    // Submitting the nested frame makes the one below current again.
    RenderThread::SubmitFrame();
    EXPECT_EQ(RenderThread::GetCurrentFrameNumber(), number);
    EXPECT_NE(RenderThread::GetCurrentFrameGraph(), nullptr);
}

TEST_F(RenderThreadThreadedTest, AtMostFourFramesStack)
{
    const int32_t number = RenderThread::GetCurrentFrameNumber();
    EXPECT_TRUE(RenderThread::BeginFrameGraph());
    EXPECT_TRUE(RenderThread::BeginFrameGraph());
    EXPECT_TRUE(RenderThread::BeginFrameGraph());
    EXPECT_TRUE(RenderThread::BeginFrameGraph());
    // The fifth only reports whether the top frame's graph was new.
    EXPECT_FALSE(RenderThread::BeginFrameGraph());
    EXPECT_EQ(RenderThread::GetCurrentFrameNumber(), number);
    EXPECT_TRUE(RenderThread::IsFrameGraphBegun());
    RenderThread::ClearFrameFlag();
    EXPECT_FALSE(RenderThread::IsFrameGraphBegun());
    for (int32_t i = 0; i < 4; ++i)
        RenderThread::SubmitFrame();
    EXPECT_EQ(RenderThread::GetCurrentFrameNumber(), number + 1);
}

TEST_F(RenderThreadThreadedTest, FramesHandedBackForMemoryAreDrawnAgainInOrderAfterAPurge)
{
    struct Case
    {
        int32_t generalBytes;
        int32_t deviceBytes;
        uint64_t purgedGeneral;
    };
    const Case cases[] = {
        {20 << 20, 0, uint64_t{40} << 20},      // twice what failed
        {1 << 20, 0, uint64_t{32} << 20},       // at least 32 MiB
        {4 << 20, 6 << 20, uint64_t{32} << 20}, // no device budget: device bytes count as general (2 x 10 MiB)
        {12 << 20, 6 << 20, uint64_t{36} << 20},
    };
    for (const Case& c : cases)
    {
        {
            std::lock_guard<std::mutex> guard(mHarness.lock);
            mHarness.purges.clear();
            mHarness.log.clear();
        }
        const int32_t n = RenderThread::GetCurrentFrameNumber();
        mHarness.failBytes[0] = c.generalBytes;
        mHarness.failBytes[1] = c.deviceBytes;
        mHarness.failFrame = n;
        mHarness.gateApply = true;
        mHarness.gatedFrame = n;
        BuildAndSubmit();
        BuildAndSubmit();
        BuildAndSubmit();
        mHarness.gate.release();
        // The next submit purges and sends the handed-back frames again, before its own.
        const int32_t last = BuildAndSubmit();
        RenderThread::LockDevice();
        RenderThread::UnlockDevice();
        mHarness.gatedFrame = -1;
        std::vector<std::string> expected = {"deferred " + std::to_string(n)};
        for (int32_t f = n; f <= last; ++f)
            expected.push_back("draw " + std::to_string(f));
        EXPECT_EQ(mHarness.Log(), expected) << c.generalBytes;
        ASSERT_EQ(mHarness.purges.size(), 1u);
        EXPECT_EQ(mHarness.purges[0].first, c.purgedGeneral) << c.generalBytes;
        EXPECT_EQ(mHarness.purges[0].second, 0u) << "no device-memory budget";
    }
}

// A lock that waits for its slots while a frame is handed back purges for it (the count it took was
// that frame's): the purge has the device (an eviction locking it again returns at once rather than
// wait for the handed-back frame, which the lock holds), and the frame goes back with the device,
// is drawn, and the lock returns with every frame back.
TEST_F(RenderThreadThreadedTest, ALockThatMeetsAHandedBackFramePurgesWithTheDeviceAndGetsEveryFrameBack)
{
    mHarness.purgeLocksDevice = true;
    const int32_t held = BuildAndSubmit();
    const int32_t n = RenderThread::GetCurrentFrameNumber();
    mHarness.failFrame = n;
    BuildAndSubmit();
    // Handed back: only the held frame is left on the render side.
    while (Draws(mHarness.Log()).empty() || mHarness.failFrame != -1 || RenderThread::GetFramesInFlight() != 1)
        std::this_thread::yield();
    RenderThread::LockDevice();
    EXPECT_TRUE(RenderThread::GameSideOwnsDevice());
    EXPECT_EQ(RenderThread::GetFramesInFlight(), 0);
    EXPECT_EQ(mHarness.Log(), (std::vector<std::string>{"draw " + std::to_string(held), "deferred " + std::to_string(n),
                                                        "draw " + std::to_string(n)}));
    ASSERT_EQ(mHarness.purges.size(), 1u);
    EXPECT_TRUE(mHarness.purgeOwnedDevice);
    RenderThread::UnlockDevice();
    // The frames go on.
    const int32_t next = BuildAndSubmit();
    RenderThread::LockDevice();
    EXPECT_EQ(Draws(mHarness.Log()).back(), "draw " + std::to_string(next));
    RenderThread::UnlockDevice();
}

TEST_F(RenderThreadThreadedTest, AFrameNotReadyArmsAWakeOnItsListAndStaysAheadOfTheFramesAfterIt)
{
    const int32_t first = RenderThread::GetCurrentFrameNumber();
    mHarness.notReadyFrame = first;
    BuildAndSubmit();
    // The render thread applied the frame, found it not ready and armed a wake on that frame's list.
    mHarness.armed.acquire();
    EXPECT_EQ(mHarness.armedFrame, first);
    const int32_t second = BuildAndSubmit();
    EXPECT_TRUE(Draws(mHarness.Log()).empty()) << "nothing is drawn while the first frame is not ready";

    mHarness.ready = true;
    ASSERT_NE(mHarness.wake.load(), nullptr);
    EXPECT_EQ(mHarness.wake.load()(mHarness.wakeData, 0), nullptr);
    RenderThread::LockDevice();
    EXPECT_EQ(Draws(mHarness.Log()),
              (std::vector<std::string>{"draw " + std::to_string(first), "draw " + std::to_string(second)}));
    EXPECT_EQ(RenderThread::GetFramesInFlight(), 0);
}

TEST_F(RenderThreadThreadedTest, OverlayAnswersDrawTheirOwnGraphOrRedrawTheHeldFrame)
{
    // A frame without a graph whose overlay pass answers 2: the pass's own graph is drawn. Then passes
    // without a frame (the render thread runs one every 50 ms) answer 1: the held frame is redrawn.
    mHarness.overlayAnswers[0] = 2;
    mHarness.overlayAnswers[1] = 1;
    mHarness.overlayFrame = RenderThread::GetCurrentFrameNumber() + 1;
    const int32_t held = BuildAndSubmit();
    BuildAndSubmit(false);
    while (Draws(mHarness.Log()).size() < 2)
        std::this_thread::yield();
    RenderThread::LockDevice();
    const std::vector<std::string> draws = Draws(mHarness.Log());
    for (const std::string& draw : draws)
        EXPECT_EQ(draw, "draw " + std::to_string(held));
    EXPECT_EQ(mHarness.ownGraphDraws, 1);
    EXPECT_EQ(mHarness.presents, static_cast<int32_t>(draws.size()) + 1);
}

// The engine clock of the lockstep timing case: only the case moves it.
std::atomic<uint64_t> gLockstepClockTicks{0};
uint64_t ReadLockstepClock()
{
    return gLockstepClockTicks.load();
}

// In lockstep the overlay pass of each frame is timed by the frame's own step, the engine clock
// from the submit before to its own, whatever the render thread's clock did meanwhile: two frames
// submitted at one engine time take no time, a long step counts whole (a hitch), and a frame handed
// back for memory and drawn again takes its step once.
TEST_F(RenderThreadThreadedTest, InLockstepOverlayPassesAreTimedByTheFramesOwnSteps)
{
    struct LockstepRun
    {
        LockstepRun()
        {
            gLockstepClockTicks = 10'000'000;
            SetEngineClockSource(&ReadLockstepClock, 1'000'000);
            RenderThread::SetLockstep(true);
        }
        ~LockstepRun()
        {
            RenderThread::SetLockstep(false);
            SetEngineClockSource(nullptr, 0);
        }
    } run;
    // The first frame's step runs from the clock the thread started on: it is not looked at.
    const int32_t anchor = BuildAndSubmit();
    struct Step
    {
        uint64_t ticks;
        bool handedBack;
    };
    const Step steps[] = {{33'333, false}, {0, false}, {700'000, false}, {16'667, true}, {50'000, false}};
    std::vector<Harness::OverlayTiming> expected;
    for (const Step& step : steps)
    {
        gLockstepClockTicks += step.ticks;
        const float seconds = static_cast<float>(step.ticks) * 1e-6f;
        const int32_t number = RenderThread::GetCurrentFrameNumber();
        expected.push_back({number, seconds, seconds});
        if (step.handedBack)
        {
            mHarness.failForcedFrame = number;
            expected.push_back({number, 0.0f, 0.0f});
        }
        BuildAndSubmit();
        // The lock waits for the frame, and draws a frame handed back again before it returns.
        RenderThread::LockDevice();
        RenderThread::UnlockDevice();
    }
    RenderThread::LockDevice();
    std::vector<Harness::OverlayTiming> timings;
    {
        std::lock_guard<std::mutex> guard(mHarness.lock);
        timings = mHarness.overlayTimings;
    }
    ASSERT_FALSE(timings.empty());
    EXPECT_EQ(timings.front().frame, anchor);
    timings.erase(timings.begin());
    ASSERT_EQ(timings.size(), expected.size()) << "one pass a frame, none on the thread's timer";
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(timings[i].frame, expected[i].frame) << i;
        EXPECT_NEAR(timings[i].dt, expected[i].dt, 1e-6f) << i;
        EXPECT_NEAR(timings[i].sinceNewFrame, expected[i].sinceNewFrame, 1e-6f) << i;
    }
    EXPECT_EQ(Draws(mHarness.Log()).size(), std::size(steps) + 1) << "the frame handed back is drawn once";
    RenderThread::UnlockDevice();
}

TEST_F(RenderThreadThreadedTest, OtherThreadsMayLockButNeverUseTheDevice)
{
    BuildAndSubmit();
    std::atomic<bool> could{true};
    std::atomic<bool> owned{false};
    std::thread other([&] {
        could = RenderThread::CanUseDevice();
        RenderThread::LockDevice();
        owned = RenderThread::GameSideOwnsDevice();
        could = could || RenderThread::CanUseDevice();
        RenderThread::UnlockDevice();
    });
    other.join();
    EXPECT_FALSE(could);
    EXPECT_TRUE(owned);
    EXPECT_FALSE(RenderThread::GameSideOwnsDevice());
}

TEST_F(RenderThreadThreadedTest, WithThreadingOffSubmitsDoNothingAndTheMainThreadMayUseTheDevice)
{
    const int32_t drawn = BuildAndSubmit();
    RenderThread::SetMultithreadEnabled(false);
    EXPECT_TRUE(RenderThread::GameSideOwnsDevice()) << "switching off takes the device";
    EXPECT_TRUE(RenderThread::CanUseDevice());
    const int32_t number = RenderThread::GetCurrentFrameNumber();
    BuildAndSubmit();
    EXPECT_EQ(RenderThread::GetCurrentFrameNumber(), number) << "nothing was submitted";
    RenderThread::LockDevice(); // returns at once
    EXPECT_EQ(Draws(mHarness.Log()), (std::vector<std::string>{"draw " + std::to_string(drawn)}));
    // On again: the next submit hands the device over and the frame is drawn.
    RenderThread::SetMultithreadEnabled(true);
    RenderThread::SubmitFrame();
    RenderThread::LockDevice();
    EXPECT_EQ(Draws(mHarness.Log()).size(), 2u);
}

} // namespace
