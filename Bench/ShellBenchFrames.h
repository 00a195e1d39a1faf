#pragma once

// What the shell's frame benchmarks share: the small game the engine runs in them, the engine lives
// they run, the clock their frames move, and the least an idle frame must do (the floor of the
// engine's frame), with the two threads it hands work to.

#include "BenchTempFolder.h"
#include "FrameDeviceFloor.h"
#include "RenderHandOffFloor.h"

#include "app/GameEngine.h"
#include "app/input/Cursors.h"
#include "app/input/Gamepads.h"
#include "app/shell/EngineLaunch.h"
#include "core/diag/EngineClock.h"
#include "d3d11/Dxgi.h"
#include "movement/MovementStartUp.h"
#include "os/CriticalSection.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/MemoryFigures.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace shellbench
{

// A small game in a lower-case temporary folder: a set description and two scripts.
inline const std::string& ShellBenchGameFolder()
{
    static const BenchTempFolder temp("gameengine-bench-shell");
    static const std::string folder = [] {
        const std::string& path = temp.Path();
        std::filesystem::create_directories(path);
        std::ofstream(path + "/_resgame.lua") << "local set = CreateSetDescription('Game')\n"
                                                 "set.logicalDestination = '<>'\nset.enableMode = 'constant'\n"
                                                 "RegisterSetDescription(set)\n";
        std::ofstream(path + "/_project.lua") << "project = true\n";
        std::ofstream(path + "/_boot.lua") << "boot = true\n";
        return path;
    }();
    return folder;
}

inline std::atomic<uint64_t> gShellBenchMs{1000};
inline uint64_t ReadShellBenchClock()
{
    return gShellBenchMs.load();
}

// The shell runs its own lives: what the start-up table started goes first, and the engine is left
// started up to the top layer afterwards for the benchmarks that follow.
class ShellLives
{
public:
    ShellLives()
    {
        ShutDownEngine();
        SetShellDataFolder(ShellBenchGameFolder().c_str());
        DXGISetVerticalBlankWait(false);
        GameEngine::InitializeOnce(nullptr);
    }
    ~ShellLives()
    {
        GameEngine::Shutdown();
        SetShellDataFolder("");
        StartUpToMovement();
    }
};

// Frames with time on a clock that moves 16 ms a frame.
class FrameClock
{
public:
    FrameClock() { SetEngineClockSource(&ReadShellBenchClock, 1000); }
    ~FrameClock() { SetEngineClockSource(nullptr, 0); }
    void Next() { gShellBenchMs.fetch_add(16); }
};

// The least an idle frame must do, on plain values beside the engine's own listed records (the same
// records, so the walk touches the same memory). Each frame, in order:
// - the frame timer reads the clock once and counts the frame (every frame has a delta);
// - each update that runs on a frame with time looks at its list once: scenes, triggers, playback
//   controllers, chore instances, animation managers, periodic calls, path movers, navigation
//   cameras, movers, walk animators, script threads, legacy dialogs, the save/load request, the
//   async loads, the disk cache, the main-thread callbacks, the queued actions (five times) and the
//   changed property sets (six times), and the input pass's checks after its poll - all empty when
//   idle, so one load and test each (forty in all);
// - the input pass polls the devices;
// - the low-memory check reads the main heap's figures once;
// - the object cache advances its clock and its main pool walks the listed records from its cursor,
//   up to 128 of them: the walk holds each shard's lock while it visits the shard (shards are walked
//   one after another, one lock at a time), so a table of fewer than 128 records costs all eight
//   locks; each record is told apart by its in-ring flag and its object, and a record without an
//   object by whether only the table holds it, a record with one by whether it may be evicted; the pool's memory test
//   reads the heap figures again, and its eviction starts its timer (one clock read) before it finds the ring empty;
// - the sound frame wakes the audio thread once (its heartbeat reaches the audio thread every
//   frame): here a thread asleep on a condition variable, woken after the lock is let go;
// - the frame is handed to the render thread and a free slot taken back, with the hand-off protocol
//   the render thread keeps (RenderHandOffFloor.h, the protocol floor of render_thread.cpp): with a
//   window, every frame is handed over whether a scene was drawn or not;
// - the render thread makes the device calls every recorded frame must make, at its start and end
//   (FrameDeviceFloor.h: the shader stages and render targets emptied, the fences polled, the frame's
//   fence ended, the completed fence read), straight on the recording device.
// Left out, so the floor stays below what is required: the rest of the sound frame, building the
// frame's (empty) graph, the present, the frame's telemetry value, and everything the platform
// context does around its device calls.
// A thread that sleeps until it is woken, as the audio thread sleeps between heartbeats.
class FloorSleeper
{
public:
    FloorSleeper() : mThread([this] { Run(); }) {}
    ~FloorSleeper()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mbStop = true;
        }
        mWake.notify_one();
        mThread.join();
    }
    FloorSleeper(const FloorSleeper&) = delete;
    FloorSleeper& operator=(const FloorSleeper&) = delete;

    // The thread's own processor time so far (for a benchmark's per-thread figures).
    std::thread::native_handle_type Native() { return mThread.native_handle(); }

    void Wake()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mbPending = true;
        }
        mWake.notify_one();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mbStop)
        {
            mWake.wait(lock, [this] { return mbPending || mbStop; });
            mbPending = false;
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    bool mbPending = false;
    bool mbStop = false;
    std::thread mThread;
};

struct FrameFloorShard
{
    CriticalSection lock;
    std::vector<HandleObjectInfo*> records;
};

struct FrameFloorState
{
    FrameFloorShard shards[HandleObjectInfoTable::kShardCount];
    void* lists[40] = {};
    uint64_t previousStamp = 0;
    int32_t frame = 0;
    float cacheTime = 0.0f;
    int64_t visitBudget = 0;
    FloorSleeper audioThread;
    FrameDeviceFloor device; // before the render thread, which calls it for every frame it takes
    RenderHandOffFloor renderThread{&FrameDeviceFloor::Frame, &device};
};

inline int32_t CollectFloorRecord(HandleObjectInfo* pRecord, void* pUserData)
{
    FrameFloorState& floor = *static_cast<FrameFloorState*>(pUserData);
    floor.shards[pRecord->GetName().GetCRC() & (HandleObjectInfoTable::kShardCount - 1)].records.push_back(pRecord);
    return HandleObjectInfoTable::eWalk_Continue;
}

[[gnu::noinline]] inline void FloorIdleFrame(FrameFloorState& floor)
{
    const uint64_t now = GetPerformanceCounter();
    const float delta = static_cast<float>(now - floor.previousStamp) * 0.001f;
    floor.previousStamp = now;
    ++floor.frame;
    for (void* list : floor.lists)
        if (list != nullptr)
            benchmark::DoNotOptimize(list);
    Gamepads::Poll();
    UpdateCursorPositions();
    benchmark::DoNotOptimize(GetHeapFreeBytes(-1) < GetHeapBudgetBytes(-1) / 40);
    floor.cacheTime += delta;
    floor.visitBudget = 128;
    for (FrameFloorShard& shard : floor.shards)
    {
        shard.lock.Enter();
        for (HandleObjectInfo* record : shard.records)
        {
            const uint32_t flags = record->mFlags;
            if ((flags & HandleObjectInfo::eFlag_CacheMarker) != 0 || record->GetObject() == nullptr)
                benchmark::DoNotOptimize(
                    (flags & (HandleObjectInfo::eFlag_Loaded | HandleObjectInfo::eFlag_NonPurgable)) == 0 &&
                    record->GetRefCount() == 1);
            else
                benchmark::DoNotOptimize(record->IsEvictable());
            --floor.visitBudget;
        }
        shard.lock.Leave();
    }
    benchmark::DoNotOptimize(GetHeapFreeBytes(-1) < GetHeapBudgetBytes(-1) / 7);
    benchmark::DoNotOptimize(GetPerformanceCounter());
    floor.audioThread.Wake();
    floor.renderThread.Submit();
}

} // namespace shellbench
