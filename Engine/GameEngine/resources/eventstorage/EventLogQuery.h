#pragma once

// EventLogQuery: a walk over the events of a store, written page after page and then the current
// page, each in insertion order. A query holds a reference on the store and a lock on the written
// page it is in; at its end it holds neither. The store's current page is read under the storage
// lock, since other threads add to it.

#include <cstdint>

#include "core/object/Ptr.h"
#include "resources/HandleLock.h"
#include "resources/eventstorage/EventStorage.h"

class EventLogQuery
{
public:
    EventLogQuery() = default;
    EventLogQuery(const EventLogQuery& other) = default;
    EventLogQuery& operator=(const EventLogQuery& other) = default;

    bool IsEnd() const { return mpStorage.Get() == nullptr; }
    EventLoggerEvent* GetEvent() const { return mpEvent; }
    int32_t GetPageIndex() const { return mPageIndex; }
    // Steps to the next event. Within a page whose links are settled this is one link; the rest
    // (the newest events of the open page, the step onto the next page) goes the long way.
    void Next()
    {
        if (mpEvent != nullptr && mpEvent != mpLastSeen && mpEvent->mpNext != nullptr)
            mpEvent = mpEvent->mpNext;
        else
            NextSlow();
    }
    bool Equals(const EventLogQuery& other) const
    {
        return mpStorage.Get() == other.mpStorage.Get() && mPageIndex == other.mPageIndex && mpEvent == other.mpEvent;
    }

private:
    friend class EventStorage;

    // From the page index, skips pages that cannot be loaded or hold no events, forward or
    // backward, and stands on the first (forward) or last event of the page found; ends otherwise.
    void MoveToPage(bool forward);
    void NextSlow();
    void End();

    Ptr<EventStorage> mpStorage;
    HandleLock<EventStoragePage> mhPage;
    int32_t mPageIndex = 0;
    EventLoggerEvent* mpEvent = nullptr;
    EventLoggerEvent* mpEndEvent = nullptr; // always null: the end marker
    // The current page's newest event when last read under the lock: the links before it are
    // settled, so a walk reads them without the lock.
    EventLoggerEvent* mpLastSeen = nullptr;
};
