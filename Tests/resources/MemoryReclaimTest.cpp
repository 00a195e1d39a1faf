#include <gtest/gtest.h>

#include "ObjCacheTestSupport.h"
#include "core/diag/FrameStats.h"
#include "core/thread/FrameTimer.h"
#include "resources/MemoryFigures.h"
#include "resources/MemoryReclaim.h"
#include "resources/RenderServices.h"
#include "resources/ScriptCollectorHook.h"
#include "support/ConsoleCapture.h"

#include <thread>

namespace
{
using Info = HandleObjectInfo;

struct CacheScene
{
    int32_t mValue = 0;
};
} // namespace

template <>
struct MetaTypeName<CacheScene>
{
    static constexpr const char* kName = "Scene";
};

namespace
{
class MemoryReclaimTest : public ObjCacheTest
{
protected:
    // The first call notes the time of the last reclaims; the tests start 6 s after it, when
    // timer-driven reclaims are due. Each read of the clock moves it 0.1 ms.
    void SetUp() override
    {
        ObjCacheTest::SetUp();
        CacheBench::sTicksPerRead = 100;
        HandleLowMemory(0);
        AdvanceSeconds(6.0);
    }

    static size_t WarningLines(const ConsoleCapture& console)
    {
        size_t count = 0;
        for (const ConsoleCapture::Line& line : console.Lines())
            if (line.text.find("low memory warnings") != std::string::npos)
                ++count;
        return count;
    }
};

TEST_F(MemoryReclaimTest, EnoughFreeMemoryAndNoWarningsDoNothing)
{
    AddLoadedRecords("old", 100, ItemType(), 100);
    SetHeapFree(CacheBench::sHeapSize * 3 / 100);
    ConsoleCapture console;
    HandleLowMemory(0);
    EXPECT_EQ(CacheItem::sLive, 100);
    EXPECT_EQ(WarningLines(console), 0u);
}

TEST_F(MemoryReclaimTest, AForcedPassComesFirstAndIsEnoughForOldRecords)
{
    AddLoadedRecords("old", 500, ItemType(), 100);
    SetHeapFree(CacheBench::sHeapSize / 100);
    ConsoleCapture console;
    HandleLowMemory(0);
    EXPECT_GE(GetHeapFreeBytes(-1), CacheBench::sHeapSize / 5);
    EXPECT_EQ(WarningLines(console), 0u);
}

TEST_F(MemoryReclaimTest, FullEvictionFollowsAFailedForcedPassAtMostOncePerFiveSeconds)
{
    // Touched 5 frames ago: too young for the pools, old enough for a full eviction.
    AddLoadedRecords("young", 500, ItemType(), 5);
    SetHeapFree(CacheBench::sHeapSize / 100);
    ConsoleCapture console;
    HandleLowMemory(0);
    EXPECT_EQ(WarningLines(console), 1u);
    EXPECT_GE(GetHeapFreeBytes(-1), CacheBench::sHeapSize / 5);

    // Short again within 5 s: nothing runs.
    AddLoadedRecords("more", 300, ItemType(), 5);
    SetHeapFree(CacheBench::sHeapSize / 100);
    const int32_t live = CacheItem::sLive;
    AdvanceSeconds(4.0);
    HandleLowMemory(0);
    EXPECT_EQ(CacheItem::sLive, live);
    EXPECT_EQ(WarningLines(console), 1u);

    AdvanceSeconds(2.0);
    HandleLowMemory(0);
    EXPECT_LT(CacheItem::sLive, live);
    EXPECT_EQ(WarningLines(console), 2u);
}

int gCollectDepth = 0;
int gDeepestCollect = 0;
int gCollects = 0;

void CollectAndReenter(int)
{
    ++gCollects;
    ++gCollectDepth;
    gDeepestCollect = std::max(gDeepestCollect, gCollectDepth);
    if (gCollectDepth < 4)
        HandleLowMemory(0);
    --gCollectDepth;
}

TEST_F(MemoryReclaimTest, ACallFromInsideItselfReturnsAtOnce)
{
    AddLoadedRecords("young", 50, ItemType(), 5);
    SetHeapFree(0);
    gCollects = gDeepestCollect = 0;
    SetScriptGarbageCollectHook(&CollectAndReenter);
    HandleLowMemory(0);
    SetScriptGarbageCollectHook(nullptr);
    EXPECT_EQ(gDeepestCollect, 1);
    EXPECT_GE(gCollects, 1);
}

TEST_F(MemoryReclaimTest, EvictKeepsScenesLockedRenderedAndRecentRecords)
{
    HandleBase scene = AddLoaded("room.scene", GetMetaClassDescription<CacheScene>(), 100);
    HandleBase locked = AddLoaded("locked.item", ItemType(), 100);
    HandleBase rendered = AddLoaded("rendered.item", ItemType(), 100);
    HandleBase recent = AddLoaded("recent.item", ItemType(), 1);
    HandleBase old = AddLoaded("old.item", ItemType(), 100);
    locked.GetHandleObjectInfo()->ModifyLockCount(1);
    rendered.GetHandleObjectInfo()->mLastRenderedFrame = RenderServices::GetRenderFrame();
    EXPECT_FALSE(Cache().Evict(100 * CacheBench::kItemBytes, -1, false));
    EXPECT_EQ(old.GetHandleObjectInfo()->GetObject(), nullptr);
    for (const HandleBase* kept : {&scene, &locked, &rendered, &recent})
        EXPECT_NE(kept->GetHandleObjectInfo()->GetObject(), nullptr);
    // Allowed, the recent record goes too; the others still stay.
    EXPECT_FALSE(Cache().Evict(100 * CacheBench::kItemBytes, -1, true));
    EXPECT_EQ(recent.GetHandleObjectInfo()->GetObject(), nullptr);
    EXPECT_NE(scene.GetHandleObjectInfo()->GetObject(), nullptr);
    locked.GetHandleObjectInfo()->ModifyLockCount(-1);
}

TEST_F(MemoryReclaimTest, EvictUnloadsTheMostRecentlyTouchedFirstAndStopsAtTheTarget)
{
    HandleBase older = AddLoaded("older.item", ItemType(), 50);
    HandleBase newer = AddLoaded("newer.item", ItemType(), 10);
    HandleBase newest = AddLoaded("newest.item", ItemType(), 5);
    // Reaching the target exactly is success.
    EXPECT_TRUE(Cache().Evict(2 * CacheBench::kItemBytes, -1, false));
    EXPECT_EQ(newest.GetHandleObjectInfo()->GetObject(), nullptr);
    EXPECT_EQ(newer.GetHandleObjectInfo()->GetObject(), nullptr);
    EXPECT_NE(older.GetHandleObjectInfo()->GetObject(), nullptr);
}

TEST_F(MemoryReclaimTest, ReclaimVramWithoutABudgetStopsAfterOneUnload)
{
    AddLoadedRecords("tex", 3, TextureType(), 100);
    Cache().ReclaimVram(100 * CacheBench::kTextureBytes, true);
    EXPECT_EQ(CacheTexture::sLive, 2);
}

TEST_F(MemoryReclaimTest, ReclaimVramFreesGraphicsMemoryDownToTheTarget)
{
    CacheBench::sVramBudget = 10 * CacheBench::kTextureBytes;
    AddLoadedRecords("tex", 6, TextureType(), 100);
    AddLoadedRecords("item", 3, ItemType(), 100);
    EXPECT_TRUE(Cache().ReclaimVram(4 * CacheBench::kTextureBytes, false));
    EXPECT_EQ(CacheTexture::sLive, 2);
    EXPECT_EQ(CacheItem::sLive, 3);
}

// Passes asked for from another thread: cases of the fixture that also run under ThreadSanitizer.
class MemoryReclaimThreadedTest : public MemoryReclaimTest
{
};

TEST_F(MemoryReclaimThreadedTest, ForcedPassesOffTheMainThreadRefuseAndChangeNothing)
{
    AddLoadedRecords("old", 20, ItemType(), 100);
    SetHeapFree(0);
    bool results[3] = {true, true, true};
    std::thread loader([&] {
        results[0] = Cache().ForceMainPoolPass(0.5f, CacheBench::sHeapSize);
        results[1] = Cache().ForceGraphicsPoolPass(0.5f, 1);
        results[2] = Cache().ReduceMemory(CacheBench::kItemBytes);
    });
    loader.join();
    EXPECT_FALSE(results[0]);
    EXPECT_FALSE(results[1]);
    EXPECT_FALSE(results[2]);
    EXPECT_EQ(CacheItem::sLive, 20);
}

TEST_F(MemoryReclaimTest, WarningsMakeAReclaimDueAndRaiseTheThreshold)
{
    AddLoadedRecords("old", 200, ItemType(), 100);
    SetHeapFree(CacheBench::sHeapSize / 2); // plenty by the thresholds alone
    HandleLowMemory(0);
    EXPECT_EQ(CacheItem::sLive, 200);
    FrameStats::ReportLowMemoryWarning();
    HandleLowMemory(0);
    EXPECT_LT(CacheItem::sLive, 200);
    EXPECT_EQ(Cache().mLastWarningFrame, FrameTimer::GetFrameNumber());
}
} // namespace
