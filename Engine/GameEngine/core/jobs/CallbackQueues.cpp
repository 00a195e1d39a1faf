#include "core/jobs/CallbackQueues.h"

#include "core/jobs/JobScheduler.h"
#include "core/memory/MainHeap.h"
#include "core/thread/EventPool.h"
#include "os/Clock.h"
#include "os/CriticalSection.h"
#include "os/Sleep.h"
#include "os/SystemInfo.h"

#include <atomic>
#include <new>

namespace
{

// How long a canceller looks at the delivery word before it sleeps. A waited-for batch of reads from
// memory (up to a 2 MiB texture region) finishes within about this time; caught while looking, its
// delivery needs no event, and neither the finishing thread's wake nor the canceller's return from
// sleep, each of which costs more than the batch's copy when it is small.
constexpr uint64_t kCancelLookMicroseconds = 100;

// True once the token's jobs have delivered, looking for up to kCancelLookMicroseconds; false at once
// on one processor, where the jobs cannot finish while the canceller looks.
bool DeliveredWhileLooking(const std::atomic<uint64_t>& delivery)
{
    if (os::HasOneProcessorOnly())
        return false;
    const uint64_t until = os::MonotonicTicks() + kCancelLookMicroseconds * os::MonotonicFrequency() / 1000000u;
    for (;;)
    {
        // Yields between looks rather than pausing: where threads outnumber processors the job
        // looked for may be waiting for this one, and a busy look would only hold it off. The
        // yield returns at once when nothing else wants the processor.
        os::YieldThread();
        if ((delivery.load(std::memory_order_acquire) & 1) != 0)
            return true;
        if (os::MonotonicTicks() >= until)
            return false;
    }
}

struct CallbackQueue
{
    CriticalSection lock{CriticalSection::kDefaultSpinCount};
    // Changed under the lock; read without it by a drain that finds nothing queued.
    std::atomic<int32_t> count{0};
    CallbackRecord* head = nullptr;
    CallbackRecord* tail = nullptr;

    void AppendLocked(CallbackRecord* record)
    {
        record->next = nullptr;
        record->prev = tail;
        (tail != nullptr ? tail->next : head) = record;
        tail = record;
        record->inQueue = true;
        count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    void RemoveLocked(CallbackRecord* record)
    {
        if (!record->inQueue)
            return;
        (record->prev != nullptr ? record->prev->next : head) = record->next;
        (record->next != nullptr ? record->next->prev : tail) = record->prev;
        record->prev = record->next = nullptr;
        record->inQueue = false;
        count.store(count.load(std::memory_order_relaxed) - 1, std::memory_order_release);
    }
};

// The queues outlive Create / Destroy so that a job finishing late never appends to freed memory.
CallbackQueue gQueues[CallbackQueues::kQueueCount];
CallbackQueues gInstance;
std::atomic<bool> gCreated{false};

struct CancelWaiter
{
    EventPoolHandle event;
};

void FreeTokenRecord(CallbackTokenRecord* record)
{
    record->~CallbackTokenRecord();
    MainHeapFree(record);
}

// The queue side lets go of a record whose callback has been taken.
void DropQueueReference(CallbackRecord* record)
{
    if (record->token == nullptr)
    {
        record->~CallbackRecord();
        MainHeapFree(record);
        return;
    }
    CallbackTokenRecord* token = record->token;
    if (--token->references == 0)
        FreeTokenRecord(token);
}

template <int32_t Queue>
Job* AppendPlain(void* userData, int32_t)
{
    CallbackQueue& queue = gQueues[Queue];
    queue.lock.Enter();
    queue.AppendLocked(static_cast<CallbackRecord*>(userData));
    queue.lock.Leave();
    return nullptr;
}

template <int32_t Queue>
Job* AppendToken(void* userData, int32_t)
{
    CallbackTokenRecord* record = static_cast<CallbackTokenRecord*>(userData);
    CallbackQueue& queue = gQueues[Queue];
    bool locked = false;
    uint64_t word = record->delivery.load(std::memory_order_acquire);
    while (word < 4)
    {
        if (!locked)
        {
            queue.lock.Enter();
            locked = true;
            record->queued.store(1, std::memory_order_relaxed);
        }
        if (record->delivery.compare_exchange_weak(word, 1, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            word = 1;
            break;
        }
    }
    if (locked)
    {
        queue.AppendLocked(record);
        queue.lock.Leave();
    }
    if (word >= 4)
    {
        // Copy the event before signalling: the canceller's record goes once it wakes.
        const EventPoolHandle event = reinterpret_cast<CancelWaiter*>(word)->event;
        EventPool::Signal(event);
    }
    return nullptr;
}

using Appender = Job* (*)(void*, int32_t);
constexpr Appender kPlainAppenders[] = {&AppendPlain<0>, &AppendPlain<1>};
constexpr Appender kTokenAppenders[] = {&AppendToken<0>, &AppendToken<1>};

bool ValidQueue(int32_t queue)
{
    return queue >= 0 && queue < CallbackQueues::kQueueCount;
}

bool OnCompletion(const JobHandleBase& handle, Appender appender, void* record)
{
    if (JobScheduler* scheduler = JobScheduler::Get())
        return scheduler->OnCompletion(handle, appender, record);
    // Without a scheduler no job can still be running: deliver at once.
    appender(record, 0);
    return false;
}

} // namespace

CallbackToken::CallbackToken(const CallbackToken& other)
{
    Set(other.mRecord);
}

CallbackToken& CallbackToken::operator=(const CallbackToken& other)
{
    Set(other.mRecord);
    return *this;
}

void CallbackToken::Set(CallbackTokenRecord* record)
{
    if (record != nullptr)
        ++record->references;
    CallbackTokenRecord* old = mRecord;
    mRecord = record;
    if (old != nullptr && --old->references == 0)
        FreeTokenRecord(old);
}

void CallbackToken::Reset()
{
    Set(nullptr);
}

bool CallbackQueues::Create()
{
    gCreated.store(true, std::memory_order_release);
    return true;
}

void CallbackQueues::Destroy()
{
    if (!gCreated.exchange(false, std::memory_order_acq_rel))
        return;
    for (CallbackQueue& queue : gQueues)
    {
        for (;;)
        {
            queue.lock.Enter();
            CallbackRecord* record = queue.head;
            if (record != nullptr)
                queue.RemoveLocked(record);
            queue.lock.Leave();
            if (record == nullptr)
                break;
            if (record->callback != nullptr)
            {
                record->callback = nullptr;
                DropQueueReference(record);
            }
        }
    }
}

CallbackQueues* GetCallbackQueues()
{
    return gCreated.load(std::memory_order_acquire) ? &gInstance : nullptr;
}

bool CallbackQueues::PostOnCompletion(const JobHandleBase& handle, CompletionCallback callback, void* userData,
                                      int32_t queue)
{
    if (!ValidQueue(queue))
        return false;
    void* block = MainHeapAllocTagged(sizeof(CallbackRecord), -1);
    if (block == nullptr)
        return false;
    CallbackRecord* record = new (block) CallbackRecord;
    record->callback = callback;
    record->userData = userData;
    return OnCompletion(handle, kPlainAppenders[queue], record);
}

bool CallbackQueues::PostOnCompletionWithToken(CallbackToken& token, const JobHandleBase& handle,
                                               CompletionCallback callback, void* userData, int32_t queue)
{
    token.Reset();
    if (!ValidQueue(queue))
        return false;
    void* block = MainHeapAllocTagged(sizeof(CallbackTokenRecord), -1);
    if (block == nullptr)
        return false;
    CallbackTokenRecord* record = new (block) CallbackTokenRecord;
    record->callback = callback;
    record->userData = userData;
    record->token = record;
    record->handle = handle;
    record->references = 1;
    token.Set(record);
    return OnCompletion(handle, kTokenAppenders[queue], record);
}

void CallbackQueues::Drain(int32_t queue)
{
    if (!ValidQueue(queue))
        return;
    CallbackQueue& q = gQueues[queue];
    for (;;)
    {
        // An empty queue is left without its lock (the render frame and the frame steps drain it
        // several times a frame, most often with nothing queued): a record appended meanwhile waits
        // for the next drain, as it would had it come just after the lock.
        if (q.count.load(std::memory_order_acquire) == 0)
            return;
        q.lock.Enter();
        CallbackRecord* record = q.head;
        if (record != nullptr)
            q.RemoveLocked(record);
        q.lock.Leave();
        if (record == nullptr)
            return;
        if (record->callback == nullptr)
            continue;
        CompletionCallback callback = record->callback;
        void* userData = record->userData;
        record->callback = nullptr;
        DropQueueReference(record);
        callback(userData);
    }
}

void CallbackQueues::CancelToken(CallbackToken& token, int32_t queue)
{
    CallbackTokenRecord* record = token.GetRecord();
    if (record == nullptr || !ValidQueue(queue))
        return;
    CancelWaiter waiter;
    bool acquired = false;
    uint64_t word = record->delivery.load(std::memory_order_acquire);
    if ((word & 1) == 0 && word < 4 && DeliveredWhileLooking(record->delivery))
        word = record->delivery.load(std::memory_order_acquire);
    while ((word & 1) == 0 && word < 4)
    {
        if (!acquired)
        {
            waiter.event = EventPool::Acquire();
            acquired = true;
            if (!waiter.event.IsValid())
            {
                // No pooled event to sleep on: wait for delivery by polling.
                for (int32_t attempt = 0; (record->delivery.load(std::memory_order_acquire) & 1) == 0; ++attempt)
                    attempt < 1000 ? os::CpuPause() : os::SleepMilliseconds(attempt < 1010 ? 0 : 1);
                break;
            }
        }
        if (record->delivery.compare_exchange_weak(word, reinterpret_cast<uint64_t>(&waiter), std::memory_order_acq_rel,
                                                   std::memory_order_acquire))
        {
            EventPool::Wait(waiter.event);
            break;
        }
    }
    if (acquired && waiter.event.IsValid())
        EventPool::Release(waiter.event);
    if (record->queued.load(std::memory_order_acquire) != 0)
    {
        CallbackQueue& q = gQueues[queue];
        q.lock.Enter();
        q.RemoveLocked(record);
        q.lock.Leave();
    }
    if (record->callback != nullptr)
    {
        CompletionCallback callback = record->callback;
        void* userData = record->userData;
        record->callback = nullptr;
        DropQueueReference(record);
        callback(userData);
    }
}

void CallbackQueues::CancelIfPending(CallbackToken& token, int32_t queue)
{
    if (token.HasRecord())
        CancelToken(token, queue);
}

int32_t CallbackQueues::GetCount(int32_t queue)
{
    if (!ValidQueue(queue))
        return 0;
    CallbackQueue& q = gQueues[queue];
    q.lock.Enter();
    const int32_t count = q.count.load(std::memory_order_relaxed);
    q.lock.Leave();
    return count;
}
