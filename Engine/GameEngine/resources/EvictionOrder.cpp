#include "resources/EvictionOrder.h"

#include "core/thread/ClockRegistry.h"
#include "core/thread/FrameTimer.h"
#include "resources/HandleObjectInfo.h"

#include <algorithm>

namespace
{
constexpr float kSoonSeconds = 4.0f;
constexpr float kFutureSeconds = 0.5f;
constexpr uint32_t kIdleFrames = 120;

bool TimeToUse(const HandleObjectInfo* pRecord, float* pSeconds)
{
    if (pRecord->mLoadDeadline == 0.0f)
        return false;
    float clock = 0.0f;
    if (!ClockRegistry::Read(pRecord->mRequestIndex, &clock))
        return false;
    *pSeconds = pRecord->mLoadDeadline - clock;
    return true;
}
} // namespace

EvictionMoment EvictionMoment::Now()
{
    EvictionMoment moment;
    moment.mFrame = FrameTimer::GetFrameNumber();
    moment.mGameTime = FrameTimer::GetGameClock();
    return moment;
}

EvictionKey MakeEvictionKey(const HandleObjectInfo* pRecord, const EvictionMoment& moment)
{
    EvictionKey key;
    key.mAddress = reinterpret_cast<uintptr_t>(pRecord);
    key.mStaleRank = pRecord->IsPreloadBatchStale() ? 0 : 1;
    float timeToUse = 0.0f;
    if (TimeToUse(pRecord, &timeToUse) && timeToUse < kSoonSeconds)
    {
        key.mSoonRank = 0;
        key.mTimeToUse = timeToUse;
        return key;
    }
    key.mSoonRank = 1;
    const int32_t age =
        static_cast<int32_t>(static_cast<uint32_t>(moment.mFrame) - static_cast<uint32_t>(pRecord->mLastTouchedFrame));
    const bool future =
        pRecord->mRequestedLoadTime != 0.0f && pRecord->mRequestedLoadTime > moment.mGameTime + kFutureSeconds;
    if (!future && static_cast<uint32_t>(age) >= kIdleFrames)
    {
        key.mGroup = 0;
        key.mAge = age;
    }
    else if (future)
    {
        key.mGroup = 1;
        key.mLoadTime = pRecord->mRequestedLoadTime;
    }
    else
    {
        key.mGroup = 2;
        key.mAge = age;
    }
    return key;
}

bool EvictionKeyLess(const EvictionKey& a, const EvictionKey& b)
{
    if (a.mStaleRank != b.mStaleRank)
        return a.mStaleRank < b.mStaleRank;
    if (a.mSoonRank != b.mSoonRank)
        return a.mSoonRank < b.mSoonRank;
    if (a.mSoonRank == 0)
    {
        if (a.mTimeToUse != b.mTimeToUse)
            return a.mTimeToUse < b.mTimeToUse;
        return a.mAddress < b.mAddress;
    }
    if (a.mGroup != b.mGroup)
        return a.mGroup < b.mGroup;
    if (a.mGroup == 1)
    {
        if (a.mLoadTime != b.mLoadTime)
            return a.mLoadTime > b.mLoadTime; // the latest request goes first
    }
    else if (a.mAge != b.mAge)
    {
        return a.mAge < b.mAge;
    }
    return a.mAddress < b.mAddress;
}

bool EvictsBefore(const HandleObjectInfo* a, const HandleObjectInfo* b)
{
    const EvictionMoment moment = EvictionMoment::Now();
    return EvictionKeyLess(MakeEvictionKey(a, moment), MakeEvictionKey(b, moment));
}

void SortForEviction(HandleObjectInfo** const* ppSlots, int32_t count, const EvictionMoment& moment)
{
    struct Entry
    {
        EvictionKey mKey;
        HandleObjectInfo* mpRecord;
    };
    constexpr int32_t kMaxEntries = 64;
    Entry entries[kMaxEntries];
    const int32_t n = std::min(count, kMaxEntries);
    for (int32_t i = 0; i < n; ++i)
    {
        entries[i].mpRecord = *ppSlots[i];
        entries[i].mKey = MakeEvictionKey(entries[i].mpRecord, moment);
    }
    std::sort(entries, entries + n, [](const Entry& a, const Entry& b) { return EvictionKeyLess(a.mKey, b.mKey); });
    for (int32_t i = 0; i < n; ++i)
        *ppSlots[i] = entries[i].mpRecord;
}
