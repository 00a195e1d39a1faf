#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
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

// What FindOrInsertMade's maker hands out, and how often it was asked.
struct CountingMaker
{
    TestScene mScene;
    int32_t mCalls = 0;
    static void* Make(void* pMaker)
    {
        auto* maker = static_cast<CountingMaker*>(pMaker);
        ++maker->mCalls;
        return &maker->mScene;
    }
};

TEST_F(HandleObjectInfoTableTest, FindOrInsertMadeMakesOnlyForANameWithoutARecord)
{
    CountingMaker maker;
    const ResourceAddress address("vhcache:made.scene");
    void* made = nullptr;
    HandleBase first = Table()->FindOrInsertMade(address, SceneType(), &CountingMaker::Make, &maker, &made);
    first.GetHandleObjectInfo()->AddFlags(Info::eFlag_NonPurgable);
    EXPECT_EQ(made, &maker.mScene);
    EXPECT_EQ(maker.mCalls, 1);
    EXPECT_EQ(first.GetObject(), &maker.mScene);
    EXPECT_EQ(Table()->Find(address).GetHandleObjectInfo(), first.GetHandleObjectInfo());
    EXPECT_NE(first.GetHandleObjectInfo()->mFlags & Info::eFlag_Loaded, 0u);
    // A listed record answers as it is, whatever it holds: nothing is made.
    HandleBase again = Table()->FindOrInsertMade(address, SceneType(), &CountingMaker::Make, &maker, &made);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(again.GetHandleObjectInfo(), first.GetHandleObjectInfo());
    first.GetHandleObjectInfo()->SetObject(nullptr);
    EXPECT_EQ(Table()->FindOrInsertMade(address, SceneType(), &CountingMaker::Make, &maker, &made).GetObject(),
              nullptr);
    EXPECT_EQ(maker.mCalls, 1);
    // As Find, no scheme is never listed; as InsertObject, an empty name is made but never listed.
    const int32_t before = Table()->GetCount();
    struct EdgeCase
    {
        ResourceAddress mAddress;
        int32_t mCalls;
    };
    const EdgeCase cases[] = {{ResourceAddress(Symbol("made.scene"), ResourceAddress::eScheme_None), 1},
                              {ResourceAddress(Symbol(), ResourceAddress::eScheme_VHCache), 2}};
    for (const EdgeCase& edge : cases)
    {
        HandleBase answer = Table()->FindOrInsertMade(edge.mAddress, SceneType(), &CountingMaker::Make, &maker, &made);
        EXPECT_EQ(answer.GetHandleObjectInfo(), Info::GetSharedEmptyRecord());
        EXPECT_EQ(made, edge.mCalls > 1 ? &maker.mScene : nullptr);
        EXPECT_EQ(maker.mCalls, edge.mCalls);
    }
    EXPECT_EQ(Table()->GetCount(), before);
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
        if (HandleObjectInfoTable::ShardOf(Symbol(newName).GetCRC()) !=
            HandleObjectInfoTable::ShardOf(Symbol(oldName).GetCRC()))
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

// Each step of a record's life in the table, and whether it must move the change count (a record
// kept without a reference is trusted only while the count stays).
TEST_F(HandleObjectInfoTableTest, TheChangeCountMovesWithListingNamesAndObjects)
{
    TestScene first;
    TestScene second;
    const ResourceAddress address("vhcache:change-count.scene");
    HandleBase held;
    struct Step
    {
        const char* mWhat;
        bool mMoves;
        std::function<void()> mRun;
    };
    const std::vector<Step> steps = {
        {"listed", true, [&] { held = Table()->InsertObject(address, &first, SceneType()); }},
        {"found", false, [&] { EXPECT_EQ(Table()->Find(address).GetHandleObjectInfo(), held.GetHandleObjectInfo()); }},
        {"referenced", false, [&] { HandleBase copy = held; }},
        {"same object again", false, [&] { held.GetHandleObjectInfo()->SetObject(&first); }},
        {"object replaced", true, [&] { held.GetHandleObjectInfo()->SetObject(&second); }},
        {"object detached", true, [&] { held.GetHandleObjectInfo()->SetObject(nullptr); }},
        {"object attached", true, [&] { held.GetHandleObjectInfo()->SetObject(&first); }},
        {"renamed", true, [&] { Table()->Rename(address, Symbol("change-count-renamed.scene")); }},
        {"unlisted", true, [&] { Table()->Unlink(held.GetHandleObjectInfo()); }},
    };
    for (const Step& step : steps)
    {
        const uint64_t before = Info::GetChangeCount();
        step.mRun();
        EXPECT_EQ(Info::GetChangeCount() != before, step.mMoves) << step.mWhat;
    }
    held.GetHandleObjectInfo()->SetObject(nullptr);
}

TEST_F(HandleObjectInfoTableTest, UnloadsReloadsAndWalkErasuresMoveTheChangeCount)
{
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("vhcache:change-walk.scene"), SceneType());
    Info* record = handle.GetHandleObjectInfo();
    record->SetObject(SceneType()->New());
    uint64_t before = Info::GetChangeCount();
    ASSERT_TRUE(record->Unload());
    EXPECT_NE(Info::GetChangeCount(), before);

    // A reload drops the object before it reads; with nothing to read, the object is just gone.
    record->SetObject(SceneType()->New());
    record->MarkForLoad();
    before = Info::GetChangeCount();
    EXPECT_FALSE(record->Load());
    ASSERT_EQ(record->GetObject(), nullptr);
    EXPECT_NE(Info::GetChangeCount(), before);

    before = Info::GetChangeCount();
    const uint64_t crc = handle.GetHandleObjectInfo()->GetName().GetCRC();
    Table()->ForEach(
        [](Info* record, void* pCrc) -> int32_t {
            return record->GetName().GetCRC() == *static_cast<const uint64_t*>(pCrc)
                       ? HandleObjectInfoTable::eWalk_EraseStop
                       : HandleObjectInfoTable::eWalk_Continue;
        },
        const_cast<uint64_t*>(&crc));
    EXPECT_FALSE(handle.IsInTable());
    EXPECT_NE(Info::GetChangeCount(), before);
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

namespace
{
// The plain model of the table's order: every listed record by shard, then name CRC, records of one
// CRC in the order they were listed (a sorted array with inserts after their equals).
struct OrderModel
{
    struct Entry
    {
        uint64_t mCrc;
        HandleObjectInfo* mpRecord;
    };
    std::vector<Entry> mEntries;

    static bool Before(uint64_t a, uint64_t b)
    {
        const int32_t shardA = HandleObjectInfoTable::ShardOf(a);
        const int32_t shardB = HandleObjectInfoTable::ShardOf(b);
        return shardA != shardB ? shardA < shardB : a < b;
    }
    void Insert(HandleObjectInfo* record)
    {
        const uint64_t crc = record->GetName().GetCRC();
        auto at = std::upper_bound(mEntries.begin(), mEntries.end(), crc,
                                   [](uint64_t key, const Entry& e) { return Before(key, e.mCrc); });
        mEntries.insert(at, Entry{crc, record});
    }
    size_t IndexOf(const HandleObjectInfo* record) const
    {
        for (size_t i = 0; i < mEntries.size(); ++i)
            if (mEntries[i].mpRecord == record)
                return i;
        return mEntries.size();
    }
    void Erase(const HandleObjectInfo* record) { mEntries.erase(mEntries.begin() + IndexOf(record)); }
    std::vector<HandleObjectInfo*> Records() const
    {
        std::vector<HandleObjectInfo*> records;
        for (const Entry& e : mEntries)
            records.push_back(e.mpRecord);
        return records;
    }
};

int32_t CollectRecord(HandleObjectInfo* record, void* pUserData)
{
    static_cast<std::vector<HandleObjectInfo*>*>(pUserData)->push_back(record);
    return HandleObjectInfoTable::eWalk_Continue;
}

std::vector<HandleObjectInfo*> WalkedRecords(HandleObjectInfoTable* table)
{
    std::vector<HandleObjectInfo*> records;
    table->ForEach(&CollectRecord, &records);
    return records;
}

struct EraseChosen
{
    std::vector<HandleObjectInfo*> mChosen;
    std::vector<HandleObjectInfo*> mVisited;
};

int32_t EraseChosenRecords(HandleObjectInfo* record, void* pUserData)
{
    auto* state = static_cast<EraseChosen*>(pUserData);
    state->mVisited.push_back(record);
    const bool chosen = std::find(state->mChosen.begin(), state->mChosen.end(), record) != state->mChosen.end();
    return chosen ? HandleObjectInfoTable::eWalk_EraseContinue : HandleObjectInfoTable::eWalk_Continue;
}

// Random runs of listing (long runs and single records, cache and locator records sharing CRCs),
// releases, renames, erasing walks, erasures that answer the next record and resumed walks, each
// checked against the plain sorted model: walk order, counts, lookups and answered records.
TEST_F(HandleObjectInfoTableTest, OrderMatchesASortedArrayUnderRandomOperations)
{
    EraseAllRecords();
    OrderModel model;
    std::vector<HandleBase> held; // one handle per listed record
    std::mt19937_64 random(20261214);
    // Few CRCs per shard, so records of one CRC (cache beside locator) and equal keys are common.
    const auto randomCrc = [&random]() { return ((random() % 600 + 1) << 8) | (random() % 8); };
    const auto findHeld = [&held](HandleObjectInfo* record) {
        return std::find_if(held.begin(), held.end(),
                            [record](const HandleBase& h) { return h.GetHandleObjectInfo() == record; });
    };
    const auto listOne = [&]() {
        const uint64_t crc = randomCrc();
        const int32_t scheme = random() % 2 == 0 ? ResourceAddress::eScheme_Locator : ResourceAddress::eScheme_VHCache;
        const ResourceAddress address(Symbol(crc), scheme);
        const bool listed = Table()->Contains(address);
        HandleBase handle = Table()->FindOrCreateHandle(address, SceneType());
        ASSERT_TRUE(handle.IsInTable());
        if (!listed)
        {
            model.Insert(handle.GetHandleObjectInfo());
            held.push_back(handle);
        }
    };
    for (int round = 0; round < 400; ++round)
    {
        SCOPED_TRACE(round);
        const uint64_t op = random() % 8;
        if (op <= 2 || held.empty())
        {
            // A run of 1 to 200 records: long runs stay unmerged past the short-tail search.
            const uint64_t run = op == 0 ? random() % 200 + 1 : 1;
            for (uint64_t i = 0; i < run; ++i)
                listOne();
        }
        else if (op == 3)
        {
            // Sometimes most records at once, so that the holes they leave are squeezed out while
            // records listed since the last walk are waiting to be merged.
            const size_t count = random() % 4 == 0 ? held.size() * 3 / 4 + 1 : 1;
            for (size_t i = 0; i < count && !held.empty(); ++i)
            {
                const size_t pick = random() % held.size();
                HandleObjectInfo* record = held[pick].GetHandleObjectInfo();
                model.Erase(record);
                EXPECT_FALSE(Table()->ReleaseAndRemove(held[pick]));
                held.erase(held.begin() + static_cast<ptrdiff_t>(pick));
            }
        }
        else if (op == 4)
        {
            // To a CRC no record has: the record goes after every record of its new key.
            HandleObjectInfo* record = held[random() % held.size()].GetHandleObjectInfo();
            uint64_t crc = randomCrc();
            while (Table()->Contains(ResourceAddress(Symbol(crc), ResourceAddress::eScheme_Locator)) ||
                   Table()->Contains(ResourceAddress(Symbol(crc), ResourceAddress::eScheme_VHCache)))
                crc = randomCrc();
            model.Erase(record);
            Table()->RenameRecord(record, Symbol(crc));
            model.Insert(record);
        }
        else if (op == 5)
        {
            EraseChosen state;
            for (int i = 0; i < 5; ++i)
                state.mChosen.push_back(held[random() % held.size()].GetHandleObjectInfo());
            Table()->ForEach(&EraseChosenRecords, &state);
            EXPECT_EQ(state.mVisited, model.Records());
            for (HandleObjectInfo* record : state.mChosen)
            {
                auto it = findHeld(record);
                if (it == held.end())
                    continue; // chosen twice
                model.Erase(record);
                EXPECT_FALSE(it->IsInTable());
                held.erase(it);
            }
        }
        else if (op == 6)
        {
            const size_t pick = random() % held.size();
            HandleObjectInfo* record = held[pick].GetHandleObjectInfo();
            const size_t at = model.IndexOf(record);
            const int32_t shard = HandleObjectInfoTable::ShardOf(record->GetName().GetCRC());
            HandleObjectInfo* expectedNext = nullptr;
            if (at + 1 < model.mEntries.size() && HandleObjectInfoTable::ShardOf(model.mEntries[at + 1].mCrc) == shard)
                expectedNext = model.mEntries[at + 1].mpRecord;
            EXPECT_EQ(Table()->EraseAndNext(shard, record), expectedNext);
            model.Erase(record);
            EXPECT_FALSE(held[pick].IsInTable());
            held.erase(held.begin() + static_cast<ptrdiff_t>(pick));
        }
        else
        {
            // A walk stopped at a chosen record resumes right after its CRC.
            HandleObjectInfo* stop = held[random() % held.size()].GetHandleObjectInfo();
            WalkLog first;
            first.mStopAt = stop->GetName().GetCRC();
            HandleObjectInfoTable::Cursor cursor;
            EXPECT_FALSE(Table()->ForEachFrom(cursor, &LogWalk, &first));
            EXPECT_EQ(cursor.mCrc, first.mStopAt);
            std::vector<HandleObjectInfo*> rest;
            const bool ended = Table()->ForEachFrom(cursor, &CollectRecord, &rest);
            const std::vector<HandleObjectInfo*> all = model.Records();
            size_t after = model.IndexOf(stop);
            while (after < all.size() && all[after]->GetName().GetCRC() == first.mStopAt)
                ++after;
            const bool endsShard =
                after == all.size() || HandleObjectInfoTable::ShardOf(all[after]->GetName().GetCRC()) !=
                                           HandleObjectInfoTable::ShardOf(first.mStopAt);
            if (!endsShard)
            {
                EXPECT_TRUE(ended);
                EXPECT_EQ(rest, std::vector<HandleObjectInfo*>(all.begin() + static_cast<ptrdiff_t>(after), all.end()));
            }
        }
        ASSERT_EQ(Table()->GetCount(), static_cast<int32_t>(held.size()));
        // Not after every round: a walk merges what was listed since, and the rounds in between
        // must also release, rename and find records listed since the last walk.
        if (random() % 4 == 0)
        {
            ASSERT_EQ(WalkedRecords(Table()), model.Records());
        }
        for (const HandleBase& handle : held)
        {
            HandleObjectInfo* record = handle.GetHandleObjectInfo();
            const int32_t scheme = (record->mFlags & HandleObjectInfo::eFlag_CacheRecord) != 0
                                       ? ResourceAddress::eScheme_VHCache
                                       : ResourceAddress::eScheme_Locator;
            ASSERT_EQ(Table()->Find(ResourceAddress(record->GetName(), scheme)).GetHandleObjectInfo(), record);
        }
    }
    EXPECT_FALSE(held.empty());
    EXPECT_EQ(WalkedRecords(Table()), model.Records());
}
} // namespace
