#include <gtest/gtest.h>

#include "ObjCacheTestSupport.h"
#include "core/thread/FrameTimer.h"
#include "resources/ObjCacheSettings.h"
#include "resources/RenderServices.h"
#include "resources/ScriptObjectUnbindHook.h"

#include <iterator>
#include <string>
#include <vector>

namespace
{
using Info = HandleObjectInfo;

bool InRing(const ObjCacheEvictionPool& pool, const Info* record)
{
    for (int32_t i = 0; i < pool.GetCount(); ++i)
        if (pool.At(i) == record)
            return true;
    return false;
}

// Restores the current preload batch when a test has moved it.
struct PreloadBatchScope
{
    explicit PreloadBatchScope(int32_t batch) : mSaved(Info::smCurrentPreloadBatch.load())
    {
        Info::smCurrentPreloadBatch = batch;
    }
    ~PreloadBatchScope() { Info::smCurrentPreloadBatch = mSaved; }
    int32_t mSaved;
};

TEST_F(ObjCacheTest, LockedPinnedAndRenderedRecordsNeverEnterARingNorLeave)
{
    GetIncrementalEvictionSettings().mMainOnlyPressure = 1.0f; // memory always short
    HandleBase locked = AddLoaded("locked.item", ItemType(), 100);
    HandleBase pinned = AddLoaded("pinned.item", ItemType(), 100);
    HandleBase rendered = AddLoaded("rendered.item", ItemType(), 100);
    HandleBase free = AddLoaded("free.item", ItemType(), 100);
    locked.GetHandleObjectInfo()->ModifyLockCount(1);
    pinned.GetHandleObjectInfo()->SetNonPurgable(true);
    rendered.GetHandleObjectInfo()->mLastRenderedFrame = RenderServices::GetRenderFrame();
    for (int i = 0; i < 3; ++i)
    {
        Cache().Update();
        for (const HandleBase* kept : {&locked, &pinned, &rendered})
        {
            EXPECT_FALSE(InRing(Cache().GetMainPool(), kept->GetHandleObjectInfo()));
            EXPECT_NE(kept->GetHandleObjectInfo()->GetObject(), nullptr);
        }
    }
    EXPECT_EQ(free.GetHandleObjectInfo()->GetObject(), nullptr);
    locked.GetHandleObjectInfo()->ModifyLockCount(-1);
}

TEST_F(ObjCacheTest, WithPlentyOfMemoryOnlyStaleHeadsLeave)
{
    PreloadBatchScope batch(10);
    HandleBase staleA = AddLoaded("stale-a.item", ItemType(), 100);
    HandleBase current = AddLoaded("current.item", ItemType(), 100);
    HandleBase staleB = AddLoaded("stale-b.item", ItemType(), 100);
    staleA.GetHandleObjectInfo()->mPreloadBatch = 2;
    staleB.GetHandleObjectInfo()->mPreloadBatch = 6;
    current.GetHandleObjectInfo()->mPreloadBatch = 9;
    Cache().Update();
    EXPECT_EQ(staleA.GetHandleObjectInfo()->GetObject(), nullptr);
    EXPECT_EQ(staleB.GetHandleObjectInfo()->GetObject(), nullptr);
    EXPECT_NE(current.GetHandleObjectInfo()->GetObject(), nullptr);
    // The pool stopped at the first head whose batch is not stale: it is still queued.
    ASSERT_EQ(Cache().GetMainPool().GetCount(), 1);
    EXPECT_EQ(Cache().GetMainPool().At(0), current.GetHandleObjectInfo());
}

TEST_F(ObjCacheTest, UnderPressureOnlyHeadsOlderThanThirtyFramesLeave)
{
    // 5,000 records against injected heap figures, memory short throughout.
    GetIncrementalEvictionSettings().mMainOnlyPressure = 1.0f;
    CacheBench::sHeapSize = 6000 * CacheBench::kItemBytes;
    AddLoadedRecords("old", 2500, ItemType(), 31);
    AddLoadedRecords("young", 2500, ItemType(), 30);
    for (int frame = 0; frame < 100; ++frame)
        Cache().Update();
    EXPECT_EQ(CacheItem::sLive, 2500);
    for (int i = 0; i < 2500; i += 97)
    {
        EXPECT_NE(
            Table()->Find(ResourceAddress(("young" + std::to_string(i)).c_str())).GetHandleObjectInfo()->GetObject(),
            nullptr);
        EXPECT_EQ(
            Table()->Find(ResourceAddress(("old" + std::to_string(i)).c_str())).GetHandleObjectInfo()->GetObject(),
            nullptr);
    }
}

TEST_F(ObjCacheTest, EachPoolStepSpendsAtMostItsTimeBudget)
{
    GetIncrementalEvictionSettings().mMainOnlyPressure = 1.0f;
    GetIncrementalEvictionSettings().mPoolTimeBudget = 0.00005f; // 50 reads of the bench clock
    AddLoadedRecords("old", 200, ItemType(), 100);
    Cache().Update();
    const int32_t left = CacheItem::sLive;
    EXPECT_LT(left, 200);
    EXPECT_GT(left, 200 - 128);
}

TEST_F(ObjCacheTest, AFullRingLosesItsNewestBeforeTheNextWalk)
{
    GetIncrementalEvictionSettings().mVisitCount = 5000;
    CacheBench::sHeapSize = 100000 * CacheBench::kItemBytes;
    AddLoadedRecords("r", 5000, ItemType(), 100);
    ObjCacheEvictionPool& pool = Cache().GetMainPool();
    Cache().UpdatePool(pool);
    ASSERT_EQ(pool.GetCount(), ObjCacheEvictionPool::kRingCapacity);
    const Info* newest = pool.At(pool.GetCount() - 1);
    Cache().UpdatePool(pool);
    EXPECT_EQ(pool.GetCount(), ObjCacheEvictionPool::kRingCapacity - 128);
    EXPECT_EQ(newest->mFlags & Info::eFlag_CacheMarker, 0u);
    // Below 3,584 the walk fills the ring again.
    GetIncrementalEvictionSettings().mDropCount = 600;
    Cache().UpdatePool(pool);
    EXPECT_EQ(pool.GetCount(), ObjCacheEvictionPool::kRingCapacity);
    Cache().ClearPools();
    EXPECT_EQ(pool.GetCount(), 0);
    EXPECT_EQ(newest->GetRefCount(), 1);
}

TEST_F(ObjCacheTest, GraphicsTypesGoToTheGraphicsPoolOnlyWithABudget)
{
    HandleBase texture = AddLoaded("wall.tex", TextureType(), 100);
    HandleBase item = AddLoaded("chair.item", ItemType(), 100);
    Cache().Update();
    EXPECT_EQ(Cache().GetGraphicsPool(), nullptr);
    EXPECT_EQ(Cache().GetMainPool().mMode, ObjCacheEvictionPool::eMode_MainOnly);
    EXPECT_TRUE(InRing(Cache().GetMainPool(), texture.GetHandleObjectInfo()));
    EXPECT_TRUE(InRing(Cache().GetMainPool(), item.GetHandleObjectInfo()));

    Cache().ClearPools();
    CacheBench::sVramBudget = 1000 * CacheBench::kTextureBytes;
    Cache().Update();
    ASSERT_NE(Cache().GetGraphicsPool(), nullptr);
    EXPECT_EQ(Cache().GetMainPool().mMode, ObjCacheEvictionPool::eMode_MainBesideGraphics);
    EXPECT_TRUE(InRing(*Cache().GetGraphicsPool(), texture.GetHandleObjectInfo()));
    EXPECT_FALSE(InRing(*Cache().GetGraphicsPool(), item.GetHandleObjectInfo()));
    EXPECT_TRUE(InRing(Cache().GetMainPool(), item.GetHandleObjectInfo()));
    EXPECT_FALSE(InRing(Cache().GetMainPool(), texture.GetHandleObjectInfo()));
    EXPECT_NE(texture.GetHandleObjectInfo()->GetObject(), nullptr);
}

TEST_F(ObjCacheTest, FlushLeavesOnlyKeptObjectsAndRemovesTableOnlyRecords)
{
    HandleBase locked = AddLoaded("locked.item", ItemType(), 0);
    HandleBase pinned = AddLoaded("pinned.item", ItemType(), 0);
    locked.GetHandleObjectInfo()->ModifyLockCount(1);
    pinned.GetHandleObjectInfo()->SetNonPurgable(true);
    AddLoadedRecords("plain", 20, ItemType(), 0);
    Table()->FindOrCreateHandle(ResourceAddress("never-loaded.item"), ItemType());
    Cache().FlushCache();
    EXPECT_EQ(CacheItem::sLive, 2);
    EXPECT_TRUE(Table()->Find(ResourceAddress("never-loaded.item")).IsEmpty());
    EXPECT_TRUE(Table()->Find(ResourceAddress("plain3")).IsEmpty());
    EXPECT_NE(locked.GetHandleObjectInfo()->GetObject(), nullptr);
    EXPECT_NE(pinned.GetHandleObjectInfo()->GetObject(), nullptr);
    locked.GetHandleObjectInfo()->ModifyLockCount(-1);
}

// One record of a walk's table: how it is made, and what the walk must do with it.
struct CacheWalkCase
{
    const char* name;
    bool loaded;            // with an object (40 frames untouched), else a name without one
    bool held;              // a handle besides the table's reference
    void (*setup)(Info* r); // null: none
    bool appended;          // taken into the ring
    bool listed;            // still in the table after the walk
};

TEST_F(ObjCacheTest, AWalkTakesOnlyEvictableRecordsAndUnlistsNamesOnlyTheTableHolds)
{
    PreloadBatchScope batch(10);
    const CacheWalkCase cases[] = {
        {"old.item", true, false, nullptr, true, true},
        {"young.item", true, false, [](Info* r) { r->mLastTouchedFrame = FrameTimer::GetFrameNumber() - 30; }, false,
         true},
        {"young-stale.item", true, false,
         [](Info* r) {
             r->mLastTouchedFrame = FrameTimer::GetFrameNumber();
             r->mPreloadBatch = 2;
         },
         true, true},
        {"locked.item", true, true, [](Info* r) { r->ModifyLockCount(1); }, false, true},
        {"loading.item", true, false, [](Info* r) { r->AddFlags(Info::eFlag_Loading); }, false, true},
        {"rendered.item", true, false, [](Info* r) { r->mLastRenderedFrame = RenderServices::GetRenderFrame(); }, false,
         true},
        {"embedded.item", true, false, [](Info* r) { r->SetEmbeddedRegistered(true); }, false, true},
        {"held-name.item", false, true, nullptr, false, true},
        {"unheld-name.item", false, false, nullptr, false, false},
        {"pinned-name.item", false, false, [](Info* r) { r->SetNonPurgable(true); }, false, true},
        {"loaded-flag-name.item", false, false, [](Info* r) { r->AddFlags(Info::eFlag_Loaded); }, false, true},
    };
    std::vector<HandleBase> held;
    std::vector<Info*> records;
    for (const CacheWalkCase& c : cases)
    {
        HandleBase handle = c.loaded ? AddLoaded(c.name, ItemType(), 40)
                                     : Table()->FindOrCreateHandle(ResourceAddress(c.name), ItemType());
        Info* record = handle.GetHandleObjectInfo();
        ASSERT_NE(record, nullptr) << c.name;
        ASSERT_EQ(record->GetObject() != nullptr, c.loaded) << c.name;
        if (c.setup != nullptr)
            c.setup(record);
        records.push_back(record);
        if (c.held)
            held.push_back(handle);
    }
    ObjCacheEvictionPool& pool = Cache().GetMainPool();
    pool.Walk(128);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const CacheWalkCase& c = cases[i];
        EXPECT_EQ(Table()->Find(ResourceAddress(c.name)).IsEmpty(), !c.listed) << c.name;
        if (c.listed)
        {
            EXPECT_EQ(InRing(pool, records[i]), c.appended) << c.name;
        }
    }
    records[3]->ModifyLockCount(-1);
    Cache().ClearPools();
}

TEST_F(ObjCacheTest, CacheClockAdvancesByTheFrameDeltaAndIsRegistered)
{
    const float before = Cache().GetCacheTime();
    FrameTimer::Advance(0.25f);
    Cache().Update();
    EXPECT_FLOAT_EQ(Cache().GetCacheTime(), before + 0.25f);
    EXPECT_FLOAT_EQ(Cache().GetPublishedCacheTime(), Cache().GetCacheTime());
}

TEST_F(ObjCacheTest, EmbeddedObjectsAreListedPinnedLockedAndNeverOwned)
{
    CacheItem* owner = new CacheItem();
    const int32_t live = CacheItem::sLive;
    HandleBase embedded = Cache().RegisterEmbeddedObject(Symbol("inner"), owner, ItemType());
    Info* record = embedded.GetHandleObjectInfo();
    ASSERT_FALSE(embedded.IsEmpty());
    EXPECT_NE(record->mFlags & Info::eFlag_ExternalObject, 0u);
    EXPECT_NE(record->mFlags & Info::eFlag_NonPurgable, 0u);
    EXPECT_EQ(record->GetLockCount(), 1);
    embedded.Clear();
    // Kept while pinned although only the table holds it; a flush leaves the object alone.
    Cache().FlushCache();
    EXPECT_FALSE(Table()->Find(ResourceAddress(Symbol("inner"), ResourceAddress::eScheme_VHCache)).IsEmpty());
    EXPECT_EQ(CacheItem::sLive, live);
    Cache().ResetObjectByName(Symbol("inner"));
    EXPECT_EQ(record->GetObject(), nullptr);
    EXPECT_EQ(record->GetLockCount(), 0);
    Cache().FlushCache();
    EXPECT_EQ(CacheItem::sLive, live);
    EXPECT_TRUE(Table()->Find(ResourceAddress(Symbol("inner"), ResourceAddress::eScheme_VHCache)).IsEmpty());
    delete owner;
}

TEST_F(ObjCacheTest, UnloadAllOfTypeUnloadsOnlyThatType)
{
    AddLoadedRecords("item", 5, ItemType(), 0);
    AddLoadedRecords("tex", 3, TextureType(), 0);
    EXPECT_EQ(Cache().UnloadAllOfType(TextureType()), 3);
    EXPECT_EQ(CacheTexture::sLive, 0);
    EXPECT_EQ(CacheItem::sLive, 5);
    EXPECT_EQ(Cache().UnloadAll(), 5);
}

TEST_F(ObjCacheTest, DroppingARecordWithoutLocationUnloadsAndUnlistsIt)
{
    HandleBase handle = AddLoaded("drop.item", ItemType(), 0);
    EXPECT_TRUE(Cache().ReleaseHandleObject(handle));
    EXPECT_TRUE(handle.IsNull());
    EXPECT_EQ(CacheItem::sLive, 0);
    EXPECT_TRUE(Table()->Find(ResourceAddress("drop.item")).IsEmpty());
}
} // namespace

namespace
{
// What the script layer's unbinding saw of each record it was given.
struct UnbindSeen
{
    static inline std::vector<HandleObjectInfo*> sRecords;
    static inline std::vector<bool> sHadObject;
    static void Record(HandleObjectInfo* pRecord)
    {
        sRecords.push_back(pRecord);
        sHadObject.push_back(pRecord->GetObject() != nullptr);
    }
};

struct UnbindHookScope
{
    UnbindHookScope()
    {
        UnbindSeen::sRecords.clear();
        UnbindSeen::sHadObject.clear();
        SetScriptObjectUnbindHook(&UnbindSeen::Record);
    }
    ~UnbindHookScope() { SetScriptObjectUnbindHook(nullptr); }
};
} // namespace

TEST_F(ObjCacheTest, DroppingARecordUnbindsItsScriptObjectBeforeUnloading)
{
    UnbindHookScope scope;
    HandleBase handle = AddLoaded("unbind.item", ItemType(), 0);
    Info* record = handle.GetHandleObjectInfo();
    HandleBase kept = AddLoaded("kept.item", ItemType(), 0);
    EXPECT_TRUE(Cache().ReleaseHandleObject(handle));
    ASSERT_EQ(UnbindSeen::sRecords.size(), 1u);
    EXPECT_EQ(UnbindSeen::sRecords[0], record);
    EXPECT_TRUE(UnbindSeen::sHadObject[0]);
    EXPECT_EQ(CacheItem::sLive, 1);
    // An empty handle drops nothing and unbinds nothing.
    HandleBase empty;
    EXPECT_FALSE(Cache().ReleaseHandleObject(empty));
    EXPECT_EQ(UnbindSeen::sRecords.size(), 1u);
    // With the slot empty, dropping still works.
    SetScriptObjectUnbindHook(nullptr);
    EXPECT_TRUE(Cache().ReleaseHandleObject(kept));
    EXPECT_EQ(CacheItem::sLive, 0);
    EXPECT_EQ(UnbindSeen::sRecords.size(), 1u);
}

TEST_F(ObjCacheTest, EnteringToolModeChangesNothing)
{
    AddLoadedRecords("tool", 40, ItemType(), 100);
    Cache().Update();
    const int32_t ringBefore = Cache().GetMainPool().GetCount();
    const int32_t recordsBefore = Table()->GetCount();
    const int32_t liveBefore = CacheItem::sLive;
    ASSERT_GT(ringBefore, 0);
    Cache().EnterToolMode();
    EXPECT_EQ(Cache().GetMainPool().GetCount(), ringBefore);
    EXPECT_EQ(Table()->GetCount(), recordsBefore);
    EXPECT_EQ(CacheItem::sLive, liveBefore);
    EXPECT_EQ(Cache().GetGraphicsPool(), nullptr);
}
