// Queued script calls: calls queued from any thread run on the main thread in queue order, each
// as a new script thread, with copies of their arguments; the drain holds no lock while scripts
// run, so calls may queue calls from any thread; shutdown deletes what is left unrun.

#include "LuaTestState.h"

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "script/QueuedScriptCall.h"
#include "script/ScriptThread.h"

#include <string>
#include <thread>

namespace
{
// A global `Record(...)` that appends its arguments' texts, joined by ',', as one line to `log`.
constexpr const char* kRecorder = R"(
    log = {}
    function Record(...)
        local parts = {}
        for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
        log[#log + 1] = table.concat(parts, ',')
    end
)";

std::string Log(lua_State* L)
{
    lua_getglobal(L, "log");
    std::string text;
    for (int i = 1; i <= static_cast<int>(lua_rawlen(L, -1)); ++i)
    {
        lua_rawgeti(L, -1, i);
        text += (i > 1 ? "|" : "") + std::string(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return text;
}

QueuedScriptCall* NewCall(const char* function, int32_t number, const char* text = nullptr)
{
    QueuedScriptCall* call = new QueuedScriptCall(String(function));
    EXPECT_TRUE(call->AddArgument(&number, GetMetaClassDescription<int32_t>()));
    if (text)
    {
        const String value(text);
        EXPECT_TRUE(call->AddArgument(&value, GetMetaClassDescription<String>()));
    }
    return call;
}

struct QueuedCallsTest : ::testing::Test
{
    void SetUp() override
    {
        ClearQueuedScriptCalls();
        ASSERT_TRUE(lua.Run(kRecorder)) << lua.error;
    }
    void TearDown() override { ClearQueuedScriptCalls(); }
    BootedLuaTestState lua;
};

// Queues a call from inside a script: QueueFromScript(name, number).
int QueueFromScript(lua_State* L)
{
    QueueScriptCall(NewCall(luaL_checkstring(L, 1), static_cast<int32_t>(luaL_checkinteger(L, 2))));
    return 0;
}

// The same from a second thread, waited for: with the queue's lock held over the drain this would
// never return.
int QueueFromOtherThread(lua_State* L)
{
    const std::string name = luaL_checkstring(L, 1);
    const int32_t number = static_cast<int32_t>(luaL_checkinteger(L, 2));
    std::thread producer([&] { QueueScriptCall(NewCall(name.c_str(), number)); });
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
    QueueScriptCall(new QueuedScriptCall());                  // empty name: nothing happens
    QueueScriptCall(NewCall("NotAFunction", 1));              // not a global function: dropped
    QueueScriptCall(NewCall("log", 2));                       // a table, not a function: dropped
    QueueScriptCall(NewCall("Record", 3, "last"));
    EXPECT_EQ(GetQueuedScriptCallCount(), 5);
    const int top = lua_gettop(lua.L);

    RunQueuedScriptCalls(lua.L);
    EXPECT_EQ(Log(lua.L), "7,copied|3,last");
    EXPECT_EQ(GetQueuedScriptCallCount(), 0);
    EXPECT_EQ(lua_gettop(lua.L), top);

    RunQueuedScriptCalls(lua.L); // each call runs once
    EXPECT_EQ(Log(lua.L), "7,copied|3,last");
}

TEST_F(QueuedCallsTest, CallsQueuedDuringTheDrainRunInTheSameDrainAfterTheOthers)
{
    lua_register(lua.L, "QueueFromScript", &QueueFromScript);
    lua_register(lua.L, "QueueFromOtherThread", &QueueFromOtherThread);
    ASSERT_TRUE(lua.Run(R"(
        function First(n) Record(n) QueueFromScript('Record', 10) QueueFromOtherThread('Record', 20) end
    )")) << lua.error;
    QueueScriptCall(NewCall("First", 1));
    QueueScriptCall(NewCall("Record", 2));
    RunQueuedScriptCalls(lua.L);
    EXPECT_EQ(Log(lua.L), "1|2|10|20");
    EXPECT_EQ(GetQueuedScriptCallCount(), 0);
}

TEST_F(QueuedCallsTest, CallsFromTwoThreadsRunInArrivalOrderInOneFrame)
{
    std::thread first([] { QueueScriptCall(NewCall("Record", 1, "first thread")); });
    first.join();
    std::thread second([] { QueueScriptCall(NewCall("Record", 2, "second thread")); });
    second.join();
    RunQueuedScriptCalls(lua.L);
    EXPECT_EQ(Log(lua.L), "1,first thread|2,second thread");
}

TEST_F(QueuedCallsTest, AProducerThreadQueuesWhileTheMainThreadDrains)
{
    constexpr int kCalls = 2000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < kCalls; ++i)
            QueueScriptCall(NewCall("Record", i));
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
    QueueScriptCall(NewCall("Fails", 1));
    QueueScriptCall(NewCall("Record", 2));
    RunQueuedScriptCalls(lua.L);
    EXPECT_EQ(Log(lua.L), "before|2");
}

TEST_F(QueuedCallsTest, ACallThatYieldsLivesOnAsAScriptThread)
{
    ASSERT_TRUE(lua.Run("function Waits(n) Record('start ' .. n) coroutine.yield() Record('resumed ' .. n) end"));
    QueueScriptCall(NewCall("Waits", 5));
    RunQueuedScriptCalls(lua.L);
    EXPECT_EQ(GetQueuedScriptCallCount(), 0);
    EXPECT_EQ(Log(lua.L), "start 5");
    UpdateScriptThreads(lua.L); // the next frame's pass over the script threads
    EXPECT_EQ(Log(lua.L), "start 5|resumed 5");
}

TEST_F(QueuedCallsTest, ShutdownDeletesQueuedCallsUnrun)
{
    QueueScriptCall(NewCall("Record", 1, "never"));
    QueueScriptCall(NewCall("Record", 2));
    ClearQueuedScriptCalls();
    EXPECT_EQ(GetQueuedScriptCallCount(), 0);
    RunQueuedScriptCalls(lua.L);
    EXPECT_EQ(Log(lua.L), "");
}

TEST(QueuedScriptCall, RefusesArgumentsItCannotCopy)
{
    QueuedScriptCall call(String("Record"));
    int32_t number = 1;
    EXPECT_FALSE(call.AddArgument(nullptr, GetMetaClassDescription<int32_t>()));
    EXPECT_FALSE(call.AddArgument(&number, nullptr));
    EXPECT_EQ(call.mArguments.GetSize(), 0);
}
