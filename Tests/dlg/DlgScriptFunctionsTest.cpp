// The run-control script functions from Lua: starting by name and by id text, the begin callback
// before DlgRun returns, waiting, stopping with and without waking, instance ids from numbers,
// kind names of node callbacks, the current node and user table, and every function without a
// manager.

#include "DlgRunTestSupport.h"

#include "support/ConsoleCapture.h"

namespace dlgruntest
{
namespace
{
class DlgScriptFunctionsTest : public DlgRunTest
{
protected:
    void SetUp() override
    {
        DlgRunTest::SetUp();
        mDialog = MakeDialog("lua_run.dlog");
        DlgNode* s = Add<DlgNodeStart>(mDialog, "S", nullptr);
        DlgNodeWait* w = Add<DlgNodeWait>(mDialog, "W", s);
        w->AddCondition(new (std::nothrow) DlgConditionInput());
        Add<DlgNodeExit>(mDialog, "X", w);
        RunLua("function Remember(id) gBegun = id end DlgAddCallbackDialogBegin('Remember')");
    }

    Handle<Dlg> mDialog;
};

TEST_F(DlgScriptFunctionsTest, DlgRunStartsByNameOrIdTextAndTellsTheBeginFirst)
{
    const std::string byName = RunLua("local id = DlgRun('lua_run', 'S') return tostring(id == gBegun) .. ' ' .. id");
    EXPECT_EQ(byName.substr(0, 5), "true ");
    const std::string idText = "dlg_id: " + std::to_string(E2EDialog::ID("S").mID.mCrc64);
    const std::string byID = RunLua(("return DlgRun('lua_run.dlog', '" + idText + "')").c_str());
    EXPECT_GT(std::stoi(byID), std::stoi(byName.substr(5)));
    for (const char* chunk :
         {"return DlgRun('lua_run', 'nowhere')", "return DlgRun('no_such', 'S')", "return DlgRun('lua_run')"})
        EXPECT_EQ(RunLua(chunk), "-1") << chunk;
}

TEST_F(DlgScriptFunctionsTest, RunningStoppingAndTheCurrentNodeFollowTheInstance)
{
    const int32_t id = std::stoi(RunLua("return DlgRun('lua_run', 'S')"));
    Frame();
    const std::string idArg = std::to_string(id) + ".9";
    EXPECT_EQ(RunLua(("return tostring(DlgIsRunning(" + idArg + "))").c_str()), "true");
    EXPECT_EQ(RunLua(("return DlgGetCurrentNode(" + idArg + ")").c_str()),
              "dlg_id: " + std::to_string(E2EDialog::ID("W").mID.mCrc64));
    EXPECT_EQ(RunLua(("return type(DlgGetUserTable(" + idArg + "))").c_str()), "table");
    RunLua(("DlgStop(" + idArg + ", false, 'ignored')").c_str());
    EXPECT_EQ(RunLua(("return tostring(DlgIsRunning(" + idArg + "))").c_str()), "false");
    EXPECT_EQ(RunLua(("return tostring(DlgGetCurrentNode(" + idArg + "))").c_str()), "nil");
    EXPECT_EQ(RunLua(("return tostring(DlgGetUserTable(" + idArg + "))").c_str()), "nil");
}

TEST_F(DlgScriptFunctionsTest, AWaitingThreadWakesWhenTheRunEndsUnlessStoppedWithoutNotify)
{
    for (const char* stop : {"DlgStop(gID)", "DlgStop(gID, false)"})
    {
        RunLua("gWoke = false gID = DlgRun('lua_run', 'S') "
               "gThread = ThreadStart(function() DlgWait(gID) gWoke = true end)");
        Frame();
        EXPECT_EQ(RunLua("return tostring(gWoke)"), "false");
        RunLua(stop);
        const bool wakes = std::string(stop) == "DlgStop(gID)";
        EXPECT_EQ(RunLua("return tostring(gWoke)"), wakes ? "true" : "false") << stop;
        RunLua("if not gWoke then ThreadKill(gThread) end");
    }
}

TEST_F(DlgScriptFunctionsTest, AScriptNodesStopTakesEffectAtTheEndOfThePass)
{
    Handle<Dlg> dialog = MakeDialog("lua_stop.dlog");
    DlgNode* s = Add<DlgNodeStart>(dialog, "S", nullptr);
    DlgNodeScript* script = Add<DlgNodeScript>(dialog, "T", s);
    script->mScriptText = String("DlgStop(gID) gStillRunning = DlgIsRunning(gID)");
    script->mbBlocking = false;
    DlgNodeWait* w = Add<DlgNodeWait>(dialog, "W", script);
    w->AddCondition(new (std::nothrow) DlgConditionInput());
    RunLua("gID = DlgRun('lua_stop', 'S') gStillRunning = nil");
    Frame();
    EXPECT_EQ(RunLua("return tostring(gStillRunning)"), "true");
    EXPECT_EQ(RunLua("return tostring(DlgIsRunning(gID))"), "false");
}

TEST_F(DlgScriptFunctionsTest, NodeCallbacksTakeKindNamesAndIgnoreUnknownOnes)
{
    RunLua("trace = {} function OnStart(d, id, inst, n) trace[#trace + 1] = 'start ' .. d end "
           "DlgSetCallbackNodeBegin('OnStart', 'START') DlgSetCallbackNodeBegin('OnStart', 'Choice')");
    DlgSetCallbackNodeBegin(22, String());
    DlgSetCallbackNodeEnd(22, String());
    RunLua("DlgRun('lua_run', 'S')");
    Frame();
    EXPECT_EQ(RunLua("return table.concat(trace, ',')"), "dialog begin,start lua_run.dlog");
}

TEST_F(DlgScriptFunctionsTest, NodeCallbacksStoreUnderTheKindTheNameLooksUp)
{
    struct Case
    {
        const char* mpName;
        int32_t mKind;
    };
    const Case cases[] = {{"chore", eDlgNode_Chore},
                          {"Exchange", eDlgNode_Exchange},
                          {"all", eDlgNode_AnyNode},
                          {"conditional child", 24}};
    for (const Case& c : cases)
    {
        ClearDlgNodeCallbacks();
        RunLua((std::string("DlgSetCallbackNodeEnd('OnEnd', '") + c.mpName + "')").c_str());
        EXPECT_TRUE(HasDlgNodeCallback(false, c.mKind)) << c.mpName;
        EXPECT_FALSE(HasDlgNodeCallback(true, c.mKind)) << c.mpName;
        // Only the named kind (or, for "all", every node kind) has the function.
        EXPECT_EQ(HasDlgNodeCallback(false, eDlgNode_Wait), c.mKind == eDlgNode_AnyNode) << c.mpName;
    }
    ClearDlgNodeCallbacks();
    RunLua("DlgSetCallbackNodeEnd('OnEnd', 'no such kind')");
    for (int32_t kind = eDlgNode_Choices; kind <= eDlgNode_AnyNode; ++kind)
        EXPECT_FALSE(HasDlgNodeCallback(false, kind)) << kind;

    // A chore node's end runs the function stored under the chore kind, and nothing else does.
    ClearDlgNodeCallbacks();
    RunLua("ended = {} function OnEnd(d, id) ended[#ended + 1] = id end DlgSetCallbackNodeEnd('OnEnd', 'chore')");
    FireDlgNodeCallback(false, eDlgNode_Wait, String("lua_run.dlog"), E2EDialog::ID("W"), 1, 0);
    FireDlgNodeCallback(false, eDlgNode_Chore, String("lua_run.dlog"), E2EDialog::ID("S"), 1, 0);
    EXPECT_EQ(RunLua("return table.concat(ended, ',')"), "dlg_id: " + std::to_string(E2EDialog::ID("S").mID.mCrc64));
    ClearDlgNodeCallbacks();
}

TEST(DlgScriptFunctionsWithoutManagerTest, EveryFunctionGivesItsNeutralResultAndOneErrorLine)
{
    ASSERT_EQ(DlgManager::Get(), nullptr);
    BootScripting(false, false);
    struct Case
    {
        const char* mChunk;
        const char* mResult;
    };
    const Case cases[] = {
        {"return DlgRun('lua_run', 'S')", "-1"},
        {"return tostring(DlgIsRunning(1))", "false"},
        {"return tostring(DlgGetUserTable(1))", "nil"},
        {"return tostring(DlgGetCurrentNode(1))", "nil"},
        {"return tostring(DlgGetCurrentDialog(1))", "nil"},
        {"DlgStop(1) return 'done'", "done"},
        {"DlgPause(1) return 'done'", "done"},
        {"DlgResume(1) return 'done'", "done"},
        {"DlgStopAfterNodeCompletes(1) return 'done'", "done"},
    };
    for (const Case& c : cases)
    {
        ConsoleCapture console;
        EXPECT_EQ(RunLua(c.mChunk), c.mResult) << c.mChunk;
        EXPECT_EQ(console.TextsOf("ScriptError").size(), 1u) << c.mChunk;
    }
    ShutdownScripting();
}
} // namespace
} // namespace dlgruntest
