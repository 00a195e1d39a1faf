// What comes with the handle records: the Map<unsigned int, unsigned int> instantiation with its
// generic access, the condition that waits for a handle's asynchronous load, and the main-thread
// action that loads a record.

#include <gtest/gtest.h>

#include <atomic>

#include "ResourceTestSupport.h"
#include "containers/Map.h"
#include "core/jobs/MTQueuedAction.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "core/text/String.h"
#include "resources/EnsureIsLoaded.h"
#include "resources/HandleBase.h"
#include "resources/HandleRecordTypes.h"
#include "resources/async/AsyncLoadingOfHandleComplete.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
using HandleRecordUIntMap = Map<unsigned int, unsigned int>;

TEST(HandleRecordTypes, UnsignedMapIsDescribedAsAMapContainer)
{
    MetaClassDescription* d = GetMetaClassDescription<HandleRecordUIntMap>();
    ASSERT_TRUE(d->IsInitialised());
    EXPECT_STREQ(d->GetName().c_str(), "Map<unsignedint,unsignedint,less<unsignedint>>");
    EXPECT_EQ(FindMetaClassDescription(Symbol("Map<unsignedint,unsignedint,less<unsignedint>>")), d);
    EXPECT_NE(d->mFlags & MetaClassDescription::eFlag_Container, 0u);
    for (int32_t id : {eMetaOpId_Serialize, eMetaOpId_SerializeComplete, eMetaOpId_StateCrc, eMetaOpId_Equivalence})
        EXPECT_NE(d->GetOperation(id), nullptr) << id;
    HandleRecordUIntMap* made = static_cast<HandleRecordUIntMap*>(d->New());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->empty());
    d->Delete(made);
}

TEST(HandleRecordTypes, UnsignedMapGenericAccessNamesElementsByTheirKeys)
{
    HandleRecordUIntMap map;
    ContainerInterface& generic = map;
    const unsigned int keys[] = {4000000000u, 7u, 42u};
    const unsigned int values[] = {1u, 2u, 3u};
    for (int i = 0; i < 3; ++i)
        generic.SetElement(0, &keys[i], &values[i], GetMetaClassDescription<unsigned int>());
    ASSERT_EQ(generic.GetSize(), 3);
    EXPECT_EQ(generic.GetContainerDataClassDescription(), GetMetaClassDescription<unsigned int>());
    EXPECT_EQ(generic.GetContainerKeyClassDescription(), GetMetaClassDescription<unsigned int>());

    struct Row
    {
        int32_t mIndex;
        const char* mpName; // the key as text; empty past the end
        unsigned int mValue;
    };
    const Row rows[] = {{0, "7", 2u}, {1, "42", 3u}, {2, "4000000000", 1u}, {3, "", 0u}, {100, "", 0u}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mIndex);
        EXPECT_STREQ(generic.GetElementName(row.mIndex).c_str(), row.mpName);
        auto* value = static_cast<unsigned int*>(generic.GetElement(row.mIndex));
        if (row.mpName[0] == '\0')
        {
            EXPECT_EQ(value, nullptr);
        }
        else
        {
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(*value, row.mValue);
        }
    }
    // Iterators name their element by the key as well.
    ContainerIterator it;
    generic.AllocateIterator(it);
    EXPECT_STREQ(generic.GetIteratorElementName(it).c_str(), "7");
    ASSERT_TRUE(generic.IteratorNext(it));
    EXPECT_STREQ(generic.GetIteratorElementName(it).c_str(), "42");
    EXPECT_EQ(*static_cast<const unsigned int*>(generic.GetIteratorKey(it)), 42u);
    if (it.mpfnRelease)
        it.mpfnRelease(it.mpState);
    // Setting an existing key replaces its value.
    const unsigned int replaced = 99u;
    generic.SetElement(0, &keys[2], &replaced, GetMetaClassDescription<unsigned int>());
    EXPECT_EQ(map[42u], 99u);
    EXPECT_EQ(generic.GetSize(), 3);
}

TEST(HandleRecordTypes, UnsignedMapStoresACountThenKeyValuePairs)
{
    HandleRecordUIntMap map;
    map[3u] = 30u;
    map[1u] = 10u;
    const Bytes stream = WriteObject(map);
    ByteWriter expected;
    expected.U32(2).U32(1).U32(10).U32(3).U32(30);
    EXPECT_EQ(DefaultSection(stream), expected.mBytes);
    HandleRecordUIntMap back;
    EXPECT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    EXPECT_TRUE(back == map);
}

// Stands for the loader's request; the condition only tests it against null.
alignas(16) unsigned char gPendingRequestStorage[16];
AsyncLoadRequest* PendingLoadRequest()
{
    return reinterpret_cast<AsyncLoadRequest*>(gPendingRequestStorage);
}

class LoadWaitCountingAction : public MTQueuedAction
{
public:
    explicit LoadWaitCountingAction(std::atomic<int>& runs) : mRuns(runs) {}
    void Execute() override { ++mRuns; }
    std::atomic<int>& mRuns;
};

using AsyncLoadConditionTest = ResourceTableTest;

TEST_F(AsyncLoadConditionTest, TrueOnlyWhileNoAsynchronousLoadIsPending)
{
    HandleBase handle;
    handle.SetObject(ResourceAddress("pending.scene"), SceneType());
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    Ptr<MTQACondition> condition = MakeAsyncLoadingOfHandleCompleteCondition(handle);
    ASSERT_TRUE(condition);
    EXPECT_TRUE(condition->Test());
    record->mpAsyncRequest = PendingLoadRequest();
    EXPECT_FALSE(condition->Test());
    record->mpAsyncRequest = nullptr;
    EXPECT_TRUE(condition->Test());
    // A handle without a record has nothing pending.
    EXPECT_TRUE(MakeAsyncLoadingOfHandleCompleteCondition(HandleBase())->Test());
}

TEST_F(AsyncLoadConditionTest, AnActionPostedBehindItRunsOnceTheLoadHasFinished)
{
    HandleBase handle;
    handle.SetObject(ResourceAddress("posted.scene"), SceneType());
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    record->mpAsyncRequest = PendingLoadRequest();
    std::atomic<int> runs{0};
    Ptr<MTQueuedAction> action(new LoadWaitCountingAction(runs));
    PostMTQueuedAction(action.Get(), MakeAsyncLoadingOfHandleCompleteCondition(handle).Get());
    MTQueuedActionQueue::RunSecondary(6);
    EXPECT_EQ(runs.load(), 0);
    record->mpAsyncRequest = nullptr;
    MTQueuedActionQueue::RunSecondary(6);
    EXPECT_EQ(runs.load(), 1);
}

TEST_F(AsyncLoadConditionTest, EnsureIsLoadedLoadsItsRecordWhenRun)
{
    TestLocation location("/ensure-loaded/");
    location.Add("queued.scene");
    HandleBase handle;
    handle.SetObject(ResourceAddress("queued.scene"), SceneType());
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->IsLoaded());
    const int32_t reads = gResourceOps.mReads;
    EnsureIsLoaded<HandleObjectInfo> action(record);
    action.Execute();
    EXPECT_TRUE(record->IsLoaded());
    EXPECT_EQ(gResourceOps.mReads, reads + 1);
    auto* scene = static_cast<TestScene*>(record->GetObject());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->mValue, static_cast<int32_t>(Symbol("queued.scene").GetCRC() & 0xFFFF));
}
} // namespace
