#include "network/syncfs/JsonEvent.h"

#include "network/syncfs/JsonEventParserCallbacks.h"

#include <cstdint>

namespace
{

int Deliver(void* context, JsonEvent& event)
{
    static_cast<JsonEvent::Handler*>(context)->OnEvent(event);
    return 1;
}

int OnNull(void* context)
{
    JsonEvent event(eJsonEvent_Null);
    return Deliver(context, event);
}

int OnBoolean(void* context, int value)
{
    JsonEvent event(eJsonEvent_Boolean);
    event.mValue.mBoolean = value != 0 ? 1 : 0;
    return Deliver(context, event);
}

int OnInteger(void* context, long long value)
{
    if (value < INT32_MIN || value > INT32_MAX)
        return 0; // an integer the 32-bit readers cannot hold is an error of the document
    JsonEvent event(eJsonEvent_Integer);
    event.mValue.mInteger = static_cast<int32_t>(value);
    return Deliver(context, event);
}

int OnDouble(void* context, double value)
{
    JsonEvent event(eJsonEvent_Double);
    event.mValue.mDouble = value;
    return Deliver(context, event);
}

int OnText(void* context, int32_t type, const unsigned char* bytes, size_t length)
{
    JsonEvent event(type, reinterpret_cast<const char*>(bytes), length);
    return Deliver(context, event);
}

int OnString(void* context, const unsigned char* bytes, size_t length)
{
    return OnText(context, eJsonEvent_String, bytes, length);
}

int OnMapKey(void* context, const unsigned char* bytes, size_t length)
{
    return OnText(context, eJsonEvent_MapKey, bytes, length);
}

template <int32_t Type>
int OnStructure(void* context)
{
    JsonEvent event(Type);
    return Deliver(context, event);
}

} // namespace

const yajl_callbacks JsonEventParserCallbacks = {
    &OnNull,
    &OnBoolean,
    &OnInteger,
    &OnDouble,
    nullptr,
    &OnString,
    &OnStructure<eJsonEvent_StartMap>,
    &OnMapKey,
    &OnStructure<eJsonEvent_EndMap>,
    &OnStructure<eJsonEvent_StartArray>,
    &OnStructure<eJsonEvent_EndArray>,
};
