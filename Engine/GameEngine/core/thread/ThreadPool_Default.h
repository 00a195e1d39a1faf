#pragma once

#include "core/text/String.h"
#include "core/thread/SyncEvent.h"
#include "core/thread/SyncSemaphore.h"
#include "core/thread/ThreadPool.h"
#include "os/CriticalSection.h"

#include <atomic>
#include <cstdint>

class Thread;

// The thread pool: a locked FIFO of work items, one semaphore count per item.
class ThreadPool_Default : public ThreadPool
{
public:
    static constexpr int32_t kMaxThreads = 64;

    ThreadPool_Default(int32_t unused, const char* name);
    // Runs every queued item, then ends and joins the threads.
    ~ThreadPool_Default() override;

    int32_t GetIdleThreadCount() override;
    int32_t GetPriority() override;
    int32_t GetThreadCount() override;
    bool SetPriority(int32_t priority) override;
    bool SetThreadCount(int32_t count, uint32_t threadFlags) override;
    void SetThreadScratchSize(int32_t bytes) override;
    bool AddToBatch(ThreadPoolBatch& batch, WorkItemFunction function, void* data) override;
    bool QueueWorkItem(WorkItemFunction function, void* data) override;
    void SubmitBatch(ThreadPoolBatch& batch) override;
    void Pause() override;
    void Resume() override;

    const String& GetName() const { return mName; }
    // Threads started so far.
    int32_t GetStartedThreadCount();

private:
    static void WorkerMain(void* pool);
    void RunWorker();

    String mName;
    [[maybe_unused]] int32_t mUnused;
    std::atomic<int32_t> mPriority{1};
    std::atomic<int32_t> mThreadCount{1};
    std::atomic<int32_t> mScratchSize{8192};
    int32_t mPauseDepth = 0;
    std::atomic<int32_t> mStopping{0};
    std::atomic<int32_t> mPausePending{0};
    std::atomic<int32_t> mResumed{0};
    std::atomic<int32_t> mParkTarget{0}; // workers the acting pause parks
    std::atomic<int32_t> mBusy{0};
    Thread* mThreads[kMaxThreads] = {};
    int32_t mThreadsStarted = 0;
    int32_t mQueueCount = 0;
    WorkItem* mHead = nullptr;
    WorkItem* mTail = nullptr;
    SyncSemaphore mWorkAvailable{0};
    SyncEvent mAllPaused{false};
    SyncEvent mResume{false};
    CriticalSection mLock{CriticalSection::kDefaultSpinCount};
    CriticalSection mControlLock{CriticalSection::kDefaultSpinCount}; // thread array and pause depth
};
