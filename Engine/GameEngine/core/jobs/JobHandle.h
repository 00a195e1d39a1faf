#pragma once

#include "core/jobs/Job.h"
#include "core/jobs/JobHandleBase.h"

// A handle whose single job's result object has type T.
template <class T>
class JobHandle : public JobHandleBase
{
public:
    JobHandle() = default;
    explicit JobHandle(Job* job) : JobHandleBase(job) {}
    JobHandle(const JobHandleBase& other) : JobHandleBase(other) {}

    // The job's result when the handle holds exactly one job, else null.
    T* GetResult() const
    {
        Job* job = GetJob();
        return job != nullptr ? static_cast<T*>(job->GetResult()) : nullptr;
    }
};
