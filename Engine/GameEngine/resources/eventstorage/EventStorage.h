#pragma once

// EventStorage: an event log store. It lists its saved pages by the highest event id each holds and
// keeps the page being filled (the current page) inside its own stored form.

#include <cstdint>
#include <optional>

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"
#include "resources/eventstorage/EventStoragePage.h"

class HandleObjectInfo;

class EventStorage
{
public:
    struct PageEntry
    {
        Handle<EventStoragePage> mhPage;
        uint32_t mMaxEventID = 0;
    };

    int32_t mVersion = 0;
    uint64_t mSessionID = 0;
    DCArray<PageEntry> mPages;
    String mName;
    uint32_t mLastEventID = 0;
    int32_t mEventStoragePageSize = 0;

    // Not stored as members: the page being filled (stored after the members when present) and the
    // record that owns the store (not counted).
    std::optional<EventStoragePage> mCurrentPage;
    HandleObjectInfo* mpHandleObjectInfo = nullptr;

    // The current page, made with the store's page size (or the default) when there is none.
    EventStoragePage& EnsureCurrentPage();
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<EventStorage>)
{
    return "EventStorage";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<EventStorage::PageEntry>)
{
    return "EventStorage::PageEntry";
}
template <>
MetaClassDescription* GetMetaClassDescription<EventStorage>();
template <>
MetaClassDescription* GetMetaClassDescription<EventStorage::PageEntry>();
