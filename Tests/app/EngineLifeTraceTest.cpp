// One life of the engine, and a restart in place, against the golden order of their steps.

#include "ShellTestSupport.h"

#include "address/ResourceAddress.h"
#include "app/headless/GameWindow_WTL.h"
#include "app/shell/ShellRenderFrames.h"
#include "core/memory/LinearHeap.h"
#include "core/text/Symbol.h"
#include "core/thread/FrameTimer.h"
#include "d3d11/Dxgi.h"
#include "d3d11/recording/RecordingControl.h"
#include "render/RenderThread.h"
#include "render/config/RenderDevice.h"
#include "render/states/RenderFrameHeap.h"
#include "streams/ContainerStream.h"
#include "streams/DataStream.h"
#include "streams/DataStreamContainerCache.h"
#include "streams/MemoryStreams.h"

#include <atomic>
#include <cstring>

namespace
{

std::vector<std::string> TraceOf(void (*action)())
{
    StepTraceRecorder recorder;
    recorder.Clear();
    action();
    return StepTraceRecorder::Lines();
}

void InitializeAndShutDown()
{
    GameEngine::InitializeOnce(nullptr);
    GameEngine::Shutdown();
}

// The bytes written as one compressed container in memory (null when the write failed).
Ptr<DataStream> CompressedContainerOf(const std::vector<uint8_t>& bytes)
{
    Ptr<DataStream> source = CreateNamedMemoryStream(Symbol("life plain"), nullptr);
    DataStreamOp put;
    put.mpBuffer = const_cast<uint8_t*>(bytes.data());
    put.mSize = static_cast<uint32_t>(bytes.size());
    source->Write(put);
    ContainerWriteParams params;
    params.mpSource = source;
    params.mpDest = CreateNamedMemoryStream(Symbol("life container"), nullptr);
    params.mbCompress = true;
    return WriteContainerStream(params, nullptr) != 0 ? params.mpDest : Ptr<DataStream>();
}

// Counts the reads that reach the stored bytes.
class LifeCountingStream : public DataStream
{
public:
    explicit LifeCountingStream(const Ptr<DataStream>& inner) : DataStream(ResourceAddress()), mpInner(inner) {}
    bool ReadBlocking(DataStreamOp& op) override
    {
        ++mReads;
        return mpInner->ReadBlocking(op);
    }
    bool WriteBlocking(DataStreamOp& op) override { return mpInner->WriteBlocking(op); }
    void GetInfo(DataStreamInfo& info, uint32_t flags) override { mpInner->GetInfo(info, flags); }
    Ptr<DataStream> mpInner;
    std::atomic<int> mReads{0};
};

} // namespace

// The life makes the container window cache and a read of part of a window goes through it; the
// shutdown destroys it.
TEST(EngineLifeTraceTest, ContainerWindowsAreCachedForTheLife)
{
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    ASSERT_NE(DataStreamContainerCache::Get(), nullptr);
    std::vector<uint8_t> bytes(0x30000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>((i / 7) % 23);
    Ptr<DataStream> container = CompressedContainerOf(bytes);
    ASSERT_TRUE(container);
    auto* counting = new LifeCountingStream(container);
    Ptr<DataStream> stored(counting);
    Ptr<DataStream> view = OpenContainerStream(stored, 0);
    ASSERT_TRUE(view);
    // The second read of the same window is served by the cache, not by the stored bytes.
    int readsOfFirst = 0;
    for (const uint64_t offset : {uint64_t(0x10000 + 11), uint64_t(0x10000 + 500)})
    {
        uint8_t part[100] = {};
        DataStreamOp read;
        read.mpBuffer = part;
        read.mSize = sizeof(part);
        read.mOffset = offset;
        ASSERT_TRUE(view->Read(read));
        EXPECT_EQ(std::memcmp(part, bytes.data() + offset, sizeof(part)), 0);
        if (readsOfFirst == 0)
            readsOfFirst = counting->mReads.load();
    }
    EXPECT_GT(readsOfFirst, 0);
    EXPECT_EQ(counting->mReads.load(), readsOfFirst);
    view = nullptr;
    stored = nullptr;
    container = nullptr;
    GameEngine::Shutdown();
    EXPECT_EQ(DataStreamContainerCache::Get(), nullptr);
}

// The render start-up makes the game thread's frame heap and the render teardown deletes it.
TEST(EngineLifeTraceTest, RenderFrameHeapLivesForTheLife)
{
    ASSERT_EQ(GetRenderFrameHeap(), nullptr);
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    LinearHeap* heap = GetRenderFrameHeap();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->GetPageSize(), kRenderFrameHeapPageSize);
    GameEngine::Shutdown();
    EXPECT_EQ(GetRenderFrameHeap(), nullptr);
}

TEST(EngineLifeTraceTest, InitializationAndShutdownFollowTheGoldenOrder)
{
    ASSERT_FALSE(GameEngine::IsInitialized());
    const std::vector<std::string> trace = TraceOf(&InitializeAndShutDown);
    ExpectSameLines(ReadGoldenLines("life.txt"), trace);
    EXPECT_FALSE(GameEngine::IsInitialized());
    EXPECT_EQ(GameWindow_WTL::Get(), nullptr) << "a normal shutdown destroys the window";
    EXPECT_FALSE(RenderDevice::HasSwapChain());
}

TEST(EngineLifeTraceTest, ShutdownOfAnEngineNotInitialisedDoesNothing)
{
    ASSERT_FALSE(GameEngine::IsInitialized());
    const std::vector<std::string> trace = TraceOf(&GameEngine::Shutdown);
    EXPECT_TRUE(trace.empty());
}

TEST(EngineLifeTraceTest, RestartKeepsWindowDeviceResetWordAndUserBits)
{
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    GameWindow_WTL* window = GameWindow_WTL::Get();
    ASSERT_NE(window, nullptr);
    const uintptr_t handle = window->GetHandle();
    const int32_t threadStarts = GetShellRenderThreadStarts();
    const uint32_t devicesMade = d3d11rec::CallCount("D3D11CreateDevice");
    const uint32_t swapChainsMade = d3d11rec::CallCount("CreateSwapChainForHwnd");
    const uint32_t userBitsBefore = GameEngine::GetResetCode() & 0xFF00u;
    GameEngine::SetResetUserBit(2, true);
    GameEngine::SetResetUserBit(7, true);
    GameEngine::SetResetFlags(GameEngine::kResetRequested, true);
    GameEngine::RequestReset();

    const std::vector<std::string> trace = TraceOf([] {
        GameEngine::Shutdown();
        GameEngine::InitializeOnce(nullptr);
    });
    ExpectSameLines(ReadGoldenLines("restart.txt"), trace);

    ASSERT_NE(GameWindow_WTL::Get(), nullptr);
    EXPECT_EQ(GameWindow_WTL::Get()->GetHandle(), handle);
    EXPECT_TRUE(RenderDevice::HasSwapChain()) << "the device stays over a restart";
    EXPECT_EQ(d3d11rec::CallCount("D3D11CreateDevice"), devicesMade) << "the device is made once";
    EXPECT_EQ(d3d11rec::CallCount("CreateSwapChainForHwnd"), swapChainsMade) << "the swap chain is made once";
    EXPECT_EQ(GetShellRenderThreadStarts(), threadStarts + 1) << "only the render thread restarts";
    EXPECT_FALSE(GameEngine::IsResetRequested()) << "the next life clears the request";
    EXPECT_EQ(GameEngine::GetResetCode() & GameEngine::kResetReasonMask, GameEngine::kResetRequested);
    EXPECT_TRUE(GameEngine::GetResetUserBit(2));
    EXPECT_TRUE(GameEngine::GetResetUserBit(7));

    GameEngine::SetResetUserBit(2, false);
    GameEngine::SetResetUserBit(7, false);
    GameEngine::Shutdown();
    EXPECT_EQ(GameWindow_WTL::Get(), nullptr);
    EXPECT_EQ(GameEngine::GetResetCode() & 0xFF00u, userBitsBefore);
    GameEngine::SetResetFlags(GameEngine::kResetFirstStart, true);
}

TEST(EngineLifeTraceTest, FrameRunsItsStepsInOrderAndOnlyHousekeepingWithoutTime)
{
    ManualEngineClock clock;
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    StepTraceRecorder recorder;
    // The windowed preference applies on the third timed frame only; the golden frame is not it.
    if (FrameTimer::GetFrameNumber() == 2)
    {
        clock.Advance(20);
        GameEngine::Loop();
    }

    clock.Advance(20);
    recorder.Clear();
    GameEngine::Loop();
    ASSERT_GT(FrameTimer::GetFrameDelta(), 0.0f);
    ExpectSameLines(ReadGoldenLines("frame.txt"), StepTraceRecorder::Lines());

    // A stall of more than five seconds is a frame without time.
    clock.Advance(7000);
    recorder.Clear();
    GameEngine::Loop();
    ASSERT_EQ(FrameTimer::GetFrameDelta(), 0.0f);
    ExpectSameLines(ReadGoldenLines("frame_without_time.txt"), StepTraceRecorder::Lines());

    GameEngine::Shutdown();
}
