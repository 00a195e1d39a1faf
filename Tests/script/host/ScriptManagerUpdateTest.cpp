// The script manager's frame: restarts requested for the next frame, the paced collector under an
// injected clock, and resuming one thread.

#include "../ScriptTestSupport.h"

#include "script/host/ScriptManagerState.h"

namespace
{

double gNow = 0.0;
double Now()
{
    return gNow;
}

class ScriptManagerUpdateTest : public ScriptStateTest
{
protected:
    void SetUp() override
    {
        ScriptStateTest::SetUp();
        gNow = 1000.0;
        ScriptManager::SetCollectorClock(&Now);
        GetScriptManagerState().lastCollectionTime = 0.0;
    }
    void TearDown() override
    {
        ScriptManager::SetCollectorClock(nullptr);
        ScriptStateTest::TearDown();
    }

    // Keeps about 6 MiB of strings in the engine heap.
    void FillHeap() { Run("big = {} for i = 1, 6 do big[i] = string.rep(tostring(i), 1048576) end"); }
};

} // namespace

TEST_F(ScriptManagerUpdateTest, ARequestedRestartRunsTheFileInAFreshState)
{
    WriteFile("boot.lua", "booted = (booted or 0) + 1");
    Run("old = true");
    ScriptManager::RequestRestart(String("missing.lua"), false);
    ScriptManager::RequestRestart(String("boot.lua"), true);
    EXPECT_EQ(Global("old"), "true");
    ScriptManager::Update();
    EXPECT_EQ(Global("old"), "nil");
    EXPECT_EQ(Global("booted"), "1");
    EXPECT_EQ(Global("loaded"), "true");
    EXPECT_EQ(lua_gettop(GetLuaState()), 0);
    RegisterThreadFunctions();
    // The request was served once.
    ScriptManager::Update();
    EXPECT_EQ(Global("booted"), "1");
}

TEST_F(ScriptManagerUpdateTest, ARestartIntoAMissingFileLeavesAnEmptyState)
{
    lua_State* L = GetLuaState();
    luaL_loadstring(L, "Wait()");
    RunFunctionAsThread(L, 1, 0);
    Run("old = true");
    EXPECT_EQ(CountRunningThreads(), 1);
    ScriptManager::RequestRestart(String("missing.lua"), false);
    mLog.Clear();
    ScriptManager::Update();
    EXPECT_TRUE(IsScriptingActive());
    EXPECT_EQ(Global("old"), "nil");
    EXPECT_EQ(CountRunningThreads(), 0);
    EXPECT_FALSE(mLog.TextsOf("ScriptError").empty());
}

TEST_F(ScriptManagerUpdateTest, WithoutAStateTheUpdateBootsOne)
{
    ShutdownScripting();
    ScriptManager::Update();
    EXPECT_TRUE(IsScriptingActive());
}

TEST_F(ScriptManagerUpdateTest, ThePacedCollectorRunsOnlyAboveItsThresholds)
{
    lua_gc(GetLuaState(), LUA_GCCOLLECT, 0);
    ASSERT_LT(ScriptManager::GetHeapByteCount(), 0x500000);
    EXPECT_EQ(ScriptManager::GarbageCollect(0), 0);

    FillHeap();
    ASSERT_GE(ScriptManager::GetHeapByteCount(), 0x500000);
    // The injected clock stands still inside a burst: it ends at the first finished cycle.
    EXPECT_GT(ScriptManager::GarbageCollect(0), 0);
    // A second call within a third of a second does nothing.
    gNow += 0.2;
    EXPECT_EQ(ScriptManager::GarbageCollect(0), 0);
    gNow += 0.2;
    EXPECT_GT(ScriptManager::GarbageCollect(0), 0);
}

TEST_F(ScriptManagerUpdateTest, AFullCollectionFreesUnreachableHeapBlocks)
{
    FillHeap();
    Run("big = nil");
    ScriptManager::GarbageCollect(1);
    EXPECT_LT(ScriptManager::GetHeapByteCount(), 0x500000);
    EXPECT_EQ(GetScriptManagerState().lastCollectionTime, gNow);
}

TEST_F(ScriptManagerUpdateTest, ResumingKeepsYieldingThreadsAndStopsFinishedOnes)
{
    lua_State* L = GetLuaState();
    luaL_loadstring(L, "local a = ... local b = coroutine.yield(a + 1) return b * 2, 'end'");
    ScriptThread* thread = CreateScriptThread(L);
    ASSERT_NE(thread, nullptr);
    lua_pushinteger(L, 4);
    ScriptManager::ResumeThread(L, thread, 1, 1, true);
    EXPECT_FALSE(thread->IsStopped());
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(lua_tointeger(L, 1), 5);
    lua_settop(L, 0);

    lua_pushinteger(L, 10);
    ScriptManager::ResumeThread(L, thread, 1, -1, false);
    EXPECT_TRUE(thread->IsStopped());
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(lua_tointeger(L, 1), 20);
    EXPECT_STREQ(lua_tostring(L, 2), "end");
    lua_settop(L, 0);

    // A finished thread is not resumed again; the values offered are dropped.
    lua_pushinteger(L, 1);
    ScriptManager::ResumeThread(L, thread, 1, 1, false);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptManagerUpdateTest, AThreadCannotResumeItselfWhileRunning)
{
    lua_register(GetLuaState(), "ResumeSelf", [](lua_State* L) {
        ScriptManager::ResumeThread(L, GetCurrentScriptThread(L), 0, 0, false);
        return 0;
    });
    Run("ok = false");
    lua_State* L = GetLuaState();
    luaL_loadstring(L, "ResumeSelf() ok = true");
    RunFunctionAsThread(L, 1, 0);
    EXPECT_EQ(Global("ok"), "true");
}
