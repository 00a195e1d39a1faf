#include "properties/PropertySetCacheRecords.h"

#include "properties/PropertySet.h"
#include "resources/ObjCacheMgr.h"

HandleObjectInfo* RegisterEmbeddedSetRecord(Symbol name, PropertySet* pSet)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr || pSet == nullptr)
        return nullptr;
    // The table keeps the record (non-purgable and locked once); this handle's reference can go.
    const HandleBase handle = cache->RegisterEmbeddedObject(name, pSet, GetMetaClassDescription<PropertySet>());
    return handle.GetHandleObjectInfo();
}

void ResetEmbeddedSetRecord(HandleObjectInfo* pRecord)
{
    if (ObjCacheMgr* cache = ObjCacheMgr::Get())
        cache->ResetObject(pRecord);
}
