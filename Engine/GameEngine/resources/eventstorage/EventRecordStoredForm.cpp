#include "resources/eventstorage/EventRecordStoredForm.h"

#include <new>

#include "core/diag/EventLoggerEvent.h"
#include "core/memory/LinearHeap.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// Key groups and values hold nothing to destroy: they are placed without a destructor record and
// go with the heap's pages.
template <class T>
T* PlaceEventPart(LinearHeap& heap)
{
    void* block = heap.Alloc(static_cast<int32_t>(sizeof(T)), alignof(T));
    return block != nullptr ? ::new (block) T() : nullptr;
}

// Stored payload bytes of a value of the kind (kinds past the known three store none).
uint32_t StoredPayloadBytes(uint8_t kind)
{
    return kind <= EventValue::eKind_Double ? 8u : 0u;
}

// The key list: key, value count and one kind byte per value; a reader builds the groups and values.
bool SerializeKeyList(MetaStream& stream, EventLoggerEvent& record, LinearHeap& heap)
{
    // A count the data ends before keeps -1 (a short read leaves a value as it was), which fails.
    const bool reading = stream.IsRead();
    int32_t keyCount = reading ? -1 : record.mGroupCount;
    int32_t reserved = 0;
    stream.SerializeInt32(&keyCount);
    stream.SerializeInt32(&reserved);
    if (reading && (keyCount < 0 || !stream.CountFits(keyCount, EventRecords::kMinimumKeyGroupBytes)))
        return false;
    EventKeyGroup* group = reading ? nullptr : record.mpFirstGroup;
    for (int32_t i = 0; i < keyCount; ++i)
    {
        Symbol key = reading ? Symbol() : group->mKey;
        int32_t valueCount = reading ? -1 : group->mValueCount;
        stream.SerializeSymbol(&key);
        stream.SerializeInt32(&valueCount);
        if (reading)
        {
            if (valueCount < 0 || !stream.CountFits(valueCount, 1))
                return false;
            group = EventRecords::AppendKeyGroup(heap, record, key);
            if (group == nullptr)
                return false;
        }
        EventValue* value = reading ? nullptr : group->mpFirstValue;
        for (int32_t j = 0; j < valueCount; ++j)
        {
            EventValue read;
            EventValue& current = reading ? read : *value;
            stream.SerializeUInt8(&current.mKind);
            if (reading && EventRecords::AppendValue(heap, *group, read) == nullptr)
                return false;
            if (!reading)
                value = value->mpNext;
        }
        if (!reading)
            group = group->mpNext;
    }
    return true;
}

// Per key group an array named by the key; per value its payload, then its level.
bool SerializeValues(MetaStream& stream, EventLoggerEvent& record)
{
    for (EventKeyGroup* group = record.mpFirstGroup; group != nullptr; group = group->mpNext)
    {
        stream.BeginObject(group->mKey, group);
        stream.SetObjectAsArrayType();
        for (EventValue* value = group->mpFirstValue; value != nullptr; value = value->mpNext)
        {
            if (stream.IsRead() && !stream.CountFits(1, StoredPayloadBytes(value->mKind) + 1))
                return false;
            int token = stream.BeginAnonObject(value);
            if (value->mKind == EventValue::eKind_Symbol)
            {
                Symbol payload(value->mSymbol);
                stream.SerializeSymbol(&payload);
                value->mSymbol = payload.GetCRC();
            }
            else if (value->mKind == EventValue::eKind_Int)
            {
                stream.SerializeInt64(&value->mInt);
            }
            else if (value->mKind == EventValue::eKind_Double)
            {
                stream.SerializeDouble(&value->mDouble);
            }
            stream.EndAnonObject(token);
            token = stream.BeginAnonObject(value);
            stream.SerializeInt8(&value->mLevel);
            stream.EndAnonObject(token);
        }
        stream.EndObject(group->mKey);
    }
    return true;
}
} // namespace

namespace EventRecords
{
EventLoggerEvent* NewRecord(LinearHeap& heap)
{
    // Placed without a destructor record: a stored record has no parent, so nothing of it needs
    // destroying, and a page may free its heap's oldest memory page with the records in it.
    EventLoggerEvent* record = PlaceEventPart<EventLoggerEvent>(heap);
    if (record != nullptr)
        record->mpHeap = &heap;
    return record;
}

EventKeyGroup* AppendKeyGroup(LinearHeap& heap, EventLoggerEvent& record, Symbol key)
{
    EventKeyGroup* group = PlaceEventPart<EventKeyGroup>(heap);
    if (group == nullptr)
        return nullptr;
    group->mKey = key;
    LinkAtTail(record.mpFirstGroup, record.mpLastGroup, record.mGroupCount, group);
    return group;
}

EventValue* AppendValue(LinearHeap& heap, EventKeyGroup& group, const EventValue& value)
{
    EventValue* stored = PlaceEventPart<EventValue>(heap);
    if (stored == nullptr)
        return nullptr;
    stored->mKind = value.mKind;
    stored->mLevel = value.mLevel;
    stored->mInt = value.mInt; // the whole 8-byte payload, whatever its kind
    LinkAtTail(group.mpFirstValue, group.mpLastValue, group.mValueCount, stored);
    return stored;
}

EventLoggerEvent* CopyRecord(LinearHeap& heap, const EventLoggerEvent& source)
{
    EventLoggerEvent* copy = NewRecord(heap);
    if (copy == nullptr || !copy->CopyFrom(source))
        return nullptr;
    copy->mpOuterEvent = nullptr;
    return copy;
}

bool Serialize(MetaStream& stream, EventLoggerEvent& record, LinearHeap& heap)
{
    MetaClassDescription* type = GetMetaClassDescription<EventLoggerEvent>();
    if (MetaOperation_SerializeDefault(&record, type, nullptr, &stream) != eMetaOp_Succeed)
        return false;
    stream.BeginBlock();
    const bool ok = SerializeKeyList(stream, record, heap) && SerializeValues(stream, record);
    stream.EndBlock();
    return ok;
}
} // namespace EventRecords
