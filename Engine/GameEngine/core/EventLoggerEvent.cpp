#include "core/EventLoggerEvent.h"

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

void MetaTypeDescriber<EventLoggerEvent>::Describe(MetaClassDescription* pDescription)
{
    static MetaMemberDescription sMembers[2];
    static const struct
    {
        const char* name;
        int64_t offset;
    } kRows[2] = {
        {"mEventID", static_cast<int64_t>(offsetof(EventLoggerEvent, mEventID))},
        {"mMaxSeverity", static_cast<int64_t>(offsetof(EventLoggerEvent, mMaxSeverity))},
    };
    pDescription->Initialize("EventLoggerEvent");
    pDescription->mClassSize = static_cast<int32_t>(sizeof(EventLoggerEvent));
    for (int i = 0; i < 2; ++i)
    {
        sMembers[i] = MetaMemberDescription();
        sMembers[i].mpName = kRows[i].name;
        sMembers[i].mOffset = kRows[i].offset;
        sMembers[i].mpMemberDesc = GetMetaClassDescription<int32_t>();
        pDescription->AddMember(&sMembers[i]);
    }
}
