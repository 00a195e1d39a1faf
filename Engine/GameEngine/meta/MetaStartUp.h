#pragma once

// The reflection layer's rows of the start-up table, after core's: the intrinsic descriptions with
// their operations, then the descriptions of the core value types. Both only register.

#include "core/CoreStartUp.h"
#include "meta/MetaRegistration.h"

inline constexpr std::array kMetaStartUpRows = JoinStartUpRows(
    kCoreStartUpRows, std::array{
                          EngineStartUpRow{"intrinsic types", &RegisterIntrinsicMetaTypes, nullptr, nullptr},
                          EngineStartUpRow{"core value types", &RegisterCoreValueMetaTypes, nullptr, nullptr},
                      });

inline bool StartUpToMeta()
{
    return StartEngineUpTo(kMetaStartUpRows);
}
