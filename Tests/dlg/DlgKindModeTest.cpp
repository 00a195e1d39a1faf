// The flow node kinds step by step in each mode: the state each step reports, the visits counted,
// what a stop request does, and in a played run which callbacks fire frame by frame.

#include "DlgRunTestSupport.h"

#include "dlg/DlgCondition.h"
#include "dlg/DlgFlowNodes.h"

namespace dlgruntest
{
namespace
{
using Trace = std::vector<std::string>;

// One node of the kind, set up to show its kind's behaviour: the wait on a time that never passes,
// the script counting its runs, the jump returning.
DlgNode* AddKindNode(const Handle<Dlg>& dialog, int32_t kind, const char* name, DlgNode* prev)
{
    Dlg& data = *dialog.GetObject();
    switch (kind)
    {
    case eDlgNode_Start: return E2EDialog::AddNode<DlgNodeStart>(data, name, prev, nullptr);
    case eDlgNode_Text: return E2EDialog::AddNode<DlgNodeText>(data, name, prev, nullptr);
    case eDlgNode_Marker: return E2EDialog::AddNode<DlgNodeMarker>(data, name, prev, nullptr);
    case eDlgNode_StoryBoard: return E2EDialog::AddNode<DlgNodeStoryBoard>(data, name, prev, nullptr);
    case eDlgNode_Stats: return E2EDialog::AddNode<DlgNodeStats>(data, name, prev, nullptr);
    case eDlgNode_Notes: return E2EDialog::AddNode<DlgNodeNotes>(data, name, prev, nullptr);
    case eDlgNode_Exit: return E2EDialog::AddNode<DlgNodeExit>(data, name, prev, nullptr);
    case eDlgNode_Logic: return E2EDialog::AddNode<DlgNodeLogic>(data, name, prev, nullptr);
    case eDlgNode_Idle: return E2EDialog::AddNode<DlgNodeIdle>(data, name, prev, nullptr);
    case eDlgNode_Wait:
    {
        DlgNodeWait* wait = E2EDialog::AddNode<DlgNodeWait>(data, name, prev, nullptr);
        DlgConditionTime* time = new (std::nothrow) DlgConditionTime();
        time->mSeconds = 1.0e9f;
        wait->AddCondition(time);
        return wait;
    }
    case eDlgNode_Script:
    {
        DlgNodeScript* script = E2EDialog::AddNode<DlgNodeScript>(data, name, prev, nullptr);
        script->mScriptText = String("gKindModeRuns = (gKindModeRuns or 0) + 1");
        script->mbBlocking = false;
        return script;
    }
    case eDlgNode_Jump:
    {
        DlgNodeJump* jump = E2EDialog::AddNode<DlgNodeJump>(data, name, prev, nullptr);
        jump->mJumpBehavior = DlgNodeJump::eReturn;
        return jump;
    }
    default: return nullptr;
    }
}

class DlgKindModeTest : public DlgRunTest
{
protected:
    // A node instance of a fresh one-node dialog's node, in the mode.
    Ptr<DlgNodeInstance> MakeInstance(int32_t kind, int32_t mode)
    {
        const std::string name = "kind_mode_" + std::to_string(++mDialogs) + ".dlog";
        const Handle<Dlg> dialog = MakeDialog(name.c_str());
        mpNode = AddKindNode(dialog, kind, "K", nullptr);
        Ptr<DlgContext> context(new (std::nothrow) DlgContext(dialog, mode));
        return Ptr<DlgNodeInstance>(mpNode->CreateInstance(context.Get(), Handle<Dlg>()));
    }

    int32_t mDialogs = 0;
    DlgNode* mpNode = nullptr;
};

TEST_F(DlgKindModeTest, EachKindStepsCountsAndStopsAsItsModeSays)
{
    constexpr int32_t kOne = eDlgMode_Execute, kTwo = eDlgMode_Evaluate, kThree = eDlgMode_EvaluateAndCount;
    struct Row
    {
        int32_t kind;
        int32_t mode;
        int32_t first;  // the state after the first step
        int32_t second; // after a second step
        int32_t visits;
        int32_t stopped; // the first step's state with a stop asked for before it
    };
    const Row rows[] = {
        // Passing kinds count on entry except when evaluating without counting; they never stop.
        {eDlgNode_Start, kOne, 3, 3, 1, 3},
        {eDlgNode_Start, kTwo, 3, 3, 0, 3},
        {eDlgNode_Start, kThree, 3, 3, 1, 3},
        {eDlgNode_Text, kOne, 3, 3, 1, 3},
        {eDlgNode_Text, kTwo, 3, 3, 0, 3},
        {eDlgNode_Marker, kThree, 3, 3, 1, 3},
        {eDlgNode_StoryBoard, kOne, 3, 3, 1, 3},
        {eDlgNode_Stats, kTwo, 3, 3, 0, 3},
        {eDlgNode_Notes, kOne, 3, 3, 1, 3},
        {eDlgNode_Notes, kTwo, 3, 3, 0, 3},
        {eDlgNode_Notes, kThree, 3, 3, 1, 3},
        // An exit waits for its request when played and stops an evaluation; a stop is not its.
        {eDlgNode_Exit, kOne, 2, 2, 1, 2},
        {eDlgNode_Exit, kTwo, 2, 2, 0, 2},
        {eDlgNode_Exit, kThree, 3, 3, 1, 3},
        // A wait holds only a played run.
        {eDlgNode_Wait, kOne, 2, 2, 1, 4},
        {eDlgNode_Wait, kTwo, 3, 3, 0, 4},
        {eDlgNode_Wait, kThree, 3, 3, 1, 4},
        {eDlgNode_Logic, kOne, 3, 3, 1, 4},
        {eDlgNode_Logic, kTwo, 3, 3, 0, 4},
        {eDlgNode_Logic, kThree, 3, 3, 1, 4},
        {eDlgNode_Idle, kOne, 3, 3, 1, 4},
        {eDlgNode_Idle, kTwo, 3, 3, 0, 4},
        {eDlgNode_Idle, kThree, 3, 3, 1, 4},
        {eDlgNode_Script, kOne, 3, 3, 1, 4},
        {eDlgNode_Script, kTwo, 3, 3, 0, 4},
        {eDlgNode_Script, kThree, 3, 3, 1, 4},
        // A returning jump counts in every mode, queues its request and, with nobody to apply it,
        // finishes once the request heads the list at its next step.
        {eDlgNode_Jump, kOne, 2, 3, 1, 4},
        {eDlgNode_Jump, kTwo, 2, 3, 1, 4},
        {eDlgNode_Jump, kThree, 2, 3, 1, 4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE("kind " + std::to_string(row.kind) + " mode " + std::to_string(row.mode));
        RunLua("gKindModeRuns = 0");
        Ptr<DlgNodeInstance> instance = MakeInstance(row.kind, row.mode);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->GetState(), eDlgNodeState_Entered);
        EXPECT_EQ(instance->Update(), row.first);
        EXPECT_EQ(instance->Update(), row.second);
        EXPECT_EQ(DlgGetExecutionCount(nullptr, mpNode->mDlgObjID), row.visits);
        if (row.kind == eDlgNode_Script)
        {
            EXPECT_EQ(RunLua("return gKindModeRuns"), row.mode == kOne ? "1" : "0");
        }

        Ptr<DlgNodeInstance> stopped = MakeInstance(row.kind, row.mode);
        stopped->RequestStop();
        EXPECT_EQ(stopped->Update(), row.stopped);
        if (row.stopped == eDlgNodeState_Terminated)
        {
            EXPECT_EQ(stopped->Update(), eDlgNodeState_Terminated);
        }
        DlgManager::Get()->ClearRuntimeState();
    }
}

TEST_F(DlgKindModeTest, APlayedRunCallsBackForEachKindFrameByFrameAndAnEvaluationNever)
{
    const int32_t kinds[] = {eDlgNode_Text,  eDlgNode_Marker, eDlgNode_StoryBoard, eDlgNode_Stats, eDlgNode_Notes,
                             eDlgNode_Logic, eDlgNode_Idle,   eDlgNode_Script,     eDlgNode_Wait,  eDlgNode_Exit};
    for (const int32_t mode : {eDlgMode_Execute, eDlgMode_Evaluate, eDlgMode_EvaluateAndCount})
        for (const int32_t kind : kinds)
        {
            SCOPED_TRACE("kind " + std::to_string(kind) + " mode " + std::to_string(mode));
            const std::string name = "kind_run_" + std::to_string(mode) + "_" + std::to_string(kind) + ".dlog";
            const Handle<Dlg> dialog = MakeDialog(name.c_str());
            DlgNode* s = AddKindNode(dialog, eDlgNode_Start, "S", nullptr);
            DlgNode* k = AddKindNode(dialog, kind, "K", s);
            AddKindNode(dialog, eDlgNode_Marker, "M", k);
            Name("S");
            Name("K");
            Name("M");
            const int32_t id = Start(dialog, "S", mode);
            EXPECT_EQ(TakeTrace(), mode == eDlgMode_Execute ? Trace{"dialog begin"} : Trace{});
            std::vector<Trace> frames;
            for (int frame = 0; frame < 2; ++frame)
            {
                Frame();
                frames.push_back(TakeTrace());
            }
            const bool running = DlgManager::Get()->GetInstance(id) != nullptr;
            DlgManager::Get()->StopInstance(id, true, false);
            TakeTrace();
            DlgManager::Get()->ClearRuntimeState();
            if (mode != eDlgMode_Execute)
            {
                // No callback of any kind; an exit holds an evaluation, nothing else does.
                EXPECT_EQ(frames, (std::vector<Trace>{Trace{}, Trace{}}));
                EXPECT_EQ(running, kind == eDlgNode_Exit && mode == eDlgMode_Evaluate);
                continue;
            }
            Trace first{"begin S 0", "end S 1", "begin K 0"};
            Trace second;
            if (kind == eDlgNode_Wait)
            {
                EXPECT_TRUE(running);
            }
            else if (kind == eDlgNode_Exit)
            {
                first.push_back("dialog end");
                EXPECT_FALSE(running);
            }
            else
            {
                for (const char* step : {"end K 1", "begin M 0", "end M 1", "dialog end"})
                    first.push_back(step);
                EXPECT_FALSE(running);
            }
            EXPECT_EQ(frames, (std::vector<Trace>{first, second}));
        }
}
} // namespace
} // namespace dlgruntest
