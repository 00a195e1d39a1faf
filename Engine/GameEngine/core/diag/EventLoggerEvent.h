#pragma once

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

#include <atomic>
#include <cstdint>

class LinearHeap;

// How a value combines with what its key already holds.
enum EventMergeMode : int32_t
{
    eEventMerge_Collect = 0, // a further value; an equal Symbol is not added twice
    eEventMerge_Replace = 1, // the key's first value takes the new value
    eEventMerge_Add = 2,     // the first value becomes the sum (a Symbol is replaced)
    eEventMerge_Max = 3,     // the first value becomes the larger (a Symbol is replaced)
};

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

    // Each clears the links and sets kind, level and payload (a text is kept as its Symbol's hash).
    void InitString(Symbol value, int32_t level);
    void InitInteger(int64_t value, int32_t level);
    void InitInteger(int32_t value, int32_t level) { InitInteger(static_cast<int64_t>(value), level); }
    void InitDouble(double value, int32_t level);

    // Conversions for readers of stored events: a number's Symbol is that of its text ("%lld",
    // "%g"); a Symbol converts to 0; kinds past the known three give the empty Symbol and 0.
    Symbol ToSymbol() const;
    double ToDouble() const;
    // A double is truncated toward zero.
    int64_t ToInteger() const { return mKind == eKind_Int ? mInt : ConvertToInteger(); }

    // Same kind and equal payload; two doubles are equal unless one is less or greater than the
    // other, so a NaN equals any double. Kinds past the known three are never equal.
    bool Equals(const EventValue& other) const;
    // Combines other into this value by the merge mode; the level always becomes the higher one,
    // and when the kinds differ nothing else changes.
    void Merge(const EventValue& other, int32_t mode);

private:
    int64_t ConvertToInteger() const; // every kind but an integer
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

    // The first value of the same kind whose payload Equals value's (known kinds only), or null.
    EventValue* FindValue(const EventValue& value) const;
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

    using Key = EventKeyGroup;

    // The key's group, or null.
    EventKeyGroup* FindKey(Symbol key) const
    {
        for (EventKeyGroup* group = mpFirstGroup; group != nullptr; group = group->mpNext)
        {
            if (group->mKey == key)
                return group;
        }
        return nullptr;
    }
    // The key's group; a missing one is made empty at the head of the key list on mpHeap. Null
    // when the heap has no memory.
    EventKeyGroup* GetOrCreateKey(Symbol key);
    // Stores value under key by the merge mode: merged into the group's first value (modes other
    // than collect), into an equal Symbol (collect), or appended at the tail of the group. Raises
    // mMaxSeverity to the stored value's level. Answers the stored value; null when mpHeap has no
    // memory.
    EventValue* AddValue(Symbol key, const EventValue& value, int32_t mode);
    // Copies severity, id, parent, hold count and every key group with its values, in order, onto
    // this record's heap (onto an empty record). False when the heap ran out of memory.
    bool CopyFrom(const EventLoggerEvent& other);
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
