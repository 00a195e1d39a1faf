// The environment-light shadow cache's slot allocation: 16 slices of 1024 texels filled with small
// slots, then 10,000 requests of 400 lights' slots at levels 0, 1 and 2 (a new frame every 40
// requests), so that most requests evict the least recently used slots of earlier frames. Beside it
// a hand slot allocator over plain arrays with the same rule: the first free block of cells in slice
// order, rows outer; when none, slots from the least-recent end not used this frame, between c^2
// and 2 c^2 cells, then again. Both end with every slot in the same place (checked once).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchRandom.h"
#include "BenchScale.h"
#include "core/memory/LinearHeap.h"
#include "render/RenderFrameTargets.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/light/EnvLightShadowCaches.h"

namespace shadowcachebench
{
constexpr int32_t kSlices = 16;
constexpr int32_t kSliceSize = 1024;
constexpr int32_t kLights = 400;
constexpr int32_t kRequestsPerFrame = 40;

struct Request
{
    int32_t mSlot;
    int32_t mLevel;
};

const std::vector<Request>& Requests()
{
    static const std::vector<Request> sRequests = [] {
        std::vector<Request> requests(BenchSize(10000));
        BenchRandom random;
        for (Request& r : requests)
        {
            r.mSlot = static_cast<int32_t>(random.Next(0.0f, static_cast<float>(kLights)));
            const float pick = random.Next(0.0f, 1.0f);
            r.mLevel = pick < 0.6f ? 2 : pick < 0.9f ? 1 : 0;
        }
        return requests;
    }();
    return sRequests;
}

EnvLightShadowCacheSettings Settings()
{
    EnvLightShadowCacheSettings settings;
    settings.mFormat = 20;
    settings.mSliceSize = kSliceSize;
    settings.mSliceCount = kSlices;
    return settings;
}

// The engine's cache, its slices open to slots without a texture (the update then only counts the
// frame).
struct EngineRun
{
    EnvLightShadowCache mCache;
    std::vector<ShadowCacheSlot> mSlots = std::vector<ShadowCacheSlot>(kLights);
    LinearHeap mHeap{0x1000, -1, eMiscAlloc};
    RenderFrameTargets mTargets{mHeap};

    int64_t Run()
    {
        const EnvLightShadowCacheSettings settings = Settings();
        mCache.ResetSlots(settings);
        mCache.Update(settings, mTargets, nullptr);
        for (int32_t i = 0; i < kSlices * 16; ++i)
            mCache.AllocateSlot(mSlots[i], 2);
        int64_t texels = 0;
        int32_t inFrame = 0;
        for (const Request& r : Requests())
        {
            if (inFrame++ == 0)
                mCache.Update(settings, mTargets, nullptr);
            inFrame %= kRequestsPerFrame;
            texels += mCache.AllocateSlot(mSlots[r.mSlot], r.mLevel);
        }
        return texels;
    }
};

// The hand allocator: slots by index, the list linked by index, the patterns tabled.
struct HandRun
{
    struct Slot
    {
        int32_t mPrev = -1;
        int32_t mNext = -1;
        int32_t mFrame = 0;
        uint16_t mMask = 0;
        int32_t mSlice = -1;
        int32_t mLevel = 0;
        float mU = 0.0f, mV = 0.0f, mSize = 0.0f;
    };

    std::vector<Slot> mSlots = std::vector<Slot>(kLights);
    uint16_t mSliceMasks[kSlices] = {};
    int32_t mHead = -1, mTail = -1;
    int32_t mFrame = 0;
    int32_t mUsed = 0;
    int32_t mLevelCounts[3] = {};
    static constexpr int32_t kEdges[3] = {1024, 504, 244};
    static constexpr int32_t kCells[3] = {16, 4, 1};
    static constexpr int32_t kAcross[3] = {1, 2, 4};
    static constexpr uint16_t kPatterns[3] = {0xFFFF, 0x33, 0x1};

    void Unlink(int32_t i)
    {
        Slot& s = mSlots[i];
        (s.mPrev >= 0 ? mSlots[s.mPrev].mNext : mHead) = s.mNext;
        (s.mNext >= 0 ? mSlots[s.mNext].mPrev : mTail) = s.mPrev;
        s.mPrev = s.mNext = -1;
    }
    void Append(int32_t i)
    {
        Slot& s = mSlots[i];
        s.mPrev = mTail;
        s.mNext = -1;
        (mTail >= 0 ? mSlots[mTail].mNext : mHead) = i;
        mTail = i;
    }
    void Free(int32_t i)
    {
        Slot& s = mSlots[i];
        if (s.mSlice < 0)
            return;
        mSliceMasks[s.mSlice] = static_cast<uint16_t>(mSliceMasks[s.mSlice] & ~s.mMask);
        mUsed -= kCells[s.mLevel];
        --mLevelCounts[s.mLevel];
        Unlink(i);
        s.mMask = 0;
        s.mSlice = -1;
        s.mLevel = 0;
    }
    bool Place(int32_t i, int32_t level)
    {
        const int32_t c = 4 / kAcross[level];
        const int32_t e = kEdges[level];
        for (int32_t slice = 0; slice < kSlices; ++slice)
        {
            if (mSliceMasks[slice] == 0xFFFF)
                continue;
            for (int32_t j = 0; j < kAcross[level]; ++j)
                for (int32_t k = 0; k < kAcross[level]; ++k)
                {
                    const uint16_t mask = static_cast<uint16_t>(kPatterns[level] << (k * c + 4 * j * c));
                    if ((mSliceMasks[slice] & mask) != 0)
                        continue;
                    Slot& s = mSlots[i];
                    s.mSlice = slice;
                    s.mMask = mask;
                    s.mLevel = level;
                    s.mSize = static_cast<float>(e) / kSliceSize;
                    s.mU = static_cast<float>(k * (e + 16)) / kSliceSize;
                    s.mV = static_cast<float>(j * (e + 16)) / kSliceSize;
                    s.mFrame = mFrame;
                    mSliceMasks[slice] = static_cast<uint16_t>(mSliceMasks[slice] | mask);
                    mUsed += kCells[level];
                    ++mLevelCounts[level];
                    Append(i);
                    return true;
                }
        }
        return false;
    }
    int32_t Evict(int32_t minimum, int32_t maximum)
    {
        int32_t taken = 0;
        int32_t end = mHead;
        while (end >= 0 && taken < maximum && mSlots[end].mFrame != mFrame)
        {
            taken += kCells[mSlots[end].mLevel];
            end = mSlots[end].mNext;
        }
        if (taken < minimum || taken == 0)
            return 0;
        while (mHead != end)
            Free(mHead);
        return taken;
    }
    int32_t Allocate(int32_t i, int32_t level)
    {
        Slot& s = mSlots[i];
        if (s.mSlice >= 0)
        {
            if (s.mLevel == level)
            {
                s.mFrame = mFrame;
                if (mTail != i)
                {
                    Unlink(i);
                    Append(i);
                }
                return kEdges[level];
            }
            Free(i);
        }
        while (!Place(i, level))
            if (Evict(kCells[level], 2 * kCells[level]) < kCells[level])
                return 0;
        return kEdges[level];
    }

    int64_t Run()
    {
        for (int32_t i = 0; i < kLights; ++i)
            Free(i);
        ++mFrame;
        for (int32_t i = 0; i < kSlices * 16; ++i)
            Allocate(i, 2);
        int64_t texels = 0;
        int32_t inFrame = 0;
        for (const Request& r : Requests())
        {
            if (inFrame++ == 0)
                ++mFrame;
            inFrame %= kRequestsPerFrame;
            texels += Allocate(r.mSlot, r.mLevel);
        }
        return texels;
    }
};

struct Runs
{
    EngineRun mEngine;
    HandRun mHand;
};

Runs& Bench()
{
    static Runs* sRuns = [] {
        Runs* runs = new Runs();
        const int64_t engine = runs->mEngine.Run();
        const int64_t hand = runs->mHand.Run();
        bool same = engine == hand;
        for (int32_t i = 0; i < kLights && same; ++i)
        {
            const ShadowCacheSlot& a = runs->mEngine.mSlots[i];
            const HandRun::Slot& b = runs->mHand.mSlots[i];
            same = (a.IsFree() ? -1 : a.mSliceIndex) == b.mSlice && a.mCellMask == b.mMask && a.mLevel == b.mLevel &&
                   a.mLastUsedFrame - runs->mEngine.mCache.GetFrame() == b.mFrame - runs->mHand.mFrame;
        }
        if (!same)
        {
            std::fprintf(stderr, "shadow cache: the hand allocator's slots differ (%lld texels against %lld)\n",
                         static_cast<long long>(hand), static_cast<long long>(engine));
            std::abort();
        }
        return runs;
    }();
    return *sRuns;
}
} // namespace shadowcachebench

namespace
{
using shadowcachebench::Bench;
using shadowcachebench::EngineRun;
using shadowcachebench::HandRun;

void BM_ShadowCacheAllocate_Engine(benchmark::State& state)
{
    EngineRun& run = Bench().mEngine;
    for (auto _ : state)
        benchmark::DoNotOptimize(run.Run());
}

// bench goal: ShadowCacheAllocate HandAllocator <= 2
void BM_ShadowCacheAllocate_HandAllocator(benchmark::State& state)
{
    HandRun& run = Bench().mHand;
    for (auto _ : state)
        benchmark::DoNotOptimize(run.Run());
}
} // namespace

BENCHMARK(BM_ShadowCacheAllocate_Engine);
BENCHMARK(BM_ShadowCacheAllocate_HandAllocator);
