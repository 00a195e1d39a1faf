#include "properties/PatchSetPreferences.h"

#include "containers/Map.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/patchset/ResourcePatchSetHooks.h"

// A property set that cannot be unloaded keeps its parents loaded: when a resource set changes,
// the parents that came through the set's locations must be released with it. Adds each loaded,
// located-by-name parent with an address that the map lacks.
int32_t CollectLoadedPropertySetParents(HandleObjectInfo* record, ResourceAddressMap& pending)
{
    if (record == nullptr || record->GetType() != GetMetaClassDescription<PropertySet>())
        return 0;
    auto* set = static_cast<PropertySet*>(record->GetObject());
    if (set == nullptr)
        return 0;
    int32_t added = 0;
    for (const PropertySetParentInfo& parent : set->GetParentList())
    {
        HandleObjectInfo* parentRecord = parent.mhParent.GetHandleObjectInfo();
        if (parentRecord == nullptr || !parentRecord->IsLoaded() ||
            (parentRecord->mFlags & HandleObjectInfo::eFlag_LocatedByName) == 0)
            continue;
        const ResourceAddress address = parentRecord->GetAddress();
        if (address.IsEmpty() || pending.find(parentRecord->GetName()) != pending.end())
            continue;
        pending[parentRecord->GetName()] = address;
        ++added;
    }
    return added;
}
