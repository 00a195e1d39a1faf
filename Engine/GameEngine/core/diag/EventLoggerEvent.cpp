#include "core/diag/EventLoggerEvent.h"

#include "core/memory/LinearHeap.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <new>

namespace
{
// Key groups and values hold nothing to destroy: they are placed without a destructor record and
// go with the heap's pages.
template <class T>
T* Place(LinearHeap* heap)
{
    void* block = heap != nullptr ? heap->Alloc(static_cast<int32_t>(sizeof(T)), alignof(T)) : nullptr;
    return block != nullptr ? ::new (block) T() : nullptr;
}

bool IsKnownKind(uint8_t kind)
{
    return kind <= EventValue::eKind_Double;
}

EventValue* AppendCopy(LinearHeap* heap, EventKeyGroup& group, const EventValue& value)
{
    EventValue* stored = Place<EventValue>(heap);
    if (stored == nullptr)
        return nullptr;
    stored->mKind = value.mKind;
    stored->mLevel = value.mLevel;
    stored->mInt = value.mInt; // the whole 8-byte payload, whatever its kind
    stored->mpPrev = group.mpLastValue;
    if (group.mpLastValue != nullptr)
        group.mpLastValue->mpNext = stored;
    else
        group.mpFirstValue = stored;
    group.mpLastValue = stored;
    ++group.mValueCount;
    return stored;
}
} // namespace

EventValue EventValue::MakeSymbol(Symbol value, int32_t level)
{
    EventValue v;
    v.InitString(value, level);
    return v;
}

EventValue EventValue::MakeInt(int64_t value, int32_t level)
{
    EventValue v;
    v.InitInteger(value, level);
    return v;
}

EventValue EventValue::MakeDouble(double value, int32_t level)
{
    EventValue v;
    v.InitDouble(value, level);
    return v;
}

void EventValue::InitString(Symbol value, int32_t level)
{
    mpPrev = nullptr;
    mpNext = nullptr;
    mKind = eKind_Symbol;
    mLevel = static_cast<int8_t>(level);
    mSymbol = value.GetCRC();
}

void EventValue::InitInteger(int64_t value, int32_t level)
{
    mpPrev = nullptr;
    mpNext = nullptr;
    mKind = eKind_Int;
    mLevel = static_cast<int8_t>(level);
    mInt = value;
}

void EventValue::InitDouble(double value, int32_t level)
{
    mpPrev = nullptr;
    mpNext = nullptr;
    mKind = eKind_Double;
    mLevel = static_cast<int8_t>(level);
    mDouble = value;
}

Symbol EventValue::ToSymbol() const
{
    char text[64];
    switch (mKind)
    {
    case eKind_Symbol: return Symbol(mSymbol);
    case eKind_Int: std::snprintf(text, sizeof(text), "%" PRId64, mInt); return Symbol(text);
    case eKind_Double: std::snprintf(text, sizeof(text), "%g", mDouble); return Symbol(text);
    default: return Symbol();
    }
}

double EventValue::ToDouble() const
{
    if (mKind == eKind_Int)
        return static_cast<double>(mInt);
    if (mKind == eKind_Double)
        return mDouble;
    return 0.0;
}

int64_t EventValue::ConvertToInteger() const
{
    if (mKind == eKind_Double)
    {
        // Out of range (and NaN) has no integer: the nearest end, and 0 for NaN.
        if (!(mDouble == mDouble))
            return 0;
        if (mDouble >= 9223372036854775807.0)
            return INT64_MAX;
        if (mDouble <= -9223372036854775808.0)
            return INT64_MIN;
        return static_cast<int64_t>(mDouble);
    }
    return 0;
}

bool EventValue::Equals(const EventValue& other) const
{
    if (mKind != other.mKind)
        return false;
    if (mKind == eKind_Symbol || mKind == eKind_Int)
        return mInt == other.mInt;
    if (mKind == eKind_Double)
        return !(mDouble < other.mDouble) && !(mDouble > other.mDouble);
    return false;
}

void EventValue::Merge(const EventValue& other, int32_t mode)
{
    if (other.mLevel > mLevel)
        mLevel = other.mLevel;
    if (other.mKind != mKind)
        return;
    switch (mode)
    {
    case eEventMerge_Collect:
    case eEventMerge_Replace: mInt = other.mInt; break; // the whole 8-byte value, whatever its kind
    case eEventMerge_Add:
        if (mKind == eKind_Int)
            mInt = static_cast<int64_t>(static_cast<uint64_t>(mInt) + static_cast<uint64_t>(other.mInt));
        else if (mKind == eKind_Double)
            mDouble += other.mDouble;
        else
            mInt = other.mInt;
        break;
    case eEventMerge_Max:
        if (mKind == eKind_Int)
        {
            if (other.mInt > mInt)
                mInt = other.mInt;
        }
        else if (mKind == eKind_Double)
        {
            if (!(mDouble > other.mDouble))
                mDouble = other.mDouble;
        }
        else
        {
            mInt = other.mInt;
        }
        break;
    default: break;
    }
}

EventValue* EventKeyGroup::FindValue(const EventValue& value) const
{
    if (!IsKnownKind(value.mKind))
        return nullptr;
    for (EventValue* v = mpFirstValue; v != nullptr; v = v->mpNext)
    {
        if (v->Equals(value))
            return v;
    }
    return nullptr;
}

EventKeyGroup* EventLoggerEvent::GetOrCreateKey(Symbol key)
{
    EventKeyGroup* group = FindKey(key);
    if (group != nullptr)
        return group;
    group = Place<EventKeyGroup>(mpHeap);
    if (group == nullptr)
        return nullptr;
    group->mKey = key;
    group->mpNext = mpFirstGroup;
    if (mpFirstGroup != nullptr)
        mpFirstGroup->mpPrev = group;
    else
        mpLastGroup = group;
    mpFirstGroup = group;
    ++mGroupCount;
    return group;
}

EventValue* EventLoggerEvent::AddValue(Symbol key, const EventValue& value, int32_t mode)
{
    EventKeyGroup* group = GetOrCreateKey(key);
    if (group == nullptr)
        return nullptr;
    EventValue* stored = nullptr;
    if (mode != eEventMerge_Collect)
        stored = group->mpFirstValue;
    else if (value.mKind == EventValue::eKind_Symbol)
        stored = group->FindValue(value);

    if (stored != nullptr)
        stored->Merge(value, mode);
    else if ((stored = AppendCopy(mpHeap, *group, value)) == nullptr)
        return nullptr;

    if (stored->mLevel > mMaxSeverity)
        mMaxSeverity = stored->mLevel;
    return stored;
}

bool EventLoggerEvent::CopyFrom(const EventLoggerEvent& other)
{
    mMaxSeverity = other.mMaxSeverity;
    mEventID = other.mEventID;
    mpOuterEvent = other.mpOuterEvent;
    mHoldCount = other.mHoldCount;
    for (const EventKeyGroup* group = other.mpFirstGroup; group != nullptr; group = group->mpNext)
    {
        EventKeyGroup* copy = Place<EventKeyGroup>(mpHeap);
        if (copy == nullptr)
            return false;
        copy->mKey = group->mKey;
        copy->mpPrev = mpLastGroup;
        if (mpLastGroup != nullptr)
            mpLastGroup->mpNext = copy;
        else
            mpFirstGroup = copy;
        mpLastGroup = copy;
        ++mGroupCount;
        for (const EventValue* value = group->mpFirstValue; value != nullptr; value = value->mpNext)
        {
            if (AppendCopy(mpHeap, *copy, *value) == nullptr)
                return false;
        }
    }
    return true;
}

void PtrModifyRefCount(EventLoggerEvent* event, int delta)
{
    event->mRefCount.fetch_add(delta, std::memory_order_acq_rel);
}
