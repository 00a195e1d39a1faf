#pragma once

// The reflection layer's row of the start-up table, after core's: its contribution to the master
// type registration, which then runs (meta/MetaTypeRegistration.h). It only registers.

#include "core/CoreStartUp.h"
#include "meta/MetaTypeRegistration.h"

inline constexpr std::array kMetaStartUpRows = JoinStartUpRows(
    kCoreStartUpRows, std::array{
                          EngineStartUpRow{"meta types", &RegisterMetaLayerTypes, nullptr, nullptr},
                      });

inline bool StartUpToMeta()
{
    return StartEngineUpTo(kMetaStartUpRows);
}
