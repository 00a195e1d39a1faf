#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class Job;

// An intrusive binary heap of jobs ordered by CompareJob (children of i at 2i + 1 and 2i + 2);
// each job keeps its index in heapPosition, so a raised job is re-sorted by one sift-up.
// The order among fully equal keys is free: a push stops below an equal parent and a pop above an
// equal child, so a queue of equal keys is not walked down its depth. The owner locks.
class JobQueue
{
public:
    JobQueue();

    bool IsEmpty() const { return mJobs.empty(); }
    // Without the lock: whether the queue held jobs at its last change (a worker polls it while it
    // spins for work, and takes the lock only once there is some).
    bool SeemsEmpty() const { return mCount.load(std::memory_order_relaxed) == 0; }
    int64_t GetSize() const { return static_cast<int64_t>(mJobs.size()); }
    // Without the lock: how many jobs PopTop has given out (wrapping), to tell how fast the queue's
    // takers go.
    uint32_t GetPopCount() const { return mPopCount.load(std::memory_order_relaxed); }
    Job* Top() const { return mJobs.empty() ? nullptr : mJobs.front(); }
    // True when job sits at its recorded position in this queue.
    bool Holds(const Job* job) const;

    void Push(Job* job);
    // Removes and returns the top (its heap position becomes -1); null when empty.
    Job* PopTop();
    void SiftUp(int64_t position);

private:
    std::vector<Job*> mJobs;
    std::atomic<int64_t> mCount{0};     // mJobs.size(), for SeemsEmpty
    std::atomic<uint32_t> mPopCount{0}; // written under the lock only
};
