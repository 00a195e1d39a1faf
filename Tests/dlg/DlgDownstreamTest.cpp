// Downstream visibility: a node or child that demands node kinds is shown only while an evaluation
// after it reaches one, within its node budget; the child instance that carries a child's test; the
// kind mask table the manager fills.

#include "DlgRunTestSupport.h"

#include "dlg/DlgChildInstance.h"
#include "dlg/DlgNodeChoices.h"

namespace dlgruntest
{
namespace
{
class DlgDownstreamTest : public DlgRunTest
{
protected:
    void SetUp() override
    {
        DlgRunTest::SetUp();
        mDialog = MakeDialog("downstream_test.dlog");
        // Start S -> Marker A -> Notes B -> Text T -> Exit X
        DlgNode* s = Add<DlgNodeStart>(mDialog, "S", nullptr);
        mpA = Add<DlgNodeMarker>(mDialog, "A", s);
        DlgNode* b = Add<DlgNodeNotes>(mDialog, "B", mpA);
        DlgNode* t = Add<DlgNodeText>(mDialog, "T", b);
        Add<DlgNodeExit>(mDialog, "X", t);
        Name("A");
        TakeTrace();
    }

    bool RunShowsA()
    {
        Start(mDialog, "S");
        for (int frame = 0; frame < 3; ++frame)
            Frame();
        const std::vector<std::string> trace = TakeTrace();
        DlgManager::Get()->ClearRuntimeState();
        return std::find(trace.begin(), trace.end(), "begin A 0") != trace.end();
    }

    Handle<Dlg> mDialog;
    DlgNode* mpA = nullptr;
};

TEST_F(DlgDownstreamTest, ANodeIsShownOnlyWhileADemandedKindFollowsWithinItsBudget)
{
    struct Case
    {
        std::vector<int32_t> kinds;
        int32_t budget;
        bool shown;
    };
    // After A the evaluation meets B, T, X: T is the second node and X the third.
    const Case cases[] = {
        {{}, kDlgNoNodeLimit, true},
        {{eDlgNode_Text}, kDlgNoNodeLimit, true},
        {{eDlgNode_Wait}, kDlgNoNodeLimit, false},
        {{eDlgNode_Wait, eDlgNode_Exit}, kDlgNoNodeLimit, true},
        {{eDlgNode_Marker}, kDlgNoNodeLimit, false},
        {{eDlgNode_Text}, 2, true},
        {{eDlgNode_Text}, 1, false},
        {{eDlgNode_Exit}, 3, true},
        {{eDlgNode_Exit}, 2, false},
    };
    for (const Case& c : cases)
    {
        DlgDownstreamVisibilityConditions& downstream = mpA->mVisCond.mDownstreamVisCond;
        downstream.mNodeTypeFlags.mFlags = 0;
        for (const int32_t kind : c.kinds)
            downstream.SetNodeType(kind, true);
        downstream.mMaxNumNodeEvals = c.budget;
        EXPECT_EQ(RunShowsA(), c.shown) << c.kinds.size() << " kinds, budget " << c.budget;
        EXPECT_EQ(DlgManager::Get()->GetInstanceCount(), 0);
    }
}

TEST_F(DlgDownstreamTest, TheEvaluationUsesUpTheCallersBudgetAndPlaysNothing)
{
    Ptr<DlgContext> context(new (std::nothrow) DlgContext(mDialog, eDlgMode_Execute));
    DlgDownstreamVisibilityConditions downstream;
    downstream.SetNodeType(eDlgNode_Exit, true);
    int32_t budget = 10;
    EXPECT_TRUE(downstream.Evaluate(context, budget, mpA, nullptr));
    // B, T and X each took one node from it.
    EXPECT_EQ(budget, 7);
    budget = kDlgNoNodeLimit;
    EXPECT_TRUE(downstream.Evaluate(context, budget, mpA, nullptr));
    EXPECT_EQ(budget, kDlgNoNodeLimit);
    EXPECT_FALSE(downstream.Evaluate(context, budget, nullptr, nullptr));
    EXPECT_FALSE(downstream.Evaluate(nullptr, budget, mpA, nullptr));
    EXPECT_EQ(TakeTrace(), std::vector<std::string>{});
    EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("T")), 0);
    DlgDownstreamVisibilityConditions none;
    EXPECT_TRUE(none.Evaluate(nullptr, budget, nullptr, nullptr));
}

TEST_F(DlgDownstreamTest, AChainLeadingBackToItsOwnDemandingNodeEndsTheTestInsteadOfNestingForever)
{
    // S -> A -> B -> T -> X becomes S -> A -> B -> A; A demands a kind that never comes.
    mDialog.GetObject()->FindNode(E2EDialog::ID("B"))->mNext.mDlgObjID = mpA->mDlgObjID;
    mpA->mVisCond.mDownstreamVisCond.SetNodeType(eDlgNode_Wait, true);
    Ptr<DlgContext> context(new (std::nothrow) DlgContext(mDialog, eDlgMode_Execute));
    int32_t budget = kDlgNoNodeLimit;
    EXPECT_FALSE(mpA->mVisCond.mDownstreamVisCond.Evaluate(context, budget, mpA, nullptr));
    EXPECT_EQ(DlgManager::Get()->GetInstanceCount(), 0);
}

class DlgChildRecorder final : public DlgContextVisitor
{
public:
    void VisitChildInstance(const Ptr<DlgChildInstance>& child) override { mVisited.push_back(child->GetChildID()); }
    std::vector<DlgObjID> mVisited;
};

struct DlgChildRecorderFactory final : DlgContextVisitorFactory
{
    Ptr<DlgContextVisitor> Create() override { return mVisitor; }
    Ptr<DlgContextVisitor> mVisitor{new (std::nothrow) DlgChildRecorder()};
};

TEST_F(DlgDownstreamTest, AChildInstanceFindsItsChildTestsItsChainAndVisitsAsAChild)
{
    DlgNodeChoices* choices = Add<DlgNodeChoices>(mDialog, "C", nullptr);
    DlgChoice* choice = E2EDialog::AddChoice(choices, "C1");
    DlgNode* chainText = E2EDialog::AddNode<DlgNodeText>(*mDialog.GetObject(), "C1T", nullptr, choice);
    Add<DlgNodeExit>(mDialog, "C1X", chainText);
    Ptr<DlgContext> context(new (std::nothrow) DlgContext(mDialog, eDlgMode_Execute));
    DlgChildRecorderFactory factory;
    context->AddVisitor(factory);

    Ptr<DlgChildInstance> instance(new (std::nothrow)
                                       DlgChildInstance(context, Handle<Dlg>(), choices, choice->mDlgObjID));
    EXPECT_EQ(instance->GetChild(), choice);
    EXPECT_EQ(instance->GetID(), context->GetID());
    instance->Init();
    const Symbol key = choice->GetStatePropKey(kDlgDiedOffStateID);
    EXPECT_NE(key, Symbol());
    instance->Init();
    EXPECT_EQ(choice->GetStatePropKey(kDlgDiedOffStateID), key);

    choice->mVisCond.mDownstreamVisCond.SetNodeType(eDlgNode_Exit, true);
    EXPECT_TRUE(instance->EvaluateVisibility(choice, instance.Get()));
    choice->mVisCond.mDownstreamVisCond.SetNodeType(eDlgNode_Exit, false);
    choice->mVisCond.mDownstreamVisCond.SetNodeType(eDlgNode_Wait, true);
    EXPECT_FALSE(instance->EvaluateVisibility(choice, instance.Get()));

    instance->RunVisitorsOnce();
    instance->RunVisitorsOnce();
    auto* recorder = static_cast<DlgChildRecorder*>(factory.mVisitor.Get());
    ASSERT_EQ(recorder->mVisited.size(), 1u);
    EXPECT_EQ(recorder->mVisited[0], choice->mDlgObjID);

    // An id the node does not hold: no child, no conditions (visible), no downstream.
    Ptr<DlgChildInstance> stray(new (std::nothrow)
                                    DlgChildInstance(context, Handle<Dlg>(), choices, E2EDialog::ID("none")));
    EXPECT_EQ(stray->GetChild(), nullptr);
    EXPECT_TRUE(stray->EvaluateVisibility(choice, stray.Get()));
    EXPECT_FALSE(stray->EvaluateDownstream());
    Ptr<DlgChildInstance> orphan(new (std::nothrow)
                                     DlgChildInstance(context, Handle<Dlg>(), nullptr, choice->mDlgObjID));
    EXPECT_EQ(orphan->GetChild(), nullptr);
}

TEST(DlgNodeKindMaskTest, TheManagerFillsOneBitPerNodeKindAndNothingElse)
{
    EnableDlgSystem(true);
    DlgManager::Create();
    ASSERT_NE(DlgManager::Get(), nullptr);
    for (int32_t kind = -1; kind <= 33; ++kind)
    {
        const uint32_t expected = kind >= 1 && kind <= 19 ? 1u << (kind - 1) : 0u;
        EXPECT_EQ(GetDlgNodeKindMask(kind), expected) << kind;
    }
    DlgManager::Destroy();
}
} // namespace
} // namespace dlgruntest
