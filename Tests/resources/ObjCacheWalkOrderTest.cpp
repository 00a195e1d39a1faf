#include <gtest/gtest.h>

#include "ObjCacheTestSupport.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ObjCacheSettings.h"
#include "resources/RenderServices.h"

#include <string>
#include <vector>

// The eviction walk is not run again while nothing it decides by has changed since a walk that
// changed nothing; these cases hold that a skipped walk is exactly the walk it replaces: every
// change that could make a passed-over record one the walk acts on makes the next walk run, and
// the walk still takes records in the table's order across frames.

namespace
{
using Info = HandleObjectInfo;

bool IsInRingOf(const ObjCacheEvictionPool& pool, const Info* record)
{
    for (int32_t i = 0; i < pool.GetCount(); ++i)
        if (pool.At(i) == record)
            return true;
    return false;
}

int32_t CollectInTableOrder(Info* pRecord, void* pUserData)
{
    static_cast<std::vector<Info*>*>(pUserData)->push_back(pRecord);
    return HandleObjectInfoTable::eWalk_Continue;
}

// A record the walk passes over until `release` runs, which makes it one the walk acts on.
struct HeldRecordCase
{
    const char* name;
    bool loaded;           // an object untouched for 100 frames, else a bare name
    void (*hold)(Info* r); // null: the case's handle is what holds it
    void (*release)(Info* r, HandleBase& handle);
    bool appended; // after the release: taken into the ring, else unlisted
};

const HeldRecordCase kHeldRecordCases[] = {
    {"released-name.item", false, nullptr, [](Info*, HandleBase& h) { h.Clear(); }, false},
    {"unpinned-name.item", false, [](Info* r) { r->SetNonPurgable(true); },
     [](Info* r, HandleBase&) { r->SetNonPurgable(false); }, false},
    {"unloaded-flag-name.item", false, [](Info* r) { r->AddFlags(Info::eFlag_Loaded); },
     [](Info* r, HandleBase&) { r->mFlags &= ~static_cast<uint32_t>(Info::eFlag_Loaded); }, false},
    {"unpinned.item", true, [](Info* r) { r->SetNonPurgable(true); },
     [](Info* r, HandleBase&) { r->SetNonPurgable(false); }, true},
    {"unlocked.item", true, [](Info* r) { r->ModifyLockCount(1); },
     [](Info* r, HandleBase&) { r->ModifyLockCount(-1); }, true},
    {"embedded.item", true, [](Info* r) { r->SetEmbeddedRegistered(true); },
     [](Info* r, HandleBase&) { r->SetEmbeddedRegistered(false); }, true},
    {"loading.item", true, [](Info* r) { r->AddFlags(Info::eFlag_Loading); },
     [](Info* r, HandleBase&) { r->mFlags &= ~static_cast<uint32_t>(Info::eFlag_Loading); }, true},
    {"attached.item", false, nullptr,
     [](Info* r, HandleBase&) { r->SetObject(GetMetaClassDescription<CacheItem>()->New()); }, true},
};

TEST_F(ObjCacheTest, AQuietWalkIsSkippedUntilARecordItPassedOverMayBeTaken)
{
    ObjCacheEvictionPool& pool = Cache().GetMainPool();
    // Records of earlier cases stay (in the ring, or a held name): the table is never empty.
    HandleBase bystander = Table()->FindOrCreateHandle(ResourceAddress("bystander.item"), ItemType());
    for (const HeldRecordCase& c : kHeldRecordCases)
    {
        HandleBase handle = c.loaded ? AddLoaded(c.name, ItemType(), 100)
                                     : Table()->FindOrCreateHandle(ResourceAddress(c.name), ItemType());
        Info* record = handle.GetHandleObjectInfo();
        ASSERT_NE(record, nullptr) << c.name;
        if (c.hold != nullptr)
        {
            c.hold(record);
            handle.Clear(); // only the table (and the hold) keep it
        }
        pool.Walk(128);
        EXPECT_FALSE(pool.WasWalkSkipped()) << c.name << ": a record was listed";
        pool.Walk(128);
        EXPECT_TRUE(pool.WasWalkSkipped()) << c.name;
        EXPECT_FALSE(IsInRingOf(pool, record)) << c.name;
        EXPECT_FALSE(Table()->Find(ResourceAddress(c.name)).IsEmpty()) << c.name;

        c.release(record, handle);
        pool.Walk(128);
        EXPECT_FALSE(pool.WasWalkSkipped()) << c.name;
        EXPECT_EQ(Table()->Find(ResourceAddress(c.name)).IsEmpty(), !c.appended) << c.name;
        if (c.appended)
        {
            EXPECT_TRUE(IsInRingOf(pool, record)) << c.name;
        }
        // The walk that acted is followed by one that finds nothing more to do, then none.
        pool.Walk(128);
        EXPECT_FALSE(pool.WasWalkSkipped()) << c.name;
        pool.Walk(128);
        EXPECT_TRUE(pool.WasWalkSkipped()) << c.name;
    }
    Cache().ClearPools();
}

TEST_F(ObjCacheTest, AWalkThatPassesOverRecordsOnlyForNowIsNeverSkipped)
{
    ObjCacheEvictionPool& pool = Cache().GetMainPool();
    HandleBase young = AddLoaded("young.item", ItemType(), 0);
    HandleBase rendered = AddLoaded("rendered.item", ItemType(), 100);
    rendered.GetHandleObjectInfo()->mLastRenderedFrame = RenderServices::GetRenderFrame();
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        pool.Walk(128);
        EXPECT_FALSE(pool.WasWalkSkipped()) << frame;
    }
    EXPECT_EQ(pool.GetCount(), 0);
    // Time alone makes them candidates: nothing is released, and the walk takes them.
    AdvanceFrames(31);
    RenderServices::AdvanceRenderFrame();
    pool.Walk(128);
    EXPECT_TRUE(IsInRingOf(pool, young.GetHandleObjectInfo()));
    EXPECT_TRUE(IsInRingOf(pool, rendered.GetHandleObjectInfo()));
    Cache().ClearPools();
}

TEST_F(ObjCacheTest, OnlyAWholeWalkFromTheStartIsSkippedAndTheRingKeepsTheTableOrder)
{
    ObjCacheEvictionPool& pool = Cache().GetMainPool();
    constexpr int32_t kRecords = 12;
    std::vector<HandleBase> handles;
    for (int32_t i = 0; i < kRecords; ++i)
    {
        handles.push_back(AddLoaded(("ordered" + std::to_string(i) + ".item").c_str(), ItemType(), 100));
        handles.back().GetHandleObjectInfo()->SetNonPurgable(true);
    }
    // Walks of 4 visits stop inside the table or start after its start: none may be skipped.
    for (int32_t step = 0; step < 6; ++step)
    {
        pool.Walk(4);
        EXPECT_FALSE(pool.WasWalkSkipped()) << step;
    }
    // Once a walk has gone over the whole table from its start, the same walk is skipped; another
    // visit count is another walk.
    for (int32_t step = 0; pool.mCursorShard != 0 || pool.mCursorName != 0; ++step)
    {
        ASSERT_LT(step, 20);
        pool.Walk(4);
    }
    pool.Walk(128);
    EXPECT_FALSE(pool.WasWalkSkipped());
    pool.Walk(128);
    EXPECT_TRUE(pool.WasWalkSkipped());
    pool.Walk(64);
    EXPECT_FALSE(pool.WasWalkSkipped());

    // Freed in reverse table order, taken at most four a frame: the ring holds them in table order.
    std::vector<Info*> tableOrder;
    Table()->ForEach(&CollectInTableOrder, &tableOrder);
    ASSERT_EQ(tableOrder.size(), static_cast<size_t>(kRecords));
    for (auto it = tableOrder.rbegin(); it != tableOrder.rend(); ++it)
        (*it)->SetNonPurgable(false);
    for (int32_t step = 0; pool.GetCount() < kRecords; ++step)
    {
        ASSERT_LT(step, 20);
        pool.Walk(4);
    }
    ASSERT_EQ(pool.GetCount(), kRecords);
    for (int32_t i = 0; i < kRecords; ++i)
        EXPECT_EQ(pool.At(i), tableOrder[static_cast<size_t>(i)]) << i;
    Cache().ClearPools();
}

TEST_F(ObjCacheTest, AnIdleFrameWalksNothingAfterItsFirst)
{
    HandleBase pinned = AddLoaded("pinned.item", ItemType(), 100);
    pinned.GetHandleObjectInfo()->SetNonPurgable(true);
    HandleBase name = Table()->FindOrCreateHandle(ResourceAddress("name.item"), ItemType());
    Cache().Update();
    EXPECT_FALSE(Cache().GetMainPool().WasWalkSkipped());
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        AdvanceFrames(1);
        Cache().Update();
        EXPECT_TRUE(Cache().GetMainPool().WasWalkSkipped()) << frame;
    }
    // A handle let go elsewhere (another thread may do it) makes the next frame walk.
    HandleBase other = Table()->FindOrCreateHandle(ResourceAddress("other.item"), ItemType());
    Cache().Update();
    other.Clear();
    Cache().Update();
    EXPECT_FALSE(Cache().GetMainPool().WasWalkSkipped());
    EXPECT_TRUE(Table()->Find(ResourceAddress("other.item")).IsEmpty());
    EXPECT_FALSE(Table()->Find(ResourceAddress("name.item")).IsEmpty());
}

} // namespace
