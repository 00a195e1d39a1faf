// Conditional nodes take the first passing case and run its chain nested; cancel-choices nodes
// withdraw the run's offered choices. Cases evaluated twice, the case-taken callback and dying off
// by mode, a reset while a case runs, and a node with no passing case.

#include "DlgBranchTestSupport.h"

#include "dlg/DlgManager.h"
#include "dlg/DlgNodeInstanceConditional.h"
#include "properties/PropertySet.h"

namespace dlgruntest
{
namespace
{
class DlgConditionalRunTest : public DlgBranchTest
{
protected:
    void SetUp() override
    {
        DlgBranchTest::SetUp();
        RunLua("probed = '' "
               "function Probe(n, pass) probed = probed .. n return pass end "
               "function OnCase(d, id, inst, n) trace[#trace + 1] = 'case ' .. id end");
        Name("E1c");
        Name("E2c");
        Name("E3c");
    }

    // Cases E1c, E2c, E3c whose conditions probe and pass on the globals p1, p2, p3.
    DlgNodeConditional* MakeConditional()
    {
        mCond = MakeBranch<DlgNodeConditional>();
        for (const char* marker : {"E1", "E2", "E3"})
        {
            DlgConditionalCase* c = AddChild<DlgConditionalCase>(mCond, mCond->mCases, marker);
            c->mVisCond.mScriptVisCond = String("Probe(") + (marker + 1) + ", p" + (marker + 1) + ")";
        }
        return mCond;
    }

    DlgChild* CaseAt(int32_t index) { return mCond->mCases.GetChild(index); }

    Ptr<DlgNodeInstanceConditional> MakeInstance(int32_t mode)
    {
        Ptr<DlgContext> context(new (std::nothrow) DlgContext(mDialog, mode));
        Ptr<DlgNodeInstance> made(mCond->CreateInstance(context.Get(), Handle<Dlg>()));
        return Ptr<DlgNodeInstanceConditional>(static_cast<DlgNodeInstanceConditional*>(made.Get()));
    }

    DlgNodeConditional* mCond = nullptr;
};

TEST_F(DlgConditionalRunTest, TheFirstPassingCaseIsTakenAfterTwoEvaluationsAndLaterCasesAreNotTested)
{
    MakeConditional();
    struct Case
    {
        const char* mGlobals;
        const char* mMarkers;
        const char* mProbed;
    };
    const Case cases[] = {
        {"p1, p2, p3 = true, true, true", "E1", "11"},
        {"p1, p2, p3 = false, true, true", "E2", "122"},
        {"p1, p2, p3 = false, false, true", "E3", "1233"},
        {"p1, p2, p3 = false, false, false", "", "123"},
    };
    for (const Case& c : cases)
    {
        RunLua(c.mGlobals);
        RunLua("probed = ''");
        EXPECT_EQ(Visit(), c.mMarkers) << c.mGlobals;
        // In case order, each failing case once and the taken one twice.
        EXPECT_EQ(RunLua("return probed"), c.mProbed) << c.mGlobals;
    }
}

TEST_F(DlgConditionalRunTest, NoPassingCaseFinishesTheNodeInItsFirstUpdateWithoutACallback)
{
    MakeConditional();
    DlgSetCallbackNodeBegin(24, String("OnCase"));
    Ptr<DlgNodeInstanceConditional> instance = MakeInstance(eDlgMode_Execute);
    TakeTrace();
    EXPECT_EQ(instance->Update(), eDlgNodeState_Finished);
    EXPECT_EQ(instance->mExecutor.GetInstanceCount(), 0);
    EXPECT_EQ(TakeTrace(), std::vector<std::string>{});
    Ptr<DlgNodeInstance> active(instance.Get());
    instance->GetActiveInstance(active);
    EXPECT_EQ(active, nullptr);
}

TEST_F(DlgConditionalRunTest, ExecuteAndCountingEvaluationFireTheCaseCallbackAndDieOffButPlainEvaluationDoesNot)
{
    MakeConditional();
    RunLua("p2 = true");
    CaseAt(1)->mVisCond.mbDiesOff = true;
    DlgSetCallbackNodeBegin(24, String("OnCase"));
    const Symbol diedOff = EnsureDiedOffKey(*CaseAt(1), CaseAt(1)->mDlgObjID);
    PropertySet* state = DlgManager::Get()->GetRuntimeStateProps().GetObject();
    for (const int32_t mode : {eDlgMode_Evaluate, eDlgMode_EvaluateAndCount, eDlgMode_Execute})
    {
        state->RemoveKey(diedOff);
        Ptr<DlgNodeInstanceConditional> instance = MakeInstance(mode);
        TakeTrace();
        instance->Update();
        const bool marks = mode != eDlgMode_Evaluate;
        const std::vector<std::string> trace = TakeTrace();
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "case E2c"), marks ? 1 : 0) << mode;
        const bool* died = state->GetKeyValue<bool>(diedOff);
        EXPECT_EQ(died != nullptr && *died, marks) << mode;
    }
}

TEST_F(DlgConditionalRunTest, AResetWhileACaseRunsReplacesTheCaseInstancesAndKeepsTheRun)
{
    MakeConditional();
    RunLua("p1 = true");
    AddWait(mDialog.GetObject()->FindNode(E2EDialog::ID("E1")), "W1", -1.0f);
    Ptr<DlgNodeInstanceConditional> instance = MakeInstance(eDlgMode_Execute);
    DlgObjID peeked;
    ASSERT_TRUE(instance->PeekNextChild(peeked));
    EXPECT_EQ(peeked, E2EDialog::ID("E1c"));
    EXPECT_EQ(instance->Update(), eDlgNodeState_Running);
    Ptr<DlgNodeInstance> active;
    instance->GetActiveInstance(active);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetNode()->mDlgObjID, E2EDialog::ID("W1"));
    const DlgConditionalCaseInstance* before = instance->GetCaseInstances().begin()->second.Get();
    Ptr<DlgConditionalCaseInstance> keep(const_cast<DlgConditionalCaseInstance*>(before));
    instance->ResetCaseElements();
    EXPECT_EQ(instance->GetCaseInstances().size(), 3u);
    EXPECT_NE(instance->GetCaseInstances().find(E2EDialog::ID("E1c"))->second.Get(), before);
    EXPECT_EQ(instance->mExecutor.GetInstanceCount(), 1);
    EXPECT_EQ(instance->Update(), eDlgNodeState_Running);
    instance->Stop();
    EXPECT_EQ(instance->mExecutor.GetInstanceCount(), 0);
}

TEST_F(DlgConditionalRunTest, TheScriptResetGivesTheRunsCurrentConditionalFreshCases)
{
    MakeConditional();
    RunLua("p1 = true");
    AddWait(mDialog.GetObject()->FindNode(E2EDialog::ID("E1")), "W1", -1.0f);
    const int32_t id = Start(mDialog, "S");
    Frame();
    Ptr<DlgInstance> run = DlgManager::Get()->GetInstance(id);
    ASSERT_NE(run, nullptr);
    auto* conditional = dynamic_cast<DlgNodeInstanceConditional*>(run->GetCurrentNodeInstance().Get());
    ASSERT_NE(conditional, nullptr);
    Ptr<DlgConditionalCaseInstance> before = conditional->GetCaseInstances().begin()->second;
    RunLua(("DlgResetConditionNodeElements(" + std::to_string(id) + ")").c_str());
    EXPECT_NE(conditional->GetCaseInstances().begin()->second, before);
    EXPECT_EQ(conditional->mExecutor.GetInstanceCount(), 1);
}

TEST_F(DlgConditionalRunTest, CancelChoicesEmptiesTheOfferInExecuteModeOnly)
{
    DlgNodeCancelChoices* cancel = MakeBranch<DlgNodeCancelChoices>();
    RunLua("changed = 0 function OnChanged(id) changed = changed + 1 end");
    GetDlgChoicesChangedCallbacks().AddLuaCallback(String("OnChanged"));
    for (const int32_t mode : {eDlgMode_Evaluate, eDlgMode_Execute})
    {
        Ptr<DlgContext> context(new (std::nothrow) DlgContext(mDialog, mode));
        PropertySet* run = context->GetRunProps();
        ASSERT_NE(run, nullptr);
        for (const char* key : {"dlg active instance choices", "dlg pending instance choices"})
        {
            run->SetKeyValue(Symbol(key), PropertySet());
            run->GetKeyValuePropertySet(Symbol(key), false)->SetKeyValue(Symbol("offer"), int32_t(1));
        }
        Ptr<DlgNodeInstance> instance(cancel->CreateInstance(context.Get(), Handle<Dlg>()));
        EXPECT_EQ(instance->Update(), eDlgNodeState_Finished);
        const bool cleared = mode == eDlgMode_Execute;
        for (const char* key : {"dlg active instance choices", "dlg pending instance choices"})
        {
            PropertySet* set = run->GetKeyValuePropertySet(Symbol(key), false);
            ASSERT_NE(set, nullptr) << key;
            EXPECT_EQ(set->ExistKey(Symbol("offer"), false), !cleared) << key << mode;
        }
        EXPECT_EQ(RunLua("return changed"), cleared ? "1" : "0");
    }
    EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("Q")), 1);
}
} // namespace
} // namespace dlgruntest
