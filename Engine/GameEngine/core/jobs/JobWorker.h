#pragma once

#include "core/jobs/JobScheduler.h"
#include "core/jobs/PauseJob.h"
#include "core/thread/SyncSemaphore.h"

#include <atomic>
#include <cstdint>

class Job;
class JobThreadGroup;
class Thread;

// One worker thread of a group. The scheduler lock guards every field except resumeGranted.
class JobWorker
{
public:
    JobWorker* idlePrev = nullptr;
    JobWorker* idleNext = nullptr;
    bool idle = false;
    int64_t resumePosition = -1; // index in the group's resume list, -1 when in none
    JobThreadGroup* group = nullptr;
    Thread* thread = nullptr;
    SyncSemaphore semaphore{0};
    Job* job = nullptr;
    int32_t jobClass = -1; // class whose slot the worker holds, -1 when none
    int32_t jobFlags = 0;  // flag values 1 and 2 of the current job
    std::atomic<bool> resumeGranted{false};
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
    alignas(PauseJob) unsigned char pauseStorage[kLaneCount][sizeof(PauseJob)];
};
