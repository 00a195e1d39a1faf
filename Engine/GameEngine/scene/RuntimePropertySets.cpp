#include "scene/RuntimePropertySets.h"

#include <vector>

#include "address/ResourceAddress.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ObjCacheMgr.h"

bool IsRuntimePropertySetRecord(HandleObjectInfo* pRecord)
{
    constexpr uint32_t kRecordFlags = HandleObjectInfo::eFlag_Loaded | HandleObjectInfo::eFlag_LocatedByName;
    if (pRecord->GetType() != GetMetaClassDescription<PropertySet>() ||
        (pRecord->mFlags & kRecordFlags) != kRecordFlags)
        return false;
    auto* set = static_cast<PropertySet*>(pRecord->GetHandleObjectPointer());
    return set && set->mPropertyFlags.Test(PropertySet::ePropFlag_RunTime);
}

namespace
{

// A new cached set: the given flags, and dirty, as a set nobody has stored yet.
void* NewCachedSet(void* pFlags)
{
    auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    if (set)
    {
        set->mPropertyFlags.Set(*static_cast<const uint32_t*>(pFlags));
        set->mModifiedFlags |= PropertySet::eMod_Dirty;
    }
    return set;
}

int32_t CollectRuntimeSet(HandleObjectInfo* pRecord, void* pUserData)
{
    if (IsRuntimePropertySetRecord(pRecord))
        static_cast<std::vector<Handle<PropertySet>>*>(pUserData)->emplace_back(pRecord);
    return HandleObjectInfoTable::eWalk_Continue;
}
} // namespace

Handle<PropertySet> GetOrCreateCachedSet(const Symbol& name, uint32_t newSetFlags)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (!cache)
        return Handle<PropertySet>();
    const ResourceAddress address(name, ResourceAddress::eScheme_VHCache);
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    // A name with no record gets its new set listed under the lock that looked the name up.
    void* made = nullptr;
    HandleBase found = cache->FindOrAddMade(address, type, &NewCachedSet, &newSetFlags, &made);
    HandleObjectInfo* record = nullptr;
    if (made)
    {
        // A name no record can be listed under (empty) answers the shared empty record: the
        // set made for it is no one's.
        record = found.IsInTable() ? found.GetHandleObjectInfo() : nullptr;
        if (!record)
        {
            type->Delete(made);
            return Handle<PropertySet>();
        }
        record->AddFlags(HandleObjectInfo::eFlag_Loaded);
    }
    else
    {
        // A missing address answers the table's shared empty record, which is no record of ours.
        record = found.IsInTable() ? found.GetHandleObjectInfo() : nullptr;
        if (!record)
            return Handle<PropertySet>();
        if (!(found.GetObject() && found.IsLoaded()))
        {
            // A record without an object: its load state starts again, and it holds a new set.
            auto* set = static_cast<PropertySet*>(NewCachedSet(&newSetFlags));
            if (!set)
                return Handle<PropertySet>();
            record->MarkForLoad();
            record->mFlags &= ~static_cast<uint32_t>(HandleObjectInfo::eFlag_LoadOnAccess);
            record->SetObject(set);
            record->AddFlags(HandleObjectInfo::eFlag_Loaded);
        }
    }
    record->SetNonPurgable(true);
    return Handle<PropertySet>(record);
}

Handle<PropertySet> GetOrCreateCachePropertySet(const Symbol& name)
{
    return GetOrCreateCachedSet(name, PropertySet::ePropFlag_RunTime);
}

void ReleaseCachePropertySet(const Handle<PropertySet>& hSet)
{
    if (HandleObjectInfo* record = hSet.GetHandleObjectInfo())
    {
        record->SetNonPurgable(false);
        record->mLastTouchedFrame = 0;
    }
}

bool DiscardCachePropertySet(Handle<PropertySet>& hSet)
{
    HandleObjectInfo* record = hSet.GetHandleObjectInfo();
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (!record || !cache)
        return false;
    record->SetNonPurgable(false);
    return cache->ReleaseHandle(hSet);
}

void ClearRuntimePropertySets(bool bReleaseAll)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    HandleObjectInfoTable* table = HandleObjectInfoTable::Get();
    if (!cache || !table)
        return;
    std::vector<Handle<PropertySet>> sets;
    table->ForEach(&CollectRuntimeSet, &sets);
    for (Handle<PropertySet>& handle : sets)
    {
        HandleObjectInfo* record = handle.GetHandleObjectInfo();
        // The table's reference and ours: nobody else holds the set.
        if (record->GetRefCount() == 2)
        {
            record->SetNonPurgable(false);
            HandleBase ours = handle;
            handle.Clear();
            cache->ReleaseHandle(ours);
            continue;
        }
        if (PropertySet* set = handle.GetObject())
        {
            set->ClearKeys(true);
            set->mPropertyFlags.Clear(PropertySet::ePropFlag_DontSaveInSaveGames);
        }
        if (bReleaseAll)
            record->SetNonPurgable(false);
    }
}
