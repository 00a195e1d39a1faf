// The default property sets of the legacy dialog element kinds: engine-made sets in the object
// cache, kept from purging, that the run-time state of every element instance takes as its parent.
// Only the item's set has keys.

#include "containers/DCArray.h"
#include "dialog/DialogBase.h"
#include "properties/PropertySet.h"
#include "resources/ObjCacheMgr.h"
#include "scene/RuntimePropertySets.h"

Handle<PropertySet> FindDialogDefaultProps(const char* pName)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr)
        return Handle<PropertySet>();
    HandleBase found = cache->Find(ResourceAddress(Symbol(pName), ResourceAddress::eScheme_VHCache));
    if (found.IsEmpty() || found.GetTypeDescription() != GetMetaClassDescription<PropertySet>())
        return Handle<PropertySet>();
    return Handle<PropertySet>(found.GetHandleObjectInfo());
}

void CreateDefaultDialogElementProps()
{
    for (const char* name :
         {DialogKeys::kDefaultDialogProps, DialogKeys::kDefaultBranchProps, DialogKeys::kDefaultItemProps,
          DialogKeys::kDefaultExchangeProps, DialogKeys::kDefaultLineProps})
    {
        Handle<PropertySet> set = GetOrCreateCachePropertySet(Symbol(name));
        PropertySet* props = set.GetObject();
        if (props == nullptr || name != DialogKeys::kDefaultItemProps)
            continue;
        props->SetKeyValue(Symbol("dlg visible"), true);
        props->SetKeyValue(Symbol("dlg current exchange index"), int32_t{0});
        props->SetKeyValue(Symbol("dlg visited"), false);
        props->SetKeyValue(Symbol("dlg used exchange IDs"), DCArray<unsigned int>());
    }
}
