#include "core/diag/EventLoggerEvent.h"

#include <cstddef>

EventValue EventValue::MakeSymbol(Symbol value, int32_t level)
{
    EventValue v;
    v.mKind = eKind_Symbol;
    v.mLevel = static_cast<int8_t>(level);
    v.mSymbol = value.GetCRC();
    return v;
}

EventValue EventValue::MakeInt(int64_t value, int32_t level)
{
    EventValue v;
    v.mKind = eKind_Int;
    v.mLevel = static_cast<int8_t>(level);
    v.mInt = value;
    return v;
}

EventValue EventValue::MakeDouble(double value, int32_t level)
{
    EventValue v;
    v.mKind = eKind_Double;
    v.mLevel = static_cast<int8_t>(level);
    v.mDouble = value;
    return v;
}

EventKeyGroup* EventLoggerEvent::FindGroup(Symbol key) const
{
    for (EventKeyGroup* group = mpFirstGroup; group != nullptr; group = group->mpNext)
    {
        if (group->mKey == key)
            return group;
    }
    return nullptr;
}

void PtrModifyRefCount(EventLoggerEvent* event, int delta)
{
    event->mRefCount.fetch_add(delta, std::memory_order_acq_rel);
}
