#pragma once

// The property layer's rows of the start-up table, over the resource layer's: the descriptions of
// property sets and their containers; at shutdown the last change propagation. The callback rings
// of core find the keys they pass to their delegates through property sets.

#include "properties/PatchSetPreferences.h"
#include "properties/PropertyKeyValueLookup.h"
#include "properties/PropertySet.h"
#include "properties/PropertySetTypeSupport.h"
#include "resources/ResourcesStartUp.h"

inline constexpr EngineStartUpRank kPropertiesStartUpRank = 50;

inline constexpr std::array kPropertiesOwnStartUpRows{
    EngineStartUpRow{"property sets", &RegisterPropertySetTypes, nullptr, &PropertySet::ShutdownPropagation},
    EngineStartUpRow{"property key lookup", nullptr, &InstallPropertyKeyValueLookup, &RemovePropertyKeyValueLookup},
    EngineStartUpRow{"resource set preferences", nullptr, &InstallPatchSetPreferences, &RemovePatchSetPreferences},
};
inline constexpr auto kPropertiesStartUpRows =
    JoinStartUpRows<kPropertiesStartUpRank, kPropertiesOwnStartUpRows, kResourcesStartUpRows>();

inline bool StartUpToProperties()
{
    return StartEngineUpTo(kPropertiesStartUpRows);
}
