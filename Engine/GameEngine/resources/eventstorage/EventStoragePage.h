#pragma once

// EventStoragePage: one page of an event log store, saved as a resource of its own. The event
// records themselves belong to the event log system, which is not built yet: a page here holds no
// events, writes a count of 0 and refuses to read a page that claims any.

#include <cstdint>

#include "core/text/String.h"
#include "meta/MetaFwd.h"

class EventStoragePage
{
public:
    // The page size a store gives a page it makes without a size of its own.
    static constexpr uint32_t kDefaultPageSize = 8192;

    int32_t mVersion = 0;
    uint64_t mSessionID = 0;
    String mFlushedNameOnDisk;

    // Not stored: the byte budget of the page's event buffer.
    uint32_t mPageSize = kDefaultPageSize;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<EventStoragePage>) { return "EventStoragePage"; }
template <>
MetaClassDescription* GetMetaClassDescription<EventStoragePage>();

// The meta operation id that a page answers by writing 1 into the integer it is given.
inline constexpr int32_t kEventStoragePageAnswersOneOperation = 69;
