#pragma once

// What the tests of the branching node kinds (sequence, conditional, parallel) share: a dialog
// Start S -> branching node -> Exit X whose children each start a chain with a marker, runs of it
// frame by frame, and which markers a run passed.

#include <string>

#include "DlgRunTestSupport.h"
#include "core/diag/EngineClock.h"
#include "core/thread/FrameTimer.h"

namespace dlgruntest
{
inline uint64_t gDlgBranchTicks = 0;
inline uint64_t DlgBranchClock()
{
    return gDlgBranchTicks;
}

class DlgBranchTest : public DlgRunTest
{
protected:
    void SetUp() override
    {
        DlgRunTest::SetUp();
        gDlgBranchTicks = 1000;
        SetEngineClockSource(&DlgBranchClock, 1000);
        FrameTimer::SetTimeScale(1.0f);
        mDialog = MakeDialog("branch_test.dlog");
        for (const char* name : {"S", "X", "Q", "E1", "E2", "E3", "E4", "E5", "F1", "W1", "W2"})
            Name(name);
    }

    void TearDown() override
    {
        SetEngineClockSource(nullptr, 0);
        DlgRunTest::TearDown();
    }

    // A wait after the node: on time, or for ever when seconds is negative.
    DlgNodeWait* AddWait(DlgNode* prev, const char* name, float seconds)
    {
        DlgNodeWait* wait = Add<DlgNodeWait>(mDialog, name, prev);
        DlgConditionTime* time = new (std::nothrow) DlgConditionTime();
        time->mSeconds = seconds;
        if (seconds < 0.0f)
            time->mDurationClass = DlgConditionTime::eIndefinitely;
        wait->AddCondition(time);
        return wait;
    }

    // One frame after a tenth of a second.
    static void TickFrame()
    {
        gDlgBranchTicks += 100;
        Frame();
    }

    // S -> node -> X.
    template <class T>
    T* MakeBranch()
    {
        DlgNode* s = Add<DlgNodeStart>(mDialog, "S", nullptr);
        T* node = Add<T>(mDialog, "Q", s);
        Add<DlgNodeExit>(mDialog, "X", node);
        return node;
    }

    // A child of kind C in the set whose chain starts with a marker; the child is named
    // "<marker>c".
    template <class C>
    C* AddChild(DlgNode* node, DlgChildSet& set, const char* marker)
    {
        C* child = new (std::nothrow) C();
        const String name = String(marker) + "c";
        child->mDlgObjID = E2EDialog::ID(name.c_str());
        child->mName = Symbol(name.c_str());
        child->mParent = DlgNodeLink(node->mDlgObjID, eDlgChainContext_Unspecified);
        set.AddChild(child);
        E2EDialog::AddNode<DlgNodeMarker>(*mDialog.GetObject(), marker, nullptr, child);
        return child;
    }

    // The markers the trace shows begun since the last call, in order.
    std::string TakeMarkers()
    {
        std::string out;
        for (const std::string& line : TakeTrace())
            if (line.rfind("begin ", 0) == 0 && line.size() > 7 && line[6] != 'S' && line[6] != 'X' && line[6] != 'Q')
                out += line.substr(6, line.find(' ', 6) - 6);
        return out;
    }

    // Runs the dialog from S until it ends (at most the frames); the markers it passed.
    std::string Visit(int32_t frames = 4)
    {
        TakeTrace();
        const int32_t id = Start(mDialog, "S");
        for (int32_t i = 0; i < frames && DlgManager::Get()->GetInstance(id) != nullptr; ++i)
            TickFrame();
        return TakeMarkers();
    }

    Handle<Dlg> mDialog;
};
} // namespace dlgruntest
