#pragma once

#include "core/diag/EventLoggerEvent.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"

#include <cstdint>

class EventLog;
class LinearHeap;
class String;

// A calling thread's open events. Made with new on the thread's first BeginEvent and destroyed with
// the thread's context.
struct EventLoggerThreadFrame
{
    static constexpr int32_t kHeapPageSize = 524288;

    EventLoggerThreadFrame();
    ~EventLoggerThreadFrame();

    int32_t mOpenCount = 0;
    EventLoggerEvent* mpBottom = nullptr;
    EventLoggerEvent* mpTop = nullptr;
    LinearHeap* mpHeap = nullptr; // 512 KiB pages, "Heap All", eMiscAlloc
    int32_t mReentrancy = 0;      // above 0 while inside the front end or suspended
};

// The telemetry front end: per-thread nested events of Symbol-keyed typed values with levels. An
// event reaches the registered logs when it ends and a value of level 1 or more was added to it; a
// value of level 20 or more reaches them at once. Opening, filling and closing events take no lock;
// the registry lock is held only while logs are added, removed or called.
namespace EventLogger
{

constexpr int32_t kDeliverLevel = 1;
constexpr int32_t kImmediateLevel = 20;
constexpr int32_t kNoEventSeverity = -10;

void Initialize();
void Shutdown();
bool IsInitialized();

// Both consume the caller's pointer.
bool RegisterLog(Ptr<EventLog> log);
void UnregisterLog(Ptr<EventLog> log);
int32_t GetLogCount();

// The call site names only the caller; it is not stored.
void BeginEvent(const char* file, int32_t line);
int32_t EndEvent();

int32_t AddValue(Symbol key, const EventValue& value, int32_t level, int32_t mode);
int32_t AddValue(Symbol key, Symbol value, int32_t level, int32_t mode);
int32_t AddValue(Symbol key, const char* value, int32_t level, int32_t mode);
int32_t AddValue(Symbol key, const String& value, int32_t level, int32_t mode);
int32_t AddValue(Symbol key, double value, int32_t level, int32_t mode);
int32_t AddValue(Symbol key, int64_t value, int32_t level, int32_t mode);
int32_t AddValue(Symbol key, int32_t value, int32_t level, int32_t mode);

int32_t TagAgent(Symbol value, int32_t level);
int32_t TagResource(Symbol value, int32_t level);
int32_t TagController(Symbol value, int32_t level);

// The top event with its reference and hold counts raised (null when none is open). Values aimed at
// a held event are ignored until ReleaseEvent; inner events opened meanwhile take values as usual.
// Release before the event is closed: its memory goes with the thread's last open event.
Ptr<EventLoggerEvent>& GetCurrentEvent(Ptr<EventLoggerEvent>& out);
void ReleaseEvent(Ptr<EventLoggerEvent>& event);

int32_t GetCurrentEventSeverity(); // kNoEventSeverity when no event is open
bool HasCurrentEvent();
bool IsInsideEvent();
void SuspendEvents();
void ResumeEvents();

void UpdateLogs();

// The calling thread's frame, made on first use (null only when memory ran out).
EventLoggerThreadFrame* GetThreadFrame();

// Keys of the front end.
Symbol GetEventFrameKey();           // "EventFrame": the frame number added to every delivered event
extern const Symbol kKeyAgent;       // "Agent"
extern const Symbol kKeyResource;    // "Resource"
extern const Symbol kKeyController;  // "Controller"
extern const Symbol kKeyDescription; // "Description" (read by nothing)
extern const Symbol kKeySystem;      // "System" (read by nothing)
extern const Symbol kKeyTag;         // "Tag" (read by nothing)

} // namespace EventLogger
