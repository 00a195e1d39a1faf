// Choices while a dialog runs: what a Choices node offers and in which order, the callbacks, how a
// satisfied choice is taken (the kind-23 callback, the request with pre- and post-choice chains),
// re-entry, cancelling, the choice's text, and the sample dialog played to its end.

#include "DlgRunTestSupport.h"

#include "core/diag/EngineClock.h"
#include "dlg/DlgChoiceInstance.h"
#include "dlg/DlgChoiceOffers.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgNodeChoices.h"
#include "playback/PlaybackController.h"

namespace dlgruntest
{
namespace
{
using Trace = std::vector<std::string>;

class DlgChoicesRunTest : public DlgRunTest
{
protected:
    void SetUp() override
    {
        DlgRunTest::SetUp();
        RunLua("function OnChoices(id) trace[#trace + 1] = 'choices available' end "
               "function OnChoicesChanged(id) trace[#trace + 1] = 'choices changed' end "
               "function OnChoiceTaken(d, id, inst, n) trace[#trace + 1] = 'taken ' .. id .. ' ' .. inst .. ' ' .. n "
               "end");
        GetDlgChoicesAvailableCallbacks().AddLuaCallback(String("OnChoices"));
        GetDlgChoicesChangedCallbacks().AddLuaCallback(String("OnChoicesChanged"));
        DlgSetCallbackNodeBegin(23, String("OnChoiceTaken"));
        for (const char* name : {"S",  "C",  "C2", "W",  "X",  "A",  "B",  "D",  "P",  "Q",  "EA",
                                 "CH", "SA", "J",  "EB", "SB", "J2", "TA", "TB", "TD", "TP", "TQ"})
            Name(name);
    }

    void TearDown() override
    {
        PlaybackController::KillAll();
        PlaybackController::FlushDeleted();
        DlgRunTest::TearDown();
    }

    // The sample dialog, read back so that its line is among the loaded ones.
    Handle<Dlg> MakeSampleDialog()
    {
        Handle<Dlg> dialog = MakeDialog("e2e.dlog");
        Dlg built;
        E2EDialog::Build(built);
        EXPECT_EQ(DlgTest::Read(DlgTest::Write(built), *dialog.GetObject()), eMetaOp_Succeed);
        return dialog;
    }

    // S -> C -> W (forever) -> X, C with the choices named (each with an input condition, unless
    // `input` is false, and a chain of one Marker "T<name>").
    DlgNodeChoices* MakeChoicesDialog(std::initializer_list<const char*> choices, bool input = true)
    {
        mDialog = MakeDialog("choices_run.dlog");
        Dlg& dialog = *mDialog.GetObject();
        DlgNode* s = E2EDialog::AddNode<DlgNodeStart>(dialog, "S", nullptr, nullptr);
        auto* c = E2EDialog::AddNode<DlgNodeChoices>(dialog, "C", s, nullptr);
        auto* w = E2EDialog::AddNode<DlgNodeWait>(dialog, "W", c, nullptr);
        auto* forever = new (std::nothrow) DlgConditionTime();
        forever->mDurationClass = DlgConditionTime::eIndefinitely;
        w->AddCondition(forever);
        E2EDialog::AddNode<DlgNodeExit>(dialog, "X", w, nullptr);
        for (const char* name : choices)
            AddChoiceWithChain(dialog, c, name, input);
        return c;
    }

    static DlgChoice* AddChoiceWithChain(Dlg& dialog, DlgNodeChoices* node, const char* name, bool input)
    {
        DlgChoice* choice = E2EDialog::AddChoice(node, name);
        if (!input)
            choice->Clear();
        E2EDialog::AddNode<DlgNodeMarker>(dialog, (std::string("T") + name).c_str(), nullptr, choice);
        node->UpdateChildSetParents();
        return choice;
    }

    template <class Side>
    static Side* AddSide(Dlg& dialog, DlgChildSet& set, DlgNodeChoices* node, const char* name, bool chain)
    {
        Side* side = new (std::nothrow) Side();
        side->mDlgObjID = E2EDialog::ID(name);
        side->mName = Symbol(name);
        set.AddChild(side);
        if (chain)
            E2EDialog::AddNode<DlgNodeMarker>(dialog, (std::string("T") + name).c_str(), nullptr, side);
        node->UpdateChildSetParents();
        return side;
    }

    static DlgChoiceList Offered(int32_t id)
    {
        DlgChoiceList out;
        GetDlgChoices(DlgManager::Get()->GetInstance(id).Get(), out);
        return out;
    }

    static void Select(const Ptr<DlgChoiceInstance>& choice)
    {
        int32_t input = -1;
        ASSERT_TRUE(choice->FindInputCondition(input));
        SetDlgInputConditionState(input, true);
    }

    Handle<Dlg> mDialog;
};

TEST_F(DlgChoicesRunTest, VisibleChoicesAreOfferedInOrderAndTheAvailableCallbackRunsOnlyWithInputs)
{
    for (const bool input : {true, false})
    {
        SCOPED_TRACE(input ? "input" : "no input");
        DlgNodeChoices* c = MakeChoicesDialog({"A", "B", "D"}, input);
        c->mChoices.FindChild(E2EDialog::ID("B"))->mVisCond.mScriptVisCond = "false";
        const int32_t id = Start(mDialog, "S");
        TakeTrace();
        Frame();
        Trace expected{"begin S 0", "end S 1", "begin C 0"};
        if (input)
            expected.push_back("choices available");
        for (const char* step : {"end C 1", "begin W 0"})
            expected.push_back(step);
        EXPECT_EQ(TakeTrace(), expected);
        const DlgChoiceList offered = Offered(id);
        ASSERT_EQ(offered.GetSize(), 2);
        EXPECT_EQ(offered[0]->mChoiceID, E2EDialog::ID("A"));
        EXPECT_EQ(offered[1]->mChoiceID, E2EDialog::ID("D"));
        EXPECT_EQ(offered[0]->mNodeID, c->mDlgObjID);
        EXPECT_EQ(offered[0]->GetChoicesNode(), c);
        PropertySet* active = GetChoiceSet(DlgManager::Get()->GetInstance(id).Get(), DlgChoiceKeys::kActive);
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->GetNumKeys(false), 1);
        DlgManager::Get()->StopInstance(id, true, false);
        TakeTrace();
        DlgManager::Get()->ClearRuntimeState();
        ObjCacheMgr::Get()->DropObjectByAddress(ResourceAddress{Symbol("choices_run.dlog")});
    }
}

TEST_F(DlgChoicesRunTest, AChoiceWithoutConditionsIsTakenAtTheNextPassAndRunsItsChain)
{
    MakeChoicesDialog({"A"}, false);
    const int32_t id = Start(mDialog, "S");
    Frame();
    TakeTrace();
    ASSERT_EQ(Offered(id).GetSize(), 1);
    Frame();
    // No input condition: no choices-changed callback.
    EXPECT_EQ(TakeTrace(), (Trace{"taken A 0 0", "begin TA 0", "end TA 1", "dialog end"}));
    EXPECT_EQ(DlgManager::Get()->GetInstance(id), nullptr);
}

TEST_F(DlgChoicesRunTest, SelectingTheSecondChoiceQueuesItsChainAndWithdrawsTheWholeOffer)
{
    MakeChoicesDialog({"A", "B"});
    const int32_t id = Start(mDialog, "S");
    Frame();
    TakeTrace();
    const DlgChoiceList offered = Offered(id);
    ASSERT_EQ(offered.GetSize(), 2);
    Select(offered[1]);
    DlgManager::Get()->ProcessChoiceSelections();
    EXPECT_EQ(TakeTrace(), (Trace{"taken B 0 0", "choices changed"}));
    Ptr<DlgInstance> instance = DlgManager::Get()->GetInstance(id);
    DlgRequestList::Request* request = instance->GetRequestList()->GetFront();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->mKind, eDlgRequest_GoToNode);
    EXPECT_EQ(request->mPriority, 500);
    EXPECT_EQ(*request->mArguments.GetKeyValue<DlgObjID>(Symbol("jump to node id")), E2EDialog::ID("TB"));
    EXPECT_EQ(request->mPendingNodes.GetSize(), 0);
    EXPECT_EQ(Offered(id).GetSize(), 0);
    PropertySet* pending = GetChoiceSet(instance.Get(), DlgChoiceKeys::kPending);
    EXPECT_EQ(pending->GetNumKeys(false), 0);
    Frame();
    EXPECT_EQ(TakeTrace(), (Trace{"begin TB 0", "end TB 1", "dialog end"}));
}

TEST_F(DlgChoicesRunTest, VisiblePreAndPostChoicesFrameTheChosenChainAndChainlessOrHiddenOnesAreSkipped)
{
    struct Row
    {
        bool preChain;
        bool preVisible;
        bool postChain;
        const char* target;
        std::vector<const char*> pending;
    };
    const Row rows[] = {
        {true, true, true, "TP", {"TA", "TQ"}},
        {false, true, true, "TA", {"TQ"}},
        {true, false, false, "TA", {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.target + std::to_string(row.pending.size()));
        DlgNodeChoices* c = MakeChoicesDialog({"A"});
        Dlg& dialog = *mDialog.GetObject();
        auto* pre = AddSide<DlgChoicesChildPre>(dialog, c->mPreChoice, c, "P", row.preChain);
        if (!row.preVisible)
            pre->mVisCond.mScriptVisCond = "false";
        AddSide<DlgChoicesChildPost>(dialog, c->mPostChoice, c, "Q", row.postChain);
        const int32_t id = Start(mDialog, "S");
        Frame();
        Select(Offered(id)[0]);
        DlgManager::Get()->ProcessChoiceSelections();
        DlgRequestList::Request* request = DlgManager::Get()->GetInstance(id)->GetRequestList()->GetFront();
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(*request->mArguments.GetKeyValue<DlgObjID>(Symbol("jump to node id")), E2EDialog::ID(row.target));
        EXPECT_EQ(*request->mArguments.GetKeyValue<Handle<Dlg>>(Symbol("jump to node dlg")), mDialog);
        ASSERT_EQ(request->mPendingNodes.GetSize(), static_cast<int32_t>(row.pending.size()));
        for (size_t i = 0; i < row.pending.size(); ++i)
        {
            EXPECT_EQ(request->mPendingNodes[static_cast<int32_t>(i)].mID, E2EDialog::ID(row.pending[i]));
            EXPECT_EQ(request->mPendingNodes[static_cast<int32_t>(i)].mhDlg, mDialog);
        }
        Frame();
        DlgManager::Get()->StopInstance(id, true, false);
        TakeTrace();
        DlgManager::Get()->ClearRuntimeState();
        ObjCacheMgr::Get()->DropObjectByAddress(ResourceAddress{Symbol("choices_run.dlog")});
    }
}

TEST_F(DlgChoicesRunTest, TwoChoicesSatisfiedInOnePassBothCallBackButOnlyTheFirstRequestApplies)
{
    MakeChoicesDialog({"A", "B"});
    const int32_t id = Start(mDialog, "S");
    Frame();
    TakeTrace();
    const DlgChoiceList offered = Offered(id);
    Select(offered[0]);
    Select(offered[1]);
    DlgManager::Get()->ProcessChoiceSelections();
    EXPECT_EQ(TakeTrace(), (Trace{"taken A 0 0", "taken B 0 0", "choices changed"}));
    EXPECT_EQ(DlgManager::Get()->GetInstance(id)->GetRequestList()->GetCount(), 2);
    Frame();
    EXPECT_EQ(TakeTrace(), (Trace{"begin TA 0", "end TA 1", "dialog end"}));
}

TEST_F(DlgChoicesRunTest, EnteringTheNodeAgainReplacesItsOfferAndCancelRemovesEveryOffer)
{
    DlgNodeChoices* c = MakeChoicesDialog({"A"});
    Dlg& dialog = *mDialog.GetObject();
    // A second Choices node C2 after C: two offers at once.
    auto* c2 = E2EDialog::AddNode<DlgNodeChoices>(dialog, "C2", c, nullptr);
    c2->mNext.mDlgObjID = E2EDialog::ID("W");
    AddChoiceWithChain(dialog, c2, "D", true);
    const int32_t id = Start(mDialog, "S");
    Frame();
    TakeTrace();
    const DlgChoiceList first = Offered(id);
    ASSERT_EQ(first.GetSize(), 2);
    // Entering C again (a loop back to it) replaces its offer under the same key.
    Ptr<DlgInstance> instance = DlgManager::Get()->GetInstance(id);
    DlgRequestList::Request* request = instance->GetRequestList()->QueueRequest(eDlgRequest_GoToNode, 500);
    request->mArguments.SetKeyValue(Symbol("jump to node id"), c->mDlgObjID);
    request->mArguments.SetKeyValue(Symbol("jump to node dlg"), mDialog);
    Frame();
    EXPECT_EQ(TakeTrace(), (Trace{"begin C 1", "choices available", "end C 2", "begin C2 1", "choices available",
                                  "end C2 2", "begin W 1"}));
    const DlgChoiceList second = Offered(id);
    ASSERT_EQ(second.GetSize(), 2);
    int32_t replaced = 0;
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 2; ++j)
            if (first[i]->mChoiceID == second[j]->mChoiceID && first[i] != second[j])
                ++replaced;
    EXPECT_EQ(replaced, 2);

    CancelDlgChoices(instance.Get());
    EXPECT_EQ(TakeTrace(), Trace{"choices changed"});
    EXPECT_EQ(Offered(id).GetSize(), 0);
    EXPECT_NE(instance->GetRunProps()->GetKeyValue<PropertySet>(DlgChoiceKeys::kActive), nullptr);
    // The first offer's instances are only held here now.
    EXPECT_EQ(first[0]->mRefCount.load(), 1);
}

TEST_F(DlgChoicesRunTest, AChoiceTextIsTheFirstLineOfTheFirstExchangePastScriptsAndNotes)
{
    DlgNodeChoices* c = MakeChoicesDialog({"A"});
    Dlg built;
    E2EDialog::Build(built);
    Dlg& dialog = *mDialog.GetObject();
    // Reading a dialog makes its lines known.
    Dlg reread;
    ASSERT_EQ(DlgTest::Read(DlgTest::Write(built), reread), eMetaOp_Succeed);
    DlgChoice* choice = static_cast<DlgChoice*>(c->mChoices.FindChild(E2EDialog::ID("A")));
    DlgNode* marker = dialog.FindNode(E2EDialog::ID("TA"));
    auto* script = E2EDialog::AddScript(dialog, "SA", nullptr, "gSeen = true");
    choice->mLink.mDlgObjID = script->mDlgObjID;
    script->mNext.mDlgObjID = marker->mDlgObjID;
    DlgNodeExchange* exchange = E2EDialog::AddExchange(dialog, "EA", nullptr, E2EDialog::kLineID);
    marker->mNext.mDlgObjID = exchange->mDlgObjID;
    const DlgNodeExchange::Entry line = exchange->mEntries[0];
    exchange->mEntries.Truncate(0);
    exchange->mEntries.Push(DlgNodeExchange::Entry{99, DlgNodeExchange::Entry::eNote});
    exchange->mEntries.Push(line);

    const int32_t id = Start(mDialog, "S");
    Frame();
    const DlgChoiceList offered = Offered(id);
    ASSERT_EQ(offered.GetSize(), 1);
    EXPECT_EQ(offered[0]->GetChoiceText(), String("Hello there. [smiles]"));
    // The evaluation runs no script and leaves the run's requests alone.
    EXPECT_EQ(RunLua("return tostring(gSeen)"), "nil");
    EXPECT_EQ(DlgManager::Get()->GetInstance(id)->GetRequestList()->GetCount(), 0);
    // Without lines there is no text.
    exchange->mEntries.Truncate(1);
    EXPECT_EQ(offered[0]->GetChoiceText(), String());
}

TEST_F(DlgChoicesRunTest, TheSampleDialogOffersAAloneTakesItAndPlaysItsBranchToTheEnd)
{
    const Handle<Dlg> dialog = MakeSampleDialog();
    const int32_t id = Start(dialog, "S");
    TakeTrace();
    Frame();
    EXPECT_EQ(TakeTrace(), (Trace{"begin S 0", "end S 1", "begin C 0", "choices available", "end C 1", "begin W 0"}));
    const DlgChoiceList offered = Offered(id);
    ASSERT_EQ(offered.GetSize(), 1);
    EXPECT_EQ(offered[0]->mChoiceID, E2EDialog::ID("A"));
    EXPECT_EQ(offered[0]->GetChoiceText(), String("Hello there. [smiles]"));
    Select(offered[0]);
    Frame();
    // The exchange has no chore it can load: it plays an empty one of its own.
    EXPECT_EQ(TakeTrace(), (Trace{"taken A 0 0", "choices changed", "begin EA 0"}));
    for (int frame = 0; frame < 4 && DlgManager::Get()->GetInstance(id) != nullptr; ++frame)
    {
        PlaybackController::UpdateAll(0.1f, 0.1f);
        Frame();
    }
    // The jump and the exit are left for their requests: no end callbacks.
    EXPECT_EQ(TakeTrace(), (Trace{"end EA 1", "begin CH 0", "end CH 1", "begin SA 0", "end SA 1", "begin J 0",
                                  "begin X 0", "dialog end"}));
    EXPECT_EQ(RunLua("return gResult"), "A");
    for (const char* name : {"S", "C", "W", "EA", "CH", "SA", "J"})
        EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID(name)), 1) << name;
    for (const char* name : {"EB", "SB", "J2"})
        EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID(name)), 0) << name;
}

TEST_F(DlgChoicesRunTest, EvaluationsOfferNothingAndCountOnlyWhenCounting)
{
    for (const int32_t mode : {eDlgMode_Evaluate, eDlgMode_EvaluateAndCount})
    {
        SCOPED_TRACE(mode);
        DlgNodeChoices* c = MakeChoicesDialog({"A"});
        Ptr<DlgContext> context(new (std::nothrow) DlgContext(mDialog, mode));
        Ptr<DlgNodeInstance> instance(c->CreateInstance(context.Get(), Handle<Dlg>()));
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->Update(), eDlgNodeState_Finished);
        EXPECT_EQ(DlgGetExecutionCount(nullptr, c->mDlgObjID), mode == eDlgMode_Evaluate ? 0 : 1);
        DlgChoiceList offered;
        GetDlgChoices(context.Get(), offered);
        EXPECT_EQ(offered.GetSize(), 0);
        EXPECT_EQ(TakeTrace(), Trace{});
        DlgManager::Get()->ClearRuntimeState();
        ObjCacheMgr::Get()->DropObjectByAddress(ResourceAddress{Symbol("choices_run.dlog")});
    }
}

// The offer's look-ahead runs in evaluating copies of the run: a chainless choice is not offered,
// the offered chain is neither played nor counted, and the run itself stays executing.
TEST_F(DlgChoicesRunTest, TheOffersLookAheadLeavesTheRunExecutingAndSkipsAChainlessChoice)
{
    DlgNodeChoices* c = MakeChoicesDialog({"A", "B"});
    c->mChoices.FindChild(E2EDialog::ID("B"))->mLink.mDlgObjID = DlgObjID();
    Ptr<DlgContext> run(new (std::nothrow) DlgContext(mDialog, eDlgMode_Execute));
    Ptr<DlgNodeInstance> instance(c->CreateInstance(run.Get(), Handle<Dlg>()));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->Update(), eDlgNodeState_Finished);
    EXPECT_EQ(instance->GetMode(), eDlgMode_Execute);
    DlgChoiceList offered;
    GetDlgChoices(run.Get(), offered);
    ASSERT_EQ(offered.GetSize(), 1);
    EXPECT_EQ(offered[0]->mChoiceID, E2EDialog::ID("A"));
    EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("TA")), 0);
    EXPECT_EQ(TakeTrace(), Trace{"choices available"});
    instance = nullptr;
    ClearDlgChoices(run.Get());
    DlgManager::Get()->ClearRuntimeState();
    ObjCacheMgr::Get()->DropObjectByAddress(ResourceAddress{Symbol("choices_run.dlog")});
}

TEST_F(DlgChoicesRunTest, PausingTheRunPausesItsOfferedTimedChoices)
{
    DlgNodeChoices* c = MakeChoicesDialog({"A"});
    auto* timed = new (std::nothrow) DlgConditionTime();
    timed->mSeconds = 10.0f;
    static_cast<DlgChoice*>(c->mChoices.FindChild(E2EDialog::ID("A")))->AddCondition(timed);
    const int32_t id = Start(mDialog, "S");
    Frame();
    const DlgChoiceList offered = Offered(id);
    ASSERT_EQ(offered.GetSize(), 1);
    auto* clock = static_cast<DlgConditionInstanceTime*>(offered[0]->mInstances[1]);
    EXPECT_FALSE(clock->mbPaused);
    DlgManager::Get()->Pause(id);
    EXPECT_TRUE(clock->mbPaused);
    DlgManager::Get()->Resume(id);
    EXPECT_FALSE(clock->mbPaused);
}

TEST_F(DlgChoicesRunTest, AChoiceOfferedAfterPassesThatSawNoOfferIsTakenAtTheNextPass)
{
    // S -> W (until its input is set) -> C (A, no conditions) -> W2 (forever). While the run waits,
    // the pre-pass sees its sets empty and then skips them; the offer made afterwards is taken all
    // the same, also when the sets were cleared meanwhile (the pre-pass makes them again).
    struct Case
    {
        int waited;
        bool cleared;
    };
    for (const Case row : {Case{1, false}, Case{3, false}, Case{2, true}})
    {
        SCOPED_TRACE(testing::Message() << row.waited << (row.cleared ? " cleared" : ""));
        mDialog = MakeDialog("choices_run.dlog");
        Dlg& dialog = *mDialog.GetObject();
        DlgNode* s = E2EDialog::AddNode<DlgNodeStart>(dialog, "S", nullptr, nullptr);
        auto* w = E2EDialog::AddNode<DlgNodeWait>(dialog, "W", s, nullptr);
        w->AddCondition(new (std::nothrow) DlgConditionInput());
        auto* c = E2EDialog::AddNode<DlgNodeChoices>(dialog, "C", w, nullptr);
        auto* w2 = E2EDialog::AddNode<DlgNodeWait>(dialog, "W2", c, nullptr);
        auto* forever = new (std::nothrow) DlgConditionTime();
        forever->mDurationClass = DlgConditionTime::eIndefinitely;
        w2->AddCondition(forever);
        AddChoiceWithChain(dialog, c, "A", false);
        const int32_t id = Start(mDialog, "S");
        for (int i = 0; i < row.waited; ++i)
            Frame();
        Ptr<DlgInstance> run = DlgManager::Get()->GetInstance(id);
        ASSERT_NE(run, nullptr);
        EXPECT_TRUE(run->ChoiceSetsSeenEmpty());
        if (row.cleared)
        {
            ClearDlgChoices(run.Get());
            EXPECT_FALSE(run->GetRunProps()->ExistKey(DlgChoiceKeys::kActive, false));
            Frame();
            EXPECT_NE(run->GetRunProps()->GetKeyValue<PropertySet>(DlgChoiceKeys::kActive), nullptr);
            EXPECT_NE(run->GetRunProps()->GetKeyValue<PropertySet>(DlgChoiceKeys::kPending), nullptr);
            EXPECT_TRUE(run->ChoiceSetsSeenEmpty());
        }
        auto* waiting = dynamic_cast<DlgConditionSetInstance*>(run->GetCurrentNodeInstance().Get());
        ASSERT_NE(waiting, nullptr);
        int32_t input = -1;
        ASSERT_TRUE(waiting->FindInputCondition(input));
        SetDlgInputConditionState(input, true);
        Frame();
        EXPECT_FALSE(run->ChoiceSetsSeenEmpty());
        TakeTrace();
        Frame();
        EXPECT_EQ(TakeTrace(), (Trace{"taken A 0 0", "begin TA 0", "end TA 1", "dialog end"}));
        EXPECT_EQ(DlgManager::Get()->GetInstance(id), nullptr);
        run = nullptr;
        DlgManager::Get()->ClearRuntimeState();
        ObjCacheMgr::Get()->DropObjectByAddress(ResourceAddress{Symbol("choices_run.dlog")});
    }
}

TEST_F(DlgChoicesRunTest, WithdrawingANodesOfferRemovesOnlyItsEntryAndMakesNoMissingSet)
{
    MakeChoicesDialog({"A"});
    Ptr<DlgContext> run(new (std::nothrow) DlgContext(mDialog, eDlgMode_Execute));
    PropertySet* props = run->GetRunProps();
    ASSERT_NE(props, nullptr);
    const DlgObjID c = E2EDialog::ID("C");
    const DlgObjID c2 = E2EDialog::ID("C2");
    // Nothing to withdraw from a run without the set: none is made, but the pre-pass looks again.
    run->SetChoiceSetsSeenEmpty(true);
    RemoveOfferedChoices(run.Get(), DlgChoiceKeys::kPending, c);
    EXPECT_FALSE(props->ExistKey(DlgChoiceKeys::kPending, false));
    EXPECT_FALSE(run->ChoiceSetsSeenEmpty());
    PropertySet* active = GetChoiceSet(run.Get(), DlgChoiceKeys::kActive);
    ASSERT_NE(active, nullptr);
    ASSERT_NE(GetChoiceSetEntry(*active, c), nullptr);
    ASSERT_NE(GetChoiceSetEntry(*active, c2), nullptr);
    run->SetChoiceSetsSeenEmpty(true);
    RemoveOfferedChoices(run.Get(), DlgChoiceKeys::kActive, c);
    EXPECT_FALSE(active->ExistKey(c.mID, false));
    EXPECT_TRUE(active->ExistKey(c2.mID, false));
    EXPECT_FALSE(run->ChoiceSetsSeenEmpty());
    EXPECT_FALSE(props->ExistKey(DlgChoiceKeys::kPending, false));
}

TEST_F(DlgChoicesRunTest, DisplayPropsTakeTheKeysAndParentsGivenAndAnEmptyOrNoSetEmptiesTheirKeys)
{
    MakeChoicesDialog({"A"});
    const int32_t id = Start(mDialog, "S");
    Frame();
    const DlgChoiceList offered = Offered(id);
    ASSERT_EQ(offered.GetSize(), 1);
    DlgChoiceInstance& choice = *offered[0];
    const Symbol own("Choice Display Text");
    const Symbol inherited("Choice Icon");
    PropertySet parent;
    parent.SetKeyValue(inherited, String("icon"));
    PropertySet keys;
    keys.SetKeyValue(own, String("Say hello"));
    PropertySet onlyParent;
    ASSERT_TRUE(onlyParent.AddParent(parent.GetHandle(), false, false, false, false));
    PropertySet empty;
    struct Row
    {
        PropertySet* source;
        bool hasOwn;
        bool hasInherited;
    };
    // A parent once imported stays (emptying clears keys only): the row that brings one is last.
    const Row rows[] = {{&keys, true, false},
                        {&empty, false, false},
                        {&keys, true, false},
                        {nullptr, false, false},
                        {&onlyParent, false, true}};
    for (const Row& row : rows)
    {
        choice.SetDisplayProps(row.source);
        EXPECT_EQ(choice.mDisplayProps.ExistKey(own, true), row.hasOwn);
        EXPECT_EQ(choice.mDisplayProps.ExistKey(inherited, true), row.hasInherited);
        EXPECT_EQ(choice.mDisplayProps.GetParentList().empty(), !row.hasInherited);
    }
    // The parent is a local of this test; the offer outlives it.
    choice.mDisplayProps.ClearParents(0);
}

TEST_F(DlgChoicesRunTest, WithoutAnOfferTheListIsEmptyAndAnEmptyActiveSetIsLeft)
{
    MakeChoicesDialog({});
    const int32_t id = Start(mDialog, "S");
    Frame();
    EXPECT_EQ(Offered(id).GetSize(), 0);
    PropertySet* run = DlgManager::Get()->GetInstance(id)->GetRunProps();
    ASSERT_NE(run->GetKeyValue<PropertySet>(DlgChoiceKeys::kActive), nullptr);
    EXPECT_EQ(run->GetKeyValue<PropertySet>(DlgChoiceKeys::kActive)->GetNumKeys(false), 0);
    // A stopped run's choice sets go with it.
    Ptr<DlgInstance> instance = DlgManager::Get()->GetInstance(id);
    DlgManager::Get()->StopInstance(id, true, false);
    EXPECT_FALSE(run->ExistKey(DlgChoiceKeys::kActive, false));
}
} // namespace
} // namespace dlgruntest
