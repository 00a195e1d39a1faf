// The asynchronous load queue with job workers: reads run on workers while the main thread waits
// for them, finishes them or shuts the queue down.

#include <gtest/gtest.h>

#include "AsyncLoadTestSupport.h"
#include "resources/async/AsyncLoadHooks.h"
#include "support/WorkerServices.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
class AsyncLoadThreadedTest : public AsyncLoadTest
{
protected:
    std::vector<HandleBase> QueueDocs(const char* prefix, int32_t count, float offset)
    {
        std::vector<HandleBase> handles;
        for (int32_t i = 0; i < count; ++i)
        {
            const std::string name = prefix + std::to_string(i) + ".adoc";
            const std::string child = prefix + std::string("child") + std::to_string(i) + ".adoc";
            mpLocation->Write(child.c_str(), 1000 + i);
            mpLocation->Write(name.c_str(), i, child.c_str());
            handles.push_back(Doc(name.c_str()));
            EXPECT_TRUE(Queue(handles.back(), offset));
        }
        return handles;
    }
    WorkerServices mWorkers;
};

namespace
{
std::vector<std::pair<HandleObjectInfo*, bool>> gResidencyAsks;
void RecordResidencyAsk(const HandleBase& handle)
{
    gResidencyAsks.emplace_back(handle.GetHandleObjectInfo(), handle.GetHandleObjectInfo()->IsLoaded());
}
} // namespace

TEST_F(AsyncLoadThreadedTest, AWaitAsksTheRendererToKeepEachHandleResidentOnceLoaded)
{
    gResidencyAsks.clear();
    GetAsyncLoadHooks().render.mRequestResident = &RecordResidencyAsk;
    std::vector<HandleBase> handles = QueueDocs("resident", 5, 30.0f);
    mpQueue->WaitForHandles(handles);
    GetAsyncLoadHooks().render = AsyncLoadRenderHooks{};
    ASSERT_EQ(gResidencyAsks.size(), handles.size());
    for (size_t i = 0; i < handles.size(); ++i)
    {
        EXPECT_EQ(gResidencyAsks[i].first, handles[i].GetHandleObjectInfo());
        EXPECT_TRUE(gResidencyAsks[i].second) << "asked before its load finished: " << i;
    }
}

TEST_F(AsyncLoadThreadedTest, WaitingForHandlesReturnsOnceEveryLoadHasFinished)
{
    std::vector<HandleBase> handles = QueueDocs("wait", 12, 30.0f);
    mpQueue->WaitForHandles(handles);
    for (const HandleBase& handle : handles)
    {
        EXPECT_FALSE(handle.GetHandleObjectInfo()->HasAsyncRequest());
        ASSERT_TRUE(handle.GetHandleObjectInfo()->IsLoaded());
        ASSERT_NE(ObjectOf(handle)->mChild.GetHandleObjectInfo(), nullptr);
        EXPECT_TRUE(ObjectOf(handle)->mChild.GetHandleObjectInfo()->IsLoaded());
    }
    // Every child finished before its parent.
    std::vector<size_t> position(2000, 0);
    for (size_t i = 0; i < gAsyncDocs.mFinished.size(); ++i)
        position[static_cast<size_t>(gAsyncDocs.mFinished[i])] = i;
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_LT(position[static_cast<size_t>(1000 + i)], position[static_cast<size_t>(i)]) << i;
}

TEST_F(AsyncLoadThreadedTest, FinishNowBlocksUntilTheRecordIsLoaded)
{
    std::vector<HandleBase> handles = QueueDocs("now", 6, 60.0f);
    for (const HandleBase& handle : handles)
    {
        mpQueue->FinishNow(*handle.GetHandleObjectInfo());
        EXPECT_FALSE(handle.GetHandleObjectInfo()->HasAsyncRequest());
        EXPECT_TRUE(handle.GetHandleObjectInfo()->IsLoaded());
    }
    EXPECT_EQ(gAsyncDocs.mReads.load(), 12);
}

TEST_F(AsyncLoadThreadedTest, ShutdownWithLoadsInFlightWaitsAndDiscardsThem)
{
    std::vector<HandleBase> handles = QueueDocs("flight", 16, 0.0f);
    AsyncLoadQueue::Install(nullptr);
    delete mpQueue;
    mpQueue = nullptr;
    for (const HandleBase& handle : handles)
    {
        EXPECT_FALSE(handle.GetHandleObjectInfo()->HasAsyncRequest());
        EXPECT_FALSE(handle.GetHandleObjectInfo()->IsLoaded());
    }
    EXPECT_TRUE(gAsyncDocs.mFinished.empty());
    EXPECT_EQ(AsyncDoc::sLive, 0);
}

TEST_F(AsyncLoadThreadedTest, TheEngineQueueIsCreatedOnceAndShutDown)
{
    AsyncLoadQueue::Install(nullptr);
    ASSERT_TRUE(AsyncLoadQueue::Create());
    AsyncLoadQueue* engineQueue = AsyncLoadQueue::Get();
    ASSERT_NE(engineQueue, nullptr);
    EXPECT_TRUE(AsyncLoadQueue::Create());
    EXPECT_EQ(AsyncLoadQueue::Get(), engineQueue);
    mpLocation->Write("engine.adoc", 9);
    HandleBase handle = Doc("engine.adoc");
    EXPECT_TRUE(engineQueue->QueueHandle(handle.GetHandleObjectInfo(), 0, 0.0f, -1.0f, 0));
    AsyncLoadQueue::Shutdown();
    EXPECT_EQ(AsyncLoadQueue::Get(), nullptr);
    EXPECT_FALSE(handle.GetHandleObjectInfo()->HasAsyncRequest());
    // The engine gets a queue again for the tests after this one.
    ASSERT_TRUE(AsyncLoadQueue::Create());
    mpPrevious = AsyncLoadQueue::Get();
    AsyncLoadQueue::Install(mpQueue);
}
} // namespace
