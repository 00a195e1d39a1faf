// Script threads under frames advanced by hand: yields, sleeps in scaled time, frame waits, pauses,
// wakes with values, status texts, sleep handlers, and errors inside threads.

#include "../ScriptTestSupport.h"

#include "core/thread/FrameTimer.h"
#include "core/thread/ThreadPool.h"
#include "script/host/ScriptSleepHandler.h"

#include <atomic>
#include <thread>

namespace
{

class ScriptThreadTest : public ScriptStateTest
{
protected:
    // One frame: the clock advances, then the threads are updated.
    void Frame(float delta)
    {
        FrameTimer::Advance(delta);
        UpdateScriptThreads(GetLuaState());
    }

    // Starts the chunk as a thread and answers it.
    ScriptThread* Start(const char* chunk)
    {
        lua_State* L = GetLuaState();
        EXPECT_EQ(luaL_loadstring(L, chunk), LUA_OK) << chunk;
        return RunFunctionAsThread(L, lua_gettop(L), 0);
    }
};

// Counts its instances; done when told.
struct CountedHandler : ScriptSleepHandler
{
    static inline int sLive = 0;
    static inline int sAbandoned = 0;
    CountedHandler() { ++sLive; }
    ~CountedHandler() override { --sLive; }
    void Abandon() override { ++sAbandoned; }
    void PushResults(lua_State* L) override { lua_pushliteral(L, "handled"); }
};

// Work on a pool worker that ends when the test lets it.
struct GatedHandler : ScriptSleepHandlerThreaded
{
    static inline std::atomic<int> sLive{0};
    static inline std::atomic<int> sAbandoned{0};
    explicit GatedHandler(int32_t pool) : ScriptSleepHandlerThreaded(pool)
    {
        ++sLive;
        sAbandoned = 0;
    }
    ~GatedHandler() override { --sLive; }
    void Abandon() override { ++sAbandoned; }
    void Run() override
    {
        while (!mRelease.load())
            std::this_thread::yield();
    }
    std::atomic<bool> mRelease{false};
};

} // namespace

TEST_F(ScriptThreadTest, AYieldResumesOnTheNextUpdate)
{
    ScriptThread* thread = Start("step = 1 Yield() step = 2 Yield() step = 3");
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(Global("step"), "1");
    EXPECT_STREQ(thread->GetStatusText().c_str(), "yielded");
    Frame(0.0f);
    EXPECT_EQ(Global("step"), "2");
    Frame(0.0f);
    EXPECT_EQ(Global("step"), "3");
    EXPECT_EQ(CountRunningThreads(), 0);
}

TEST_F(ScriptThreadTest, SleepCountsScaledFrameTime)
{
    const struct
    {
        float seconds;
        float delta;
        int framesToWake;
    } cases[] = {{1.0f, 0.25f, 4}, {0.0f, 0.1f, 1}, {-1.0f, 0.1f, 1}, {0.5f, 0.2f, 3}};
    for (const auto& c : cases)
    {
        lua_State* L = GetLuaState();
        lua_pushnumber(L, c.seconds);
        lua_setglobal(L, "seconds");
        Run("woke = false");
        ScriptThread* thread = Start("Sleep(seconds) woke = true");
        ASSERT_NE(thread, nullptr);
        int frames = 0;
        while (Global("woke") == "false" && frames < 10)
        {
            Frame(c.delta);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToWake) << c.seconds << " by " << c.delta;
        Frame(0.0f);
    }
}

TEST_F(ScriptThreadTest, WaitForNextFrameNeverResumesInTheSameFrame)
{
    Start("WaitForNextFrame() done = true");
    UpdateScriptThreads(GetLuaState());
    EXPECT_EQ(Global("done"), "nil");
    Frame(0.0f);
    EXPECT_EQ(Global("done"), "true");
}

TEST_F(ScriptThreadTest, PausesAreCounted)
{
    ScriptThread* thread = Start("Yield() done = true");
    thread->Pause();
    thread->Pause();
    EXPECT_STREQ(thread->GetStatusText().c_str(), "paused (2)");
    Frame(0.0f);
    thread->Unpause();
    Frame(0.0f);
    EXPECT_EQ(Global("done"), "nil");
    // The last unpause resumes at once.
    thread->Unpause();
    EXPECT_EQ(Global("done"), "true");

    // Unpausing a thread that is not paused drives the count negative: the next pause does not pause.
    ScriptThread* other = Start("Yield() other = true");
    other->Unpause();
    EXPECT_EQ(other->mPauseCount, -1);
    other->Pause();
    EXPECT_EQ(other->mFlags & ScriptThread::kPaused, 0u);
    Frame(0.0f);
    EXPECT_EQ(Global("other"), "true");
}

TEST_F(ScriptThreadTest, StatusTexts)
{
    ScriptThread* thread = Start("Sleep(2)");
    thread->Pause();
    EXPECT_STREQ(thread->GetStatusText().c_str(), "sleeping for 2.000000 seconds, paused (1)");
    thread->Unpause();
    ScriptThread* waiting = Start("Wait()");
    EXPECT_STREQ(waiting->GetStatusText().c_str(), "waiting");
    waiting->Stop(GetLuaState());
    EXPECT_STREQ(waiting->GetStatusText().c_str(), "stopped");
    ScriptThread* framed = Start("WaitForNextFrame()");
    EXPECT_STREQ(framed->GetStatusText().c_str(), "waiting for next frame");
}

TEST_F(ScriptThreadTest, AWakeHandsValuesToTheYield)
{
    ScriptThread* thread = Start("a, b, c = Wait()");
    lua_State* L = GetLuaState();
    lua_pushinteger(L, 1);
    lua_pushnil(L);
    lua_pushliteral(L, "three");
    thread->Wake(L, 3);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(Global("a"), "1");
    EXPECT_EQ(Global("b"), "nil");
    EXPECT_EQ(Global("c"), "three");
}

TEST_F(ScriptThreadTest, APausedThreadWokenWithValuesGetsThemAfterItsLastUnpause)
{
    ScriptThread* thread = Start("a, b = Wait()");
    lua_State* L = GetLuaState();
    thread->Pause();
    lua_pushnil(L);
    lua_pushliteral(L, "two");
    thread->Wake(L, 2);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_STREQ(thread->GetStatusText().c_str(), "waiting on handler, paused (1)");
    Frame(0.0f);
    EXPECT_EQ(Global("b"), "nil");
    thread->Unpause();
    EXPECT_EQ(Global("b"), "nil");
    Frame(0.0f);
    EXPECT_EQ(Global("a"), "nil");
    EXPECT_EQ(Global("b"), "two");
}

TEST_F(ScriptThreadTest, AThreadThatReturnsAtOnceIsStoppedAndDestroyedNextUpdate)
{
    lua_State* L = GetLuaState();
    luaL_loadstring(L, "return 1, 2");
    ScriptThread* thread = RunFunctionAsThread(L, 1, -1);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(thread->IsStopped());
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(lua_tointeger(L, 1), 1);
    lua_settop(L, 0);
    // Its handle outlives the record and then names no thread.
    Run("handle = nil");
    luaL_loadstring(L, "handle = GetCurrentThread()");
    ScriptThread* started = RunFunctionAsThread(L, 1, 0);
    lua_getglobal(L, "handle");
    EXPECT_EQ(GetScriptThreadFromLua(L, -1), started);
    EXPECT_TRUE(IsScriptThreadHandle(L, -1));
    Frame(0.0f);
    EXPECT_EQ(GetScriptThreadFromLua(L, -1), nullptr);
    EXPECT_TRUE(IsScriptThreadHandle(L, -1));
    lua_settop(L, 0);
}

TEST_F(ScriptThreadTest, ErrorsInsideAThreadStopItAndAreLogged)
{
    mLog.Clear();
    ASSERT_NE(Start("Yield() local t = nil t.x = 1"), nullptr);
    EXPECT_EQ(CountRunningThreads(), 1);
    Frame(0.0f);
    EXPECT_EQ(CountRunningThreads(), 0);
    const std::vector<std::string> errors = mLog.TextsOf("ScriptError");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("attempt to index"), std::string::npos);
}

TEST_F(ScriptThreadTest, SuspendedThreadsAreNotUpdated)
{
    Start("Yield() done = true");
    SetScriptThreadsSuspended(true);
    Frame(0.0f);
    EXPECT_EQ(Global("done"), "nil");
    SetScriptThreadsSuspended(false);
    Frame(0.0f);
    EXPECT_EQ(Global("done"), "true");
}

TEST_F(ScriptThreadTest, AThreadWaitsOnItsHandlerAndReceivesItsResults)
{
    lua_register(GetLuaState(), "WaitOnCounted", [](lua_State* L) {
        auto* handler = new CountedHandler;
        lua_pushlightuserdata(L, handler);
        lua_setglobal(L, "handler");
        WaitOnSleepHandler(L, handler);
        if (GetCurrentScriptThread(L) == nullptr)
            return 0;
        return lua_yield(L, 0);
    });
    Start("result = WaitOnCounted()");
    lua_getglobal(GetLuaState(), "handler");
    auto* handler = static_cast<CountedHandler*>(lua_touserdata(GetLuaState(), -1));
    lua_pop(GetLuaState(), 1);
    Frame(0.0f);
    EXPECT_EQ(Global("result"), "nil");
    handler->mbDone = true;
    Frame(0.0f);
    EXPECT_EQ(Global("result"), "handled");
    EXPECT_EQ(CountedHandler::sLive, 0);

    // Outside a thread nobody waits for it: it is polled and freed once done.
    const int orphans = CountOrphanedSleepHandlers();
    Run("WaitOnCounted()");
    EXPECT_EQ(CountOrphanedSleepHandlers(), orphans + 1);
    lua_getglobal(GetLuaState(), "handler");
    static_cast<CountedHandler*>(lua_touserdata(GetLuaState(), -1))->mbDone = true;
    lua_pop(GetLuaState(), 1);
    UpdateScriptThreads(GetLuaState());
    EXPECT_EQ(CountedHandler::sLive, 0);
    EXPECT_EQ(CountOrphanedSleepHandlers(), orphans);
}

// Handlers whose work runs on another thread: the "HTTP" pool's. The test program's start-up leaves
// the pool to the engine shell, so the fixture makes it and destroys it again: its threads would
// otherwise outlive the test and could still be starting (taking their thread contexts) when the
// program's shutdown frees the thread-local slot behind them.
class ScriptThreadWorkerThreadedTest : public ScriptThreadTest
{
protected:
    void SetUp() override
    {
        ScriptThreadTest::SetUp();
        mbOwnPool = ThreadPool::Get(0) == nullptr;
        CreateHttpThreadPool();
        ASSERT_NE(ThreadPool::Get(0), nullptr);
    }
    void TearDown() override
    {
        if (mbOwnPool)
            DestroyHttpThreadPool();
        ScriptThreadTest::TearDown();
    }

private:
    bool mbOwnPool = false;
};

TEST_F(ScriptThreadWorkerThreadedTest, AKilledThreadsWorkingHandlerIsFreedOnlyOnceDone)
{
    const int orphans = CountOrphanedSleepHandlers();
    auto* handler = new GatedHandler(0);
    ScriptThread* thread = Start("Wait()");
    thread->WaitOnHandler(handler);
    handler->Start();
    thread->Stop(GetLuaState());
    EXPECT_EQ(GatedHandler::sAbandoned.load(), 1);
    EXPECT_EQ(CountOrphanedSleepHandlers(), orphans + 1);
    UpdateScriptThreads(GetLuaState());
    EXPECT_EQ(GatedHandler::sLive.load(), 1);
    handler->mRelease = true;
    handler->mEvent.Wait();
    UpdateScriptThreads(GetLuaState());
    EXPECT_EQ(GatedHandler::sLive.load(), 0);
    EXPECT_EQ(CountOrphanedSleepHandlers(), orphans);
}

TEST_F(ScriptThreadWorkerThreadedTest, AWorkingHandlerGivenOutsideAThreadIsFreedOnceDone)
{
    const int orphans = CountOrphanedSleepHandlers();
    auto* handler = new GatedHandler(0);
    handler->Start();
    WaitOnSleepHandler(GetLuaState(), handler);
    EXPECT_EQ(CountOrphanedSleepHandlers(), orphans + 1);
    handler->mRelease = true;
    handler->mEvent.Wait();
    UpdateScriptThreads(GetLuaState());
    EXPECT_EQ(GatedHandler::sLive.load(), 0);
    EXPECT_EQ(CountOrphanedSleepHandlers(), orphans);
}

TEST_F(ScriptThreadTest, ShutdownStopsAndDestroysEveryThread)
{
    Start("Wait()");
    Start("Sleep(5)");
    EXPECT_EQ(CountRunningThreads(), 2);
    ShutdownScripting();
    EXPECT_EQ(CountRunningThreads(), 0);
    BootScripting(false, false);
}
