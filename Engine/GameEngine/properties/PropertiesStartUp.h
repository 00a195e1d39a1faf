#pragma once

// The property layer's rows of the start-up table, after the resource layer's: the descriptions of
// property sets and their containers; at shutdown the last change propagation. The callback rings
// of core find the keys they pass to their delegates through property sets.

#include "properties/PatchSetPreferences.h"
#include "properties/PropertyKeyValueLookup.h"
#include "properties/PropertySet.h"
#include "properties/PropertySetTypeSupport.h"
#include "resources/ResourcesStartUp.h"

inline constexpr std::array kPropertiesStartUpRows = JoinStartUpRows(
    kResourcesStartUpRows,
    std::array{
        EngineStartUpRow{"property sets", &RegisterPropertySetTypes, nullptr, &PropertySet::ShutdownPropagation},
        EngineStartUpRow{"property key lookup", nullptr, &InstallPropertyKeyValueLookup, &RemovePropertyKeyValueLookup},
        EngineStartUpRow{"resource set preferences", nullptr, &InstallPatchSetPreferences, &RemovePatchSetPreferences},
    });

inline bool StartUpToProperties()
{
    return StartEngineUpTo(kPropertiesStartUpRows);
}
