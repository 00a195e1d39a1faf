#include "core/jobs/JobQueue.h"

#include "core/jobs/Job.h"

JobQueue::JobQueue()
{
    mJobs.reserve(256);
}

bool JobQueue::Holds(const Job* job) const
{
    return job->heapPosition >= 0 && job->heapPosition < GetSize() &&
           mJobs[static_cast<size_t>(job->heapPosition)] == job;
}

void JobQueue::Push(Job* job)
{
    mJobs.push_back(job);
    mCount.store(GetSize(), std::memory_order_relaxed);
    job->heapPosition = GetSize() - 1;
    SiftUp(job->heapPosition);
}

void JobQueue::SiftUp(int64_t position)
{
    while (position > 0)
    {
        const int64_t parent = (position - 1) / 2;
        Job* parentJob = mJobs[static_cast<size_t>(parent)];
        Job* job = mJobs[static_cast<size_t>(position)];
        // Only a job that runs strictly before its parent moves up: a job equal to its parent
        // stays, so a queue of equal keys takes a new job without walking its depth.
        if (!CompareJob(job, parentJob))
            break;
        mJobs[static_cast<size_t>(parent)] = job;
        mJobs[static_cast<size_t>(position)] = parentJob;
        job->heapPosition = parent;
        parentJob->heapPosition = position;
        position = parent;
    }
}

Job* JobQueue::PopTop()
{
    if (mJobs.empty())
        return nullptr;
    Job* top = mJobs.front();
    top->heapPosition = -1;
    mPopCount.store(mPopCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    Job* last = mJobs.back();
    mJobs.pop_back();
    mCount.store(GetSize(), std::memory_order_relaxed);
    if (mJobs.empty())
        return top;
    const int64_t size = GetSize();
    int64_t position = 0;
    mJobs[0] = last;
    last->heapPosition = 0;
    for (;;)
    {
        const int64_t left = 2 * position + 1;
        if (left >= size)
            break;
        const int64_t right = left + 1;
        int64_t child = left;
        if (right < size && !CompareJob(mJobs[static_cast<size_t>(left)], mJobs[static_cast<size_t>(right)]))
            child = right;
        Job* parentJob = mJobs[static_cast<size_t>(position)];
        Job* childJob = mJobs[static_cast<size_t>(child)];
        // An equal child stays below: the order among equal keys is free, and sifting on through
        // ties would walk the whole depth of a queue of equal jobs.
        if (!CompareJob(childJob, parentJob))
            break;
        mJobs[static_cast<size_t>(position)] = childJob;
        mJobs[static_cast<size_t>(child)] = parentJob;
        childJob->heapPosition = position;
        parentJob->heapPosition = child;
        position = child;
    }
    return top;
}
