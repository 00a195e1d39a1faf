#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "ResourceTestSupport.h"
#include "core/text/String.h"
#include "resources/HandleBase.h"

namespace
{
using Info = HandleObjectInfo;

class HandleObjectInfoTest : public ResourceTableTest
{
};

TEST_F(HandleObjectInfoTest, SizeIsKeptInKibibytesWithinSixteenBits)
{
    const struct
    {
        uint64_t bytes;
        uint16_t kb;
    } cases[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {0x4000000, 0xFFFF}, {~uint64_t{0}, 0xFFFF}};
    HandleBase handle = Table()->CreateRecord(Symbol("sized"), nullptr, SceneType(), true);
    for (const auto& c : cases)
    {
        handle.GetHandleObjectInfo()->SetSizeBytes(c.bytes);
        EXPECT_EQ(handle.GetHandleObjectInfo()->GetSizeKB(), c.kb) << c.bytes;
    }
}

TEST_F(HandleObjectInfoTest, FirstAccessLoadsThroughTheLocation)
{
    TestLocation location("/load-test/");
    location.Add("room.scene");
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("room.scene"), SceneType());
    Info* record = handle.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->mFlags & Info::eFlag_LoadOnAccess, 0u);
    EXPECT_NE(record->mFlags & Info::eFlag_LocatedByName, 0u);
    auto* scene = static_cast<TestScene*>(handle.GetObject());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->mValue, static_cast<int32_t>(Symbol("room.scene").GetCRC() & 0xFFFF));
    EXPECT_TRUE(record->IsLoaded());
    EXPECT_EQ(record->mFlags & (Info::eFlag_LoadOnAccess | Info::eFlag_Loading | Info::eFlag_LoadFailed), 0u);
    EXPECT_EQ(record->GetSizeKB(), 2);
    EXPECT_EQ(gResourceOps.mReads, 1);
    EXPECT_EQ(gResourceOps.mSet, 1);
    // Loaded: a second access reads nothing.
    EXPECT_EQ(handle.GetObject(), scene);
    EXPECT_EQ(gResourceOps.mReads, 1);
    EXPECT_TRUE(handle.GetResourceAddress() == ResourceAddress("/load-test/room.scene"));
    EXPECT_TRUE(handle.GetLocationAddress() == ResourceAddress("/load-test/"));
    EXPECT_TRUE(record->Exists());
    handle.Clear();
    EraseAllRecords();
    EXPECT_EQ(location.GetRefCount(), 0);
}

TEST_F(HandleObjectInfoTest, MissingDataEndsLoadFailedAndIsNotRetried)
{
    TestLocation location("/late/"); // holds nothing yet
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("nowhere.scene"), SceneType());
    Info* record = handle.GetHandleObjectInfo();
    EXPECT_EQ(handle.GetObject(), nullptr);
    EXPECT_TRUE(handle.HasLoadFailed());
    EXPECT_FALSE(record->Load());
    EXPECT_FALSE(record->Exists());
    // Failed records do nothing on access until marked for load.
    record->EnsureLoaded();
    EXPECT_TRUE(handle.HasLoadFailed());
    location.Add("nowhere.scene");
    EXPECT_EQ(handle.GetObject(), nullptr);
    record->MarkForLoad();
    EXPECT_NE(handle.GetObject(), nullptr);
}

TEST_F(HandleObjectInfoTest, UnloadRefusesLockedRenderedAndPinnedRecords)
{
    TestLocation location("/unload-test/");
    location.Add("u.scene");
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("u.scene"), SceneType());
    Info* record = handle.GetHandleObjectInfo();
    ASSERT_NE(handle.GetObject(), nullptr);
    EXPECT_EQ(TestScene::sLive, 1);

    record->ModifyLockCount(1);
    EXPECT_FALSE(record->Unload());
    record->ModifyLockCount(-1);

    record->mLastRenderedFrame = Info::smRenderFrame.load();
    EXPECT_FALSE(handle.IsEvictable());
    EXPECT_FALSE(record->Unload());
    record->mLastRenderedFrame = -1;

    record->SetNonPurgable(true);
    EXPECT_FALSE(record->Unload());
    record->SetNonPurgable(false);

    EXPECT_TRUE(handle.IsEvictable());
    const int32_t cleared = gResourceOps.mCleared;
    EXPECT_TRUE(record->Unload());
    EXPECT_EQ(gResourceOps.mCleared, cleared + 1); // once, not again when detached
    EXPECT_EQ(TestScene::sLive, 0);
    EXPECT_EQ(record->mFlags & (Info::eFlag_LoadOnAccess | Info::eFlag_Unloaded),
              Info::eFlag_LoadOnAccess | Info::eFlag_Unloaded);
    EXPECT_FALSE(record->Unload()); // nothing left to unload
    // The next access reads it again.
    EXPECT_NE(handle.GetObject(), nullptr);
    EXPECT_EQ(gResourceOps.mReads, 2);
}

TEST_F(HandleObjectInfoTest, ReloadReplacesTheObject)
{
    TestLocation location("/reload-test/");
    location.Add("r.scene");
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("r.scene"), SceneType());
    ASSERT_NE(handle.GetObject(), nullptr);
    const int32_t cleared = gResourceOps.mCleared;
    EXPECT_TRUE(handle.Reload());
    EXPECT_EQ(gResourceOps.mCleared, cleared + 1);
    EXPECT_EQ(gResourceOps.mReads, 2);
    EXPECT_EQ(TestScene::sLive, 1);
    EXPECT_TRUE(handle.IsLoaded());
}

TEST_F(HandleObjectInfoTest, TemporaryRecordsDeleteOnlyOwnedObjects)
{
    TestScene* owned = new TestScene();
    TestScene external;
    const int32_t live = TestScene::sLive;
    {
        HandleBase a = Table()->CreateRecord(Symbol("owned"), owned, SceneType(), true);
        HandleBase b = Table()->CreateRecord(Symbol("external"), &external, SceneType(), false);
        EXPECT_TRUE(a.IsTemporary());
        EXPECT_TRUE(a.IsLoaded());
        EXPECT_EQ(a.GetHandleObjectInfo()->mFlags & Info::kTemporaryFlags,
                  static_cast<uint32_t>(Info::kTemporaryFlags));
        EXPECT_FALSE(a.IsInTable());
    }
    EXPECT_EQ(TestScene::sLive, live - 1);
}

TEST_F(HandleObjectInfoTest, LoadStampsFrameAndPreloadBatch)
{
    TestLocation location("/batch-test/");
    location.Add("b.scene");
    Info::smCurrentPreloadBatch = 7;
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("b.scene"), SceneType());
    Info* record = handle.GetHandleObjectInfo();
    record->mLoadDeadline = 3.0f;
    record->mRequestIndex = 4;
    ASSERT_TRUE(record->Load());
    EXPECT_EQ(record->mPreloadBatch, 6);
    EXPECT_EQ(record->mLoadDeadline, 0.0f);
    EXPECT_EQ(record->mRequestIndex, 0);
    EXPECT_FALSE(record->IsPreloadBatchStale());
    Info::smCurrentPreloadBatch = 10;
    EXPECT_TRUE(record->IsPreloadBatchStale());
    Info::smCurrentPreloadBatch = 1;
}

// Scripts can move the batch counter to either end of its range; a load and the stale test then
// still compare without overflowing.
TEST_F(HandleObjectInfoTest, PreloadBatchAtTheEndsOfTheCounter)
{
    TestLocation location("/batch-ends/");
    location.Add("e.scene");
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("e.scene"), SceneType());
    Info* record = handle.GetHandleObjectInfo();
    Info::smCurrentPreloadBatch = std::numeric_limits<int32_t>::min();
    ASSERT_TRUE(record->Load());
    EXPECT_EQ(record->mPreloadBatch, 0);
    Info::smCurrentPreloadBatch = std::numeric_limits<int32_t>::max();
    ASSERT_TRUE(record->Load());
    EXPECT_EQ(record->mPreloadBatch, std::numeric_limits<int32_t>::max() - 1);
    EXPECT_FALSE(record->IsPreloadBatchStale());
    record->mPreloadBatch = std::numeric_limits<int32_t>::max() - 3;
    EXPECT_FALSE(record->IsPreloadBatchStale());
    record->mPreloadBatch = std::numeric_limits<int32_t>::max() - 4;
    EXPECT_TRUE(record->IsPreloadBatchStale());
    Info::smCurrentPreloadBatch = 1;
}

TEST_F(HandleObjectInfoTest, SaveRunsTheTypesSaveWithTheLocation)
{
    TestLocation location("/save-test/");
    location.Add("s.scene");
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("s.scene"), SceneType());
    EXPECT_TRUE(handle.Save()); // loads first, then saves
    EXPECT_EQ(gResourceOps.mReads, 1);
    EXPECT_EQ(gResourceOps.mSaves, 1);
    HandleBase nothing;
    EXPECT_FALSE(nothing.Save());
}

TEST_F(HandleObjectInfoTest, GeneratedNamesSpellAddressAndTypeHash)
{
    const void* object = reinterpret_cast<const void*>(uintptr_t{0x0123456789abcdef});
    MetaClassDescription type;
    type.mHash = 0x1122334455667788ull;
    EXPECT_EQ(GenerateTemporaryResourceName(object, &type), Symbol("resefcdab8967452301.8877665544332211"));
}

class HandleObjectInfoThreadedTest : public ResourceTableTest
{
};

// A job may give back its reference to a record just as the main thread unloads that record (the
// lock was already returned, so the cache may evict it): the release reads the flag word the unload
// rewrites. Nothing orders the two; the threaded build's race detector checks that they may overlap.
TEST_F(HandleObjectInfoThreadedTest, AReleaseOnAnotherThreadMayOverlapTheMainThreadsUnload)
{
    TestLocation location("/release-race/");
    const struct
    {
        const char* name;
        bool keepHandle; // false: the worker's release leaves the table's reference alone
    } cases[] = {{"kept.scene", true}, {"table-only.scene", false}};
    for (const auto& c : cases)
    {
        location.Add(c.name);
        HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress(c.name), SceneType());
        Info* record = handle.GetHandleObjectInfo();
        ASSERT_NE(handle.GetObject(), nullptr) << c.name;
        record->ModifyRefCount(1);
        if (!c.keepHandle)
            handle.Clear();
        const int32_t afterRelease = record->GetRefCount() - 1;
        std::thread worker([record] { record->ModifyRefCount(-1); });
        EXPECT_TRUE(record->Unload()) << c.name;
        worker.join();
        EXPECT_EQ(record->GetRefCount(), afterRelease) << c.name;
        EXPECT_FALSE(record->IsLoaded()) << c.name;
        EXPECT_NE(record->mFlags & Info::eFlag_Unloaded, 0u) << c.name;
    }
    EXPECT_EQ(TestScene::sLive, 0);
    EraseAllRecords();
    EXPECT_EQ(location.GetRefCount(), 0);
}
} // namespace
