#pragma once

// One eviction pool of the object cache: a ring of at most 4096 candidate records whose memory
// lives in one place (the main heap or graphics memory). Each frame the pool walks a slice of the
// handle object table for candidates, keeps its ring roughly in eviction order (one 64th of it by
// a strided sort, 64 entries by a sliding window) and unloads from the head within a time budget
// while memory is short or the head's preload batch has gone stale.
//
// Every record in the ring carries the in-ring flag and one reference held by the ring, so a
// handle released on another thread cannot free it. Main thread only.
//
// A walk over the whole table from its start that changed nothing, and passed over every record
// for a reason only a change or a release can end (no object, held, locked, embedded, another
// pool's kind), is remembered with the table's change and release counts read before it began;
// while neither count has moved, the next walk would visit the same records and decide the same,
// so it is not run (an idle game's frames walk nothing).

#include "resources/HandleObjectInfoTable.h"

#include <cstdint>

class HandleObjectInfo;
class MetaClassDescription;
struct IncrementalEvictionSettings;

class ObjCacheEvictionPool
{
public:
    static constexpr int32_t kRingCapacity = 4096;
    static constexpr int32_t kDropThreshold = 3584;
    static constexpr int32_t kAgeThreshold = 30;
    static constexpr int32_t kSortStride = 64;

    enum : int32_t
    {
        eMode_MainBesideGraphics = 0, // main heap while a graphics pool exists
        eMode_Graphics = 1,           // graphics memory
        eMode_MainOnly = 2,           // main heap with graphics memory counted into it
    };

    explicit ObjCacheEvictionPool(int32_t mode, float pressure = 0.15f);
    ~ObjCacheEvictionPool();
    ObjCacheEvictionPool(const ObjCacheEvictionPool&) = delete;
    ObjCacheEvictionPool& operator=(const ObjCacheEvictionPool&) = delete;

    // The frame's step: drop, walk, strided sort, window sort, memory test, evict.
    void Step(const IncrementalEvictionSettings& settings);

    // Releases every entry (flag cleared, the ring's reference dropped) and empties the ring.
    void Clear();

    int32_t GetCount() const { return mCount; }
    // The record at ring position i (0 is the head).
    HandleObjectInfo* At(int32_t i) const { return mRing[(mHead + i) & (kRingCapacity - 1)]; }
    // Whether this pool takes records of the type (a graphics resource type goes to modes 1 and 2).
    bool TakesType(const MetaClassDescription* pType) const;
    // Whether memory of this pool's kind is short by its pressure.
    bool IsMemoryShort() const;

    // The steps, in the order Step runs them (public for the forced passes and tests).
    void DropNewest(int32_t count);
    void Walk(int32_t visitCount);
    void StridedSort();
    void WindowSort();
    // Whether the last walk was skipped as a repeat of a quiet walk (see the top).
    bool WasWalkSkipped() const { return mbWalkSkipped; }
    // Unloads heads while allowed, within the budget (seconds); answers how many were taken.
    int32_t EvictHeads(bool memoryShort, float timeBudget);
    // The walk's candidate filter for one record: the table walk's action for it (inline in
    // resources/ObjCacheCandidateVisit.h).
    int32_t VisitCandidate(HandleObjectInfo* pRecord);

    int32_t mCursorShard = 0;
    uint64_t mCursorName = 0;
    int64_t mStrideStart = 0;
    int64_t mWindowStart = 0;
    int64_t mVisitBudget = 0;
    float mPressure;
    int32_t mMode;
    bool mbForced = false;

private:
    int32_t FilterLoaded(HandleObjectInfo* pRecord, uint32_t flags);
    static int32_t SkipAction(const HandleObjectInfo* pRecord, uint32_t flags);
    int32_t EndVisit(int32_t action);
    bool Append(HandleObjectInfo* pRecord);
    HandleObjectInfo* PopHead();
    HandleObjectInfo* PopTail();
    static void Release(HandleObjectInfo* pRecord);
    HandleObjectInfo** Slot(int64_t i) { return &mRing[(mHead + i) & (kRingCapacity - 1)]; }
    // Whether a skipped record was passed over for a reason that lasts until the change or the
    // release count moves.
    bool IsHeldUntilChange(const HandleObjectInfo* pRecord, uint32_t flags) const;

    // What a quiet walk read before it began and left behind.
    struct QuietWalk
    {
        const HandleObjectInfoTable* mpTable = nullptr;
        uint64_t mChangeCount = 0;
        uint64_t mReleaseCount = 0;
        int32_t mVisitCount = 0;
        int32_t mMode = 0;
        int64_t mBudgetLeft = 0;
    };
    QuietWalk mQuietWalk;
    bool mbQuietWalkValid = false;
    bool mbWalkSkipped = false;
    // Set during a walk by any visit that erased, appended, or passed over a record only for now
    // (drawn this render frame, touched lately): such a walk is not quiet.
    bool mbWalkActed = false;

    int32_t mHead = 0;
    int32_t mCount = 0;
    // Only the mCount slots from mHead on are ever read: the rest is left unwritten, so the ring's
    // 32 KiB are touched only as far as records are queued (and it comes last, apart from the
    // fields every call reads).
    HandleObjectInfo* mRing[kRingCapacity];
};
