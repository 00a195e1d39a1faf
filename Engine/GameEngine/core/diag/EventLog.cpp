#include "core/diag/EventLog.h"

#include "core/diag/EventLogger.h"

EventLog::EventLog()
{
    EventLogger::RegisterLog(Ptr<EventLog>(this));
}

EventLog::~EventLog()
{
    EventLogger::UnregisterLog(Ptr<EventLog>(this));
}

int32_t EventLog::OnImmediateValue(EventLoggerEvent*, EventValue*)
{
    return 1;
}

int32_t EventLog::OnEvent(EventLoggerEvent*)
{
    return 1;
}

void EventLog::Update() {}

void PtrModifyRefCount(EventLog* log, int delta)
{
    log->mRefCount.fetch_add(delta, std::memory_order_acq_rel);
}
