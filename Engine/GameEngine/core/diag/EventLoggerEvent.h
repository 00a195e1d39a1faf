#pragma once

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

#include <atomic>
#include <cstdint>

class LinearHeap;

// One value of one key of a telemetry event.
struct EventValue
{
    enum Kind : uint8_t
    {
        eKind_Symbol = 0, // the Symbol's 64-bit hash
        eKind_Int = 1,    // signed 64-bit
        eKind_Double = 2,
    };

    EventValue* mpPrev = nullptr; // previous value of the same key
    EventValue* mpNext = nullptr; // next value of the same key
    uint8_t mKind = eKind_Int;
    int8_t mLevel = 0;
    union
    {
        uint64_t mSymbol;
        int64_t mInt;
        double mDouble;
    };

    EventValue() : mInt(0) {}
    static EventValue MakeSymbol(Symbol value, int32_t level);
    static EventValue MakeInt(int64_t value, int32_t level);
    static EventValue MakeDouble(double value, int32_t level);
};

// All values of one key within one event, in the order they were added.
struct EventKeyGroup
{
    EventKeyGroup* mpPrev = nullptr;
    EventKeyGroup* mpNext = nullptr;
    Symbol mKey;
    int32_t mValueCount = 0;
    EventValue* mpFirstValue = nullptr;
    EventValue* mpLastValue = nullptr;
};

// One telemetry event: key groups with their values, carved from the opening thread's linear heap
// and reclaimed all at once when that thread closes its last open event.
class EventLoggerEvent
{
public:
    EventLoggerEvent* mpPrev = nullptr; // the event below on the thread's stack
    EventLoggerEvent* mpNext = nullptr; // the event above
    std::atomic<int32_t> mRefCount{0};  // reaching 0 frees nothing
    int32_t mEventID = 0;               // 0 until first delivered, then a process-wide number from 1
    int32_t mMaxSeverity = -1;          // highest level of the stored values
    int32_t mGroupCount = 0;
    EventKeyGroup* mpFirstGroup = nullptr; // most recently created key first
    EventKeyGroup* mpLastGroup = nullptr;
    Ptr<EventLoggerEvent> mpOuterEvent; // the event that was on top when this one opened
    LinearHeap* mpHeap = nullptr;
    int32_t mHoldCount = 0; // while above 0 no value can be added

    // The key's group, or null.
    EventKeyGroup* FindGroup(Symbol key) const;
};

// Counts holders only; event memory belongs to the thread's linear heap.
void PtrModifyRefCount(EventLoggerEvent* event, int delta);

// Described as "EventLoggerEvent" with the members mEventID and mMaxSeverity; events are never
// made through the description.
template <>
struct MetaTypeDescriber<EventLoggerEvent>
{
    static void Describe(MetaClassDescription* pDescription);
};
