#include "properties/PropertyKeyValueLookup.h"

#include "core/object/Callbacks.h"
#include "properties/PropertySet.h"

namespace
{
bool LookUpKeyValue(void* pPropertySet, const Symbol& key, const void** ppValue, MetaClassDescription** ppDescription)
{
    if (pPropertySet == nullptr)
        return false;
    PropertySet* owner = nullptr;
    PropertySet::KeyInfo* info =
        static_cast<PropertySet*>(pPropertySet)->FindKeyInfo(key, PropertySet::eFind_WithParents, &owner);
    if (info == nullptr || owner == nullptr || owner->mPropertyFlags.Test(PropertySet::ePropFlag_Excluded))
        return false;
    *ppValue = info->mValue.GetValuePtr();
    *ppDescription = info->mValue.GetType();
    return true;
}
} // namespace

bool InstallPropertyKeyValueLookup()
{
    Callbacks::SetKeyValueLookup(&LookUpKeyValue);
    return true;
}

void RemovePropertyKeyValueLookup()
{
    Callbacks::SetKeyValueLookup(nullptr);
}
