#pragma once

// The project's dialog system settings ("dialog_system_settings.dss"): the group definitions every
// dialog object inherits property sets from, one map for user props and one for production props
// (tool props have none). Dialog objects find the maps through the shared settings resource.

#include <cstdint>

#include "dlg/DlgObjectPropsMap.h"
#include "resources/Handle.h"

class DlgSystemSettings
{
public:
    // Both maps empty, but when a mounted location holds the choice presentation set, user props
    // start with one definition giving every child that set.
    DlgSystemSettings();

    // The map of a props kind (1 user, 2 production); null for any other kind.
    DlgObjectPropsMap* GetPropsMap(uint32_t kind);

    DlgObjectPropsMap mPropsMapUser;
    DlgObjectPropsMap mPropsMapProduction;
};

// The shared settings resource, by name (it may be unloaded).
Handle<DlgSystemSettings> GetDlgSystemSettings();
// Loads the shared settings (nothing when they cannot be loaded) and empties both maps.
void ClearDlgSystemSettingsGroups();

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgSystemSettings>)
{
    return "DlgSystemSettings";
}
template <>
MetaClassDescription* GetMetaClassDescription<DlgSystemSettings>();
