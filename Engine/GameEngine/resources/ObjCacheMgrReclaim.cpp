// The object cache's reactions to memory running out: full evictions of the main heap and of
// graphics memory for a requested number of bytes, and the forced pool passes.

#include "resources/ObjCacheMgr.h"

#include "core/diag/EngineClock.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/ObjectPool.h"
#include "core/thread/ThreadContext.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/MemoryFigures.h"
#include "resources/ObjCacheSettings.h"
#include "resources/RenderServices.h"
#include "resources/ScriptCollectorHook.h"
#include "streams/CachePageAllocator.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr double kForcedPassSeconds = 0.05;
constexpr int32_t kStepsPerMeasure = 10;
constexpr int32_t kRecentFrames = 1;

bool IsGraphicsType(const MetaClassDescription* pType)
{
    return pType != nullptr && (pType->mFlags & MetaClassDescription::eFlag_RenderResource) != 0;
}

bool IsSceneType(const MetaClassDescription* pType)
{
    static const Symbol kScene("Scene");
    return pType != nullptr && pType->mHash == kScene.GetCRC();
}

// One candidate of a full eviction; the entry holds a reference so the record outlives the walk.
struct EvictEntry
{
    HandleObjectInfo* mpRecord;
    int32_t mLastTouched;
    uint64_t mSize;
};

// Older entries (touched more than a frame ago, no embedded resources) and recent ones.
struct EvictLists
{
    std::vector<EvictEntry> mOlder;
    std::vector<EvictEntry> mRecent;
    size_t mCapacity = 0;
    bool mbGraphicsOnly = false;
    bool mbCountGraphicsInMain = false;

    bool Reserve(size_t capacity)
    {
        mCapacity = capacity;
        try
        {
            mOlder.reserve(capacity);
            mRecent.reserve(capacity);
        }
        catch (const std::exception&)
        {
            return false;
        }
        return true;
    }

    static int32_t Collect(HandleObjectInfo* pRecord, void* pUserData)
    {
        auto* lists = static_cast<EvictLists*>(pUserData);
        if (lists->mOlder.size() >= lists->mCapacity || lists->mRecent.size() >= lists->mCapacity)
            return HandleObjectInfoTable::eWalk_Stop;
        MetaClassDescription* type = pRecord->GetType();
        if (!pRecord->IsEvictable() || (lists->mbGraphicsOnly && !IsGraphicsType(type)))
            return HandleObjectInfoTable::eWalk_Continue;
        EvictEntry entry{pRecord, pRecord->mLastTouchedFrame, 0};
        if (lists->mbGraphicsOnly)
            entry.mSize = static_cast<uint64_t>(MetaGetMemorySize(pRecord->GetObject(), type));
        else
        {
            entry.mSize = static_cast<uint64_t>(pRecord->GetSizeKB()) * 1024;
            if (lists->mbCountGraphicsInMain && IsGraphicsType(type))
                entry.mSize += static_cast<uint64_t>(MetaGetMemorySize(pRecord->GetObject(), type));
        }
        const bool recent =
            pRecord->GetAge() <= kRecentFrames || (pRecord->mFlags & HandleObjectInfo::eFlag_EmbeddedRegistered) != 0;
        pRecord->AddReference();
        (recent ? lists->mRecent : lists->mOlder).push_back(entry);
        if (lists->mOlder.size() >= lists->mCapacity || lists->mRecent.size() >= lists->mCapacity)
            return HandleObjectInfoTable::eWalk_Stop;
        return HandleObjectInfoTable::eWalk_Continue;
    }

    ~EvictLists()
    {
        for (const EvictEntry& entry : mOlder)
            entry.mpRecord->ReleaseReference();
        for (const EvictEntry& entry : mRecent)
            entry.mpRecord->ReleaseReference();
    }
};

// The most recently touched first; equal frames, the smaller first.
void SortForFullEviction(std::vector<EvictEntry>& entries)
{
    std::sort(entries.begin(), entries.end(), [](const EvictEntry& a, const EvictEntry& b) {
        if (a.mLastTouched != b.mLastTouched)
            return a.mLastTouched > b.mLastTouched;
        if (a.mSize != b.mSize)
            return a.mSize < b.mSize;
        return a.mpRecord < b.mpRecord;
    });
}

// Unloads in order until done() says the target is reached; answers whether it was.
template <class Done>
bool UnloadInOrder(std::vector<EvictEntry>& entries, bool skipScenes, Done done)
{
    SortForFullEviction(entries);
    for (const EvictEntry& entry : entries)
    {
        if (skipScenes && IsSceneType(entry.mpRecord->GetType()))
            continue;
        entry.mpRecord->Unload();
        if (done())
            return true;
    }
    return done();
}

int32_t RemoveObjectlessRecord(HandleObjectInfo* pRecord, void*)
{
    return pRecord->GetObject() == nullptr && pRecord->GetRefCount() == 1 ? HandleObjectInfoTable::eWalk_EraseContinue
                                                                          : HandleObjectInfoTable::eWalk_Continue;
}

uint64_t MainFree()
{
    return GetHeapFreeBytes(-1);
}

// Pauses job priority class 1 for a scope.
class JobClassPause
{
public:
    JobClassPause() : mpScheduler(JobScheduler::Get())
    {
        if (mpScheduler != nullptr)
            mpScheduler->PausePriority(1);
    }
    ~JobClassPause()
    {
        if (mpScheduler != nullptr)
            mpScheduler->ResumePriority(1);
    }
    JobClassPause(const JobClassPause&) = delete;
    JobClassPause& operator=(const JobClassPause&) = delete;

private:
    JobScheduler* mpScheduler;
};
} // namespace

bool ObjCacheMgr::EnsureFreeMemory(uint64_t allowedAllocated, int32_t category, bool allowRecent)
{
    const uint64_t allocated = GetHeapAllocatedBytes(category);
    if (allocated > allowedAllocated)
        return Evict(allocated - allowedAllocated, category, allowRecent);
    return true;
}

bool ObjCacheMgr::EnsureFreeVram(uint64_t allowedInUse, bool allowRecent)
{
    const uint64_t inUse = GetVramAllocatedBytes();
    if (GetVramBudgetBytes() != 0 && inUse > allowedInUse)
        return ReclaimVram(inUse - allowedInUse, allowRecent);
    return true;
}

bool ObjCacheMgr::Evict(uint64_t bytes, int32_t category, bool allowRecent)
{
    JobClassPause pause;
    const uint64_t before = GetHeapAllocatedBytes(category);
    ObjectPool::TrimAll();
    CachePageAllocator::Trim(bytes);
    const bool noGraphicsBudget = GetVramBudgetBytes() == 0;
    if (noGraphicsBudget)
        RenderServices::TrimDynamicDrawData(bytes);
    const uint64_t target = before - std::min(GetHeapAllocatedBytes(category), bytes);
    // Reaching the target exactly is success.
    auto done = [category, target] { return GetHeapAllocatedBytes(category) <= target; };

    HandleObjectInfoTable* table = HandleObjectInfoTable::Get();
    if (table != nullptr)
    {
        EvictLists lists;
        lists.mbCountGraphicsInMain = noGraphicsBudget;
        if (lists.Reserve(static_cast<size_t>(std::max(table->GetCount(), 0))))
        {
            table->ForEach(&EvictLists::Collect, &lists);
            if (!UnloadInOrder(lists.mOlder, true, done) && allowRecent)
                UnloadInOrder(lists.mRecent, true, done);
        }
    }
    if (table != nullptr)
        table->ForEach(&RemoveObjectlessRecord, nullptr);
    return done();
}

bool ObjCacheMgr::ReclaimVram(uint64_t bytes, bool allowRecent)
{
    const uint64_t before = GetVramAllocatedBytes();
    RenderServices::TrimDynamicDrawData(bytes);
    const uint64_t target = std::max(before, bytes) - bytes;
    auto done = [target] { return GetVramBudgetBytes() == 0 || GetVramAllocatedBytes() <= target; };

    HandleObjectInfoTable* table = HandleObjectInfoTable::Get();
    if (table != nullptr)
    {
        EvictLists lists;
        lists.mbGraphicsOnly = true;
        if (lists.Reserve(static_cast<size_t>(std::max(table->GetCount(), 0))))
        {
            table->ForEach(&EvictLists::Collect, &lists);
            if (!UnloadInOrder(lists.mOlder, false, done) && allowRecent)
                UnloadInOrder(lists.mRecent, false, done);
        }
    }
    return GetVramAllocatedBytes() <= target;
}

bool ObjCacheMgr::ForcePoolPass(EvictionPool& pool, float fraction, uint64_t wantedFree, uint64_t (*freeBytes)())
{
    const uint64_t start = GetPerformanceCounter();
    const float savedPressure = pool.mPressure;
    pool.mPressure = fraction;
    pool.mbForced = true;
    uint64_t available = freeBytes();
    for (int32_t steps = 1; available < wantedFree && ElapsedSecondsSince(start) < kForcedPassSeconds; ++steps)
    {
        UpdatePool(pool);
        if (steps % kStepsPerMeasure == 0)
            available = freeBytes();
    }
    pool.mPressure = savedPressure;
    pool.mbForced = false;
    return wantedFree < freeBytes();
}

bool ObjCacheMgr::ForceMainPoolPass(float fraction, uint64_t wantedFree)
{
    if (!IsMainThread())
        return false;
    RunScriptGarbageCollect(1);
    if (MainFree() < wantedFree)
    {
        JobClassPause pause;
        ObjectPool::TrimAll();
        CachePageAllocator::Trim(wantedFree);
    }
    return ForcePoolPass(mMainPool, fraction, wantedFree, &MainFree);
}

bool ObjCacheMgr::ForceGraphicsPoolPass(float fraction, uint64_t wantedFree)
{
    if (!IsMainThread() || mGraphicsPool == nullptr)
        return false;
    return ForcePoolPass(*mGraphicsPool, fraction, wantedFree, &GetVramFreeBytes);
}

bool ObjCacheMgr::ReduceMemory(uint64_t bytes)
{
    if (!IsMainThread())
        return false;
    const uint64_t allocated = GetHeapAllocatedBytes(-1);
    const uint64_t wanted = allocated > bytes ? allocated - bytes : 0;
    if (!ForceMainPoolPass(0.5f, wanted))
        Evict(bytes, -1, true);
    return true;
}
