#pragma once

// The event records that a page of an event log store keeps: building them on the page's linear
// heap (key groups and values appended in order), deep copies between heaps, and their stored form.
//
// Stored form of one record, in stream order: the described members (mEventID, mMaxSeverity);
// then a block holding the key count, a reserved 0, and per key group its key Symbol, its value
// count and one kind byte per value; then, per key group, an array object named by the key with,
// per value, an anonymous object holding the payload (a Symbol, a signed 64-bit integer or a
// double by kind; other kinds store nothing) and one holding the level byte. The parent of a
// record is never stored.

#include <cstdint>

#include "core/text/Symbol.h"

class EventLoggerEvent;
struct EventKeyGroup;
struct EventValue;
class LinearHeap;
class MetaStream;

namespace EventRecords
{
// The fewest stored bytes of one record (members, block size, key count, reserved word) and of one
// key group (key, value count), against which counts read from data are checked.
inline constexpr uint32_t kMinimumRecordBytes = 20;
inline constexpr uint32_t kMinimumKeyGroupBytes = 12;

// Links node at the tail of the list of first, last and count; nodes link through mpPrev and
// mpNext (records, key groups and values alike).
template <class T>
void LinkAtTail(T*& first, T*& last, int32_t& count, T* node)
{
    node->mpPrev = last;
    node->mpNext = nullptr;
    if (last != nullptr)
        last->mpNext = node;
    else
        first = node;
    last = node;
    ++count;
}

// A new record with no id, no keys and severity -1; null when the heap has no memory.
EventLoggerEvent* NewRecord(LinearHeap& heap);
// A new empty key group at the tail of the record's key list; null when the heap has no memory.
EventKeyGroup* AppendKeyGroup(LinearHeap& heap, EventLoggerEvent& record, Symbol key);
// A copy of value (kind, level, payload) at the tail of the group's value list; null when the heap
// has no memory.
EventValue* AppendValue(LinearHeap& heap, EventKeyGroup& group, const EventValue& value);
// A deep copy of source on heap: id, severity, hold count, every key group and value in order.
// The copy has no parent. Null when the heap has no memory.
EventLoggerEvent* CopyRecord(LinearHeap& heap, const EventLoggerEvent& source);

// Writes record, or reads into record (an empty record from NewRecord on the same heap). False
// when a count does not fit the data left or the heap has no memory; the record may then hold
// part of what was read.
bool Serialize(MetaStream& stream, EventLoggerEvent& record, LinearHeap& heap);
} // namespace EventRecords
