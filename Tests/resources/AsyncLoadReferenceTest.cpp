// Handles read inside an asynchronous load: the resources they name are queued as children of the
// load being read and finish before it, through both the untyped handle's stream form (documents)
// and a typed handle member read by the default serialiser (shelves). Handles read anywhere else,
// or naming what cannot be queued, queue nothing. And the record's own entry for such reads.

#include <gtest/gtest.h>

#include "AsyncLoadTestSupport.h"
#include "resources/async/AsyncLoadRequest.h"

#include <functional>
#include <string>
#include <thread>

namespace
{
using Info = HandleObjectInfo;

TEST_F(AsyncLoadTest, HandlesReadInsideALoadQueueTheirResourcesAsChildren)
{
    mpLocation->Write("leaf.adoc", 2);
    mpLocation->Write("branch.adoc", 1, "leaf.adoc");
    mpLocation->WriteShelf("top.ashelf", 10, "branch.adoc");
    HandleBase shelf = Shelf("top.ashelf");
    HandleBase branch = Doc("branch.adoc");
    HandleBase leaf = Doc("leaf.adoc");
    // Due in five seconds: the budget finishes one request per call, so the order is visible.
    ASSERT_TRUE(Queue(shelf, 5.0f));

    const AsyncLoadRequest* top = shelf.GetHandleObjectInfo()->mpAsyncRequest;
    const AsyncLoadRequest* middle = branch.GetHandleObjectInfo()->mpAsyncRequest;
    const AsyncLoadRequest* bottom = leaf.GetHandleObjectInfo()->mpAsyncRequest;
    ASSERT_NE(top, nullptr);
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_LT(bottom->mTime, middle->mTime);
    EXPECT_LT(middle->mTime, top->mTime);
    EXPECT_EQ(gAsyncDocs.mReads.load(), 2);

    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(UpdateOnce(), 1u) << call;
    EXPECT_EQ(gAsyncDocs.mFinished, (std::vector<int32_t>{2, 1, -10}));
    for (const HandleBase* handle : {&shelf, &branch, &leaf})
    {
        EXPECT_TRUE(handle->GetHandleObjectInfo()->IsLoaded());
        EXPECT_FALSE(handle->GetHandleObjectInfo()->HasAsyncRequest());
    }
    const auto* object = static_cast<AsyncShelf*>(shelf.GetHandleObjectInfo()->GetObject());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mValue, 10);
    EXPECT_EQ(object->mDoc.GetHandleObjectInfo(), branch.GetHandleObjectInfo());
    EXPECT_EQ(ObjectOf(branch)->mChild.GetHandleObjectInfo(), leaf.GetHandleObjectInfo());
    EXPECT_EQ(mpQueue->GetPendingCount(), 0);
}

TEST_F(AsyncLoadTest, HandlesReadOutsideALoadOrNamingWhatCannotQueueQueueNothing)
{
    struct Case
    {
        const char* what;
        const char* doc; // the shelf's document, or none
        std::function<void(AsyncLoadTest&, HandleBase&)> before;
        bool asynchronous;
        std::vector<int32_t> finished;
    };
    const Case cases[] = {
        {"a synchronous load", "plain.adoc", nullptr, false, {-1}},
        {"an empty handle", nullptr, nullptr, true, {-2}},
        {"a loaded document",
         "loaded.adoc",
         [](AsyncLoadTest&, HandleBase& doc) { ASSERT_TRUE(doc.GetHandleObjectInfo()->Load()); },
         true,
         {7, -3}},
        {"a failed document",
         "failed.adoc",
         [](AsyncLoadTest&, HandleBase& doc) { doc.GetHandleObjectInfo()->AddFlags(Info::eFlag_LoadFailed); },
         true,
         {-4}},
        {"a type never loaded asynchronously",
         "never.adoc",
         [](AsyncLoadTest&, HandleBase&) { DocType()->mFlags |= MetaClassDescription::eFlag_NoAsyncPreload; },
         true,
         {-5}},
    };
    int32_t value = 0;
    for (const Case& c : cases)
    {
        ++value;
        gAsyncDocs.mFinished.clear();
        const std::string shelfName = "outside" + std::to_string(value) + ".ashelf";
        HandleBase doc;
        if (c.doc != nullptr)
        {
            mpLocation->Write(c.doc, 7);
            doc = Doc(c.doc);
        }
        mpLocation->WriteShelf(shelfName.c_str(), value, c.doc);
        if (c.before)
            c.before(*this, doc);
        HandleBase shelf = Shelf(shelfName.c_str());
        if (c.asynchronous)
        {
            ASSERT_TRUE(Queue(shelf, 0.0f)) << c.what;
            mpQueue->UpdateAsyncLoads();
        }
        else
        {
            ASSERT_TRUE(shelf.GetHandleObjectInfo()->Load()) << c.what;
        }
        DocType()->mFlags &= ~static_cast<uint32_t>(MetaClassDescription::eFlag_NoAsyncPreload);

        EXPECT_TRUE(shelf.GetHandleObjectInfo()->IsLoaded()) << c.what;
        EXPECT_EQ(gAsyncDocs.mFinished, c.finished) << c.what;
        if (Info* record = doc.GetHandleObjectInfo())
        {
            EXPECT_FALSE(record->HasAsyncRequest()) << c.what;
            const auto* object = static_cast<AsyncShelf*>(shelf.GetHandleObjectInfo()->GetObject());
            EXPECT_EQ(object->mDoc.GetHandleObjectInfo(), record) << c.what;
        }
        EXPECT_EQ(mpQueue->GetPendingCount() + mpQueue->GetReadyCount(), 0) << c.what;
    }
}

// A load asked for off the main thread is queued: cases of the fixture that also run under ThreadSanitizer.
class AsyncLoadQueueingThreadedTest : public AsyncLoadTest
{
};

TEST_F(AsyncLoadQueueingThreadedTest, LoadOrQueueReadLoadsOnTheMainThreadAndQueuesElsewhere)
{
    mpLocation->Write("main.adoc", 1);
    mpLocation->Write("worker.adoc", 2);
    HandleBase onMain = Doc("main.adoc");
    HandleBase onWorker = Doc("worker.adoc");
    MetaStream unrelated;

    EXPECT_TRUE(onMain.GetHandleObjectInfo()->LoadOrQueueRead(&unrelated));
    EXPECT_TRUE(onMain.GetHandleObjectInfo()->IsLoaded());
    EXPECT_FALSE(onMain.GetHandleObjectInfo()->HasAsyncRequest());

    bool queued = false;
    std::thread worker([&] { queued = onWorker.GetHandleObjectInfo()->LoadOrQueueRead(&unrelated); });
    worker.join();
    EXPECT_TRUE(queued);
    EXPECT_TRUE(onWorker.GetHandleObjectInfo()->HasAsyncRequest());
    EXPECT_FALSE(onWorker.GetHandleObjectInfo()->IsLoaded());
    mpQueue->UpdateAsyncLoads();
    EXPECT_TRUE(onWorker.GetHandleObjectInfo()->IsLoaded());
    EXPECT_EQ(gAsyncDocs.mFinished, (std::vector<int32_t>{1, 2}));

    // Without a queue nothing is queued off the main thread.
    AsyncLoadQueue::Install(nullptr);
    HandleBase later = Doc("later.adoc");
    std::thread again([&] { queued = later.GetHandleObjectInfo()->LoadOrQueueRead(&unrelated); });
    again.join();
    AsyncLoadQueue::Install(mpQueue);
    EXPECT_FALSE(queued);
    EXPECT_FALSE(later.GetHandleObjectInfo()->HasAsyncRequest());
}
} // namespace
