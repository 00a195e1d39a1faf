#pragma once

// The collection test of the object cache's stale-record sweep (ObjCacheMgr::UnloadStale), run by
// a table walk for each record under its shard's lock: it unloads the object of a record that is
// evictable (an embedded-resource owner only when it is a dialog graph), untouched for at least
// the minimum age and, when asked, of a preload batch before the current one; then it unlists the
// record when only the table holds it and it is neither loaded nor non-purgable.

#include <cstdint>

class HandleObjectInfo;

struct StaleRecordCollector
{
    int32_t mMinAge = 0;
    bool mbOnlyDoneBatches = false;

    // A table walk callback (user data: the collector); answers continue or erase-and-continue.
    static int32_t Visit(HandleObjectInfo* pRecord, void* pUserData);
};
