#include "core/thread/ThreadPool_Default.h"

#include "core/memory/ObjectPool.h"
#include "core/thread/PlatformProcessorInfo.h"
#include "core/thread/Thread.h"
#include "core/thread/VHPlatform.h"

#include <atomic>

struct WorkItem
{
    WorkItem* prev;
    WorkItem* next;
    WorkItemFunction function;
    void* data;
};
static_assert(sizeof(WorkItem) == 32, "work items come from the 32-byte size class");

namespace
{

std::atomic<ThreadPool*> gPools[1];

WorkItem* NewWorkItem(WorkItemFunction function, void* data)
{
    ObjectPool* pool = GetPoolForSize<sizeof(WorkItem)>();
    void* block = pool != nullptr ? pool->Allocate(sizeof(WorkItem), "WorkItem") : nullptr;
    if (block == nullptr)
        return nullptr;
    return new (block) WorkItem{nullptr, nullptr, function, data};
}

void FreeWorkItem(WorkItem* item)
{
    if (ObjectPool* pool = GetPoolForSize<sizeof(WorkItem)>())
        pool->Free(item);
}

// Decrements counter when it is above 0; true when this call took it to 0.
bool TakeOne(std::atomic<int32_t>& counter, bool& took)
{
    int32_t value = counter.load(std::memory_order_acquire);
    while (value > 0)
    {
        if (counter.compare_exchange_weak(value, value - 1, std::memory_order_acq_rel))
        {
            took = true;
            return value == 1;
        }
    }
    took = false;
    return false;
}

} // namespace

ThreadPool* ThreadPool::Get(int32_t index)
{
    return index == 0 ? gPools[0].load(std::memory_order_acquire) : nullptr;
}

void ThreadPool::Set(int32_t index, ThreadPool* pool)
{
    if (index == 0)
        gPools[0].store(pool, std::memory_order_release);
}

void CreateHttpThreadPool()
{
    if (ThreadPool::Get(0) != nullptr)
        return;
    ThreadPool* pool = new ThreadPool_Default(0, "HTTP");
    if (pool == nullptr)
        return;
    ThreadPool::Set(0, pool);
    pool->SetThreadScratchSize(16384);
    pool->SetThreadCount(2, 0);
}

void DestroyHttpThreadPool()
{
    ThreadPool* pool = ThreadPool::Get(0);
    if (pool == nullptr)
        return;
    delete pool;
    ThreadPool::Set(0, nullptr);
}

ThreadPool_Default::ThreadPool_Default(int32_t unused, const char* name) : mName(name), mUnused(unused) {}

ThreadPool_Default::~ThreadPool_Default()
{
    // Every queued item holds a semaphore count and a worker leaves only when it finds the queue
    // empty, so the stop counts below end the threads only after the queue has drained.
    mStopping.store(1, std::memory_order_release);
    mControlLock.Enter();
    const int32_t started = mThreadsStarted;
    mControlLock.Leave();
    if (started > 0)
        mWorkAvailable.Release(started);
    for (int32_t i = 0; i < started; ++i)
    {
        mThreads[i]->Join();
        delete mThreads[i];
        mThreads[i] = nullptr;
    }
    // Without threads nothing ran the queue.
    while (mHead != nullptr)
    {
        WorkItem* item = mHead;
        mHead = item->next;
        FreeWorkItem(item);
    }
    mTail = nullptr;
    mQueueCount = 0;
}

int32_t ThreadPool_Default::GetIdleThreadCount()
{
    return mThreadCount.load(std::memory_order_relaxed) - mBusy.load(std::memory_order_acquire);
}

int32_t ThreadPool_Default::GetPriority()
{
    return mPriority.load(std::memory_order_relaxed);
}

int32_t ThreadPool_Default::GetThreadCount()
{
    return mThreadCount.load(std::memory_order_relaxed);
}

bool ThreadPool_Default::SetPriority(int32_t priority)
{
    mPriority.store(priority, std::memory_order_relaxed);
    return true;
}

int32_t ThreadPool_Default::GetStartedThreadCount()
{
    mControlLock.Enter();
    const int32_t started = mThreadsStarted;
    mControlLock.Leave();
    return started;
}

bool ThreadPool_Default::SetThreadCount(int32_t count, uint32_t threadFlags)
{
    mThreadCount.store(count, std::memory_order_relaxed);
    mControlLock.Enter();
    while (mThreadsStarted < count && mThreadsStarted < kMaxThreads && mStopping.load(std::memory_order_acquire) == 0)
    {
        PlatformProcessorInfo info;
        VHPlatform::QueryDeviceInfo(info);
        ThreadParams params;
        params.name = String::Format("ThreadPool_%s_%d", mName.c_str(), mThreadsStarted);
        params.entry = &ThreadPool_Default::WorkerMain;
        params.userData = this;
        params.index = -1;
        params.flags = threadFlags;
        params.threadClass = 2;
        params.stackSize = 131072;
        params.scratchSize = mScratchSize.load(std::memory_order_relaxed);
        params.processor = mThreadsStarted + info.firstProcessor;
        Thread* thread = StartThread(params);
        if (thread == nullptr)
            break;
        mThreads[mThreadsStarted++] = thread;
    }
    mControlLock.Leave();
    return true;
}

void ThreadPool_Default::SetThreadScratchSize(int32_t bytes)
{
    mScratchSize.store(bytes, std::memory_order_relaxed);
}

bool ThreadPool_Default::AddToBatch(ThreadPoolBatch& batch, WorkItemFunction function, void* data)
{
    WorkItem* item = NewWorkItem(function, data);
    if (item == nullptr)
        return false;
    item->prev = batch.tail;
    (batch.tail != nullptr ? batch.tail->next : batch.head) = item;
    batch.tail = item;
    ++batch.count;
    return true;
}

bool ThreadPool_Default::QueueWorkItem(WorkItemFunction function, void* data)
{
    WorkItem* item = NewWorkItem(function, data);
    if (item == nullptr)
        return false;
    mLock.Enter();
    item->prev = mTail;
    (mTail != nullptr ? mTail->next : mHead) = item;
    mTail = item;
    ++mQueueCount;
    mLock.Leave();
    mWorkAvailable.Release(1);
    return true;
}

void ThreadPool_Default::SubmitBatch(ThreadPoolBatch& batch)
{
    if (batch.count <= 0 || batch.head == nullptr)
        return;
    const int32_t count = batch.count;
    mLock.Enter();
    batch.head->prev = mTail;
    (mTail != nullptr ? mTail->next : mHead) = batch.head;
    mTail = batch.tail;
    mQueueCount += count;
    mLock.Leave();
    batch = ThreadPoolBatch();
    mWorkAvailable.Release(count);
}

void ThreadPool_Default::Pause()
{
    mControlLock.Enter();
    const bool first = mPauseDepth++ == 0;
    // Park the threads that exist: a lowered thread count does not stop threads.
    const int32_t threads = mThreadsStarted;
    mControlLock.Leave();
    if (!first || threads == 0)
        return;
    mResumed.store(0, std::memory_order_relaxed);
    mParkTarget.store(threads, std::memory_order_relaxed);
    mPausePending.store(threads, std::memory_order_release);
    mWorkAvailable.Release(threads);
    mAllPaused.Wait();
    mAllPaused.Reset();
}

void ThreadPool_Default::Resume()
{
    mControlLock.Enter();
    const bool last = mPauseDepth > 0 && --mPauseDepth == 0;
    const int32_t threads = mThreadsStarted;
    mControlLock.Leave();
    if (!last || threads == 0)
        return;
    mResume.Set();
    mAllPaused.Wait();
    mAllPaused.Reset();
}

void ThreadPool_Default::WorkerMain(void* pool)
{
    static_cast<ThreadPool_Default*>(pool)->RunWorker();
}

void ThreadPool_Default::RunWorker()
{
    for (;;)
    {
        mWorkAvailable.Wait();
        bool parked = false;
        if (TakeOne(mPausePending, parked))
            mAllPaused.Set();
        if (parked)
        {
            mResume.Wait();
            if (mResumed.fetch_add(1, std::memory_order_acq_rel) + 1 == mParkTarget.load(std::memory_order_relaxed))
            {
                mResume.Reset();
                mAllPaused.Set();
            }
            continue;
        }
        mLock.Enter();
        WorkItem* item = mHead;
        if (item == nullptr)
        {
            const bool stop = mStopping.load(std::memory_order_acquire) != 0;
            mLock.Leave();
            if (stop)
                return;
            continue;
        }
        mHead = item->next;
        (mHead != nullptr ? mHead->prev : mTail) = nullptr;
        --mQueueCount;
        mLock.Leave();
        if (item->function != nullptr)
        {
            mBusy.fetch_add(1, std::memory_order_acq_rel);
            item->function(item->data);
            mBusy.fetch_sub(1, std::memory_order_acq_rel);
        }
        FreeWorkItem(item);
    }
}
