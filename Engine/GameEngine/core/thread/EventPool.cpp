#include "core/thread/EventPool.h"

#include "core/thread/ScopedLock.h"
#include "core/thread/SyncEvent.h"
#include "os/CriticalSection.h"

#include <atomic>
#include <new>

namespace
{

struct EventBlock
{
    EventBlock* previous = nullptr;
    EventBlock* next = nullptr;
    SyncEvent events[EventPool::kEventsPerBlock];
    int32_t links[EventPool::kEventsPerBlock] = {};
    int32_t freeHead = 0;
    int32_t number = 0;
};

struct PoolState
{
    CriticalSection lock{CriticalSection::kDefaultSpinCount};
    int32_t blockCount = 0; // blocks in the list
    EventBlock* head = nullptr;
    EventBlock* tail = nullptr;
    std::atomic<EventBlock*> table[EventPool::kMaxBlocks] = {};
    int32_t created = 0;
};

std::atomic<PoolState*> gPool{nullptr};

SyncEvent* FindEvent(EventPoolHandle handle)
{
    PoolState* pool = gPool.load(std::memory_order_acquire);
    if (pool == nullptr || handle.block >= EventPool::kMaxBlocks || handle.event >= EventPool::kEventsPerBlock)
        return nullptr;
    EventBlock* block = pool->table[handle.block].load(std::memory_order_acquire);
    return block != nullptr ? &block->events[handle.event] : nullptr;
}

// Releasing a copy of a handle that was already released would chain the event twice and hand it to
// two waiters; the chain holds at most eight entries, so checking it is cheap.
bool IsFree(const EventBlock& block, int32_t event)
{
    for (int32_t i = block.freeHead; i != -1; i = block.links[i])
    {
        if (i == event)
            return true;
    }
    return false;
}

} // namespace

bool EventPool::Create()
{
    if (gPool.load(std::memory_order_acquire) != nullptr)
        return true;
    PoolState* pool = new (std::nothrow) PoolState;
    if (pool == nullptr)
        return false;
    gPool.store(pool, std::memory_order_release);
    return true;
}

void EventPool::Destroy()
{
    PoolState* pool = gPool.exchange(nullptr, std::memory_order_acq_rel);
    if (pool == nullptr)
        return;
    EventBlock* block = pool->head;
    while (block != nullptr)
    {
        EventBlock* next = block->next;
        delete block;
        block = next;
    }
    delete pool;
}

EventPoolHandle EventPool::Acquire()
{
    EventPoolHandle handle;
    PoolState* pool = gPool.load(std::memory_order_acquire);
    if (pool == nullptr)
        return handle;
    pool->lock.Enter();
    ScopedLock guard(&pool->lock);

    EventBlock* block = pool->head;
    while (block != nullptr && block->freeHead == -1)
        block = block->next;
    if (block == nullptr)
    {
        if (pool->created >= kMaxBlocks)
            return handle; // every event of every block is in use
        block = new (std::nothrow) EventBlock;
        if (block == nullptr)
            return handle;
        for (int32_t i = 0; i < kEventsPerBlock; ++i)
            block->links[i] = i + 1 < kEventsPerBlock ? i + 1 : -1;
        block->freeHead = 0;
        block->number = pool->created++;
        pool->table[block->number].store(block, std::memory_order_release);
        block->next = pool->head;
        if (pool->head != nullptr)
            pool->head->previous = block;
        else
            pool->tail = block;
        pool->head = block;
        ++pool->blockCount;
    }
    const int32_t event = block->freeHead;
    block->freeHead = block->links[event];
    handle.block = static_cast<uint16_t>(block->number);
    handle.event = static_cast<uint16_t>(event);
    return handle;
}

void EventPool::Release(EventPoolHandle& handle)
{
    PoolState* pool = gPool.load(std::memory_order_acquire);
    if (pool != nullptr && handle.block < kMaxBlocks && handle.event < kEventsPerBlock)
    {
        pool->lock.Enter();
        ScopedLock guard(&pool->lock);
        EventBlock* block = pool->table[handle.block].load(std::memory_order_relaxed);
        if (block != nullptr && !IsFree(*block, handle.event))
        {
            block->events[handle.event].Reset();
            block->links[handle.event] = block->freeHead;
            block->freeHead = handle.event;
        }
    }
    handle.block = EventPoolHandle::kReleased;
    handle.event = EventPoolHandle::kReleased;
}

void EventPool::Wait(EventPoolHandle handle)
{
    if (SyncEvent* event = FindEvent(handle))
        event->Wait();
}

bool EventPool::WaitFor(EventPoolHandle handle, uint32_t ms)
{
    SyncEvent* event = FindEvent(handle);
    return event == nullptr || event->WaitFor(ms);
}

bool EventPool::IsSignaled(EventPoolHandle handle)
{
    SyncEvent* event = FindEvent(handle);
    return event == nullptr || event->IsSignaled();
}

void EventPool::Signal(EventPoolHandle handle)
{
    if (SyncEvent* event = FindEvent(handle))
        event->Set();
}

void EventPool::Reset(EventPoolHandle handle)
{
    if (SyncEvent* event = FindEvent(handle))
        event->Reset();
}
