#pragma once

// Records the telemetry events delivered while it lives, with their values by key.

#include "core/diag/EventLog.h"
#include "core/diag/EventLoggerEvent.h"
#include "core/text/Symbol.h"

#include <map>
#include <vector>

// The values of one delivered event by key (the event's memory goes once it is delivered).
using HttpEventCopy = std::map<uint64_t, std::vector<EventValue>>;

class HttpEventRecorder : public EventLog
{
public:
    int32_t OnEvent(EventLoggerEvent* event) override
    {
        HttpEventCopy copy;
        for (const EventKeyGroup* group = event->mpFirstGroup; group != nullptr; group = group->mpNext)
        {
            for (const EventValue* value = group->mpFirstValue; value != nullptr; value = value->mpNext)
                copy[group->mKey.GetCRC()].push_back(*value);
        }
        events.push_back(copy);
        return 1;
    }
    std::vector<HttpEventCopy> events;
};

inline const EventValue* OnlyValue(const HttpEventCopy& event, const char* key)
{
    auto it = event.find(Symbol(key).GetCRC());
    return it == event.end() || it->second.size() != 1 ? nullptr : &it->second[0];
}
