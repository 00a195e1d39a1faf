#include "core/jobs/Job.h"

#include "core/thread/FrameTimer.h"

Job::Job(uint32_t jobFlags, int32_t jobClass) : flags(jobFlags), priorityClass(jobClass)
{
    key.deadline = FrameTimer::GetGameClock();
}

Job::Job(uint32_t jobFlags, int32_t jobClass, const JobKey& jobKey)
    : flags(jobFlags), priorityClass(jobClass), key(jobKey)
{
}

Job::~Job() = default;

bool Job::AddRef()
{
    if ((flags & eJobFlag_NotCounted) != 0)
        return true;
    const uint64_t old = references.fetch_add(1, std::memory_order_relaxed);
    if ((old & kHandleMask) == kHandleMask)
    {
        references.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    return true;
}

void Job::ModifyRefCount(int64_t delta)
{
    if ((flags & eJobFlag_NotCounted) != 0)
        return;
    references.fetch_add(static_cast<uint64_t>(delta), std::memory_order_acq_rel);
}

void Job::Release()
{
    if ((flags & eJobFlag_NotCounted) != 0)
        return;
    if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

Job* GenericJob::Execute(JobWorker*)
{
    if (mFunction != nullptr)
        mFunction(mData);
    SetState(eJobState_Success);
    return nullptr;
}
