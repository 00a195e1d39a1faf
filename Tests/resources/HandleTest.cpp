#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ResourceTestSupport.h"
#include "core/hashing/CRC.h"
#include "core/text/String.h"
#include "core/thread/FrameTimer.h"
#include "resources/Handle.h"
#include "resources/HandleBase.h"
#include "resources/HandleLock.h"

namespace
{
using Info = HandleObjectInfo;

class HandleTest : public ResourceTableTest
{
};

TEST_F(HandleTest, CopiesAssignmentsAndClearsMoveReferences)
{
    HandleBase a = Table()->FindOrCreateHandle(ResourceAddress("counted.scene"), SceneType());
    Info* record = a.GetHandleObjectInfo();
    EXPECT_EQ(record->GetRefCount(), 2);
    {
        HandleBase b(a);
        HandleBase c;
        c = a;
        EXPECT_EQ(record->GetRefCount(), 4);
        const HandleBase& same = c;
        c = same; // self-assignment keeps the count
        EXPECT_EQ(record->GetRefCount(), 4);
        HandleBase d(std::move(b));
        EXPECT_TRUE(b.IsNull());
        EXPECT_EQ(record->GetRefCount(), 4);
        c.Clear();
        EXPECT_EQ(record->GetRefCount(), 3);
    }
    EXPECT_EQ(record->GetRefCount(), 2);
    HandleBase null;
    a = null;
    EXPECT_EQ(record->GetRefCount(), 1);
}

TEST_F(HandleTest, NullHandlesAnswerEveryQuery)
{
    const HandleBase handle;
    EXPECT_EQ(handle.GetObject(), nullptr);
    EXPECT_TRUE(handle.GetObjectName().IsEmpty());
    EXPECT_EQ(handle.GetTypeDescription(), nullptr);
    EXPECT_TRUE(handle.GetResourceAddress().IsEmpty());
    EXPECT_TRUE(handle.GetLocationAddress().IsEmpty());
    EXPECT_FALSE(handle.IsLoaded());
    EXPECT_FALSE(handle.IsEvictable());
    EXPECT_FALSE(handle.IsTemporary());
    EXPECT_FALSE(handle.IsLoadable());
    EXPECT_FALSE(handle.HasLoadFailed());
    EXPECT_FALSE(handle.IsInTable());
}

TEST_F(HandleTest, EqualityByObjectThenByRecord)
{
    TestScene object;
    HandleBase a = Table()->InsertObject(ResourceAddress("vhcache:eq-a"), &object, SceneType());
    HandleBase b = Table()->InsertObject(ResourceAddress("vhcache:eq-b"), &object, SceneType());
    HandleBase c = Table()->FindOrCreateHandle(ResourceAddress("eq-c.scene"), SceneType());
    HandleBase c2 = Table()->FindOrCreateHandle(ResourceAddress("eq-c.scene"), SceneType());
    HandleBase d = Table()->FindOrCreateHandle(ResourceAddress("eq-d.scene"), SceneType());
    const HandleBase null1;
    const HandleBase null2;
    EXPECT_TRUE(a == b); // different records, same object
    EXPECT_TRUE(c == c2);
    EXPECT_FALSE(c == d);
    EXPECT_TRUE(null1 == null2);
    EXPECT_FALSE(null1 == c);
    EXPECT_FALSE(c == null1);
    a.GetHandleObjectInfo()->SetObject(nullptr);
    b.GetHandleObjectInfo()->SetObject(nullptr);
}

TEST_F(HandleTest, HandlesSortByNameAndSearchByName)
{
    std::vector<HandleBase> handles;
    const char* names[] = {"s1.scene", "s2.scene", "s3.scene", "s4.scene", "s5.scene"};
    for (const char* name : names)
        handles.push_back(Table()->FindOrCreateHandle(ResourceAddress(name), SceneType()));
    handles.push_back(HandleBase());
    std::sort(handles.begin(), handles.end(), HandleNameLess());
    EXPECT_TRUE(handles.front().IsNull()); // null counts as name 0
    for (size_t i = 1; i < handles.size(); ++i)
        EXPECT_LT(handles[i - 1].GetObjectName().GetCRC(), handles[i].GetObjectName().GetCRC());
    const Symbol wanted("s3.scene");
    auto it = std::lower_bound(handles.begin(), handles.end(), wanted, HandleNameLess());
    ASSERT_NE(it, handles.end());
    EXPECT_EQ(it->GetObjectName(), wanted);
    EXPECT_TRUE(*it >= wanted);
    EXPECT_TRUE(*it <= wanted);
    EXPECT_FALSE(*it < wanted);
    EXPECT_FALSE(*it > wanted);
}

TEST_F(HandleTest, LockHandlesHoldOneLockWhileTheyLive)
{
    Handle<TestScene> plain = Handle<TestScene>::HandleFromName(Symbol("locked.scene"));
    Info* record = plain.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetType(), SceneType());
    {
        HandleLock<TestScene> lock(plain);
        EXPECT_EQ(record->GetLockCount(), 1);
        HandleLock<TestScene> copy(lock);
        EXPECT_EQ(record->GetLockCount(), 2);
        copy = lock; // self-equal record: still two
        EXPECT_EQ(record->GetLockCount(), 2);
        Handle<TestScene> other = Handle<TestScene>::HandleFromName(Symbol("other.scene"));
        copy = other;
        EXPECT_EQ(record->GetLockCount(), 1);
        EXPECT_EQ(other.GetHandleObjectInfo()->GetLockCount(), 1);
        copy.Clear();
        EXPECT_EQ(other.GetHandleObjectInfo()->GetLockCount(), 0);
    }
    EXPECT_EQ(record->GetLockCount(), 0);
}

int32_t RunOp(HandleBase& handle, int32_t id, void* pUserData)
{
    return PerformMetaOperation(&handle, GetMetaClassDescription<HandleBase>(), nullptr, id, nullptr, pUserData);
}

TEST_F(HandleTest, UntypedTextFormFollowsTheExtension)
{
    HandleBase handle;
    String text("Forest.chore");
    EXPECT_EQ(RunOp(handle, eMetaOpId_FromString, &text), eMetaOp_Succeed);
    EXPECT_EQ(handle.GetTypeDescription(), ChoreType());
    EXPECT_EQ(handle.GetObjectName(), Symbol("forest.chore"));

    String unknown("thing.nosuchext");
    EXPECT_EQ(RunOp(handle, eMetaOpId_FromString, &unknown), eMetaOp_Fail);
    EXPECT_EQ(handle.GetObjectName(), Symbol("forest.chore")); // unchanged

    String empty(" (empty)");
    EXPECT_EQ(RunOp(handle, eMetaOpId_FromString, &empty), eMetaOp_Succeed);
    EXPECT_TRUE(handle.IsNull());

    handle = Table()->FindOrCreateHandle(ResourceAddress("x.scene"), SceneType());
    String nothing;
    EXPECT_EQ(RunOp(handle, eMetaOpId_FromString, &nothing), eMetaOp_Succeed);
    EXPECT_TRUE(handle.IsNull());

    // Data may not name files.
    String path("/etc/passwd.scene");
    EXPECT_EQ(RunOp(handle, eMetaOpId_FromString, &path), eMetaOp_Succeed);
    EXPECT_TRUE(handle.IsNull());
}

TEST_F(HandleTest, NameStateCrcAndEquivalenceOperations)
{
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("crc.scene"), SceneType());
    HandleBase null;

    String name("untouched");
    EXPECT_EQ(RunOp(null, eMetaOpId_GetName, &name), eMetaOp_Succeed);
    EXPECT_STREQ(name.c_str(), "untouched");
    EXPECT_EQ(RunOp(handle, eMetaOpId_GetName, &name), eMetaOp_Succeed);
    EXPECT_STREQ(name.c_str(), String(static_cast<uint64_t>(Symbol("crc.scene").GetCRC())).c_str());

    MetaOperationStateCrc crc;
    crc.mCrc = 0x1234;
    EXPECT_EQ(RunOp(null, eMetaOpId_StateCrc, &crc), eMetaOp_Succeed);
    EXPECT_EQ(crc.mCrc, 0x1234u);
    const uint64_t key = Symbol("crc.scene").GetCRC();
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(key >> (8 * i));
    EXPECT_EQ(RunOp(handle, eMetaOpId_StateCrc, &crc), eMetaOp_Succeed);
    EXPECT_EQ(crc.mCrc, CRC32(0x1234, bytes, 8));

    MetaOperationEquivalence eq;
    HandleBase same = handle;
    eq.mpOther = &same;
    EXPECT_EQ(RunOp(handle, eMetaOpId_Equivalence, &eq), eMetaOp_Succeed);
    EXPECT_TRUE(eq.mbEqual);
    eq.mpOther = &null;
    RunOp(handle, eMetaOpId_Equivalence, &eq);
    EXPECT_FALSE(eq.mbEqual);

    MetaOperationPreloadReferences preload;
    EXPECT_EQ(RunOp(null, eMetaOpId_PreloadReferences, &preload), eMetaOp_Fail);
    EXPECT_EQ(RunOp(handle, eMetaOpId_PreloadReferences, &preload), eMetaOp_Succeed);
}

TEST_F(HandleTest, LoadOperationLoadsAndLeavesNoLock)
{
    TestLocation location("/handle-load/");
    location.Add("l.scene");
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("l.scene"), SceneType());
    // The scene type has no load operation of its own: false, but the record is loaded.
    EXPECT_EQ(RunOp(handle, eMetaOpId_Load, nullptr), eMetaOp_Fail);
    EXPECT_TRUE(handle.IsLoaded());
    EXPECT_EQ(handle.GetHandleObjectInfo()->GetLockCount(), 0);
}

// Reading the object stamps the record with the current frame whatever its state; a loaded record
// answers its object as it is, a named one loads on that read, a nameless one stays empty.
TEST_F(HandleTest, ReadingTheObjectStampsTheFrameAndLoadsOnlyNamedRecords)
{
    TestLocation location("/handle-read/");
    location.Add("read.scene");
    location.Add("marked.scene");
    location.Add("unread.scene");
    HandleBase loaded = Table()->FindOrCreateHandle(ResourceAddress("read.scene"), SceneType());
    ASSERT_TRUE(loaded.GetHandleObjectInfo()->Load());
    void* const loadedObject = loaded.GetHandleObjectInfo()->GetObject();
    ASSERT_NE(loadedObject, nullptr);
    HandleBase marked = Table()->FindOrCreateHandle(ResourceAddress("marked.scene"), SceneType());
    marked.GetHandleObjectInfo()->MarkForLoad();
    HandleBase unread = Table()->FindOrCreateHandle(ResourceAddress("unread.scene"), SceneType());
    ASSERT_FALSE(unread.IsLoaded());
    HandleBase nameless(Info::GetSharedEmptyRecord());
    ASSERT_FALSE(nameless.IsNull());

    struct Case
    {
        const char* name;
        HandleBase* handle;
        bool loadedAfter;
    };
    const Case cases[] = {
        {"loaded", &loaded, true},
        {"marked for load", &marked, true},
        {"named, never read", &unread, true},
        {"nameless", &nameless, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Info* record = c.handle->GetHandleObjectInfo();
        FrameTimer::Advance(0.0f);
        record->mLastTouchedFrame = -7;
        void* object = c.handle->GetObject();
        EXPECT_EQ(record->mLastTouchedFrame, FrameTimer::GetFrameNumber());
        EXPECT_EQ(record->GetAge(), 0);
        EXPECT_EQ(c.handle->IsLoaded(), c.loadedAfter);
        EXPECT_EQ(object, record->GetObject());
        EXPECT_EQ(object != nullptr, c.loadedAfter);
    }
    EXPECT_EQ(loaded.GetObject(), loadedObject);
}
} // namespace

namespace
{
TEST_F(HandleTest, ATypedHandleGivesNoObjectOfARecordOfAnotherType)
{
    TestScene scene;
    HandleBase record = Table()->CreateRecord(Symbol("typed_scene"), &scene, SceneType(), false);
    EXPECT_EQ(Handle<TestScene>(record.GetHandleObjectInfo()).GetObject(), &scene);
    // The record stays the same one: only its object is not taken for another type.
    const Handle<TestChore> other(record.GetHandleObjectInfo());
    EXPECT_EQ(other.GetHandleObjectInfo(), record.GetHandleObjectInfo());
    EXPECT_EQ(other.GetObject(), nullptr);
    EXPECT_EQ(other.operator->(), nullptr);
    EXPECT_EQ(record.GetObject(), &scene);
}
} // namespace
