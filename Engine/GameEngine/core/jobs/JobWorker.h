#pragma once

#include "core/jobs/JobScheduler.h"
#include "core/jobs/PauseJob.h"
#include "core/thread/SyncSemaphore.h"

#include <atomic>
#include <cstdint>

class Job;
class JobThreadGroup;
class Thread;

// One worker thread of a group. The scheduler lock guards every field except job (written under the
// lock while the worker is idle, by the worker itself while it holds a slot), the wake word and
// resumeGranted.
class JobWorker
{
public:
    // Wakes the worker: the semaphore is released only when the worker sleeps on it, so that a
    // worker still spinning for work is handed it without a system call. Wake-ups that meet before
    // the worker looks merge into one; the worker re-reads its state after each.
    void Wake();
    // Spins up to spinCount pauses for a wake-up, then sleeps until one comes, and takes it.
    void WaitForWake(int32_t spinCount);

    JobWorker* idlePrev = nullptr;
    JobWorker* idleNext = nullptr;
    bool idle = false;
    int64_t resumePosition = -1; // index in the group's resume list, -1 when in none
    JobThreadGroup* group = nullptr;
    Thread* thread = nullptr;
    SyncSemaphore semaphore{0};
    std::atomic<int32_t> wakeState{0}; // 1: a wake-up is pending, -1: asleep on the semaphore, 0: neither
    // Set last when a job is handed over (after jobClass and jobFlags), so that a worker that sees
    // it sees the rest.
    std::atomic<Job*> job{nullptr};
    int32_t jobClass = -1; // class whose slot the worker holds, -1 when none
    int32_t jobFlags = 0;  // flag values 1 and 2 of the current job
    std::atomic<bool> resumeGranted{false};
    // When the worker last moved the jobs handed in into the queues before taking a job of its
    // class (monotonic ticks, under the scheduler lock).
    uint64_t injectedLookAt = 0;
    // A job that the worker's running job enqueued for its own class: the worker runs it next in
    // the slot it holds, without the lock or a wake-up. Only the worker stores one; another slot
    // holder of the class (a spinner that stops spinning) moves it to the queue, under the lock,
    // exchanging it out (JobScheduler::State::MoveParked).
    // On a line of its own: the worker changes it with every job of a chain, spinners look at it.
    alignas(64) std::atomic<Job*> parked{nullptr};
    // Counts the jobs parked, so that a spinner tells a lingering job from a new one at the same address.
    std::atomic<uint32_t> parkSerial{0};
    // Counts, under the scheduler lock, the moves of this worker's parked job by other threads:
    // odd while one is under way. The worker takes its parked job back without an atomic exchange
    // when the count stays even and unchanged around its take.
    std::atomic<uint32_t> parkedMoves{0};
    // The count as the last move that took a job out of parked left it (moves that find parked
    // empty leave it alone). Under the scheduler lock.
    uint32_t parkedTakenAtMove = 0;
    // Set by the worker itself while it runs a job and finishes it: only then may it park one.
    alignas(64) bool mayPark = false;
};

// Workers that share one slot per lane. Workers outnumber slots so that a worker blocked in a
// wait (having given its slot up) does not stop the group.
class JobThreadGroup
{
public:
    static constexpr int32_t kMaxWorkers = 5;
    static constexpr int32_t kLaneCount = 3;

    JobThreadGroup* idlePrev = nullptr;
    JobThreadGroup* idleNext = nullptr;
    bool inIdleGroups = false;
    JobScheduler::State* scheduler = nullptr;
    // Links of the per-lane lists of groups whose slot on that lane is free.
    JobThreadGroup* freePrev[kLaneCount] = {};
    JobThreadGroup* freeNext[kLaneCount] = {};
    bool inFreeGroups[kLaneCount] = {};
    int32_t index = 0;
    int32_t idleCount = 0;
    JobWorker* idleHead = nullptr; // most recently idled
    JobWorker* idleTail = nullptr;
    uint8_t laneBusy[kLaneCount] = {};
    int32_t ioRunning = 0;
    // Waiting workers whose wait has ended while their lane was busy.
    JobWorker* resume[kMaxWorkers] = {};
    int32_t resumeCount = 0;
    JobWorker workers[kMaxWorkers];
    // Set by a worker of the group that parks a job, cleared by the spinner that looks through the
    // group: groups that never park are passed over.
    alignas(64) std::atomic<bool> mayHoldParked{false};
    alignas(PauseJob) unsigned char pauseStorage[kLaneCount][sizeof(PauseJob)];
};
