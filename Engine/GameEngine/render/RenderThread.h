#pragma once

// The render thread and the hand-off of frames. The game thread builds each frame (a render graph
// and a list of resource work, both on the frame's own linear heap) and submits it; the render
// thread "RenderThread" applies the work, executes the graph, presents and gives the frame back.
// Four frame slots circulate: the game thread always holds one, so at most three are queued or
// drawn, and a fourth submit waits for one to return. Either side owns the device at a time; the
// game side takes it with LockDevice and gives it back with UnlockDevice (or by submitting).
//
// The pieces of a frame that other parts of the renderer own (the resource work list, the overlay
// pass, the end-of-frame releases, the memory purge, presenting) are reached through
// RenderThreadHooks, filled by their owners; an empty hook does nothing (a frame without resource
// work, an overlay pass with nothing to draw).

#include <cstdint>

class Job;
class LinearHeap;
class RenderFrameGraph;
class RenderFrameTargets;
class RenderFrameUpdateList;
class UniformBufferPools;

struct RenderThreadHooks
{
    // Makes a frame's resource work list on the frame heap, its uniform upload space taken from the
    // pools given (the frame's); null leaves the frame without one.
    RenderFrameUpdateList* (*makeUpdateList)(LinearHeap& heap, UniformBufferPools* pools, int32_t frameNumber,
                                             uint32_t fence) = nullptr;
    // Applies a list (mode 0 normal, 1 forced), adding to failed[0] / failed[1] the general and
    // device bytes it could not get: 0 applied, 1 not ready (try again), -1 out of memory.
    int32_t (*applyUpdateList)(RenderFrameUpdateList& list, int32_t mode, int32_t failed[2], int32_t frameNumber,
                               uint32_t fence) = nullptr;
    // After a purge: the list tries its failed buffer creations again.
    void (*rearmUpdateList)(RenderFrameUpdateList& list) = nullptr;
    // After an application answered 1: arranges for wake(data) to be called (on any thread) once what
    // the list waits for has finished, or at once when it has; false when nothing will call it. The
    // render thread applies a frame that was not ready again when woken, at the latest after its
    // retry delay; null leaves only the delay.
    bool (*wakeWhenReady)(RenderFrameUpdateList& list, Job* (*wake)(void* data, int32_t state), void* data) = nullptr;
    // The overlay pass into the render thread's own graph and its targets: 0 nothing of its own, 1
    // redraw the held frame, 2 draw its own graph. dt is the time since the previous pass and
    // sinceNewFrame the time since the last frame came; in lockstep both are the frame's own step
    // (the engine clock from the submit before to this frame's), 0 when a pass repeats a frame.
    int32_t (*overlayPass)(RenderFrameGraph& graph, RenderFrameTargets& targets, float dt, bool received,
                           float sinceNewFrame) = nullptr;
    // Asked on the render thread before each pass: true when the overlay pass would find nothing
    // arrived, nothing up, no fade and no device overlay, so it would leave its graph empty and
    // answer 0. The pass then makes no graph of its own, as without an overlay pass; null: always ask
    // the pass.
    bool (*overlayQuiet)() = nullptr;
    // End-of-iteration work of the render side for frames up to completedFrame (effect creation,
    // dynamic draw data).
    void (*frameEnd)(int32_t completedFrame, uint32_t fence) = nullptr;
    // Evicts at least the given bytes of general memory and (when the device has a budget) of
    // device memory; null uses the object cache.
    void (*purge)(uint64_t generalBytes, uint64_t deviceBytes) = nullptr;
    // Presents the back buffer; null presents nothing.
    void (*present)() = nullptr;
};

RenderThreadHooks& GetRenderThreadHooks();

class RenderThread
{
public:
    static constexpr int32_t kSlotCount = 4;
    static constexpr int32_t kMaxFramesInFlight = 3;
    static constexpr int32_t kFirstFrameNumber = 2;
    static constexpr uint64_t kMinimumPurgeBytes = 0x2000000; // 32 MiB

    struct FrameSlot;

    // Creates the thread object and starts "RenderThread" (once; a second call does nothing). The
    // game side owns the device until UnlockDevice. False when the thread could not start.
    static bool Start();
    // Drains every frame, stops the thread and deletes everything (nothing without a thread).
    static void Shutdown();
    static bool Exists();

    // Makes sure the current frame has a graph; true when one was made now. A call while the current
    // frame already has one opens a nested frame (same number) while fewer than four are stacked.
    static bool BeginFrameGraph();
    static RenderFrameUpdateList* GetCurrentUpdateList();
    static RenderFrameGraph* GetCurrentFrameGraph();
    // The render targets the frame being built declares and counts (on the frame heap); the render
    // thread turns them into the frame's target table when it executes the frame.
    static RenderFrameTargets* GetCurrentFrameTargets();
    // 0 without a render thread.
    static int32_t GetCurrentFrameNumber();
    static void ClearFrameFlag();
    static bool IsFrameGraphBegun();

    // Hands the current frame to the render thread and makes the next one current; blocks while
    // three frames are on the render side.
    static void SubmitFrame();
    static void ResubmitDeferredFrames();
    static void Flush();
    // Takes the device from the render thread (waiting until every submitted frame is back) and gives
    // it back. Any thread but the render thread may call them.
    static void LockDevice();
    static void UnlockDevice();
    static void SetMultithreadEnabled(bool on);
    static bool IsMultithreadEnabled();
    // In lockstep (--device-lockstep: the device's work completes at its flushes and presents) the
    // passes follow the submitted frames alone: none on a timer while no frame comes, and a frame's
    // waits (streaming textures, creations, jobs) complete within its pass rather than over retries,
    // so what the device is asked does not depend on how long anything took; the overlay pass is
    // timed by the frames' steps, not the thread's clock.
    static void SetLockstep(bool on);
    static bool IsLockstep();

    // True on the render thread; on the main thread unless threaded rendering is on, a render thread
    // exists and the game side does not own the device; false on every other thread.
    static bool CanUseDevice();

    // Figures for the shell and tests.
    static int32_t GetFramesInFlight();
    static int32_t GetFrameCounter();
    static int64_t GetExecutedFrameCount();
    static int64_t GetPresentedFrameCount();
    static bool GameSideOwnsDevice();
    // The frame numbers in the order the render thread executed them (the last 64).
    static int32_t GetExecutedFrameNumber(int32_t newestFirstIndex);
};
