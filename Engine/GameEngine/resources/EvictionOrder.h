#pragma once

// The order in which an eviction pool unloads its candidates (the head goes first):
//   1. a record whose preload batch is stale;
//   2. a record needed soon (a load deadline less than 4 s away on its request's clock, past ones
//      included), the nearest first;
//   3. an idle record (not requested for the future, untouched for 120 frames or more), the
//      smaller age first; then one requested for later than 0.5 s from now, the latest request
//      first; then the other records, the smaller age first.
// Pairs the rules leave undecided (an idle record beside a recently touched one, equal keys) are
// ordered by the group order above and then by address, so that the order is a strict weak
// ordering and the standard sorts may use it.

#include <cstdint>

class HandleObjectInfo;

struct EvictionKey
{
    int32_t mStaleRank = 0;  // 0 stale, 1 not
    int32_t mSoonRank = 0;   // 0 needed soon, 1 not
    float mTimeToUse = 0.0f; // seconds until the deadline (soon records only)
    int32_t mGroup = 0;      // 0 idle, 1 future, 2 other (records not needed soon)
    int64_t mAge = 0;        // idle and other records
    float mLoadTime = 0.0f;  // future records
    uintptr_t mAddress = 0;
};

// The frame, game time and preload batch the keys of one sort are taken against.
struct EvictionMoment
{
    int32_t mFrame = 0;
    float mGameTime = 0.0f;

    static EvictionMoment Now();
};

EvictionKey MakeEvictionKey(const HandleObjectInfo* pRecord, const EvictionMoment& moment);
bool EvictionKeyLess(const EvictionKey& a, const EvictionKey& b);
// Whether a goes before b now.
bool EvictsBefore(const HandleObjectInfo* a, const HandleObjectInfo* b);

// Sorts the records that the slots point at (at most 64 slots), writing them back in order.
void SortForEviction(HandleObjectInfo** const* ppSlots, int32_t count, const EvictionMoment& moment);
