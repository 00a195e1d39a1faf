// Dialog runs frame by frame with the scripts' callbacks recorded: chains of instant nodes, waits
// on time, exits, jumps that loop, node budgets, pause and stop, stop after a node, requests with
// pending chains, visibility and dying off, and the evaluation modes.

#include "DlgRunTestSupport.h"

#include "chore/IdleGroup.h"
#include "chore/IdleManager.h"
#include "core/diag/EngineClock.h"
#include "core/thread/FrameTimer.h"
#include "dlg/DlgScriptChunks.h"
#include "scene/RuntimePropertySets.h"
#include "scene/logic/LogicGroup.h"
#include "support/ConsoleCapture.h"

namespace dlgruntest
{
namespace
{
using Trace = std::vector<std::string>;

uint64_t gDlgRunTicks = 0;
uint64_t DlgRunClock()
{
    return gDlgRunTicks;
}

class DlgRunFrameTest : public DlgRunTest
{
protected:
    void SetUp() override
    {
        DlgRunTest::SetUp();
        gDlgRunTicks = 1000;
        SetEngineClockSource(&DlgRunClock, 1000);
        FrameTimer::SetTimeScale(1.0f);
        mDialog = MakeDialog("run_test.dlog");
        for (const char* name : {"S", "M", "N", "W", "X", "T", "A", "B", "J1", "J2"})
            Name(name);
    }
    void TearDown() override
    {
        SetEngineClockSource(nullptr, 0);
        DlgRunTest::TearDown();
    }

    // Start S -> Marker M -> Notes N -> Exit X.
    void MakeInstantChain()
    {
        DlgNode* s = Add<DlgNodeStart>(mDialog, "S", nullptr);
        DlgNode* m = Add<DlgNodeMarker>(mDialog, "M", s);
        DlgNode* n = Add<DlgNodeNotes>(mDialog, "N", m);
        Add<DlgNodeExit>(mDialog, "X", n);
    }

    // Start S -> Wait W (time, seconds) -> Exit X.
    DlgNodeWait* MakeWaitChain(float seconds)
    {
        DlgNode* s = Add<DlgNodeStart>(mDialog, "S", nullptr);
        DlgNodeWait* w = Add<DlgNodeWait>(mDialog, "W", s);
        DlgConditionTime* time = new (std::nothrow) DlgConditionTime();
        time->mSeconds = seconds;
        w->AddCondition(time);
        Add<DlgNodeExit>(mDialog, "X", w);
        return w;
    }

    static void Tick(double seconds) { gDlgRunTicks += static_cast<uint64_t>(seconds * 1000.0 + 0.5); }

    Handle<Dlg> mDialog;
};

TEST_F(DlgRunFrameTest, InstantNodesRunInOneFrameAndTheExitEndsTheRun)
{
    MakeInstantChain();
    const int32_t id = Start(mDialog, "S");
    ASSERT_GT(id, 0);
    EXPECT_EQ(TakeTrace(), Trace{"dialog begin"});
    ASSERT_NE(DlgManager::Get()->GetInstance(id), nullptr);
    Frame();
    EXPECT_EQ(TakeTrace(), (Trace{"begin S 0", "end S 1", "begin M 0", "end M 1", "begin N 0", "end N 1", "begin X 0",
                                  "dialog end"}));
    EXPECT_EQ(DlgManager::Get()->GetInstance(id), nullptr);
    for (const char* node : {"S", "M", "N", "X"})
        EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID(node)), 1) << node;
}

TEST_F(DlgRunFrameTest, AWaitHoldsTheRunUntilItsTimePasses)
{
    MakeWaitChain(0.5f);
    const int32_t id = Start(mDialog, "S");
    int32_t frames = 0;
    Frame();
    while (DlgManager::Get()->GetInstance(id) != nullptr && frames < 100)
    {
        Tick(0.1);
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(TakeTrace(),
              (Trace{"dialog begin", "begin S 0", "end S 1", "begin W 0", "end W 1", "begin X 0", "dialog end"}));
}

TEST_F(DlgRunFrameTest, AWaitingNodesVisibilityScriptRunsAtEveryStep)
{
    // Once the node's visitors ran its test decides nothing more, yet a script in it still runs at
    // every step: what the script does is its own.
    DlgNodeWait* w = MakeWaitChain(10.0f);
    RunLua("gVisTests = 0 function CountVisTest() gVisTests = gVisTests + 1 return true end");
    w->mVisCond.mScriptVisCond = "CountVisTest()";
    Start(mDialog, "S");
    Frame();
    const int entered = std::stoi(RunLua("return gVisTests"));
    EXPECT_GE(entered, 1);
    for (int step = 1; step <= 3; ++step)
    {
        Tick(0.1);
        Frame();
        EXPECT_EQ(std::stoi(RunLua("return gVisTests")), entered + step);
    }
}

TEST_F(DlgRunFrameTest, APausedRunIsSkippedUntilResumedAndItsWaitStopsCounting)
{
    MakeWaitChain(0.5f);
    const int32_t id = Start(mDialog, "S");
    Frame();
    DlgManager::Get()->Pause(id);
    for (int i = 0; i < 30; ++i)
    {
        Tick(0.1);
        Frame();
    }
    ASSERT_NE(DlgManager::Get()->GetInstance(id), nullptr);
    DlgManager::Get()->Resume(id);
    Tick(0.4);
    Frame();
    EXPECT_NE(DlgManager::Get()->GetInstance(id), nullptr);
    Tick(0.2);
    Frame();
    EXPECT_EQ(DlgManager::Get()->GetInstance(id), nullptr);
}

int32_t gDlgRunStopTarget = 0;
int32_t gDlgRunOwnEnds = 0;
bool gDlgRunStillThere = false;

void CountDlgRunOwnEnd(int32_t)
{
    ++gDlgRunOwnEnds;
}

// Sent from inside the manager's pass, as a node's script would send it.
void StopDlgRunFromInside(int32_t)
{
    DlgManager::Get()->StopInstance(gDlgRunStopTarget, true, true);
    gDlgRunStillThere = DlgManager::Get()->IsUpdating() && DlgManager::Get()->GetInstance(gDlgRunStopTarget) != nullptr;
}

TEST_F(DlgRunFrameTest, StopEndsTheRunOnceAndCallsItsOwnEndCallbacksOnlyWhenNotifying)
{
    MakeWaitChain(10.0f);
    for (const bool notify : {true, false})
    {
        const int32_t id = Start(mDialog, "S");
        Frame();
        gDlgRunOwnEnds = 0;
        DlgManager::Get()->GetInstance(id)->GetEndCallbacks().AddCallback(
            new (std::nothrow) FunctionImpl<int32_t>(&CountDlgRunOwnEnd));
        TakeTrace();
        DlgManager::Get()->StopInstance(id, true, notify);
        EXPECT_EQ(DlgManager::Get()->GetInstance(id), nullptr);
        EXPECT_EQ(TakeTrace(), Trace{"dialog end"}) << notify;
        EXPECT_EQ(gDlgRunOwnEnds, notify ? 1 : 0);
    }
}

TEST_F(DlgRunFrameTest, AStopAskedForDuringTheUpdateWaitsForTheEndOfThePass)
{
    MakeWaitChain(10.0f);
    Add<DlgNodeMarker>(mDialog, "T", nullptr);
    gDlgRunStopTarget = Start(mDialog, "S");
    const int32_t second = Start(mDialog, "T");
    DlgManager::Get()->GetInstance(second)->GetEndCallbacks().AddCallback(
        new (std::nothrow) FunctionImpl<int32_t>(&StopDlgRunFromInside));
    gDlgRunStillThere = false;
    Frame();
    EXPECT_TRUE(gDlgRunStillThere);
    EXPECT_FALSE(DlgManager::Get()->IsUpdating());
    EXPECT_EQ(DlgManager::Get()->GetInstance(gDlgRunStopTarget), nullptr);
    EXPECT_EQ(DlgManager::Get()->GetInstance(second), nullptr);
}

DlgExecutor* gDlgRunOwnExecutor = nullptr;
int32_t gDlgRunSelfStops = 0;

// Stops the run whose end callbacks call it, at once, from inside its executor's pass.
void StopOwnDlgRunNow(int32_t id)
{
    ++gDlgRunSelfStops;
    gDlgRunOwnExecutor->StopInstance(id, true, false);
}

TEST_F(DlgRunFrameTest, ARunStoppedAtOnceDuringItsOwnStepLeavesAndTheRunsAfterItStillStep)
{
    // A plain executor stops at once also during its pass: the run leaves the array while its
    // step is still on the stack, and the pass goes on with the runs after it.
    MakeWaitChain(10.0f);
    DlgNode* t = Add<DlgNodeMarker>(mDialog, "T", nullptr);
    DlgExecutor executor;
    gDlgRunOwnExecutor = &executor;
    gDlgRunSelfStops = 0;
    const auto start = [&](const DlgObjID& node) {
        return executor.StartInstance(Ptr<DlgContext>(new (std::nothrow) DlgContext(mDialog, eDlgMode_Execute)), node,
                                      false);
    };
    const int32_t stopping = start(t->mDlgObjID);
    const int32_t waiting = start(mDialog.GetObject()->FindNodeByName(Symbol("S"))->mDlgObjID);
    ASSERT_NE(executor.FindInstance(stopping), nullptr);
    executor.FindInstance(stopping)->GetEndCallbacks().AddCallback(new (std::nothrow)
                                                                       FunctionImpl<int32_t>(&StopOwnDlgRunNow));
    executor.UpdateInstances();
    EXPECT_EQ(gDlgRunSelfStops, 1);
    EXPECT_EQ(executor.FindInstance(stopping), nullptr);
    EXPECT_EQ(executor.GetInstanceCount(), 1);
    DlgInstance* left = executor.FindInstance(waiting);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(left->GetCurrentNodeInstance(), nullptr);
    EXPECT_EQ(left->GetCurrentNodeInstance()->GetNode()->mName, Symbol("W"));
    executor.StopAllNow();
    gDlgRunOwnExecutor = nullptr;
}

TEST_F(DlgRunFrameTest, ARunStartedFromANodeCallbackWaitsForTheNextPass)
{
    // Every node of every run starts another run: each pass plays only the runs it began with.
    MakeInstantChain();
    RunLua("gStarts = 0 "
           "function StartAnother(d, id, inst, n) "
           "  if gStarts < 200 then gStarts = gStarts + 1 DlgRun('run_test', 'S') end "
           "end");
    DlgSetCallbackNodeBegin(22, String("StartAnother"));
    Start(mDialog, "S");
    // After each frame: the runs started so far, the runs waiting (the four nodes of each run
    // played in the frame started one each; the played runs ended).
    const std::pair<int32_t, int32_t> frames[] = {{4, 4}, {20, 16}};
    for (const auto& [starts, waiting] : frames)
    {
        Frame();
        EXPECT_EQ(RunLua("return gStarts"), std::to_string(starts));
        EXPECT_EQ(DlgManager::Get()->GetInstanceCount(), waiting);
    }
}

TEST_F(DlgRunFrameTest, RuntimeSetsReleasedDuringARunLeaveItCountingInTheCurrentStateSet)
{
    // S and W are counted before the release, X after it.
    MakeWaitChain(0.5f);
    const int32_t id = Start(mDialog, "S");
    Frame();
    ASSERT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("W")), 1);
    // Nothing but the cache holds the state set, so the release frees it; the set made next is
    // likely to take its memory.
    EXPECT_EQ(RunLua("SaveLoadClearRuntimeProperties() return 'released'"), "released");
    Handle<PropertySet> other = GetOrCreateCachePropertySet(Symbol("dlg_release_test.prop"));
    ASSERT_NE(other.GetObject(), nullptr);
    Tick(1.0);
    Frame();
    EXPECT_EQ(DlgManager::Get()->GetInstance(id), nullptr);
    PropertySet* state = DlgManager::Get()->GetRuntimeStateProps().GetObject();
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state, other.GetObject());
    EXPECT_EQ(DlgGetExecutionCount(state, E2EDialog::ID("X")), 1);
    for (const char* node : {"S", "W"})
        EXPECT_EQ(DlgGetExecutionCount(state, E2EDialog::ID(node)), 0) << node;
    EXPECT_EQ(other.GetObject()->GetNumKeys(true), 0);
    DiscardCachePropertySet(other);
}

TEST_F(DlgRunFrameTest, JumpsThatLeadToEachOtherAreEndedAfterTwentyFiveAppliedRequests)
{
    DlgNode* s = Add<DlgNodeStart>(mDialog, "S", nullptr);
    DlgNodeJump* j1 = Add<DlgNodeJump>(mDialog, "J1", s);
    DlgNodeJump* j2 = Add<DlgNodeJump>(mDialog, "J2", nullptr);
    j1->mJumpToName = Symbol("J2");
    j2->mJumpToName = Symbol("J1");
    ConsoleCapture console;
    const int32_t id = Start(mDialog, "S");
    Frame();
    EXPECT_EQ(DlgManager::Get()->GetInstance(id), nullptr);
    const Trace trace = TakeTrace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "dialog end"), 1);
    EXPECT_EQ(
        std::count(trace.begin(), trace.end(), "begin J1 0") + std::count(trace.begin(), trace.end(), "begin J2 0"), 2);
    int32_t warnings = 0;
    for (const ConsoleCapture::Line& line : console.Lines())
        if (line.text.find("Warning, dialog instance " + std::to_string(id) +
                           " appears to be in an infinite loop w/o a node that relinquishes control.  Terminating.") !=
            std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("J1")) + DlgGetExecutionCount(nullptr, E2EDialog::ID("J2")),
              25);
}

TEST_F(DlgRunFrameTest, InstantNodesInACycleEndTheRunAtTheTransitionLimit)
{
    DlgNode* n = Add<DlgNodeNotes>(mDialog, "N", nullptr);
    DlgNode* m = Add<DlgNodeMarker>(mDialog, "M", n);
    Link(m, n);
    ConsoleCapture console;
    const int32_t id = Start(mDialog, "N");
    Frame();
    EXPECT_EQ(DlgManager::Get()->GetInstance(id), nullptr);
    EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("N")) + DlgGetExecutionCount(nullptr, E2EDialog::ID("M")),
              DlgTransitionLimit(mDialog.GetObject()) + 1);
    bool warned = false;
    for (const ConsoleCapture::Line& line : console.Lines())
        warned = warned || line.text.find("appears to be in an infinite loop") != std::string::npos;
    EXPECT_TRUE(warned);
    const Trace trace = TakeTrace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "dialog end"), 1);
}

TEST_F(DlgRunFrameTest, ANodeBudgetOfNLetsExactlyNNodeInstancesBeMade)
{
    MakeInstantChain();
    for (const int32_t budget : {0, 1, 2, 3})
    {
        Ptr<DlgContext> context(new (std::nothrow) DlgContext(mDialog, eDlgMode_Execute));
        context->SetNodeCountRemaining(budget);
        DlgManager::Get()->StartInstance(context, E2EDialog::ID("S"), false);
        TakeTrace();
        Frame();
        const Trace trace = TakeTrace();
        int32_t begun = 0;
        for (const std::string& line : trace)
            begun += line.rfind("begin ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(begun, budget) << budget;
    }
}

TEST_F(DlgRunFrameTest, StopAfterNodeLetsTheNodeFinishAndEndsTheRunBeforeTheNext)
{
    DlgNodeWait* w = MakeWaitChain(0.2f);
    DlgNode* m = Add<DlgNodeMarker>(mDialog, "M", w);
    Link(w, m);
    const int32_t id = Start(mDialog, "S");
    Frame();
    DlgManager::Get()->StopAfterNodeCompletes(id, true);
    Tick(0.3);
    Frame();
    EXPECT_EQ(DlgManager::Get()->GetInstance(id), nullptr);
    EXPECT_EQ(TakeTrace(), (Trace{"dialog begin", "begin S 0", "end S 1", "begin W 0", "end W 1", "dialog end"}));
}

TEST_F(DlgRunFrameTest, AGoToRequestRunsItsTargetThenThePendingChainsInOrder)
{
    MakeWaitChain(10.0f);
    Add<DlgNodeMarker>(mDialog, "T", nullptr);
    Add<DlgNodeMarker>(mDialog, "A", nullptr);
    Add<DlgNodeNotes>(mDialog, "B", nullptr);
    const int32_t id = Start(mDialog, "S");
    Frame();
    TakeTrace();
    Ptr<DlgInstance> instance = DlgManager::Get()->GetInstance(id);
    DlgRequestList::Request* go = instance->GetRequestList()->QueueRequest(eDlgRequest_GoToNode, 500);
    go->mArguments.SetKeyValue(Symbol("jump to node id"), E2EDialog::ID("T"));
    go->mArguments.SetKeyValue(Symbol("jump to node dlg"), mDialog);
    go->mPendingNodes.Push(DlgObjIDAndDlg{E2EDialog::ID("A"), mDialog});
    go->mPendingNodes.Push(DlgObjIDAndDlg{E2EDialog::ID("B"), mDialog});
    Frame();
    EXPECT_EQ(TakeTrace(),
              (Trace{"begin T 0", "end T 1", "begin A 0", "end A 1", "begin B 0", "end B 1", "dialog end"}));
}

TEST_F(DlgRunFrameTest, AnExitOutranksAGoToQueuedInTheSamePass)
{
    MakeWaitChain(10.0f);
    Add<DlgNodeMarker>(mDialog, "T", nullptr);
    const int32_t id = Start(mDialog, "S");
    Frame();
    TakeTrace();
    DlgRequestList* requests = DlgManager::Get()->GetInstance(id)->GetRequestList();
    DlgRequestList::Request* go = requests->QueueRequest(eDlgRequest_GoToNode, 500);
    go->mArguments.SetKeyValue(Symbol("jump to node id"), E2EDialog::ID("T"));
    go->mArguments.SetKeyValue(Symbol("jump to node dlg"), mDialog);
    requests->QueueRequest(eDlgRequest_Exit, 1000);
    Frame();
    EXPECT_EQ(TakeTrace(), Trace{"dialog end"});
    // The exit ended the instance, and its request list (with the go-to) went with it: reading the
    // list now would read freed memory.
    EXPECT_EQ(DlgManager::Get()->GetInstance(id), nullptr);
}

TEST_F(DlgRunFrameTest, AnInvisibleNodeIsSkippedAndItsScriptIsCompiledOnce)
{
    DlgNode* s = Add<DlgNodeStart>(mDialog, "S", nullptr);
    DlgNode* m = Add<DlgNodeMarker>(mDialog, "M", s);
    Add<DlgNodeNotes>(mDialog, "N", m);
    m->mVisCond.mScriptVisCond = String("  gShowM  ");
    for (const char* show : {"gShowM = nil", "gShowM = 'NIL'", "gShowM = 0"})
    {
        RunLua(show);
        Start(mDialog, "S");
        TakeTrace();
        Frame();
        const Trace trace = TakeTrace();
        const bool shown = std::find(trace.begin(), trace.end(), "begin M 0") != trace.end() ||
                           std::find(trace.begin(), trace.end(), "begin M 1") != trace.end();
        EXPECT_EQ(shown, std::string(show) == "gShowM = 0") << show;
    }
    EXPECT_EQ(GetDlgVisibilityChunkCount(), 1);
}

TEST_F(DlgRunFrameTest, ANodeThatDiesOffIsHiddenFromLaterRunsSharingTheState)
{
    DlgNode* s = Add<DlgNodeStart>(mDialog, "S", nullptr);
    DlgNode* m = Add<DlgNodeMarker>(mDialog, "M", s);
    Add<DlgNodeNotes>(mDialog, "N", m);
    m->mVisCond.mbDiesOff = true;
    Trace seen;
    for (int run = 0; run < 2; ++run)
    {
        Start(mDialog, "S");
        TakeTrace();
        Frame();
        const Trace trace = TakeTrace();
        seen.push_back(std::find(trace.begin(), trace.end(), "begin M 0") != trace.end() ? "M" : "-");
    }
    EXPECT_EQ(seen, (Trace{"M", "-"}));
}

TEST_F(DlgRunFrameTest, OnlyTheCountingEvaluationCountsAndNeitherCallsBack)
{
    MakeInstantChain();
    for (const int32_t mode : {eDlgMode_Evaluate, eDlgMode_EvaluateAndCount})
    {
        Start(mDialog, "S", mode);
        Frame();
        EXPECT_EQ(TakeTrace(), Trace{}) << mode;
        EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("M")), mode == eDlgMode_Evaluate ? 0 : 1) << mode;
    }
}

TEST_F(DlgRunFrameTest, AScriptNodeRunsItsTextWithSelfAsTheRunsUserTable)
{
    DlgNode* s = Add<DlgNodeStart>(mDialog, "S", nullptr);
    DlgNodeScript* script = Add<DlgNodeScript>(mDialog, "T", s);
    script->mScriptText = String("gX = 1 self.seen = true gSelf = self");
    script->mbBlocking = true;
    Add<DlgNodeExit>(mDialog, "X", script);
    RunLua("gX = 0");
    const int32_t id = Start(mDialog, "S");
    Ptr<DlgInstance> instance = DlgManager::Get()->GetInstance(id);
    Frame();
    EXPECT_EQ(RunLua("return gX"), "1");
    EXPECT_EQ(RunLua("return tostring(gSelf.seen)"), "true");
    EXPECT_EQ(RunLua("return tostring(rawget(_G, 'self'))"), "nil");
    EXPECT_EQ(DlgManager::Get()->GetInstance(id), nullptr);
}

TEST_F(DlgRunFrameTest, APostExitScriptRunsAfterTheDialogEnd)
{
    DlgNode* s = Add<DlgNodeStart>(mDialog, "S", nullptr);
    DlgNodeScript* script = Add<DlgNodeScript>(mDialog, "T", s);
    script->mScriptText = String("trace[#trace + 1] = 'post exit'");
    script->mbExecuteOnInstanceRetire = true;
    Start(mDialog, "S");
    Frame();
    const Trace trace = TakeTrace();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[trace.size() - 2], "dialog end");
    EXPECT_EQ(trace.back(), "post exit");
}

TEST_F(DlgRunFrameTest, LogicItemsNamingANodeReadItsExecutionCount)
{
    const char* guid = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    DlgNodeStart* s = new (std::nothrow) DlgNodeStart();
    s->mDlgObjID = DlgObjID(Symbol(guid));
    mDialog.GetObject()->AddNode(s);
    LogicGroup::LogicItem item{String(guid)};
    item.SetKeyValue<int32_t>(Symbol("Execution Count"), 1);
    item.mKeyComparisonList[Symbol("Execution Count")] = 0;
    item.mKeyNegateList[Symbol("Execution Count")] = false;
    item.mKeyActionList[Symbol("Execution Count")] = 0;
    const Handle<PropertySet> logic = GetOrCreateCachePropertySet(Symbol("dlg_run_logic.prop"));
    EXPECT_FALSE(item.Evaluate(logic, LogicGroup::eOp_All));
    Ptr<DlgContext> context(new (std::nothrow) DlgContext(mDialog, eDlgMode_Execute));
    DlgManager::Get()->StartInstance(context, s->mDlgObjID, false);
    Frame();
    EXPECT_TRUE(item.Evaluate(logic, LogicGroup::eOp_All));
}

TEST_F(DlgRunFrameTest, AJumpThatReturnsRunsItsTargetBelowItselfAndGoesOnAfterIt)
{
    // S -> J (execute and return to T) -> M; T -> B (jump back: return)
    DlgNode* s = Add<DlgNodeStart>(mDialog, "S", nullptr);
    DlgNodeJump* jump = Add<DlgNodeJump>(mDialog, "J1", s);
    jump->mJumpToName = Symbol("T");
    jump->mJumpBehavior = DlgNodeJump::eJumpExecuteAndReturn;
    Add<DlgNodeMarker>(mDialog, "M", jump);
    DlgNode* t = Add<DlgNodeMarker>(mDialog, "T", nullptr);
    Add<DlgNodeJump>(mDialog, "B", t)->mJumpBehavior = DlgNodeJump::eReturn;
    Name("B");
    const int32_t id = Start(mDialog, "S");
    TakeTrace();
    Frame();
    EXPECT_EQ(TakeTrace(), (Trace{"begin S 0", "end S 1", "begin J1 0", "begin T 0", "end T 1", "begin B 0"}));
    Frame();
    EXPECT_EQ(TakeTrace(), (Trace{"end J1 1", "begin M 0", "end M 1", "dialog end"}));
    EXPECT_EQ(DlgManager::Get()->GetInstance(id), nullptr);
}

TEST_F(DlgRunFrameTest, AnIdleNodePlaysInTheRunsOwnIdleGroup)
{
    DlgNode* s = Add<DlgNodeStart>(mDialog, "S", nullptr);
    DlgNodeIdle* idle = Add<DlgNodeIdle>(mDialog, "T", s);
    idle->mIdleSlot = 3;
    DlgNodeWait* wait = Add<DlgNodeWait>(mDialog, "W", idle);
    wait->AddCondition(new (std::nothrow) DlgConditionInput());
    const int32_t id = Start(mDialog, "S");
    Frame();
    IdleGroup* group = IdleManager::Get().FindIdleGroup(Symbol(("DlgContext" + std::to_string(id)).c_str()));
    ASSERT_NE(group, nullptr);
    EXPECT_NE(group->FindInstance(3), nullptr);
    EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("T")), 1);
    DlgManager::Get()->StopInstance(id, true, false);
    IdleManager::Get().RemoveAllIdleGroups();
}

// Answers the start question as told; remembers what it was shown.
class AnsweringStartExecutor final : public DlgExecutor
{
public:
    bool MayStartAt(DlgVisibilityConditionsOwnerInstance&, DlgVisibilityConditions& conditions,
                    const Ptr<DlgContext>& instance) override
    {
        ++mAsked;
        mConditions = &conditions;
        const auto* nodeInstance = dynamic_cast<const DlgNodeInstance*>(instance.Get());
        mNode = nodeInstance != nullptr ? nodeInstance->GetNode() : nullptr;
        return mAnswer;
    }
    bool mAnswer = true;
    int32_t mAsked = 0;
    DlgVisibilityConditions* mConditions = nullptr;
    DlgNode* mNode = nullptr;
};

TEST_F(DlgRunFrameTest, TheExecutorIsAskedWithTheStartNodesOwnInstanceAndARefusalStartsNothing)
{
    MakeInstantChain();
    DlgNode* start = mDialog.GetObject()->FindNode(E2EDialog::ID("S"));
    ASSERT_NE(start, nullptr);
    for (const bool answer : {false, true})
    {
        SCOPED_TRACE(answer ? "allowed" : "refused");
        AnsweringStartExecutor executor;
        executor.mAnswer = answer;
        Ptr<DlgContext> context(new (std::nothrow) DlgContext(mDialog, eDlgMode_Execute));
        const int32_t contextID = context->GetID();
        const int32_t id = executor.StartInstance(context, E2EDialog::ID("S"), false);
        EXPECT_EQ(executor.mAsked, 1);
        EXPECT_EQ(executor.mNode, start);
        EXPECT_EQ(executor.mConditions, &start->mVisCond);
        EXPECT_EQ(id, answer ? contextID : -1);
        EXPECT_EQ(executor.GetInstanceCount(), answer ? 1 : 0);
    }
}

TEST_F(DlgRunFrameTest, StartingAtAMissingNodeOrWithoutTheDialogStartsNothing)
{
    MakeInstantChain();
    EXPECT_EQ(Start(mDialog, "nowhere"), -1);
    EXPECT_EQ(Start(Handle<Dlg>(), "S"), -1);
    EXPECT_EQ(DlgManager::Get()->GetInstanceCount(), 0);
    EXPECT_EQ(TakeTrace(), Trace{});
}
} // namespace
} // namespace dlgruntest
