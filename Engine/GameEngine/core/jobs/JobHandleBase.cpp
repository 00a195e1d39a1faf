#include "core/jobs/JobHandleBase.h"

#include "core/jobs/Job.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/MainHeap.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace
{

constexpr uint64_t kGroupTag = 2;

struct JobGroupRecord
{
    std::atomic<int32_t> references;
    int32_t count;
    Job* jobs[1]; // count entries
};

bool IsGroup(uint64_t value)
{
    return value > 3 && (value & 3) == kGroupTag;
}

JobGroupRecord* GroupOf(uint64_t value)
{
    return reinterpret_cast<JobGroupRecord*>(value & ~uint64_t(3));
}

// Takes one reference on whatever value names; false when a job's count is saturated.
bool Reference(uint64_t value)
{
    if (value <= 3)
        return true;
    if (IsGroup(value))
    {
        GroupOf(value)->references.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    return reinterpret_cast<Job*>(value)->AddRef();
}

void Unreference(uint64_t value)
{
    if (value <= 3)
        return;
    if (IsGroup(value))
    {
        JobGroupRecord* group = GroupOf(value);
        if (group->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            for (int32_t i = 0; i < group->count; ++i)
                group->jobs[i]->Release();
            group->~JobGroupRecord();
            MainHeapFree(group);
        }
        return;
    }
    reinterpret_cast<Job*>(value)->Release();
}

} // namespace

JobHandleBase::JobHandleBase(Job* job)
{
    if (job != nullptr && job->AddRef())
        mValue = reinterpret_cast<uint64_t>(job);
}

JobHandleBase::JobHandleBase(const JobHandleBase& other)
{
    if (Reference(other.mValue))
        mValue = other.mValue;
}

JobHandleBase::JobHandleBase(JobHandleBase&& other) noexcept : mValue(other.mValue)
{
    other.mValue = kNone;
}

JobHandleBase& JobHandleBase::operator=(const JobHandleBase& other)
{
    const uint64_t value = Reference(other.mValue) ? other.mValue : kNone;
    const uint64_t old = mValue;
    mValue = value;
    Unreference(old);
    return *this;
}

JobHandleBase& JobHandleBase::operator=(JobHandleBase&& other) noexcept
{
    if (this != &other)
    {
        const uint64_t old = mValue;
        mValue = other.mValue;
        other.mValue = kNone;
        Unreference(old);
    }
    return *this;
}

JobHandleBase JobHandleBase::Adopt(Job* job)
{
    JobHandleBase handle;
    handle.mValue = reinterpret_cast<uint64_t>(job);
    return handle;
}

bool JobHandleBase::SetJobs(Job* const* jobs, int32_t count)
{
    Release();
    if (jobs == nullptr || count <= 0)
        return true;
    if (count == 1)
    {
        if (!jobs[0]->AddRef())
            return false;
        mValue = reinterpret_cast<uint64_t>(jobs[0]);
        return true;
    }
    const size_t bytes = sizeof(JobGroupRecord) + sizeof(Job*) * static_cast<size_t>(count - 1);
    void* block = MainHeapAllocTagged(bytes, -1);
    if (block == nullptr)
        return false;
    JobGroupRecord* group = new (block) JobGroupRecord;
    group->references.store(1, std::memory_order_relaxed);
    group->count = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!jobs[i]->AddRef())
        {
            for (int32_t k = 0; k < group->count; ++k)
                group->jobs[k]->Release();
            group->~JobGroupRecord();
            MainHeapFree(group);
            return false;
        }
        group->jobs[group->count++] = jobs[i];
    }
    mValue = reinterpret_cast<uint64_t>(group) | kGroupTag;
    return true;
}

JobHandleBase JobHandleBase::WaitAll(const JobHandleBase* first, const JobHandleBase* last)
{
    // Most callers combine a few handles: their jobs fit here without touching the heap.
    constexpr int32_t kLocalJobs = 16;
    Job* local[kLocalJobs];
    int64_t total = 0;
    for (const JobHandleBase* handle = first; handle != last; ++handle)
        total += handle->GetJobCount();
    Job** jobs = local;
    if (total > kLocalJobs)
    {
        if (total <= INT32_MAX)
            jobs = static_cast<Job**>(MainHeapAllocTagged(sizeof(Job*) * static_cast<size_t>(total), -1));
        else
            jobs = nullptr;
        if (jobs == nullptr)
        {
            JobScheduler* scheduler = JobScheduler::Get();
            for (const JobHandleBase* handle = first; handle != last && scheduler != nullptr; ++handle)
                scheduler->Wait(*handle);
            return JobHandleBase();
        }
    }
    int32_t pending = 0;
    for (const JobHandleBase* handle = first; handle != last; ++handle)
    {
        Job* const* handleJobs = handle->GetJobs();
        for (int32_t i = 0; i < handle->GetJobCount(); ++i)
            if (!handleJobs[i]->IsFinished())
                jobs[pending++] = handleJobs[i];
    }
    JobHandleBase combined;
    if (!combined.SetJobs(jobs, pending))
    {
        JobScheduler* scheduler = JobScheduler::Get();
        for (int32_t i = 0; i < pending && scheduler != nullptr; ++i)
        {
            // Borrowed, not referenced: a job whose count is saturated is waited for all the same.
            JobHandleBase borrowed = Adopt(jobs[i]);
            scheduler->Wait(borrowed);
            borrowed.mValue = kNone;
        }
    }
    if (jobs != local)
        MainHeapFree(jobs);
    return combined;
}

void JobHandleBase::Release()
{
    ReleaseAndSet(kNone);
}

void JobHandleBase::ReleaseAndSet(uint64_t noJobValue)
{
    const uint64_t old = mValue;
    mValue = noJobValue <= 3 ? noJobValue : kNone;
    Unreference(old);
}

int32_t JobHandleBase::GetJobCount() const
{
    if (mValue <= 3)
        return 0;
    return IsGroup(mValue) ? GroupOf(mValue)->count : 1;
}

Job* const* JobHandleBase::GetJobs() const
{
    if (mValue <= 3)
        return nullptr;
    if (IsGroup(mValue))
        return GroupOf(mValue)->jobs;
    return reinterpret_cast<Job* const*>(&mValue);
}

Job* JobHandleBase::GetJob() const
{
    if (mValue <= 3 || IsGroup(mValue))
        return nullptr;
    return reinterpret_cast<Job*>(mValue);
}
