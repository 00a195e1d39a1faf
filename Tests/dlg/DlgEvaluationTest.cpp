// Evaluations: the first node of given kinds a chain reaches, every such node, with and without
// counting, past invisible nodes, and the run's queued requests left as they were.

#include "DlgRunTestSupport.h"

#include "dlg/DlgContextVisitorNodeFinder.h"
#include "dlg/DlgContextVisitorPropCollector.h"

namespace dlgruntest
{
namespace
{
class DlgEvaluationTest : public DlgRunTest
{
protected:
    void SetUp() override
    {
        DlgRunTest::SetUp();
        mDialog = MakeDialog("evaluation_test.dlog");
        // Start S -> Marker M -> Notes N -> Text T -> Marker M2 -> Exit X
        DlgNode* s = Add<DlgNodeStart>(mDialog, "S", nullptr);
        DlgNode* m = Add<DlgNodeMarker>(mDialog, "M", s);
        DlgNode* n = Add<DlgNodeNotes>(mDialog, "N", m);
        mpText = Add<DlgNodeText>(mDialog, "T", n);
        DlgNode* m2 = Add<DlgNodeMarker>(mDialog, "M2", mpText);
        Add<DlgNodeExit>(mDialog, "X", m2);
        mContext = new (std::nothrow) DlgContext(mDialog, eDlgMode_Execute);
        TakeTrace();
    }

    static DlgNodeCriteria Kinds(std::initializer_list<int32_t> kinds)
    {
        DlgNodeCriteria criteria;
        for (const int32_t kind : kinds)
            criteria.AddClassID(kind);
        return criteria;
    }

    Handle<Dlg> mDialog;
    DlgNode* mpText = nullptr;
    Ptr<DlgContext> mContext;
};

TEST_F(DlgEvaluationTest, EvaluatingToANodeFindsTheFirstMatchAndPlaysNothing)
{
    for (const bool count : {false, true})
    {
        const DlgNodeRef found = DlgManager::Get()->EvaluateToNode(mContext, Handle<Dlg>(), Kinds({eDlgNode_Text}),
                                                                   E2EDialog::ID("S"), count);
        EXPECT_EQ(found.mpNode, mpText) << count;
        EXPECT_EQ(found.mhDlg.GetHandleObjectInfo(), mDialog.GetHandleObjectInfo());
        EXPECT_EQ(TakeTrace(), std::vector<std::string>{}) << count;
        EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("M")), count ? 1 : 0);
        EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("X")), 0);
        EXPECT_EQ(DlgManager::Get()->GetInstanceCount(), 0);
    }
    EXPECT_EQ(DlgManager::Get()
                  ->EvaluateToNode(mContext, Handle<Dlg>(), Kinds({eDlgNode_Wait}), E2EDialog::ID("S"), false)
                  .mpNode,
              nullptr);
    EXPECT_EQ(DlgManager::Get()
                  ->EvaluateNodeByName(mContext, Handle<Dlg>(), Kinds({eDlgNode_Text}), Symbol("M"), false)
                  .mpNode,
              mpText);
}

TEST_F(DlgEvaluationTest, CollectingFindsEveryMatchInChainOrderButNotInvisibleNodes)
{
    DCArray<DlgObjIDAndDlg> found;
    DlgManager::Get()->CollectNodesOfType(found, mContext, Handle<Dlg>(), Kinds({eDlgNode_Marker}), E2EDialog::ID("S"),
                                          DlgObjID(), false);
    ASSERT_EQ(found.GetSize(), 2);
    EXPECT_EQ(found[0].mID, E2EDialog::ID("M"));
    EXPECT_EQ(found[1].mID, E2EDialog::ID("M2"));
    mDialog.GetObject()->FindNode(E2EDialog::ID("M"))->mVisCond.mScriptVisCond = String("false");
    found.Truncate(0);
    DlgManager::Get()->CollectNodesOfType(found, mContext, Handle<Dlg>(), Kinds({eDlgNode_Marker}), E2EDialog::ID("S"),
                                          DlgObjID(), false);
    ASSERT_EQ(found.GetSize(), 1);
    EXPECT_EQ(found[0].mID, E2EDialog::ID("M2"));
}

TEST_F(DlgEvaluationTest, AnEvaluationLeavesTheRunsQueuedRequestsAsTheyWere)
{
    DlgRequestList::Request* go = mContext->GetRequestList()->QueueRequest(eDlgRequest_GoToNode, 500);
    go->mArguments.SetKeyValue(Symbol("jump to node id"), E2EDialog::ID("X"));
    DlgManager::Get()->EvaluateToNode(mContext, Handle<Dlg>(), Kinds({eDlgNode_Text}), E2EDialog::ID("S"), false);
    ASSERT_EQ(mContext->GetRequestList()->GetCount(), 1);
    const DlgRequestList::Request* kept = mContext->GetRequestList()->GetFront();
    EXPECT_EQ(kept->mKind, eDlgRequest_GoToNode);
    EXPECT_EQ(*const_cast<PropertySet&>(kept->mArguments).GetKeyValue<DlgObjID>(Symbol("jump to node id")),
              E2EDialog::ID("X"));
}

TEST_F(DlgEvaluationTest, AtDepthZeroOnlyTheNodesTheChainReachesCount)
{
    const DlgNodeCriteria text = Kinds({eDlgNode_Text});
    EXPECT_TRUE(
        DlgManager::Get()->LeadsToUnplayedNodeFrom(mContext, Handle<Dlg>(), text, E2EDialog::ID("S"), 0, false));
    mContext->CountVisit(E2EDialog::ID("T"));
    EXPECT_FALSE(
        DlgManager::Get()->LeadsToUnplayedNodeFrom(mContext, Handle<Dlg>(), text, E2EDialog::ID("S"), 0, false));
    EXPECT_FALSE(
        DlgManager::Get()->LeadsToUnplayedNodeFrom(mContext, Handle<Dlg>(), text, E2EDialog::ID("S"), -1, false));
}

TEST_F(DlgEvaluationTest, APropertyCollectorMergesTheGroupOfEachNodeLaterOverridingEarlier)
{
    const Symbol a("a"), b("b"), c("c");
    PropertySet* m = mDialog.GetObject()->FindNode(E2EDialog::ID("M"))->mDlgObjectProps.GetOrCreateProps(1);
    m->SetKeyValue(a, int32_t(1));
    m->SetKeyValue(b, int32_t(1));
    PropertySet* t = mpText->mDlgObjectProps.GetOrCreateProps(1);
    t->SetKeyValue(a, int32_t(2));
    t->SetKeyValue(c, int32_t(2));
    for (const bool filtered : {false, true})
    {
        Ptr<DlgContext> evaluation(new (std::nothrow) DlgContext(*mContext, Handle<Dlg>()));
        evaluation->SetMode(eDlgMode_Evaluate);
        Ptr<DlgContextVisitor> visitor = evaluation->AddVisitor(DlgVisitorPropCollectorFactory::Get());
        auto* collector = static_cast<DlgVisitorPropCollector*>(visitor.Get());
        collector->mPropsGroup = 1;
        if (filtered)
        {
            collector->mFilter.SetKeyValue(a, int32_t(0));
            collector->mFilter.SetKeyValue(b, int32_t(0));
        }
        DlgManager::Get()->EvaluateFrom(evaluation, E2EDialog::ID("S"), DlgObjID());
        ASSERT_NE(collector->mResult.GetKeyValue<int32_t>(a), nullptr) << filtered;
        EXPECT_EQ(*collector->mResult.GetKeyValue<int32_t>(a), 2) << filtered;
        EXPECT_NE(collector->mResult.GetKeyValue<int32_t>(b), nullptr) << filtered;
        EXPECT_EQ(collector->mResult.GetKeyValue<int32_t>(c) != nullptr, !filtered) << filtered;
    }
}

TEST(DlgNodeCriteriaTest, KindsFlagsAndDefaultsDecideAsTheTableSays)
{
    DlgNodeJump jump;
    DlgNodeText textNode;
    DlgNodeStart start;
    DlgNodeCriteria jumps;
    jumps.AddClassID(eDlgNode_Jump);
    EXPECT_TRUE(jumps.Test(&jump));
    EXPECT_FALSE(jumps.Test(&textNode));
    EXPECT_FALSE(jumps.Test(nullptr));
    DlgNodeCriteria all;
    all.AddClassID(22);
    EXPECT_TRUE(all.Test(&textNode));
    DlgNodeCriteria notText;
    notText.mTestType.mVal = DlgNodeCriteria::eForbidden;
    notText.mDefaultResult.mVal = DlgNodeCriteria::eDefaultToPass;
    notText.AddClassID(eDlgNode_Text);
    EXPECT_FALSE(notText.Test(&textNode));
    EXPECT_TRUE(notText.Test(&jump));
    notText.ClearClasses();
    EXPECT_TRUE(notText.Test(&textNode));
    notText.mDefaultResult.mVal = DlgNodeCriteria::eDefaultToNotPass;
    EXPECT_FALSE(notText.Test(&textNode));
    DlgNodeCriteria transparent = jumps;
    transparent.mDefaultResult.mVal = DlgNodeCriteria::eDefaultToNotPassUnlessTransparent;
    EXPECT_TRUE(transparent.Test(&jump));
    jump.mChoiceTransparency = 1;
    EXPECT_FALSE(transparent.Test(&jump));
    DlgNodeCriteria flags;
    flags.mClassFlags.mFlags = 0x41;
    flags.mFlagsThreshold.mVal = DlgNodeCriteria::eAll;
    DlgNodeChoices choices;
    EXPECT_EQ(choices.GetTypeFlags().mFlags, 0x61u);
    EXPECT_TRUE(flags.Test(&choices));
    EXPECT_FALSE(flags.Test(&start));
    flags.mFlagsThreshold.mVal = DlgNodeCriteria::eAny;
    EXPECT_TRUE(flags.Test(&start));
}
} // namespace
} // namespace dlgruntest
