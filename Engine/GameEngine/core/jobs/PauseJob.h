#pragma once

#include "core/jobs/Job.h"
#include "core/thread/SyncEvent.h"

#include <atomic>
#include <cstdint>

// The pause of one priority class: depth of nesting, pause jobs still to park, and the two events.
struct JobPauseState
{
    int32_t depth = 0;
    std::atomic<int32_t> pending{0};
    int32_t jobCount = 0; // pause jobs made by the acting pause
    SyncEvent allPaused{false};
    SyncEvent resume{false};
};

// Occupies one running slot of its class until the class is resumed. Lives in storage that its
// worker group owns (flags 16: not reference counted).
class PauseJob : public Job
{
public:
    PauseJob(JobPauseState* pause, int32_t priorityClass);
    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return nullptr; }

private:
    JobPauseState* mPause;
};
