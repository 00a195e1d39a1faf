#include "resources/MemoryReclaim.h"

#include "core/diag/Diagnostics.h"
#include "core/diag/EngineClock.h"
#include "core/diag/FrameStats.h"
#include "core/thread/FrameTimer.h"
#include "resources/MemoryFigures.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ObjCacheSettings.h"
#include "resources/ScriptCollectorHook.h"

#include <algorithm>

namespace
{
int32_t gDepth = 0;
bool gTimesSet = false;
uint64_t gLastMainReclaim = 0;
uint64_t gLastGraphicsReclaim = 0;

// Leaves the depth counter on every path.
struct DepthGuard
{
    DepthGuard() { ++gDepth; }
    ~DepthGuard() { --gDepth; }
};

uint64_t Scaled(uint64_t bytes, float factor, float fraction)
{
    return FractionOfBytes(bytes, factor * fraction);
}

// Whether a reclaim may run again: pushed by a warning or extra pressure, or the least time since
// the last one gone. Asked only once memory is short, so that a frame with room reads no clock.
bool IsReclaimDue(uint64_t lastReclaim, bool pushed)
{
    return pushed || ElapsedSecondsSince(lastReclaim) > MemoryReclaim::kMinSecondsBetweenReclaims;
}

// A pool's target: the scaled fraction of its size, and with a warning this frame at least its
// (raised) threshold. Worked out only once memory is short, so that a frame with room scales no more.
struct ReclaimTarget
{
    uint64_t size;
    float factor;
    float fraction;
    bool atLeastThreshold;

    uint64_t For(uint64_t threshold) const
    {
        const uint64_t target = Scaled(size, factor, fraction);
        return atLeastThreshold ? std::max(target, threshold) : target;
    }
};

void ReclaimMain(ObjCacheMgr& cache, bool pushed, bool urgent, uint64_t threshold, const ReclaimTarget& targetOf,
                 int32_t warnings, int32_t pressure)
{
    uint64_t freeBytes = GetHeapFreeBytes(-1);
    if (freeBytes >= threshold)
        return;
    const uint64_t target = targetOf.For(threshold);
    const bool due = IsReclaimDue(gLastMainReclaim, pushed);
    if (due)
    {
        cache.ForceMainPoolPass(MemoryReclaim::kForcedPassFraction, target);
        freeBytes = GetHeapFreeBytes(-1);
    }
    if (freeBytes >= threshold || !due)
        return;
    RunScriptGarbageCollect(1);
    EngineLog(LogLevel::Report, "Cache", "Received %d low memory warnings this frame, current memory pressure is %d\n",
              warnings, pressure);
    for (int32_t round = 0; freeBytes < target && round < MemoryReclaim::kMaxRounds; ++round)
    {
        const uint64_t allocated = GetHeapAllocatedBytes(-1);
        const uint64_t allowed = std::max(allocated, target) - target;
        if (cache.EnsureFreeMemory(allowed, -1, urgent))
            break;
        if (GetHeapAllocatedBytes(-1) == allocated)
            break;
        freeBytes = GetHeapFreeBytes(-1);
    }
    gLastMainReclaim = GetPerformanceCounter();
}

void ReclaimGraphics(ObjCacheMgr& cache, bool pushed, bool urgent, uint64_t threshold, const ReclaimTarget& targetOf)
{
    if (GetVramBudgetBytes() == 0)
        return;
    uint64_t freeBytes = GetVramFreeBytes();
    if (freeBytes >= threshold)
        return;
    const uint64_t target = targetOf.For(threshold);
    const bool due = IsReclaimDue(gLastGraphicsReclaim, pushed);
    if (due && cache.GetGraphicsPool() != nullptr)
    {
        cache.ForceGraphicsPoolPass(MemoryReclaim::kForcedPassFraction, target);
        freeBytes = GetVramFreeBytes();
    }
    if (freeBytes >= threshold || !due)
        return;
    for (int32_t round = 0; freeBytes < target && round < MemoryReclaim::kMaxRounds; ++round)
    {
        const uint64_t inUse = GetVramAllocatedBytes();
        const uint64_t keep = std::max(inUse, target) - target;
        if (GetVramBudgetBytes() == 0 || inUse <= keep)
            break;
        if (cache.ReclaimVram(inUse - keep, urgent))
            break;
        if (GetVramAllocatedBytes() == inUse)
            break;
        freeBytes = GetVramFreeBytes();
    }
    gLastGraphicsReclaim = GetPerformanceCounter();
}
} // namespace

void MemoryReclaim::Reset()
{
    gTimesSet = false;
    gLastMainReclaim = 0;
    gLastGraphicsReclaim = 0;
}

void HandleLowMemory(int32_t extraPressure)
{
    if (gDepth > 0)
        return;
    DepthGuard depth;
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr)
        return;
    if (!gTimesSet)
    {
        gTimesSet = true;
        gLastMainReclaim = gLastGraphicsReclaim = GetPerformanceCounter();
    }

    const int32_t frame = FrameTimer::GetFrameNumber();
    const int32_t warnings = FrameStats::GetLowMemoryWarnings();
    const int32_t pressure = FrameStats::GetMemoryPressure() + extraPressure;
    const bool urgent = warnings > 1 && pressure > 10;
    const float factor = static_cast<float>(pressure + 1);

    const ReclaimSettings& settings = GetReclaimSettings();
    const uint64_t heapSize = GetHeapBudgetBytes(-1);
    const uint64_t vramBudget = GetVramBudgetBytes();
    uint64_t mainThreshold = Scaled(heapSize, factor, settings.mMainThreshold);
    // Without video memory to watch, the graphics pass ends before its threshold is asked.
    uint64_t graphicsThreshold = vramBudget != 0 ? Scaled(vramBudget, factor, settings.mGraphicsThreshold) : 0;

    const bool pushed = warnings != 0 || extraPressure != 0;

    // A warning this frame raises each threshold to what is free now plus a tenth, and each target
    // to at least its threshold.
    bool raisedMain = false;
    bool raisedGraphics = false;
    if (warnings != 0 && frame != cache->mLastWarningFrame)
    {
        mainThreshold = std::max(mainThreshold, GetHeapFreeBytes(-1) + FractionOfBytes(heapSize, 0.1f));
        raisedMain = true;
        if (vramBudget != 0)
        {
            graphicsThreshold = std::max(graphicsThreshold, GetVramFreeBytes() + FractionOfBytes(vramBudget, 0.1f));
            raisedGraphics = true;
        }
        cache->mLastWarningFrame = frame;
    }

    ReclaimMain(*cache, pushed, urgent, mainThreshold, {heapSize, factor, settings.mMainTarget, raisedMain}, warnings,
                pressure);
    ReclaimGraphics(*cache, pushed, urgent, graphicsThreshold,
                    {vramBudget, factor, settings.mGraphicsTarget, raisedGraphics});
}
