// The script-thread functions as scripts call them: starting, the waits of the running thread under
// frames advanced by hand, pausing and waking (nested, and the wake of a count of 0), stopping, and
// the queries, inside and outside threads.

#include "../ScriptTestSupport.h"

#include "core/diag/EngineClock.h"
#include "core/thread/FrameTimer.h"
#include "properties/PropertySet.h"
#include "script/host/ScriptSleepHandler.h"

#include <string>

namespace
{
class ThreadScriptFunctionsTest : public ScriptStateTest
{
protected:
    // The registered thread functions, not the stand-ins of the other thread tests.
    void SetUp() override
    {
        BootScripting(false, false);
        ASSERT_NE(GetLuaState(), nullptr);
        lua_register(GetLuaState(), "WaitOnTestHandler", &WaitOnTestHandler);
    }

    void Frame(float delta)
    {
        FrameTimer::Advance(delta);
        UpdateScriptThreads(GetLuaState());
    }

    // Starts a thread from a chunk, through ThreadStart, keeping its handle in the global "t".
    void StartThread(const char* body)
    {
        const std::string chunk = std::string("t = ThreadStart(function() ") + body + " end)";
        ASSERT_EQ(Run(chunk.c_str()), "nil") << chunk;
        ASSERT_EQ(Run("return type(t)"), "table");
    }

    ScriptThread* Thread(const char* global = "t")
    {
        lua_State* L = GetLuaState();
        lua_getglobal(L, global);
        ScriptThread* thread = GetScriptThreadFromLua(L, -1);
        lua_pop(L, 1);
        return thread;
    }

    struct TestHandler : ScriptSleepHandler
    {
        static inline int sAbandoned = 0;
        void Abandon() override { ++sAbandoned; }
    };

    static int WaitOnTestHandler(lua_State* L)
    {
        WaitOnSleepHandler(L, new TestHandler);
        return lua_yield(L, 0);
    }
};
} // namespace

TEST_F(ThreadScriptFunctionsTest, ThreadStartRunsTheFunctionUntilItsFirstYield)
{
    StartThread("step = 1 Yield() step = 2");
    EXPECT_EQ(Global("step"), "1");
    EXPECT_EQ(Run("return ThreadIsRunning(t)"), "true");
    Frame(0.0f);
    EXPECT_EQ(Global("step"), "2");
    EXPECT_EQ(Run("return ThreadIsRunning(t)"), "false");

    // A function that never yields ends inside the call and still gives its handle.
    EXPECT_EQ(Run("local h = ThreadStart(function(a, b) sum = a + b end, 2, 3) "
                  "return type(h) .. ' ' .. tostring(ThreadIsRunning(h)) .. ' ' .. sum"),
              "table false 5");

    mLog.Clear();
    EXPECT_EQ(Run("return select('#', ThreadStart(42))"), "0");
    EXPECT_EQ(mLog.TextsOf("ScriptError").size(), 1u);
}

TEST_F(ThreadScriptFunctionsTest, WaitsEndWhenTheirConditionHolds)
{
    const struct
    {
        const char* wait;
        float delta;
        int framesBefore; // updates that leave the thread waiting
    } cases[] = {
        {"Sleep(1)", 0.25f, 3},           {"Sleep(0)", 0.25f, 0}, {"Sleep(-1)", 0.25f, 0},
        {"WaitForNextFrame()", 0.25f, 0}, {"Yield()", 0.0f, 0},
    };
    for (const auto& c : cases)
    {
        const std::string body = std::string("done = false ") + c.wait + " done = true";
        StartThread(body.c_str());
        for (int i = 0; i < c.framesBefore; ++i)
        {
            Frame(c.delta);
            EXPECT_EQ(Global("done"), "false") << c.wait << " frame " << i;
            EXPECT_EQ(Run("return ThreadIsSleeping(t)"), "true") << c.wait;
        }
        Frame(c.delta);
        EXPECT_EQ(Global("done"), "true") << c.wait;
    }
}

namespace
{
uint64_t sClockMilliseconds = 0;
uint64_t ReadTestClock()
{
    return sClockMilliseconds;
}
} // namespace

// Sleep counts game time: at half speed two seconds take four seconds of real 0.1 s frames.
TEST_F(ThreadScriptFunctionsTest, SleepCountsScaledGameTime)
{
    SetEngineClockSource(&ReadTestClock, 1000);
    sClockMilliseconds = 1000;
    FrameTimer::ResetPreviousStamp();
    ASSERT_EQ(Run("SetTimeScale(0.5)"), "nil");
    StartThread("done = false Sleep(2) done = true");
    int frames = 0;
    while (Global("done") == "false" && frames < 100)
    {
        sClockMilliseconds += 100;
        FrameTimer::Wait();
        UpdateScriptThreads(GetLuaState());
        ++frames;
    }
    // One frame either way for the sum of rounded steps.
    EXPECT_GE(frames, 40);
    EXPECT_LE(frames, 41);
    Run("SetTimeScale(1)");
    SetEngineClockSource(nullptr, 0);
}

TEST_F(ThreadScriptFunctionsTest, WaitsForTheNextFrameAndTheNextCallbackPass)
{
    StartThread("done = false WaitForNextFrame() done = true");
    // An update within the same frame leaves it waiting.
    UpdateScriptThreads(GetLuaState());
    EXPECT_EQ(Global("done"), "false");
    Frame(0.0f);
    EXPECT_EQ(Global("done"), "true");

    StartThread("done = false WaitForCallbacks() done = true");
    Frame(0.0f);
    EXPECT_EQ(Global("done"), "false");
    PropertySet::ProcessModifiedSets();
    Frame(0.0f);
    EXPECT_EQ(Global("done"), "true");
}

TEST_F(ThreadScriptFunctionsTest, OutsideAThreadWaitsReportOrReturn)
{
    const struct
    {
        const char* chunk;
        const char* result;
        size_t reports;
    } cases[] = {
        {"return WaitForCallbacks()", "nil", 1},  {"return WaitForNextFrame()", "nil", 1},
        {"return select('#', Sleep(1))", "0", 0}, {"return select('#', Yield(1, 2, 3))", "3", 0},
        {"return GetCurrentThread()", "nil", 0},  {"return select('#', GetCurrentThread('a', 'b'))", "3", 0},
        {"return GetCurrentThread('a')", "a", 0}, {"return select('#', ThreadSleepAll(1, 2))", "2", 0},
        {"return ThreadWakeAll('x')", "x", 0},
    };
    for (const auto& c : cases)
    {
        mLog.Clear();
        EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
        EXPECT_EQ(mLog.TextsOf("ScriptError").size(), c.reports) << c.chunk;
    }
}

TEST_F(ThreadScriptFunctionsTest, InsideAThreadGetCurrentThreadAndYieldValues)
{
    // The handle reaches "t" only once ThreadStart returns, so the comparison waits for a frame;
    // the frame update resumes a yield with no values.
    StartThread("got = select('#', Yield()) same = rawequal(GetCurrentThread(), t) "
                "before = select('#', GetCurrentThread(1, 2))");
    EXPECT_EQ(Global("same"), "nil");
    Frame(0.0f);
    EXPECT_EQ(Global("got"), "0");
    EXPECT_EQ(Global("same"), "true");
    EXPECT_EQ(Global("before"), "3");
}

TEST_F(ThreadScriptFunctionsTest, PauseAndWakeNest)
{
    StartThread("step = 1 Yield() step = 2 Yield() step = 3");
    Run("ThreadSleep(t) ThreadSleep(t)");
    Frame(0.0f);
    EXPECT_EQ(Global("step"), "1");
    EXPECT_EQ(Run("return ThreadIsSleeping(t)"), "true");
    Run("ThreadWake(t)");
    EXPECT_EQ(Global("step"), "1");
    // The last wake resumes the thread inside the call.
    Run("ThreadWake(t)");
    EXPECT_EQ(Global("step"), "2");
    EXPECT_EQ(Run("return ThreadIsSleeping(t)"), "false");

    // Kept as written: a wake at count 0 makes the count -1, so the next sleep does not pause.
    Run("ThreadWake(t)");
    EXPECT_EQ(Thread()->mPauseCount, -1);
    Run("ThreadSleep(t)");
    EXPECT_EQ(Thread()->mPauseCount, 0);
    EXPECT_EQ(Run("return ThreadIsSleeping(t)"), "false");
    Frame(0.0f);
    EXPECT_EQ(Global("step"), "3");
}

TEST_F(ThreadScriptFunctionsTest, KillStopsTheThreadAndEndsItsWait)
{
    TestHandler::sAbandoned = 0;
    StartThread("WaitOnTestHandler() reached = true");
    EXPECT_EQ(Run("return GetNumExecutingThreads()"), "1");
    EXPECT_EQ(Run("return ThreadIsSleeping(t)"), "true");
    Run("ThreadKill(t, true)");
    EXPECT_EQ(TestHandler::sAbandoned, 1);
    EXPECT_EQ(Run("return ThreadIsRunning(t)"), "false");
    EXPECT_EQ(Run("return GetNumExecutingThreads()"), "0");
    Frame(0.0f);
    EXPECT_EQ(Global("reached"), "nil");
}

TEST_F(ThreadScriptFunctionsTest, ThreadIsRunningLooksAtEveryArgumentUnlessTheFirstIsNil)
{
    StartThread("Yield()");
    Run("dead = ThreadStart(function() end)");
    const struct
    {
        const char* chunk;
        const char* result;
    } cases[] = {
        {"return ThreadIsRunning(t)", "true"},       {"return ThreadIsRunning(nil, t)", "false"},
        {"return ThreadIsRunning(dead, t)", "true"}, {"return ThreadIsRunning(dead)", "false"},
        {"return ThreadIsRunning()", "false"},       {"return ThreadIsRunning(42, {})", "false"},
        {"return ThreadIsSleeping({})", "false"},    {"return ThreadIsSleeping(dead)", "false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
}

TEST_F(ThreadScriptFunctionsTest, PausedAndWaitingThreadsCountAsExecuting)
{
    StartThread("Sleep(10)");
    Run("a = t");
    StartThread("Yield()");
    Run("ThreadSleep(t)");
    EXPECT_EQ(Run("return GetNumExecutingThreads()"), "2");
    EXPECT_EQ(Run("return ThreadIsSleeping(a) and ThreadIsSleeping(t)"), "true");
}

TEST_F(ThreadScriptFunctionsTest, AForbiddenYieldIsReportedAndStillYields)
{
    const struct
    {
        const char* allow;
        size_t reports;
    } cases[] = {{"false", 1}, {"true", 0}};
    for (const auto& c : cases)
    {
        StartThread("Yield() step = 1 Yield() step = 2");
        Run((std::string("ThreadAllowSleep(t, ") + c.allow + ")").c_str());
        mLog.Clear();
        Frame(0.0f);
        EXPECT_EQ(Global("step"), "1") << c.allow;
        EXPECT_EQ(mLog.TextsOf("ScriptError").size(), c.reports) << c.allow;
        Frame(0.0f);
        EXPECT_EQ(Global("step"), "2") << c.allow;
    }
}
