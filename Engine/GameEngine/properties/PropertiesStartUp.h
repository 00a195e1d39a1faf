#pragma once

// The property layer's rows of the start-up table, after the resource layer's: the descriptions of
// property sets and their containers; at shutdown the last change propagation.

#include "properties/PropertySet.h"
#include "properties/PropertySetTypeSupport.h"
#include "resources/ResourcesStartUp.h"

inline constexpr std::array kPropertiesStartUpRows = JoinStartUpRows(
    kResourcesStartUpRows,
    std::array{
        EngineStartUpRow{"property sets", &RegisterPropertySetTypes, nullptr, &PropertySet::ShutdownPropagation},
    });

inline bool StartUpToProperties()
{
    return StartEngineUpTo(kPropertiesStartUpRows);
}
