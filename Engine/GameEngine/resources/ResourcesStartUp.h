#pragma once

// The resource layer's rows of the start-up table, after the stream layer's: the table of handle
// object records.

#include "resources/HandleObjectInfoTable.h"
#include "streams/StreamsStartUp.h"

inline constexpr std::array kResourcesStartUpRows = JoinStartUpRows(
    kStreamsStartUpRows,
    std::array{
        EngineStartUpRow{"handle table", nullptr, &HandleObjectInfoTable::Initialize, &HandleObjectInfoTable::Shutdown},
    });

inline bool StartUpToResources()
{
    return StartEngineUpTo(kResourcesStartUpRows);
}
