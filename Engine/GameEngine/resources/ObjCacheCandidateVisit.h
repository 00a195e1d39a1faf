#pragma once

// The eviction pools' candidate filter, inline for the table's walk (it runs once per record
// visited, every frame). Included by the pool and by the table's walk only.

#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ObjCacheEvictionPool.h"

// A skipped record that nothing but the table holds, and that is neither loaded nor kept, leaves
// the table with the walk.
inline int32_t ObjCacheEvictionPool::SkipAction(const HandleObjectInfo* r, uint32_t flags)
{
    if ((flags & (HandleObjectInfo::eFlag_Loaded | HandleObjectInfo::eFlag_NonPurgable)) == 0 && r->GetRefCount() == 1)
        return HandleObjectInfoTable::eWalk_EraseContinue;
    return HandleObjectInfoTable::eWalk_Continue;
}

// Counts the visit against the budget and stops the walk when the budget or the ring is used up.
inline int32_t ObjCacheEvictionPool::EndVisit(int32_t action)
{
    mbWalkActed |= action != HandleObjectInfoTable::eWalk_Continue;
    if (--mVisitBudget <= 0 || mCount >= kRingCapacity)
        return action == HandleObjectInfoTable::eWalk_EraseContinue ? HandleObjectInfoTable::eWalk_EraseStop
                                                                    : HandleObjectInfoTable::eWalk_Stop;
    return action;
}

// Most listed records are names whose objects are not loaded (or records already in a ring), told
// apart here before any of the calls the other checks need.
inline int32_t ObjCacheEvictionPool::VisitCandidate(HandleObjectInfo* pRecord)
{
    const uint32_t flags = pRecord->mFlags;
    if ((flags & HandleObjectInfo::eFlag_CacheMarker) != 0 || pRecord->GetObject() == nullptr)
        return EndVisit(SkipAction(pRecord, flags));
    return FilterLoaded(pRecord, flags);
}
