#include "core/diag/EventLogger.h"
#include "core/Assert.h"
#include "core/diag/EventLoggerEvent.h"

#include "core/diag/EventLog.h"
#include "core/memory/LinearHeap.h"
#include "core/memory/StdAllocator.h"
#include "core/text/String.h"
#include "core/thread/FrameTimer.h"
#include "core/thread/ScopedLock.h"
#include "core/thread/ThreadContext.h"
#include "core/thread/ThreadSlotKey.h"
#include "os/CriticalSection.h"

#include <atomic>
#include <new>
#include <vector>

namespace
{

struct EventLoggerRegistry
{
    CriticalSection lock{CriticalSection::kDefaultSpinCount};
    std::vector<Ptr<EventLog>, StdAllocator<Ptr<EventLog>>> logs;
    std::atomic<int32_t> logCount{0}; // logs.size(), readable without the lock
    std::atomic<int32_t> eventCounter{0};
};

std::atomic<EventLoggerRegistry*> gRegistry{nullptr};

void DestroyThreadFrame(void* value)
{
    delete static_cast<EventLoggerThreadFrame*>(value);
}

// Made at process start, so that the slot index is fixed before any thread opens an event.
ThreadSlotKey gThreadFrameKey(&DestroyThreadFrame);

EventLoggerThreadFrame* PeekFrame()
{
    return static_cast<EventLoggerThreadFrame*>(gThreadFrameKey.Get());
}

EventLoggerRegistry* GetRegistry()
{
    return gRegistry.load(std::memory_order_acquire);
}

template <class T>
T* Carve(LinearHeap* heap)
{
    void* block = heap->Alloc(static_cast<int32_t>(sizeof(T)), 8);
    return block != nullptr ? ::new (block) T() : nullptr;
}

// Outer events first, so an outer event always has a smaller number than its inner ones.
void NumberEvent(EventLoggerRegistry* registry, EventLoggerEvent* event)
{
    if (event == nullptr)
        return;
    NumberEvent(registry, event->mpOuterEvent.Get());
    if (event->mEventID == 0)
        event->mEventID = registry->eventCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    ENGINE_ASSERT(event->mpOuterEvent.Get() == nullptr || event->mpOuterEvent->mEventID < event->mEventID);
}

} // namespace

EventLoggerThreadFrame::EventLoggerThreadFrame() : mpHeap(new (std::nothrow) LinearHeap(kHeapPageSize, -1, eMiscAlloc))
{
}

EventLoggerThreadFrame::~EventLoggerThreadFrame()
{
    delete mpHeap;
}

namespace EventLogger
{

const Symbol kKeyAgent("Agent");
const Symbol kKeyResource("Resource");
const Symbol kKeyController("Controller");
const Symbol kKeyDescription("Description");
const Symbol kKeySystem("System");
const Symbol kKeyTag("Tag");

Symbol GetEventFrameKey()
{
    static const Symbol sKey("EventFrame");
    return sKey;
}

void Initialize()
{
    if (GetRegistry() != nullptr)
        return;
    EventLoggerRegistry* registry = new (std::nothrow) EventLoggerRegistry;
    EventLoggerRegistry* expected = nullptr;
    if (registry != nullptr && !gRegistry.compare_exchange_strong(expected, registry, std::memory_order_acq_rel))
        delete registry;
}

void Shutdown()
{
    delete gRegistry.exchange(nullptr, std::memory_order_acq_rel);
}

bool IsInitialized()
{
    return GetRegistry() != nullptr;
}

bool RegisterLog(Ptr<EventLog> log)
{
    EventLoggerRegistry* registry = GetRegistry();
    if (registry == nullptr || log.Get() == nullptr)
        return false;
    registry->lock.Enter();
    ScopedLock guard(&registry->lock);
    registry->logs.push_back(log);
    registry->logCount.store(static_cast<int32_t>(registry->logs.size()), std::memory_order_release);
    return true;
}

void UnregisterLog(Ptr<EventLog> log)
{
    EventLoggerRegistry* registry = GetRegistry();
    if (registry == nullptr)
        return;
    registry->lock.Enter();
    ScopedLock guard(&registry->lock);
    for (int32_t i = 0; i < static_cast<int32_t>(registry->logs.size()); ++i)
    {
        if (registry->logs[i].Get() == log.Get())
        {
            registry->logs.erase(registry->logs.begin() + i);
            registry->logCount.store(static_cast<int32_t>(registry->logs.size()), std::memory_order_release);
            return;
        }
    }
}

int32_t GetLogCount()
{
    EventLoggerRegistry* registry = GetRegistry();
    return registry != nullptr ? registry->logCount.load(std::memory_order_acquire) : 0;
}

EventLoggerThreadFrame* GetThreadFrame()
{
    EventLoggerThreadFrame* frame = PeekFrame();
    if (frame != nullptr)
        return frame;
    // Without a thread context there is nowhere to keep the frame.
    if (GetThreadContext() == nullptr)
        return nullptr;
    frame = new (std::nothrow) EventLoggerThreadFrame;
    if (frame == nullptr)
        return nullptr;
    if (frame->mpHeap == nullptr)
    {
        delete frame;
        return nullptr;
    }
    gThreadFrameKey.Set(frame);
    return frame;
}

void BeginEvent(const char*, int32_t)
{
    if (GetRegistry() == nullptr)
        return;
    EventLoggerThreadFrame* frame = PeekFrame();
    if (frame == nullptr)
    {
        frame = GetThreadFrame();
        if (frame == nullptr)
            return;
    }
    if (frame->mReentrancy > 0)
        return;
    ++frame->mReentrancy;

    EventLoggerEvent* outer = frame->mpTop;
    EventLoggerEvent* event = Carve<EventLoggerEvent>(frame->mpHeap);
    if (event != nullptr)
    {
        event->mpHeap = frame->mpHeap;
        event->mpPrev = outer;
        if (outer != nullptr)
            outer->mpNext = event;
        else
            frame->mpBottom = event;
        frame->mpTop = event;
        ++frame->mOpenCount;
        event->mpOuterEvent = outer;
    }

    --frame->mReentrancy;
}

int32_t EndEvent()
{
    EventLoggerRegistry* registry = GetRegistry();
    if (registry == nullptr)
        return 1;
    EventLoggerThreadFrame* frame = PeekFrame();
    if (frame == nullptr || frame->mReentrancy > 0)
        return 1;
    ++frame->mReentrancy;

    int32_t result = 1;
    EventLoggerEvent* event = frame->mpTop;
    if (event != nullptr)
    {
        frame->mpTop = event->mpPrev;
        if (frame->mpTop != nullptr)
            frame->mpTop->mpNext = nullptr;
        else
            frame->mpBottom = nullptr;
        --frame->mOpenCount;

        if (event->mMaxSeverity >= kDeliverLevel && registry->logCount.load(std::memory_order_acquire) > 0)
        {
            NumberEvent(registry, event);
            event->AddValue(GetEventFrameKey(),
                            EventValue::MakeInt(static_cast<int64_t>(FrameTimer::GetFrameNumber()), 0),
                            eEventMerge_Collect);
            registry->lock.Enter();
            ScopedLock guard(&registry->lock);
            for (int32_t i = 0; i < static_cast<int32_t>(registry->logs.size()); ++i)
            {
                const int32_t answer = registry->logs[i]->OnEvent(event);
                if (answer > result)
                    result = answer;
            }
        }

        if (frame->mpTop == nullptr)
            frame->mpHeap->Reset();
    }

    --frame->mReentrancy;
    return result;
}

int32_t AddValue(Symbol key, const EventValue& value, int32_t level, int32_t mode)
{
    EventLoggerThreadFrame* frame = PeekFrame();
    if (frame == nullptr || frame->mReentrancy > 0)
        return 1;
    EventLoggerEvent* event = frame->mpTop;
    if (event == nullptr || event->mHoldCount > 0)
        return 1;
    ++frame->mReentrancy;

    EventValue incoming = value;
    incoming.mLevel = static_cast<int8_t>(level);
    incoming.mpPrev = nullptr;
    incoming.mpNext = nullptr;
    EventValue* stored = event->AddValue(key, incoming, mode);

    int32_t result = 1;
    EventLoggerRegistry* registry = GetRegistry();
    if (stored != nullptr && incoming.mLevel >= kImmediateLevel && registry != nullptr)
    {
        registry->lock.Enter();
        ScopedLock guard(&registry->lock);
        for (int32_t i = 0; i < static_cast<int32_t>(registry->logs.size()); ++i)
        {
            const int32_t answer = registry->logs[i]->OnImmediateValue(event, stored);
            if (answer > result)
                result = answer;
        }
    }

    --frame->mReentrancy;
    return result;
}

int32_t AddValue(Symbol key, Symbol value, int32_t level, int32_t mode)
{
    return AddValue(key, EventValue::MakeSymbol(value, level), level, mode);
}

int32_t AddValue(Symbol key, const char* value, int32_t level, int32_t mode)
{
    return AddValue(key, EventValue::MakeSymbol(Symbol(value), level), level, mode);
}

int32_t AddValue(Symbol key, const String& value, int32_t level, int32_t mode)
{
    return AddValue(key, EventValue::MakeSymbol(Symbol(value), level), level, mode);
}

int32_t AddValue(Symbol key, double value, int32_t level, int32_t mode)
{
    return AddValue(key, EventValue::MakeDouble(value, level), level, mode);
}

int32_t AddValue(Symbol key, int64_t value, int32_t level, int32_t mode)
{
    return AddValue(key, EventValue::MakeInt(value, level), level, mode);
}

int32_t AddValue(Symbol key, int32_t value, int32_t level, int32_t mode)
{
    return AddValue(key, EventValue::MakeInt(static_cast<int64_t>(value), level), level, mode);
}

int32_t TagAgent(Symbol value, int32_t level)
{
    return AddValue(kKeyAgent, value, level, eEventMerge_Collect);
}

int32_t TagResource(Symbol value, int32_t level)
{
    return AddValue(kKeyResource, value, level, eEventMerge_Collect);
}

int32_t TagController(Symbol value, int32_t level)
{
    return AddValue(kKeyController, value, level, eEventMerge_Collect);
}

Ptr<EventLoggerEvent>& GetCurrentEvent(Ptr<EventLoggerEvent>& out)
{
    EventLoggerThreadFrame* frame = PeekFrame();
    EventLoggerEvent* event = frame != nullptr ? frame->mpTop : nullptr;
    if (event != nullptr)
        ++event->mHoldCount;
    out = event;
    return out;
}

void ReleaseEvent(Ptr<EventLoggerEvent>& event)
{
    if (event.Get() != nullptr && event->mHoldCount > 0)
        --event->mHoldCount;
    event.Reset();
}

int32_t GetCurrentEventSeverity()
{
    EventLoggerThreadFrame* frame = PeekFrame();
    if (frame == nullptr || frame->mpTop == nullptr)
        return kNoEventSeverity;
    return frame->mpTop->mMaxSeverity;
}

bool HasCurrentEvent()
{
    EventLoggerThreadFrame* frame = PeekFrame();
    return frame != nullptr && frame->mpTop != nullptr;
}

bool IsInsideEvent()
{
    EventLoggerThreadFrame* frame = PeekFrame();
    return frame != nullptr && frame->mReentrancy > 0;
}

void SuspendEvents()
{
    // The frame is made here if need be: a suspension must hold even on a thread that has not
    // opened an event yet.
    EventLoggerThreadFrame* frame = GetThreadFrame();
    if (frame != nullptr)
        ++frame->mReentrancy;
}

void ResumeEvents()
{
    EventLoggerThreadFrame* frame = PeekFrame();
    if (frame != nullptr && frame->mReentrancy > 0)
        --frame->mReentrancy;
}

void UpdateLogs()
{
    EventLoggerRegistry* registry = GetRegistry();
    if (registry == nullptr)
        return;
    for (int32_t i = 0; i < static_cast<int32_t>(registry->logs.size()); ++i)
        registry->logs[i]->Update();
}

} // namespace EventLogger
