// A synchronous load of a record whose asynchronous request is still pending lets the queue finish
// that request first, so the data is read once; without a request or without a queue the load
// reads the data itself.

#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "resources/AsyncLoadQueue.h"
#include "resources/HandleBase.h"

namespace
{
using Info = HandleObjectInfo;

// Completes a request the way the loader does: the object read ahead is attached and the request
// goes away.
class FinishingQueue : public AsyncLoadQueue
{
public:
    void FinishNow(HandleObjectInfo& record) override
    {
        ++mFinished;
        if (record.mpAsyncRequest == nullptr)
            return;
        auto* scene = new TestScene();
        scene->mValue = kQueuedValue;
        record.CompleteAsyncLoad(scene, 4096);
        record.mpAsyncRequest = nullptr;
    }
    static constexpr int32_t kQueuedValue = -7;
    int32_t mFinished = 0;
};

// Stands for the loader's request; the load only tests it against null.
alignas(16) unsigned char gRequestStorage[16];
AsyncLoadRequest* PendingRequest()
{
    return reinterpret_cast<AsyncLoadRequest*>(gRequestStorage);
}

class AsyncLoadFinishTest : public ResourceTableTest
{
protected:
    void TearDown() override
    {
        AsyncLoadQueue::Install(nullptr);
        ResourceTableTest::TearDown();
    }
};

TEST_F(AsyncLoadFinishTest, PendingRequestIsFinishedByTheQueueBeforeReading)
{
    struct Case
    {
        const char* name;
        bool pending;
        bool queue;
        int32_t finished;
        int32_t reads;
        bool fromQueue;
    };
    const Case cases[] = {
        {"pending.scene", true, true, 1, 0, true},
        {"none.scene", false, true, 0, 1, false},
        {"noqueue.scene", true, false, 0, 1, false},
    };
    TestLocation location("/async-finish/");
    for (const Case& c : cases)
    {
        location.Add(c.name);
        FinishingQueue queue;
        AsyncLoadQueue::Install(c.queue ? &queue : nullptr);
        gResourceOps.mReads = 0;
        HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress(c.name), SceneType());
        Info* record = handle.GetHandleObjectInfo();
        ASSERT_NE(record, nullptr) << c.name;
        if (c.pending)
            record->mpAsyncRequest = PendingRequest();
        EXPECT_TRUE(record->Load()) << c.name;
        EXPECT_TRUE(record->IsLoaded()) << c.name;
        EXPECT_EQ(queue.mFinished, c.finished) << c.name;
        EXPECT_EQ(gResourceOps.mReads, c.reads) << c.name;
        auto* scene = static_cast<TestScene*>(record->GetObject());
        ASSERT_NE(scene, nullptr) << c.name;
        EXPECT_EQ(scene->mValue == FinishingQueue::kQueuedValue, c.fromQueue) << c.name;
        EXPECT_EQ(record->GetSizeKB(), c.fromQueue ? 4 : 2) << c.name;
        record->mpAsyncRequest = nullptr;
        AsyncLoadQueue::Install(nullptr);
    }
}

TEST_F(AsyncLoadFinishTest, ARunningLoadIsRefusedBeforeTheQueueIsAsked)
{
    TestLocation location("/async-running/");
    location.Add("busy.scene");
    FinishingQueue queue;
    AsyncLoadQueue::Install(&queue);
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("busy.scene"), SceneType());
    Info* record = handle.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    record->mpAsyncRequest = PendingRequest();
    record->AddFlags(Info::eFlag_Loading);
    EXPECT_FALSE(record->Load());
    EXPECT_EQ(queue.mFinished, 0);
    EXPECT_EQ(record->GetObject(), nullptr);
    record->mFlags &= ~static_cast<uint32_t>(Info::eFlag_Loading);
    record->mpAsyncRequest = nullptr;
}

} // namespace
