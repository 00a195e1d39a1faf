// Reading keys of a property set from other threads: the read runs on the main thread.

#include <atomic>
#include <thread>

#include "PropertySetTestSupport.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "properties/EnsureGetKeyValue.h"

namespace
{
// Runs read on a thread of its own while this (the main) thread works the queue it waits on.
template <class Read>
void RunOffTheMainThread(Read read)
{
    std::atomic<bool> done{false};
    std::thread reader([&] {
        read();
        done = true;
    });
    while (!done)
        MTQueuedActionQueue::RunPrimary(6);
    reader.join();
}

struct KeyValueFromMainThreadThreaded : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(LinkParent(mSet, mParent));
        mSet.SetKeyValue(Symbol("Flag"), true);
        mSet.SetKeyValue(Symbol("Count"), 42);
        mSet.SetKeyValue(Symbol("Scale"), 2.5f);
        mSet.SetKeyValue(Symbol("Name"), String("named on the main thread"));
        mParent.SetKeyValue(Symbol("From Parent"), 7);
    }
    PropertySet mParent;
    PropertySet mSet;
};

TEST_F(KeyValueFromMainThreadThreaded, EachValueKindIsFoundFromAnyThread)
{
    for (bool onMainThread : {true, false})
    {
        bool flag = false;
        int count = 0;
        int inherited = 0;
        float scale = 0.0f;
        String name;
        bool found[5] = {};
        auto read = [&] {
            found[0] = GetKeyValueFromMainThread(&mSet, Symbol("Flag"), flag);
            found[1] = GetKeyValueFromMainThread(&mSet, Symbol("Count"), count);
            found[2] = GetKeyValueFromMainThread(&mSet, Symbol("From Parent"), inherited);
            found[3] = GetKeyValueFromMainThread(&mSet, Symbol("Scale"), scale);
            found[4] = GetKeyValueFromMainThread(&mSet, Symbol("Name"), name);
        };
        if (onMainThread)
            read();
        else
            RunOffTheMainThread(read);
        for (bool each : found)
            EXPECT_TRUE(each) << "main thread: " << onMainThread;
        EXPECT_TRUE(flag);
        EXPECT_EQ(count, 42);
        EXPECT_EQ(inherited, 7);
        EXPECT_EQ(scale, 2.5f);
        EXPECT_EQ(name, String("named on the main thread"));
    }
}

TEST_F(KeyValueFromMainThreadThreaded, MissingKeysAndOtherTypesAreNotFoundAndLeaveTheOutput)
{
    for (bool onMainThread : {true, false})
    {
        int wrongType = -1;
        float missing = -1.0f;
        bool found[2] = {true, true};
        auto read = [&] {
            found[0] = GetKeyValueFromMainThread(&mSet, Symbol("Scale"), wrongType);
            found[1] = GetKeyValueFromMainThread(&mSet, Symbol("No Such Key"), missing);
        };
        if (onMainThread)
            read();
        else
            RunOffTheMainThread(read);
        EXPECT_FALSE(found[0]);
        EXPECT_FALSE(found[1]);
        EXPECT_EQ(wrongType, -1);
        EXPECT_EQ(missing, -1.0f);
    }
}

TEST_F(KeyValueFromMainThreadThreaded, TheResultSurvivesManyLaterCompletions)
{
    // More completions than the queue remembers happen between the read and its copy.
    int count = 0;
    bool found = false;
    RunOffTheMainThread([&] {
        Ptr<EnsureGetKeyValue<int>> action(new EnsureGetKeyValue<int>(&mSet, Symbol("Count")));
        QueueMainThreadAction(action.Get());
        for (int i = 0; i < MTQueuedActionQueue::kCompletedKept + 8; ++i)
            QueueMainThreadAction(new EnsureSkip());
        auto* result = static_cast<KeyValueResult<int>*>(action->GetResult());
        found = action->IsDone() && result->mbFound != 0;
        count = result->mValue;
    });
    EXPECT_TRUE(found);
    EXPECT_EQ(count, 42);
}
} // namespace
