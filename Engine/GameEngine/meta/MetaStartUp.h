#pragma once

// The reflection layer's row of the start-up table, over core's: its contribution to the master
// type registration, which then runs (meta/MetaTypeRegistration.h). It only registers.

#include "core/CoreStartUp.h"
#include "meta/MetaTypeRegistration.h"

inline constexpr EngineStartUpRank kMetaStartUpRank = 20;

inline constexpr std::array kMetaOwnStartUpRows{
    EngineStartUpRow{"meta types", &RegisterMetaLayerTypes, nullptr, nullptr},
};
inline constexpr auto kMetaStartUpRows = JoinStartUpRows<kMetaStartUpRank, kMetaOwnStartUpRows, kCoreStartUpRows>();

inline bool StartUpToMeta()
{
    return StartEngineUpTo(kMetaStartUpRows);
}
