// Parallel nodes run the chains of the elements visible on entry side by side and finish with the
// slowest: frame by frame, with no visible element, with an element turning visible too late, and
// stopped; the sub-instance is the first element's; the downstream test looks into every element.

#include "DlgBranchTestSupport.h"

#include "dlg/DlgNodeInstanceParallel.h"

namespace dlgruntest
{
namespace
{
using PElement = DlgNodeParallel::PElement;

class DlgParallelRunTest : public DlgBranchTest
{
protected:
    // Elements E1 (marker, then a wait of s1 seconds unless negative: none) and E2 (likewise).
    DlgNodeParallel* MakeParallel(float s1, float s2)
    {
        mPar = MakeBranch<DlgNodeParallel>();
        const std::pair<const char*, float> elems[] = {{"E1", s1}, {"E2", s2}};
        const char* waits[] = {"W1", "W2"};
        for (int32_t i = 0; i < 2; ++i)
        {
            AddChild<PElement>(mPar, mPar->mPElements, elems[i].first);
            if (elems[i].second >= 0.0f)
                AddWait(mDialog.GetObject()->FindNode(E2EDialog::ID(elems[i].first)), waits[i], elems[i].second);
        }
        return mPar;
    }

    Ptr<DlgNodeInstanceParallel> MakeInstance()
    {
        mContext = new (std::nothrow) DlgContext(mDialog, eDlgMode_Execute);
        Ptr<DlgNodeInstance> made(mPar->CreateInstance(mContext.Get(), Handle<Dlg>()));
        return Ptr<DlgNodeInstanceParallel>(static_cast<DlgNodeInstanceParallel*>(made.Get()));
    }

    DlgNodeParallel* mPar = nullptr;
    Ptr<DlgContext> mContext;
};

TEST_F(DlgParallelRunTest, ChainsOfOneAndThreeFramesFinishTheNodeWithTheSlowerOne)
{
    MakeParallel(-1.0f, 0.15f);
    const int32_t id = Start(mDialog, "S");
    std::vector<std::string> frames;
    for (int32_t i = 0; i < 6 && DlgManager::Get()->GetInstance(id) != nullptr; ++i)
    {
        TakeTrace();
        TickFrame();
        std::string seen;
        for (const std::string& line : TakeTrace())
            if (line.rfind("begin ", 0) == 0)
                seen += line.substr(6, line.find(' ', 6) - 6);
            else if (line.rfind("end W2", 0) == 0)
                seen += "/W2";
        frames.push_back(seen);
    }
    // Frame 1: both chains take their first step and E1's ends; W2 waits 0.15 s, so E2's chain ends
    // in frame 3 (frames of 0.1 s), and the node with it.
    EXPECT_EQ(frames, (std::vector<std::string>{"SQE1E2W2", "", "/W2X"}));
    EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("Q")), 1);
}

TEST_F(DlgParallelRunTest, WithoutVisibleElementsOrWithInstantChainsTheNodeTakesTwoUpdates)
{
    for (const bool visible : {false, true})
    {
        MakeParallel(-1.0f, -1.0f);
        if (!visible)
            for (int32_t i = 0; i < 2; ++i)
                mPar->mPElements.GetChild(i)->mVisCond.mScriptVisCond = "false";
        Ptr<DlgNodeInstanceParallel> instance = MakeInstance();
        EXPECT_EQ(instance->GetElemCount(), visible ? 2 : 0);
        EXPECT_EQ(instance->Update(), eDlgNodeState_Running) << visible;
        EXPECT_EQ(instance->Update(), eDlgNodeState_Finished) << visible;
        TearDown();
        SetUp();
    }
}

TEST_F(DlgParallelRunTest, AnElementInvisibleOnEntryNeverRunsAndStopEndsEveryChain)
{
    MakeParallel(-1.0f, 10.0f);
    DlgNodeWait* w1 = AddWait(mDialog.GetObject()->FindNode(E2EDialog::ID("E1")), "W1", 10.0f);
    (void)w1;
    PElement* third = AddChild<PElement>(mPar, mPar->mPElements, "E3");
    third->mVisCond.mScriptVisCond = "gShow3";
    Ptr<DlgNodeInstanceParallel> instance = MakeInstance();
    RunLua("gShow3 = true");
    ASSERT_EQ(instance->GetElemCount(), 2);
    TakeTrace();
    instance->Update();
    instance->Update();
    EXPECT_EQ(TakeMarkers(), "E1W1E2W2");
    EXPECT_EQ(instance->GetElemExecutor(0).GetInstanceCount(), 1);
    EXPECT_EQ(instance->GetElemExecutor(1).GetInstanceCount(), 1);
    // Only the first element's run is the node's sub-instance.
    Ptr<DlgInstance> sub = instance->GetSubInstance();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetCurrentNodeInstance()->GetNode()->mDlgObjID, E2EDialog::ID("W1"));
    instance->Stop();
    EXPECT_EQ(instance->GetElemExecutor(0).GetInstanceCount(), 0);
    EXPECT_EQ(instance->GetElemExecutor(1).GetInstanceCount(), 0);
    EXPECT_EQ(instance->Update(), eDlgNodeState_Finished);
}

TEST_F(DlgParallelRunTest, TheDownstreamTestPassesWhenAnyElementsChainLeadsToADemandedKind)
{
    MakeParallel(-1.0f, 10.0f);
    DlgDownstreamVisibilityConditions& downstream = mPar->mVisCond.mDownstreamVisCond;
    downstream.mMaxNumNodeEvals = 20;
    struct Case
    {
        int32_t mKind;
        bool mExpected;
    };
    // A wait is only in element 2's chain, an exit only after the node, a script nowhere.
    const Case cases[] = {{eDlgNode_Wait, true}, {eDlgNode_Exit, true}, {eDlgNode_Script, false}};
    for (const Case& c : cases)
    {
        downstream.mNodeTypeFlags.mFlags = 0;
        downstream.SetNodeType(c.mKind, true);
        Ptr<DlgNodeInstanceParallel> instance = MakeInstance();
        EXPECT_EQ(instance->EvaluateDownstream(), c.mExpected) << c.mKind;
    }
}
} // namespace
} // namespace dlgruntest
