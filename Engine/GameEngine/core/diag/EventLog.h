#pragma once

#include <atomic>
#include <cstdint>

class EventLoggerEvent;
struct EventValue;

// The back-end interface of the telemetry front end (EventLogger). A log registers itself when it is
// made and unregisters itself when it is destroyed; the registry's counted pointers never end its
// life (dropping the count to 0 deletes nothing).
class EventLog
{
public:
    EventLog();
    virtual ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Called, under the registry lock, with a value of level 20 or more as soon as it is stored.
    virtual int32_t OnImmediateValue(EventLoggerEvent* event, EventValue* value);
    // Called, under the registry lock, with each delivered event. The event's memory is reclaimed
    // soon after: a log that keeps anything of it must copy it.
    virtual int32_t OnEvent(EventLoggerEvent* event);
    // Per-frame work, called from EventLogger::UpdateLogs on the main thread.
    virtual void Update();

    int32_t GetRefCount() const { return mRefCount.load(std::memory_order_relaxed); }

private:
    friend void PtrModifyRefCount(EventLog* log, int delta);
    std::atomic<int32_t> mRefCount{0};
};

// Counts holders only; a log is destroyed by its owner, never by its last holder.
void PtrModifyRefCount(EventLog* log, int delta);
