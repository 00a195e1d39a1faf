#include "scene/KnownRuntimeSet.h"

#include "resources/HandleObjectInfo.h"
#include "scene/RuntimePropertySets.h"

HandleObjectInfo* KnownRuntimeSet::CurrentRecord() const
{
    if (mpRecord == nullptr || mChangeCount != HandleObjectInfo::GetChangeCount())
        return nullptr;
    constexpr uint32_t kCurrent =
        HandleObjectInfo::eFlag_InTable | HandleObjectInfo::eFlag_Loaded | HandleObjectInfo::eFlag_NonPurgable;
    if ((mpRecord->mFlags & kCurrent) != kCurrent || mpRecord->GetObject() == nullptr)
        return nullptr;
    return mpRecord;
}

Handle<PropertySet> KnownRuntimeSet::GetHandle()
{
    if (HandleObjectInfo* record = CurrentRecord())
        return Handle<PropertySet>(record);
    Handle<PropertySet> found = GetOrCreateCachePropertySet(mName);
    HandleObjectInfo* record = found.GetHandleObjectInfo();
    const bool listed = record != nullptr && (record->mFlags & HandleObjectInfo::eFlag_InTable) != 0;
    // The count is read after the lookup, which may have made or reloaded the set.
    mpRecord = listed ? record : nullptr;
    mChangeCount = listed ? HandleObjectInfo::GetChangeCount() : 0;
    return found;
}

PropertySet* KnownRuntimeSet::GetObject()
{
    // No handle is made and dropped: the set's record keeps its reference count as it is.
    if (HandleObjectInfo* record = CurrentRecord())
        return static_cast<PropertySet*>(record->GetHandleObjectPointer());
    return GetHandle().GetObject();
}
