#pragma once

#include <cstdint>

class Job;

// One 64-bit value naming the jobs of a piece of asynchronous work:
// - 0 to 3: no job (a job's dependency field holds 1 when it has none);
// - a Job pointer: one job, of which the handle owns one reference;
// - a pointer tagged with low bits 2: a shared group record {reference count, job count n, n jobs}
//   owning one reference of each job, of which the handle owns one reference.
class JobHandleBase
{
public:
    static constexpr uint64_t kNone = 0;
    static constexpr uint64_t kNoDependency = 1;

    JobHandleBase() = default;
    // Takes a reference on the job (none for a job that is not reference counted).
    explicit JobHandleBase(Job* job);
    JobHandleBase(const JobHandleBase& other);
    JobHandleBase(JobHandleBase&& other) noexcept;
    ~JobHandleBase() { Release(); }

    // The new value gains its reference before the old one loses its own.
    JobHandleBase& operator=(const JobHandleBase& other);
    JobHandleBase& operator=(JobHandleBase&& other) noexcept;

    // A handle that takes over the caller's reference on the job instead of adding one.
    static JobHandleBase Adopt(Job* job);
    // A handle holding a "no job" value (0 to 3), as ReleaseAndSet leaves it.
    static JobHandleBase NoJob(uint64_t noJobValue)
    {
        JobHandleBase handle;
        handle.mValue = noJobValue <= 3 ? noJobValue : kNone;
        return handle;
    }

    // Makes this handle name the given jobs: none gives the empty handle, one a single-job handle,
    // more a group record. False (and the empty handle) when the record could not be allocated or a
    // job's handle count is saturated.
    bool SetJobs(Job* const* jobs, int32_t count);

    // One handle for every job of the handles [first, last) that has not finished yet, a group
    // handle giving its jobs: empty when none is pending, the one job itself when only one is, else
    // a new group record; each job it names gains one reference. Should the record not be had, the
    // pending jobs are waited for here and the handle is empty: whoever waits on it still finds
    // them done.
    static JobHandleBase WaitAll(const JobHandleBase* first, const JobHandleBase* last);

    // Drops this handle's reference and leaves it empty (value 0).
    void Release();
    // Drops the reference and stores value (a "no job" value, 0 to 3).
    void ReleaseAndSet(uint64_t noJobValue);

    uint64_t GetValue() const { return mValue; }
    bool IsEmpty() const { return mValue <= 3; }
    int32_t GetJobCount() const;
    // The handle's jobs in order (GetJobCount of them); null when there are none.
    Job* const* GetJobs() const;
    // The job when the handle holds exactly one, else null.
    Job* GetJob() const;

protected:
    uint64_t mValue = kNone;
};
