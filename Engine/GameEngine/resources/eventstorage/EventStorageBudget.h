#pragma once

// What an event storage asks of the disk budget of event-log files before and after it writes a
// store or page file. The budget itself lives with the event logs above the resource layer.

#include <cstdint>

class String;

class EventStorageBudget
{
public:
    virtual ~EventStorageBudget() = default;
    // Deletes older event-log files until size more bytes fit under the cap (never fileName itself);
    // true when they then fit.
    virtual bool MakeRoom(const String& fileName, uint64_t size) = 0;
    // Notes a successful write of size bytes under fileName.
    virtual bool RecordFile(const String& fileName, uint64_t size) = 0;
};
