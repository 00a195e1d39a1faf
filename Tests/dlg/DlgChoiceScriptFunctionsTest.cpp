// The choices script functions from Lua on the sample dialog: listing offered choices (input and
// timed), selecting at the next update or at once, unplayed content behind a choice or an object,
// display properties of a Choices node, and the controller of the playing exchange.

#include "DlgRunTestSupport.h"

#include "dlg/DlgChoiceInstance.h"
#include "dlg/DlgChoiceOffers.h"
#include "dlg/DlgConditionInstance.h"
#include "dlg/DlgObjectProps.h"
#include "playback/PlaybackController.h"

namespace dlgruntest
{
namespace
{
using Trace = std::vector<std::string>;

// Lets no run start at a child; counts the questions.
class RefusingChildStartExecutor final : public DlgExecutor
{
public:
    bool MayStartAt(DlgVisibilityConditionsOwnerInstance&, DlgVisibilityConditions&, const Ptr<DlgContext>&) override
    {
        ++mAsked;
        return false;
    }
    int32_t mAsked = 0;
};

class DlgChoiceScriptFunctionsTest : public DlgRunTest
{
protected:
    void SetUp() override
    {
        DlgRunTest::SetUp();
        mDialog = MakeDialog("e2e.dlog");
        Dlg built;
        E2EDialog::Build(built);
        ASSERT_EQ(DlgTest::Read(DlgTest::Write(built), *mDialog.GetObject()), eMetaOp_Succeed);
        RunLua("function OnChanged(id) trace[#trace + 1] = 'changed' end "
               "DlgAddCallbackChoicesChanged('OnChanged') "
               "function Field(t, i, key) return tostring(t[i] and t[i][key]) end");
        ClearDlgNodeCallbacks();
    }

    void TearDown() override
    {
        PlaybackController::KillAll();
        PlaybackController::FlushDeleted();
        DlgRunTest::TearDown();
    }

    DlgNode* Node(const char* name) { return mDialog.GetObject()->FindNode(E2EDialog::ID(name)); }
    static std::string IDText(const char* name) { return "dlg_id: " + std::to_string(E2EDialog::ID(name).mID.mCrc64); }

    // Runs the sample dialog to its offer; its id.
    int32_t RunToOffer()
    {
        const int32_t id = std::stoi(RunLua("gID = DlgRun('e2e', 'S') return gID"));
        Frame();
        return id;
    }

    Handle<Dlg> mDialog;
};

TEST_F(DlgChoiceScriptFunctionsTest, DlgGetChoicesListsInputChoicesWithTheirTextAndDialog)
{
    RunToOffer();
    RunLua("gList = DlgGetChoices(gID)");
    EXPECT_EQ(RunLua("return #gList"), "1");
    EXPECT_EQ(RunLua("return Field(gList, 1, 'Choice Object ID')"), IDText("A"));
    EXPECT_EQ(RunLua("return Field(gList, 1, 'First Line')"), "Hello there.");
    EXPECT_EQ(RunLua("return Field(gList, 1, 'Total')"), "nil");
    EXPECT_EQ(RunLua("return tostring(gList[1]['Dlog'] ~= nil)"), "true");
    const Ptr<DlgChoiceInstance> offered = [] {
        DlgChoiceList list;
        DCArray<int32_t> ids;
        DlgManager::Get()->CollectInstanceIDs(ids);
        GetDlgChoices(DlgManager::Get()->GetInstance(ids[0]).Get(), list);
        return list[0];
    }();
    int32_t input = -1;
    ASSERT_TRUE(offered->FindInputCondition(input));
    EXPECT_EQ(RunLua("return Field(gList, 1, 'Choice ID')"), std::to_string(input));
    // Nothing for a run that does not exist.
    EXPECT_EQ(RunLua("return #DlgGetChoices(gID + 100)"), "0");
}

TEST_F(DlgChoiceScriptFunctionsTest, EachOfferedChoiceFollowsTheInputIDsItsLookAheadsTook)
{
    // Per choice, the visibility test and the walk that gathers its display properties each make
    // an instance of the choice (each taking an input id) before the offered instance is made.
    RunLua("gAllowB = true");
    int32_t last = 0;
    {
        const DlgConditionInstanceInput probe(nullptr);
        last = probe.miUniqueID;
    }
    RunToOffer();
    RunLua("gList = DlgGetChoices(gID)");
    ASSERT_EQ(RunLua("return #gList"), "2");
    EXPECT_EQ(RunLua("return Field(gList, 1, 'Choice ID')"), std::to_string(last + 4));
    EXPECT_EQ(RunLua("return Field(gList, 2, 'Choice ID')"), std::to_string(last + 6));
}

TEST_F(DlgChoiceScriptFunctionsTest, AChoicesOwnPresentationKeysAreListedWithIt)
{
    auto* a = static_cast<DlgNodeChoices*>(Node("C"))->mChoices.FindChild(E2EDialog::ID("A"));
    ASSERT_NE(a, nullptr);
    PropertySet* props = a->mDlgObjectProps.GetOrCreateProps(DlgObjectProps::eUserProps);
    ASSERT_NE(props, nullptr);
    props->SetKeyValue(Symbol("Choice Display Text"), String("Say hello"));
    props->SetKeyValue(Symbol("Mood"), String("Happy"));
    RunToOffer();
    RunLua("gList = DlgGetChoices(gID)");
    ASSERT_EQ(RunLua("return #gList"), "1");
    EXPECT_EQ(RunLua("return Field(gList, 1, 'Choice Display Text')"), "Say hello");
    const std::string key = IDText("A");
    RunLua("gProps = DlgChoicesGetDisplayProps('e2e', 'C')");
    EXPECT_EQ(RunLua(("return tostring(gProps['" + key + "']['Choice Display Text'])").c_str()), "Say hello");
    EXPECT_EQ(RunLua(("return tostring(gProps['" + key + "']['Mood'])").c_str()), "nil");
    // A node on the choice's chain is visited after the choice: its value wins.
    PropertySet* exchange = Node("EA")->mDlgObjectProps.GetOrCreateProps(DlgObjectProps::eUserProps);
    ASSERT_NE(exchange, nullptr);
    exchange->SetKeyValue(Symbol("Choice Display Text"), String("Wave"));
    RunLua("gProps = DlgChoicesGetDisplayProps('e2e', 'C')");
    EXPECT_EQ(RunLua(("return tostring(gProps['" + key + "']['Choice Display Text'])").c_str()), "Wave");
}

TEST_F(DlgChoiceScriptFunctionsTest, StartingAtAChoicePlaysItsChainAndUsesTheChoiceUpUnlessRefused)
{
    auto* a = static_cast<DlgNodeChoices*>(Node("C"))->mChoices.FindChild(E2EDialog::ID("A"));
    ASSERT_NE(a, nullptr);
    a->mVisCond.mbDiesOff = true;
    const char* visible = "return tostring(DlgIsObjVisible('e2e', 'A'))";
    {
        RefusingChildStartExecutor executor;
        Ptr<DlgContext> context(new (std::nothrow) DlgContext(mDialog, eDlgMode_Execute));
        EXPECT_EQ(executor.StartInstanceAtChild(context, E2EDialog::ID("C"), E2EDialog::ID("A"), false), -1);
        EXPECT_EQ(executor.mAsked, 1);
        EXPECT_EQ(executor.GetInstanceCount(), 0);
    }
    EXPECT_EQ(RunLua(visible), "true");
    // Walking from the choice to gather its display properties does not use it up.
    RunLua("DlgChoicesGetDisplayProps('e2e', 'C')");
    EXPECT_EQ(RunLua(visible), "true");
    RunLua("gID = DlgRun('e2e', 'A')");
    Frame();
    EXPECT_EQ(RunLua("return DlgGetCurrentNode(gID)"), IDText("EA"));
    EXPECT_EQ(RunLua(visible), "false");
}

TEST_F(DlgChoiceScriptFunctionsTest, TimedListingsShowOnlyTimedChoicesWithConsecutiveKeys)
{
    auto* b = static_cast<DlgNodeChoices*>(Node("C"))->mChoices.FindChild(E2EDialog::ID("B"));
    auto* timed = new (std::nothrow) DlgConditionTime();
    timed->mSeconds = 30.0f;
    static_cast<DlgChoice*>(b)->AddCondition(timed);
    RunLua("gAllowB = true");
    RunToOffer();
    EXPECT_EQ(RunLua("return #DlgGetChoices(gID)"), "2");
    RunLua("gTimed = DlgGetChoices(gID, true)");
    EXPECT_EQ(RunLua("return #gTimed"), "1");
    EXPECT_EQ(RunLua("return Field(gTimed, 1, 'Choice Object ID')"), IDText("B"));
    EXPECT_EQ(RunLua("return Field(gTimed, 1, 'Total')"), "30");
    EXPECT_EQ(RunLua("return tostring(gTimed[1]['Remaining'] <= 30)"), "true");
    // With a third argument the flag is not read.
    EXPECT_EQ(RunLua("return #DlgGetChoices(gID, true, 1)"), "2");
}

TEST_F(DlgChoiceScriptFunctionsTest, SelectWaitsForTheNextUpdateAndPreSelectTakesEffectAtOnce)
{
    for (const bool pre : {false, true})
    {
        SCOPED_TRACE(pre ? "pre-select" : "select");
        RunToOffer();
        TakeTrace();
        RunLua(pre ? "DlgPreSelectChoice(gID, DlgGetChoices(gID)[1]['Choice ID'])"
                   : "DlgSelectChoice(gID, DlgGetChoices(gID)[1]['Choice ID'])");
        EXPECT_EQ(TakeTrace(), pre ? Trace{"changed"} : Trace{});
        EXPECT_EQ(RunLua("return #DlgGetChoices(gID)"), pre ? "0" : "1");
        Frame();
        EXPECT_EQ(TakeTrace(), pre ? Trace{} : Trace{"changed"});
        EXPECT_EQ(RunLua("return #DlgGetChoices(gID)"), "0");
        RunLua("DlgStop(gID)");
    }
    // An id no choice has changes nothing.
    RunToOffer();
    RunLua("DlgPreSelectChoice(gID, -5) DlgSelectChoice(gID, 12345)");
    Frame();
    EXPECT_EQ(RunLua("return #DlgGetChoices(gID)"), "1");
}

TEST_F(DlgChoiceScriptFunctionsTest, UnplayedContentIsLookedForBehindChoicesToTheGivenDepth)
{
    RunToOffer();
    const std::string choice = "DlgGetChoices(gID)[1]['Choice ID']";
    EXPECT_EQ(RunLua(("return tostring(DlgChoiceLeadsToUnplayedNode('exchange', gID, " + choice + ", 0))").c_str()),
              "true");
    EXPECT_EQ(RunLua(("return tostring(DlgChoiceLeadsToUnplayedNode('exchange', gID, " + choice + ", -1))").c_str()),
              "false");
    EXPECT_EQ(RunLua(("return tostring(DlgChoiceLeadsToUnplayedNode('nonsense', gID, " + choice + ", 0))").c_str()),
              "false");
    EXPECT_EQ(RunLua("return tostring(DlgChoiceLeadsToUnplayedNode('all', gID, 4242, 0))"), "false");
    // From S the walk reaches only played nodes unless it looks behind C's choices.
    EXPECT_EQ(RunLua("return tostring(DlgObjectLeadsToUnplayedNode('exchange', 'e2e', 'S', 0))"), "false");
    EXPECT_EQ(RunLua("return tostring(DlgObjectLeadsToUnplayedNode('exchange', 'e2e', 'S', 1))"), "true");
    EXPECT_EQ(RunLua("return tostring(DlgObjectLeadsToUnplayedNode('start', 'e2e', 'S', 0))"), "false");
    RunLua("DlgClearRuntimeState()");
    EXPECT_EQ(RunLua("return tostring(DlgObjectLeadsToUnplayedNode('all', 'e2e', 'S', 0))"), "true");
    EXPECT_EQ(RunLua("return tostring(DlgObjectLeadsToUnplayedNode('all', 'e2e', 'S', -1))"), "false");
}

TEST_F(DlgChoiceScriptFunctionsTest, DisplayPropsListShownChoicesWithTheirPresentationKeysOnly)
{
    PropertySet* props = Node("EA")->mDlgObjectProps.GetOrCreateProps(DlgObjectProps::eUserProps);
    ASSERT_NE(props, nullptr);
    props->SetKeyValue(Symbol("Choice Display Text"), String("Wave"));
    props->SetKeyValue(Symbol("Mood"), String("Happy"));
    const std::string a = IDText("A");
    const std::string b = IDText("B");
    RunLua("gProps = DlgChoicesGetDisplayProps('e2e', 'C')");
    EXPECT_EQ(RunLua(("return tostring(gProps['" + a + "']['Choice Display Text'])").c_str()), "Wave");
    EXPECT_EQ(RunLua(("return tostring(gProps['" + a + "']['Mood'])").c_str()), "nil");
    // B is hidden while gAllowB is not set.
    EXPECT_EQ(RunLua(("return tostring(gProps['" + b + "'])").c_str()), "nil");
    RunLua("gAllowB = true");
    EXPECT_EQ(RunLua(("return type(DlgChoicesGetDisplayProps('e2e', 'C')['" + b + "'])").c_str()), "table");
    // Not a node; a node without children.
    EXPECT_EQ(RunLua("return tostring(DlgChoicesGetDisplayProps('e2e', 'nowhere'))"), "nil");
    EXPECT_EQ(RunLua("return tostring(DlgChoicesGetDisplayProps('e2e', 'S'))"), "nil");
}

TEST_F(DlgChoiceScriptFunctionsTest, TheCurrentPlaybackControllerIsThePlayingExchangesOnly)
{
    RunToOffer();
    EXPECT_EQ(RunLua("return tostring(DlgGetCurPlaybackController(gID))"), "nil");
    RunLua("DlgPreSelectChoice(gID, DlgGetChoices(gID)[1]['Choice ID'])");
    Frame();
    EXPECT_EQ(RunLua("return DlgGetCurrentNode(gID)"), IDText("EA"));
    EXPECT_EQ(RunLua("return tostring(DlgGetCurPlaybackController(gID) ~= nil)"), "true");
    EXPECT_EQ(RunLua("return tostring(DlgGetCurPlaybackController(gID + 100))"), "nil");
}
} // namespace
} // namespace dlgruntest
