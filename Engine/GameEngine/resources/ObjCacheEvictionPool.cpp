#include "resources/ObjCacheEvictionPool.h"

#include "core/diag/EngineClock.h"
#include "meta/MetaClassDescription.h"
#include "resources/EvictionOrder.h"
#include "resources/HandleObjectInfo.h"
#include "resources/MemoryFigures.h"
#include "resources/ObjCacheCandidateVisit.h"
#include "resources/ObjCacheSettings.h"
#include "resources/RenderServices.h"

#include <algorithm>

namespace
{
bool IsDlgType(const MetaClassDescription* pType)
{
    static const Symbol kDlg("Dlg");
    return pType != nullptr && pType->mHash == kDlg.GetCRC();
}
} // namespace

ObjCacheEvictionPool::ObjCacheEvictionPool(int32_t mode, float pressure) : mPressure(pressure), mMode(mode) {}

ObjCacheEvictionPool::~ObjCacheEvictionPool()
{
    Clear();
}

bool ObjCacheEvictionPool::TakesType(const MetaClassDescription* pType) const
{
    const bool graphics = pType != nullptr && (pType->mFlags & MetaClassDescription::eFlag_RenderResource) != 0;
    if (graphics)
        return mMode == eMode_Graphics || mMode == eMode_MainOnly;
    return mMode == eMode_MainBesideGraphics || mMode == eMode_MainOnly;
}

bool ObjCacheEvictionPool::IsMemoryShort() const
{
    if (mMode == eMode_Graphics)
        return GetVramFreeBytes() < FractionOfBytes(GetVramBudgetBytes(), mPressure);
    return GetHeapFreeBytes(-1) < FractionOfBytes(GetHeapBudgetBytes(-1), mPressure);
}

void ObjCacheEvictionPool::Release(HandleObjectInfo* pRecord)
{
    pRecord->mFlags &= ~static_cast<uint32_t>(HandleObjectInfo::eFlag_CacheMarker);
    pRecord->ReleaseReference();
}

bool ObjCacheEvictionPool::Append(HandleObjectInfo* pRecord)
{
    if (mCount >= kRingCapacity)
        return false;
    pRecord->AddReference();
    pRecord->mFlags |= HandleObjectInfo::eFlag_CacheMarker;
    *Slot(mCount) = pRecord;
    ++mCount;
    return true;
}

HandleObjectInfo* ObjCacheEvictionPool::PopHead()
{
    if (mCount == 0)
        return nullptr;
    HandleObjectInfo* record = *Slot(0);
    *Slot(0) = nullptr;
    mHead = (mHead + 1) & (kRingCapacity - 1);
    --mCount;
    return record;
}

HandleObjectInfo* ObjCacheEvictionPool::PopTail()
{
    if (mCount == 0)
        return nullptr;
    HandleObjectInfo* record = *Slot(mCount - 1);
    *Slot(mCount - 1) = nullptr;
    --mCount;
    return record;
}

void ObjCacheEvictionPool::Clear()
{
    while (HandleObjectInfo* record = PopHead())
        Release(record);
    mHead = 0;
}

void ObjCacheEvictionPool::Step(const IncrementalEvictionSettings& settings)
{
    if (mCount >= kDropThreshold)
        DropNewest(settings.mDropCount);
    if (mCount < kDropThreshold)
        Walk(settings.mVisitCount);
    StridedSort();
    WindowSort();
    EvictHeads(IsMemoryShort(), settings.mPoolTimeBudget);
}

void ObjCacheEvictionPool::DropNewest(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        HandleObjectInfo* record = PopTail();
        if (record == nullptr)
            break;
        Release(record);
    }
}

// A record with an object, not yet in a ring: the remaining checks, out of line so that the
// common visit (ObjCacheCandidateVisit.h) stays a few instructions without saving registers.
[[gnu::noinline]] int32_t ObjCacheEvictionPool::FilterLoaded(HandleObjectInfo* r, uint32_t flags)
{
    const bool skip =
        (!mbForced && (flags & HandleObjectInfo::eFlag_EmbeddedRegistered) != 0 && !IsDlgType(r->GetType())) ||
        !r->IsEvictable() || (r->GetAge() <= kAgeThreshold && !r->IsPreloadBatchStale()) || !TakesType(r->GetType());
    int32_t action = HandleObjectInfoTable::eWalk_Continue;
    if (skip)
    {
        action = SkipAction(r, flags);
        if (!IsHeldUntilChange(r, flags))
            mbWalkActed = true;
    }
    else
    {
        Append(r);
        mbWalkActed = true;
    }
    return EndVisit(action);
}

// Each of these reasons alone makes FilterLoaded skip the record, and none ends without a cleared
// flag, a lock or reference given back, or a change of the forced pass or the pool's mode (all of
// which a quiet walk's repeat checks).
bool ObjCacheEvictionPool::IsHeldUntilChange(const HandleObjectInfo* r, uint32_t flags) const
{
    constexpr uint32_t kHeld =
        HandleObjectInfo::eFlag_Loading | HandleObjectInfo::eFlag_ExternalObject | HandleObjectInfo::eFlag_NonPurgable;
    return (flags & kHeld) != 0 || r->GetLockCount() > 0 ||
           (!mbForced && (flags & HandleObjectInfo::eFlag_EmbeddedRegistered) != 0 && !IsDlgType(r->GetType())) ||
           !TakesType(r->GetType());
}

void ObjCacheEvictionPool::Walk(int32_t visitCount)
{
    mbWalkSkipped = false;
    HandleObjectInfoTable* table = HandleObjectInfoTable::Get();
    if (table == nullptr)
        return;
    // Read before the walk, so that anything that happens while it runs makes the next one run.
    const uint64_t changes = HandleObjectInfo::GetChangeCount();
    const uint64_t releases = HandleObjectInfo::GetReleaseCount();
    const bool fromStart = mCursorShard == 0 && mCursorName == 0 && !mbForced;
    if (fromStart && mbQuietWalkValid && mQuietWalk.mpTable == table && mQuietWalk.mChangeCount == changes &&
        mQuietWalk.mReleaseCount == releases && mQuietWalk.mVisitCount == visitCount && mQuietWalk.mMode == mMode)
    {
        mVisitBudget = mQuietWalk.mBudgetLeft;
        mbWalkSkipped = true;
        return;
    }
    mbQuietWalkValid = false;
    mbWalkActed = false;
    mVisitBudget = visitCount;
    HandleObjectInfoTable::Cursor cursor;
    cursor.mShard = mCursorShard;
    cursor.mCrc = mCursorName;
    if (table->ForEachFromForEviction(cursor, *this))
    {
        mCursorShard = 0;
        mCursorName = 0;
        if (fromStart && !mbWalkActed)
        {
            mQuietWalk = QuietWalk{table, changes, releases, visitCount, mMode, mVisitBudget};
            mbQuietWalkValid = true;
        }
        return;
    }
    mCursorShard = cursor.mShard;
    mCursorName = cursor.mCrc;
}

void ObjCacheEvictionPool::StridedSort()
{
    const int64_t count = mCount;
    const int64_t s = mStrideStart % kSortStride;
    mStrideStart = s;
    const int64_t e = count - ((count - s) % kSortStride);
    if (s < e && e < count)
    {
        HandleObjectInfo** slots[kRingCapacity / kSortStride];
        int32_t n = 0;
        for (int64_t i = s; i < e; i += kSortStride)
            slots[n++] = Slot(i);
        SortForEviction(slots, n, EvictionMoment::Now());
    }
    mStrideStart = (s + 1) % kSortStride;
}

void ObjCacheEvictionPool::WindowSort()
{
    const int64_t count = mCount;
    const int64_t lo = std::min(count, mWindowStart);
    const int64_t hi = std::min(count, mWindowStart + kSortStride);
    if (lo < hi)
    {
        HandleObjectInfo** slots[kSortStride];
        int32_t n = 0;
        for (int64_t i = lo; i < hi; ++i)
            slots[n++] = Slot(i);
        SortForEviction(slots, n, EvictionMoment::Now());
        mWindowStart += kSortStride / 2;
    }
    else
    {
        mWindowStart = 0;
    }
}

int32_t ObjCacheEvictionPool::EvictHeads(bool memoryShort, float timeBudget)
{
    int32_t taken = 0;
    const uint64_t start = GetPerformanceCounter();
    while (mCount > 0 && ElapsedSecondsSince(start) < timeBudget)
    {
        HandleObjectInfo* head = At(0);
        const bool take = (memoryShort && head->GetAge() > kAgeThreshold) || head->IsPreloadBatchStale();
        if (!take)
            break;
        PopHead();
        head->Unload();
        Release(head);
        ++taken;
        mStrideStart = mStrideStart > 0 ? mStrideStart - 1 : kRingCapacity - 1;
        if (mWindowStart > 0)
            --mWindowStart;
    }
    return taken;
}
