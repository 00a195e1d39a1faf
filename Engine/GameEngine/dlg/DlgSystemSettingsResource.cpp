// The dialog system settings resource and its description:
//
//   type                members (stored order)                     extension   ops
//   DlgSystemSettings   mPropsMapUser, mPropsMapProduction         "dss"       none of its own

#include "dlg/DlgSystemSettingsResource.h"

#include <cstddef>

#include "address/ResourceRootLocation.h"
#include "dlg/DlgKeys.h"
#include "dlg/DlgObjectProps.h"
#include "dlg/DlgStartUp.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"

namespace
{
constexpr const char* kDlgSystemSettingsFile = "dialog_system_settings.dss";

DlgObjectPropsMap* ProjectGroupPropsMap(uint32_t kind)
{
    DlgSystemSettings* settings = GetDlgSystemSettings().GetObject();
    return settings != nullptr ? settings->GetPropsMap(kind) : nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeDlgSystemSettings(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<DlgSystemSettings>(d, "DlgSystemSettings");
    d->mpExt = "dss";
    AddMemberRows(
        d, sMembers,
        {
            {"mPropsMapUser", offsetof(DlgSystemSettings, mPropsMapUser), &GetMetaClassDescription<DlgObjectPropsMap>},
            {"mPropsMapProduction", offsetof(DlgSystemSettings, mPropsMapProduction),
             &GetMetaClassDescription<DlgObjectPropsMap>},
        });
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(DlgSystemSettings, &DescribeDlgSystemSettings)

DlgSystemSettings::DlgSystemSettings()
{
    const Symbol presentation(DlgKeys::kChoicePresentationFile);
    if (!ResourceExistsAnywhere(presentation))
        return;
    DlgObjectPropsMap::GroupDefinition* definition = mPropsMapUser.AddGroupDefinition();
    if (definition == nullptr)
        return;
    definition->mGroupCat = DlgObjectPropsMap::eAllChildren;
    definition->mhProps = Handle<PropertySet>::HandleFromName(presentation);
}

DlgObjectPropsMap* DlgSystemSettings::GetPropsMap(uint32_t kind)
{
    if (kind == DlgObjectProps::eUserProps)
        return &mPropsMapUser;
    if (kind == DlgObjectProps::eProductionProps)
        return &mPropsMapProduction;
    return nullptr;
}

Handle<DlgSystemSettings> GetDlgSystemSettings()
{
    // Asked for by every dialog object a dialog reads: the name is hashed once.
    static const Symbol sName(kDlgSystemSettingsFile);
    return Handle<DlgSystemSettings>::HandleFromName(sName);
}

void ClearDlgSystemSettingsGroups()
{
    if (DlgSystemSettings* settings = GetDlgSystemSettings().GetObject())
    {
        settings->mPropsMapUser.ClearGroupDefinitions();
        settings->mPropsMapProduction.ClearGroupDefinitions();
    }
}

bool UseDlgSystemSettingsGroups()
{
    SetDlgGroupPropsMapSource(&ProjectGroupPropsMap);
    return true;
}

void ForgetDlgSystemSettingsGroups()
{
    SetDlgGroupPropsMapSource(nullptr);
}
