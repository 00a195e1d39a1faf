#pragma once

// The resource layer's rows of the start-up table, after the stream layer's: the table of handle
// object records, then the object cache on top of it.

#include "resources/HandleObjectInfoTable.h"
#include "resources/ObjCacheMgr.h"
#include "streams/StreamsStartUp.h"

inline constexpr std::array kResourcesStartUpRows = JoinStartUpRows(
    kStreamsStartUpRows,
    std::array{
        EngineStartUpRow{"handle table", nullptr, &HandleObjectInfoTable::Initialize, &HandleObjectInfoTable::Shutdown},
        EngineStartUpRow{"object cache", nullptr, &ObjCacheMgr::Initialize, &ObjCacheMgr::Destroy},
    });

inline bool StartUpToResources()
{
    return StartEngineUpTo(kResourcesStartUpRows);
}
