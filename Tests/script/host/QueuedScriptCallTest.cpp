// Queued script calls: calls queued from any thread run on the main thread in queue order, each
// as a new script thread, with copies of their arguments; the drain holds no lock while scripts
// run, so calls may queue calls from any thread; shutdown deletes what is left unrun.

#include "../LuaTestState.h"

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "script/host/QueuedScriptCall.h"
#include "script/host/ScriptThread.h"

#include <string>
#include <thread>

#include "../ScriptRecorderSupport.h"

namespace
{
constexpr const char* kQueueScript = SCRIPT_RECORD_FUNCTION;

struct QueuedCallsTest : ::testing::Test
{
    void SetUp() override
    {
        ClearQueuedScriptCalls();
        ASSERT_TRUE(lua.Run(kQueueScript)) << lua.error;
    }
    void TearDown() override { ClearQueuedScriptCalls(); }
    BootedLuaTestState lua;
};

// Queues a call from inside a script: QueueFromScript(name, number).
int QueueFromScript(lua_State* L)
{
    QueueScriptCall(NewQueuedCall(luaL_checkstring(L, 1), static_cast<int32_t>(luaL_checkinteger(L, 2))));
    return 0;
}

// The same from a second thread, waited for: with the queue's lock held over the drain this would
// never return.
int QueueFromOtherThread(lua_State* L)
{
    const std::string name = luaL_checkstring(L, 1);
    const int32_t number = static_cast<int32_t>(luaL_checkinteger(L, 2));
    std::thread producer([&] { QueueScriptCall(NewQueuedCall(name.c_str(), number)); });
    producer.join();
    return 0;
}
} // namespace

TEST_F(QueuedCallsTest, CallsRunInQueueOrderWithCopiedArguments)
{
    {
        String text("copied");
        QueuedScriptCall* call = new QueuedScriptCall(String("Record"));
        int32_t number = 7;
        ASSERT_TRUE(call->AddArgument(&number, GetMetaClassDescription<int32_t>()));
        ASSERT_TRUE(call->AddArgument(&text, GetMetaClassDescription<String>()));
        text = "changed after queuing"; // the producer's own values may go at once
        number = 0;
        ASSERT_TRUE(QueueScriptCall(call));
        EXPECT_FALSE(QueueScriptCall(call)); // already queued
    }
    QueueScriptCall(new QueuedScriptCall());           // empty name: nothing happens
    QueueScriptCall(NewQueuedCall("NotAFunction", 1)); // not a global function: dropped
    QueueScriptCall(NewQueuedCall("log", 2));          // a table, not a function: dropped
    QueueScriptCall(NewQueuedCall("Record", 3, "last"));
    EXPECT_EQ(GetQueuedScriptCallCount(), 5);
    const int top = lua_gettop(lua.L);

    RunQueuedScriptCalls(lua.L);
    EXPECT_EQ(RecordedLog(lua.L), "7,copied|3,last");
    EXPECT_EQ(GetQueuedScriptCallCount(), 0);
    EXPECT_EQ(lua_gettop(lua.L), top);

    RunQueuedScriptCalls(lua.L); // each call runs once
    EXPECT_EQ(RecordedLog(lua.L), "7,copied|3,last");
}

// Calls queued from other threads: cases of the fixture that also run under ThreadSanitizer.
class QueuedCallsThreadedTest : public QueuedCallsTest
{
};

TEST_F(QueuedCallsThreadedTest, CallsQueuedDuringTheDrainRunInTheSameDrainAfterTheOthers)
{
    lua_register(lua.L, "QueueFromScript", &QueueFromScript);
    lua_register(lua.L, "QueueFromOtherThread", &QueueFromOtherThread);
    ASSERT_TRUE(lua.Run(R"(
        function First(n) Record(n) QueueFromScript('Record', 10) QueueFromOtherThread('Record', 20) end
    )")) << lua.error;
    QueueScriptCall(NewQueuedCall("First", 1));
    QueueScriptCall(NewQueuedCall("Record", 2));
    RunQueuedScriptCalls(lua.L);
    EXPECT_EQ(RecordedLog(lua.L), "1|2|10|20");
    EXPECT_EQ(GetQueuedScriptCallCount(), 0);
}

TEST_F(QueuedCallsThreadedTest, CallsFromTwoThreadsRunInArrivalOrderInOneFrame)
{
    std::thread first([] { QueueScriptCall(NewQueuedCall("Record", 1, "first thread")); });
    first.join();
    std::thread second([] { QueueScriptCall(NewQueuedCall("Record", 2, "second thread")); });
    second.join();
    RunQueuedScriptCalls(lua.L);
    EXPECT_EQ(RecordedLog(lua.L), "1,first thread|2,second thread");
}

TEST_F(QueuedCallsThreadedTest, AProducerThreadQueuesWhileTheMainThreadDrains)
{
    constexpr int kCalls = 2000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < kCalls; ++i)
            QueueScriptCall(NewQueuedCall("Record", i));
        done = true;
    });
    while (!done.load())
        RunQueuedScriptCalls(lua.L);
    producer.join();
    RunQueuedScriptCalls(lua.L);

    lua_getglobal(lua.L, "log");
    ASSERT_EQ(static_cast<int>(lua_rawlen(lua.L, -1)), kCalls);
    for (int i = 0; i < kCalls; ++i)
    {
        lua_rawgeti(lua.L, -1, i + 1);
        ASSERT_EQ(std::string(lua_tostring(lua.L, -1)), std::to_string(i));
        lua_pop(lua.L, 1);
    }
}

TEST_F(QueuedCallsTest, ErrorsStopOnlyTheirOwnCall)
{
    ASSERT_TRUE(lua.Run("function Fails(n) Record('before') error('stop') end")) << lua.error;
    QueueScriptCall(NewQueuedCall("Fails", 1));
    QueueScriptCall(NewQueuedCall("Record", 2));
    RunQueuedScriptCalls(lua.L);
    EXPECT_EQ(RecordedLog(lua.L), "before|2");
}

TEST_F(QueuedCallsTest, ACallThatYieldsLivesOnAsAScriptThread)
{
    ASSERT_TRUE(lua.Run("function Waits(n) Record('start ' .. n) coroutine.yield() Record('resumed ' .. n) end"));
    QueueScriptCall(NewQueuedCall("Waits", 5));
    RunQueuedScriptCalls(lua.L);
    EXPECT_EQ(GetQueuedScriptCallCount(), 0);
    EXPECT_EQ(RecordedLog(lua.L), "start 5");
    UpdateScriptThreads(lua.L); // the next frame's pass over the script threads
    EXPECT_EQ(RecordedLog(lua.L), "start 5|resumed 5");
}

TEST_F(QueuedCallsTest, ShutdownDeletesQueuedCallsUnrun)
{
    QueueScriptCall(NewQueuedCall("Record", 1, "never"));
    QueueScriptCall(NewQueuedCall("Record", 2));
    ClearQueuedScriptCalls();
    EXPECT_EQ(GetQueuedScriptCallCount(), 0);
    RunQueuedScriptCalls(lua.L);
    EXPECT_EQ(RecordedLog(lua.L), "");
}

TEST(QueuedScriptCall, RefusesArgumentsItCannotCopy)
{
    QueuedScriptCall call(String("Record"));
    int32_t number = 1;
    EXPECT_FALSE(call.AddArgument(nullptr, GetMetaClassDescription<int32_t>()));
    EXPECT_FALSE(call.AddArgument(&number, nullptr));
    EXPECT_EQ(call.mArguments.GetSize(), 0);
}
