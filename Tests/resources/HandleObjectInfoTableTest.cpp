#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ResourceTestSupport.h"
#include "core/text/String.h"
#include "resources/HandleBase.h"

namespace
{
using Info = HandleObjectInfo;

class HandleObjectInfoTableTest : public ResourceTableTest
{
};

TEST_F(HandleObjectInfoTableTest, EmptyNamesGiveTheSharedEmptyRecord)
{
    const int32_t before = Table()->GetCount();
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress(), SceneType());
    EXPECT_EQ(handle.GetHandleObjectInfo(), Info::GetSharedEmptyRecord());
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_EQ(Table()->Find(ResourceAddress("/dir/")).GetHandleObjectInfo(), Info::GetSharedEmptyRecord());
    EXPECT_FALSE(Table()->Contains(ResourceAddress()));
    EXPECT_EQ(Table()->GetCount(), before);
}

TEST_F(HandleObjectInfoTableTest, OneRecordPerNameWithCountsForEveryHolder)
{
    HandleBase a = Table()->FindOrCreateHandle(ResourceAddress("shared.scene"), SceneType());
    HandleBase b = Table()->FindOrCreateHandle(ResourceAddress("Shared.Scene"), SceneType());
    EXPECT_EQ(a.GetHandleObjectInfo(), b.GetHandleObjectInfo());
    EXPECT_EQ(a.GetHandleObjectInfo()->GetRefCount(), 3); // table + two handles
    EXPECT_TRUE(a.IsInTable());
    EXPECT_TRUE(Table()->Contains(ResourceAddress("shared.scene")));
    b.Clear();
    EXPECT_EQ(a.GetHandleObjectInfo()->GetRefCount(), 2);
}

TEST_F(HandleObjectInfoTableTest, ATypeMismatchGivesTheEmptyRecordAndChangesNothing)
{
    HandleBase scene = Table()->FindOrCreateHandle(ResourceAddress("both.scene"), SceneType());
    Info* record = scene.GetHandleObjectInfo();
    const int32_t count = record->GetRefCount();
    HandleBase chore = Table()->FindOrCreateHandle(ResourceAddress("both.scene"), ChoreType());
    EXPECT_EQ(chore.GetHandleObjectInfo(), Info::GetSharedEmptyRecord());
    EXPECT_EQ(record->GetRefCount(), count);
    EXPECT_EQ(record->GetType(), SceneType());
    // No type given: whatever is listed.
    EXPECT_EQ(Table()->FindOrCreateHandle(ResourceAddress("both.scene"), nullptr).GetHandleObjectInfo(), record);
}

TEST_F(HandleObjectInfoTableTest, CacheAndLocatorRecordsOfOneNameLiveSideBySide)
{
    TestScene object;
    HandleBase cached = Table()->InsertObject(ResourceAddress("vhcache:same.scene"), &object, SceneType());
    HandleBase located = Table()->FindOrCreateHandle(ResourceAddress("same.scene"), SceneType());
    EXPECT_NE(cached.GetHandleObjectInfo(), located.GetHandleObjectInfo());
    EXPECT_EQ(Table()->Find(ResourceAddress("vhcache:same.scene")).GetHandleObjectInfo(), cached.GetHandleObjectInfo());
    EXPECT_EQ(Table()->Find(ResourceAddress("same.scene")).GetHandleObjectInfo(), located.GetHandleObjectInfo());
    EXPECT_NE(cached.GetHandleObjectInfo()->mFlags & Info::eFlag_CacheRecord, 0u);
    EXPECT_TRUE(cached.GetResourceAddress() == ResourceAddress("vhcache:same.scene"));
    EXPECT_EQ(Table()->FindByObject(&object).GetHandleObjectInfo(), cached.GetHandleObjectInfo());
    Table()->Unlink(cached.GetHandleObjectInfo());
    EXPECT_FALSE(cached.IsInTable());
    cached.GetHandleObjectInfo()->ModifyRefCount(-1); // the reference the table no longer holds
}

TEST_F(HandleObjectInfoTableTest, InsertObjectReplacesFindOrInsertKeeps)
{
    TestScene first;
    TestScene second;
    const ResourceAddress address("vhcache:replace.scene");
    HandleBase a = Table()->InsertObject(address, &first, SceneType());
    a.GetHandleObjectInfo()->AddFlags(Info::eFlag_NonPurgable);
    const int32_t count = a.GetHandleObjectInfo()->GetRefCount();
    HandleBase kept = Table()->FindOrInsert(address, &second, SceneType());
    EXPECT_EQ(kept.GetObject(), &first);
    // Attaching one object directly over another deletes nothing.
    HandleBase replaced = Table()->InsertObject(address, &second, SceneType());
    EXPECT_EQ(replaced.GetHandleObjectInfo(), a.GetHandleObjectInfo());
    EXPECT_EQ(a.GetObject(), &second);
    EXPECT_EQ(a.GetHandleObjectInfo()->GetRefCount(), count + 2);
    EXPECT_EQ(first.mValue, 0);
    a.GetHandleObjectInfo()->SetObject(nullptr);
}

TEST_F(HandleObjectInfoTableTest, ExternalRecordsLeaveWithTheirLastHandle)
{
    TestScene object;
    const int32_t before = Table()->GetCount();
    {
        HandleBase handle = Table()->AddTemporary(&object, SceneType(), false, Symbol());
        EXPECT_NE(handle.GetHandleObjectInfo()->mFlags & Info::eFlag_ExternalObject, 0u);
        EXPECT_EQ(handle.GetObjectName(), GenerateTemporaryResourceName(&object, SceneType()));
        EXPECT_EQ(Table()->GetCount(), before + 1);
        HandleBase copy = handle;
    }
    EXPECT_EQ(Table()->GetCount(), before);
    EXPECT_EQ(object.mValue, 0); // not deleted
}

TEST_F(HandleObjectInfoTableTest, ReleaseAndRemoveDropsARecordOnlyTheTableHolds)
{
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("release.scene"), SceneType());
    HandleBase other = handle;
    EXPECT_TRUE(Table()->ReleaseAndRemove(handle)); // another handle keeps it in place
    EXPECT_TRUE(handle.IsNull());
    EXPECT_TRUE(Table()->Contains(ResourceAddress("release.scene")));
    EXPECT_FALSE(Table()->ReleaseAndRemove(other));
    EXPECT_FALSE(Table()->Contains(ResourceAddress("release.scene")));
    HandleBase none;
    EXPECT_TRUE(Table()->ReleaseAndRemove(none));
}

TEST_F(HandleObjectInfoTableTest, RenameMovesBetweenShards)
{
    // Find two names in different shards.
    const char* oldName = "rename-a.scene";
    char newName[32] = "rename-b0.scene";
    for (char c = '0'; c <= 'z'; ++c)
    {
        newName[8] = c;
        if (HandleObjectInfoTable::ShardOf(Symbol(newName).GetCRC()) != HandleObjectInfoTable::ShardOf(Symbol(oldName).GetCRC()))
            break;
    }
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress(oldName), SceneType());
    const int32_t count = handle.GetHandleObjectInfo()->GetRefCount();
    Table()->Rename(ResourceAddress(oldName), Symbol(newName));
    EXPECT_FALSE(Table()->Contains(ResourceAddress(oldName)));
    EXPECT_EQ(Table()->Find(ResourceAddress(newName)).GetHandleObjectInfo(), handle.GetHandleObjectInfo());
    EXPECT_EQ(handle.GetHandleObjectInfo()->GetRefCount(), count);
    Table()->Rename(ResourceAddress("unknown.scene"), Symbol("x")); // nothing happens
}

struct WalkLog
{
    std::vector<uint64_t> mSeen;
    uint64_t mStopAt = 0;
    int32_t mStopAction = HandleObjectInfoTable::eWalk_Stop;
};

int32_t LogWalk(Info* record, void* pUserData)
{
    auto* log = static_cast<WalkLog*>(pUserData);
    log->mSeen.push_back(record->GetName().GetCRC());
    return record->GetName().GetCRC() == log->mStopAt ? log->mStopAction : HandleObjectInfoTable::eWalk_Continue;
}

TEST_F(HandleObjectInfoTableTest, WalksVisitShardsInKeyOrderAndResume)
{
    std::vector<HandleBase> handles;
    for (int i = 0; i < 40; ++i)
        handles.push_back(Table()->FindOrCreateHandle(ResourceAddress(String::Format("walk%d.scene", i)), SceneType()));
    WalkLog all;
    Table()->ForEach(&LogWalk, &all);
    ASSERT_EQ(all.mSeen.size(), 40u);
    for (size_t i = 1; i < all.mSeen.size(); ++i)
    {
        const int32_t a = HandleObjectInfoTable::ShardOf(all.mSeen[i - 1]);
        const int32_t b = HandleObjectInfoTable::ShardOf(all.mSeen[i]);
        EXPECT_TRUE(a < b || (a == b && all.mSeen[i - 1] <= all.mSeen[i]));
    }
    // Stop in the middle, erase there, resume after it.
    WalkLog first;
    first.mStopAt = all.mSeen[17];
    first.mStopAction = HandleObjectInfoTable::eWalk_EraseStop;
    HandleObjectInfoTable::Cursor cursor;
    EXPECT_FALSE(Table()->ForEachFrom(cursor, &LogWalk, &first));
    EXPECT_EQ(first.mSeen.size(), 18u);
    EXPECT_EQ(cursor.mCrc, all.mSeen[17]);
    EXPECT_EQ(Table()->GetCount(), 39);
    WalkLog rest;
    EXPECT_TRUE(Table()->ForEachFrom(cursor, &LogWalk, &rest));
    EXPECT_EQ(cursor.mShard, HandleObjectInfoTable::kShardCount);
    // Resuming in a shard at a CRC past its last record starts at that shard's first record, so the
    // walk covers what follows the stop, and at most the rest of that shard again.
    EXPECT_GE(rest.mSeen.size(), 22u);
    EXPECT_EQ(rest.mSeen.back(), all.mSeen.back());
}

TEST_F(HandleObjectInfoTableTest, ForEachEraseDropsTheTablesReference)
{
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("erase.scene"), SceneType());
    EXPECT_EQ(handle.GetHandleObjectInfo()->GetRefCount(), 2);
    EraseAllRecords();
    EXPECT_EQ(handle.GetHandleObjectInfo()->GetRefCount(), 1);
    EXPECT_FALSE(handle.IsInTable());
}
} // namespace

namespace
{
struct EraseEveryThird
{
    int32_t mSeen = 0;
    std::vector<uint64_t> mErased;
};

int32_t EraseThird(HandleObjectInfo* record, void* pUserData)
{
    auto* state = static_cast<EraseEveryThird*>(pUserData);
    if (++state->mSeen % 3 != 0)
        return HandleObjectInfoTable::eWalk_Continue;
    state->mErased.push_back(record->GetName().GetCRC());
    return HandleObjectInfoTable::eWalk_EraseContinue;
}

// Names whose CRCs crowd few index slots (equal low bits), so probe runs are long and erasures
// shift entries back; every remaining record must stay findable and every erased one gone.
TEST_F(HandleObjectInfoTableTest, CrowdedNamesStayFindableAcrossErasures)
{
    std::vector<uint64_t> crcs;
    for (uint64_t i = 1; i <= 3000; ++i)
        crcs.push_back((i << 20) | ((i % 5) << 3) | 2); // all in shard 2, five home slots
    for (uint64_t crc : crcs)
        Table()->FindOrCreateHandle(ResourceAddress(Symbol(crc)), SceneType());
    EXPECT_EQ(Table()->GetCount(), 3000);
    EraseEveryThird state;
    Table()->ForEach(&EraseThird, &state);
    EXPECT_EQ(state.mErased.size(), 1000u);
    std::vector<uint64_t> erased = state.mErased;
    std::sort(erased.begin(), erased.end());
    for (uint64_t crc : crcs)
    {
        const bool wasErased = std::binary_search(erased.begin(), erased.end(), crc);
        EXPECT_EQ(Table()->Contains(ResourceAddress(Symbol(crc))), !wasErased) << crc;
    }
    EXPECT_EQ(Table()->GetCount(), 2000);
}
} // namespace

namespace
{
// Records of shard 2 whose CRCs sort by their number.
uint64_t OrderedShardTwoCrc(uint64_t number, uint64_t between = 0)
{
    return (number << 20) | (between << 10) | 2;
}

std::vector<uint64_t> WalkedShardTwo(HandleObjectInfoTable* table)
{
    WalkLog log;
    table->ForEach(&LogWalk, &log);
    std::vector<uint64_t> seen;
    for (uint64_t crc : log.mSeen)
        if (HandleObjectInfoTable::ShardOf(crc) == 2)
            seen.push_back(crc);
    return seen;
}

struct ReleasePatternCase
{
    const char* mName;
    bool (*mReleased)(uint64_t number);
};

// Records let go of one at a time (most of a shard, its ends, every other one) leave the rest in
// key order, findable and counted; records listed afterwards take their places in that order, and
// erasing one answers the record that now follows it.
TEST_F(HandleObjectInfoTableTest, ReleasedRecordsLeaveTheRestOrderedAndFindable)
{
    constexpr uint64_t kRecords = 64;
    const ReleasePatternCase cases[] = {
        {"every second", [](uint64_t n) { return n % 2 == 0; }},
        {"first half", [](uint64_t n) { return n <= kRecords / 2; }},
        {"all but the last", [](uint64_t n) { return n < kRecords; }},
        {"the last only", [](uint64_t n) { return n == kRecords; }},
        {"none", [](uint64_t) { return false; }},
    };
    for (const ReleasePatternCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EraseAllRecords();
        const int32_t before = Table()->GetCount();
        std::vector<HandleBase> handles;
        for (uint64_t n = 1; n <= kRecords; ++n)
            handles.push_back(Table()->FindOrCreateHandle(ResourceAddress(Symbol(OrderedShardTwoCrc(n))), SceneType()));
        std::vector<uint64_t> expected;
        for (uint64_t n = 1; n <= kRecords; ++n)
        {
            if (c.mReleased(n))
                EXPECT_FALSE(Table()->ReleaseAndRemove(handles[n - 1])); // false: the record is gone
            else
                expected.push_back(OrderedShardTwoCrc(n));
        }
        EXPECT_EQ(Table()->GetCount(), before + static_cast<int32_t>(expected.size()));
        EXPECT_EQ(WalkedShardTwo(Table()), expected);
        for (uint64_t n = 1; n <= kRecords; ++n)
            EXPECT_EQ(Table()->Contains(ResourceAddress(Symbol(OrderedShardTwoCrc(n)))), !c.mReleased(n)) << n;

        for (uint64_t n = 1; n <= kRecords; n += 3)
        {
            handles.push_back(
                Table()->FindOrCreateHandle(ResourceAddress(Symbol(OrderedShardTwoCrc(n, 1))), SceneType()));
            expected.push_back(OrderedShardTwoCrc(n, 1));
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Table()->GetCount(), before + static_cast<int32_t>(expected.size()));
        EXPECT_EQ(WalkedShardTwo(Table()), expected);
        for (uint64_t crc : expected)
            EXPECT_TRUE(Table()->Contains(ResourceAddress(Symbol(crc)))) << crc;

        HandleBase first = Table()->Find(ResourceAddress(Symbol(expected[0])));
        HandleObjectInfo* next = Table()->EraseAndNext(2, first.GetHandleObjectInfo());
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->GetName().GetCRC(), expected[1]);
        EXPECT_FALSE(Table()->Contains(ResourceAddress(Symbol(expected[0]))));
    }
}
} // namespace
