// The dialog and branch instances: the walk through a branch (one enter item, choices until an
// item exits, one exit item), the branch stack with its jumps and priorities, fallback items, and
// the background chores of dialogs and branches.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DialogRunTestSupport.h"
#include "chore/Chore.h"
#include "script/functions/EngineServiceSlots.h"
#include "support/ConsoleCapture.h"

using namespace DialogRunTest;

namespace
{
class DialogBranchInstanceTest : public DialogRunFixture
{
};

// A chore in the object cache under a name of its own.
Handle<Chore> MakeBranchTestChore()
{
    static int sChoreCount = 0;
    const std::string name = "branch_bg_" + std::to_string(++sChoreCount) + ".chore";
    Chore* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
    ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name.c_str())), chore, GetMetaClassDescription<Chore>());
    return Handle<Chore>::HandleFromName(Symbol(name.c_str()));
}

const char* gBranchTestGameName = "";
const char* BranchTestGameName()
{
    return gBranchTestGameName;
}

TEST_F(DialogBranchInstanceTest, ChoicesComeBackUntilAnItemEndsTheDialog)
{
    DialogBranch* start = AddDialog("Talk")->GetStartBranch();
    AddItem(start, DialogBranch::eList_Enter, "Hi");
    AddItem(start, DialogBranch::eList_Items, "Ask");
    AddItem(start, DialogBranch::eList_Items, "Bye")->mExitTrigger = 2;

    const int32_t id = Run("Talk");
    Update();
    EXPECT_EQ(TakeEvents(), (Events{{"DlgBegin", id}, {"BranchBegin", id}}));
    EXPECT_EQ(PlayingItem(id), "Hi");
    EXPECT_EQ(Instance(id)->GetNumChoices(), 0);

    EndPlayingItem(id);
    Update();
    EXPECT_EQ(TakeEvents(), (Events{{"NewChoice", id}}));
    EXPECT_EQ(ChoiceNames(id), (std::vector<std::string>{"Ask", "Bye"}));
    EXPECT_EQ(PlayingItem(id), "");

    // A choice that neither links nor triggers leads back to the same choices, without a second
    // branch begin; the enter item does not play again.
    Instance(id)->SelectChoice(0);
    EXPECT_EQ(PlayingItem(id), "Ask");
    EXPECT_EQ(Instance(id)->GetNumChoices(), 2); // offered until the item ends
    EndPlayingItem(id);
    Update();
    EXPECT_EQ(TakeEvents(), (Events{{"NewChoice", id}}));
    EXPECT_EQ(PlayingItem(id), "");

    Instance(id)->SelectChoice(1);
    EndPlayingItem(id);
    Update();
    EXPECT_EQ(TakeEvents(), (Events{{"BranchEnd", id}, {"End", id}, {"DlgEnd", id}}));
    EXPECT_EQ(Instance(id), nullptr);
}

TEST_F(DialogBranchInstanceTest, JumpsPushBranchesAtHigherPrioritiesAndExitsPopThem)
{
    DialogDialog* dialog = AddDialog("Deep");
    DialogBranch* start = dialog->GetStartBranch();
    AddItem(start, DialogBranch::eList_Items, "Go")->mBranchLink = String("Second");
    DialogBranch* second = AddBranch(dialog, "Second");
    AddItem(second, DialogBranch::eList_Items, "Back")->mExitTrigger = 1;

    const int32_t id = Run("Deep");
    Update();
    DialogDialogInstance* dialogInstance = CurrentDialog(id);
    ASSERT_NE(dialogInstance, nullptr);
    EXPECT_EQ(dialogInstance->mPriority, -998);
    ASSERT_EQ(dialogInstance->GetBranchDepth(), 1);
    EXPECT_EQ(dialogInstance->GetBranchInstance(0)->mPriority, -978);
    Instance(id)->SelectChoice(0);
    ASSERT_NE(Instance(id)->GetCurrentItemInstance(), nullptr);
    EXPECT_EQ(Instance(id)->GetCurrentItemInstance()->mPriority, -968);

    EndPlayingItem(id);
    Update();
    ASSERT_EQ(dialogInstance->GetBranchDepth(), 2);
    EXPECT_STREQ(CurrentBranch(id)->mpElement->mName.c_str(), "Second");
    EXPECT_EQ(CurrentBranch(id)->mPriority, -958);
    EXPECT_EQ(ChoiceNames(id), (std::vector<std::string>{"Back"}));
    Instance(id)->SelectChoice(0);
    EXPECT_EQ(Instance(id)->GetCurrentItemInstance()->mPriority, -948);

    // Trigger 1 ends only the branch: the one below is entered again and offers its choices.
    EndPlayingItem(id);
    Update();
    EXPECT_EQ(dialogInstance->GetBranchDepth(), 1);
    EXPECT_EQ(ChoiceNames(id), (std::vector<std::string>{"Go"}));
    EXPECT_EQ(TakeEvents(), (Events{{"DlgBegin", id},
                                    {"BranchBegin", id},
                                    {"NewChoice", id},
                                    {"BranchBegin", id},
                                    {"NewChoice", id},
                                    {"BranchEnd", id},
                                    {"NewChoice", id}}));
}

TEST_F(DialogBranchInstanceTest, AJumpToAMissingBranchIsReportedAndPopsTheBranch)
{
    AddItem(AddDialog("Lost")->GetStartBranch(), DialogBranch::eList_Items, "Away")->mBranchLink = String("Nowhere");
    const int32_t id = Run("Lost");
    Update();
    Instance(id)->SelectChoice(0);
    EndPlayingItem(id);
    ConsoleCapture console;
    Update();
    const std::vector<std::string> reports = console.TextsOf("Dialog System");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Nowhere"), std::string::npos) << reports[0];
    // The branch was left by a jump, not exited: no branch end; the dialog is over.
    EXPECT_EQ(TakeEvents(),
              (Events{{"DlgBegin", id}, {"BranchBegin", id}, {"NewChoice", id}, {"End", id}, {"DlgEnd", id}}));
    EXPECT_EQ(Instance(id), nullptr);
}

TEST_F(DialogBranchInstanceTest, TheBranchStackStopsGrowingAtItsLimit)
{
    AddItem(AddDialog("Loop")->GetStartBranch(), DialogBranch::eList_Enter, "Again")->mBranchLink = String("START");
    const int32_t id = Run("Loop");
    Update();
    DialogDialogInstance* dialog = CurrentDialog(id);
    ASSERT_NE(dialog, nullptr);
    for (int32_t depth = 1; depth < DialogDialogInstance::kMaxBranchDepth; ++depth)
    {
        ASSERT_EQ(dialog->GetBranchDepth(), depth);
        EndPlayingItem(id);
        Update();
    }
    ASSERT_EQ(dialog->GetBranchDepth(), DialogDialogInstance::kMaxBranchDepth);
    EXPECT_EQ(CurrentBranch(id)->mPriority, -998 + 20 * DialogDialogInstance::kMaxBranchDepth);
    ConsoleCapture console;
    EndPlayingItem(id);
    Update();
    EXPECT_EQ(console.TextsOf("Dialog System").size(), 1u);
    EXPECT_EQ(dialog->GetBranchDepth(), DialogDialogInstance::kMaxBranchDepth - 1);
}

TEST_F(DialogBranchInstanceTest, ARequestedBranchIsTakenWhileWaitingOrReplacesTheItemsLink)
{
    for (bool whilePlaying : {false, true})
    {
        DialogDialog* dialog = AddDialog(whilePlaying ? "Playing" : "Waiting");
        AddItem(dialog->GetStartBranch(), DialogBranch::eList_Items, "Stay")->mBranchLink = String("Elsewhere");
        AddItem(AddBranch(dialog, "Side"), DialogBranch::eList_Items, "Wait");
        const int32_t id = Run(dialog->mName.c_str());
        Update();
        if (whilePlaying)
            Instance(id)->SelectChoice(0);
        CurrentBranch(id)->RequestBranch(String("Side"));
        if (whilePlaying)
            EndPlayingItem(id);
        Update();
        ASSERT_NE(CurrentBranch(id), nullptr) << whilePlaying;
        EXPECT_STREQ(CurrentBranch(id)->mpElement->mName.c_str(), "Side") << whilePlaying;
        EXPECT_EQ(CurrentDialog(id)->GetBranchDepth(), 2) << whilePlaying;
        EXPECT_TRUE(CurrentDialog(id)->GetBranchInstance(0)->mRequestedBranch.empty()) << whilePlaying;
        DialogManager::Get().StopAll();
        Update();
    }
}

TEST_F(DialogBranchInstanceTest, FallbackItemsStandInOnlyWhenTheNormalOnesAreUnavailable)
{
    // What the branch's first update plays (enter and exit lists) or offers first (choices).
    struct Case
    {
        DialogBranch::ItemList list;
        bool normalVisible;
        int32_t fallbackInput;
        const char* game;
        const char* expected;
    };
    const Case cases[] = {
        {DialogBranch::eList_Enter, true, 0, "", "Normal"},
        {DialogBranch::eList_Enter, false, 0, "", "Fallback"}, // 0 is 1 among enter items
        {DialogBranch::eList_Enter, false, 1, "", "Fallback"},
        {DialogBranch::eList_Enter, false, 3, "", "Fallback"}, // no exit item either
        {DialogBranch::eList_Enter, false, 4, "", ""},         // 4 or more never passes
        {DialogBranch::eList_Items, true, 0, "", "Normal"},    // a fallback is no normal choice
        {DialogBranch::eList_Items, false, 0, "", "Fallback"}, // 0 is 2 among choices
        {DialogBranch::eList_Items, false, 1, "", "Fallback"}, // no enter item
        {DialogBranch::eList_Items, false, 4, "", ""},
        {DialogBranch::eList_Exit, true, 0, "", "Normal"},
        {DialogBranch::eList_Exit, false, 0, "", "Fallback"}, // 0 is 3 among exit items
        {DialogBranch::eList_Exit, false, 2, "", "Fallback"}, // no visible choice
        {DialogBranch::eList_Exit, false, 5, "", ""},
        {DialogBranch::eList_Exit, false, 0, "TARN1", "Normal"}, // that game plays the first untested
    };
    const char* (*savedGameName)() = GetScriptShellSlots().getGameName;
    GetScriptShellSlots().getGameName = &BranchTestGameName;
    int32_t n = 0;
    for (const Case& c : cases)
    {
        gBranchTestGameName = c.game;
        const std::string name = "Fallback" + std::to_string(++n);
        DialogBranch* start = AddDialog(name.c_str())->GetStartBranch();
        DialogItem* normal = AddItem(start, c.list, "Normal");
        if (!c.normalVisible)
            HideItem(normal);
        DialogItem* fallback = AddItem(start, c.list, "Fallback");
        fallback->mbFallbackModeOn = true;
        fallback->mFallbackInput = c.fallbackInput;

        const int32_t id = Run(name.c_str());
        Update();
        const std::vector<std::string> choices = ChoiceNames(id);
        const std::string offered = PlayingItem(id) + (choices.empty() ? std::string() : choices[0]);
        EXPECT_EQ(offered, c.expected) << n;
        if (c.list == DialogBranch::eList_Items && !choices.empty())
        {
            EXPECT_EQ(choices.size(), 1u) << n;
        }
        DialogManager::Get().StopAll();
        Update();
    }
    GetScriptShellSlots().getGameName = savedGameName;
}

TEST_F(DialogBranchInstanceTest, ABranchWithNothingToOfferExitsAtOnceAndTheDialogEnds)
{
    AddDialog("Empty");
    const int32_t id = Run("Empty");
    Update();
    EXPECT_EQ(TakeEvents(), (Events{{"DlgBegin", id}, {"BranchBegin", id}, {"BranchEnd", id}}));
    ASSERT_NE(Instance(id), nullptr);
    Update();
    EXPECT_EQ(TakeEvents(), (Events{{"End", id}, {"DlgEnd", id}}));
    EXPECT_EQ(Instance(id), nullptr);
}

TEST_F(DialogBranchInstanceTest, AMissingStartBranchIsReportedAndTheDialogFinishes)
{
    AddItem(AddDialog("Named")->GetStartBranch(), DialogBranch::eList_Items, "Wait");
    ConsoleCapture console;
    const int32_t id = Run("Named", "Missing");
    Update();
    const std::vector<std::string> reports = console.TextsOf("Dialog System");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("unable to locate start branch Missing"), std::string::npos) << reports[0];
    // Finished on entry; the instance ends at its next update.
    EXPECT_EQ(TakeEvents(), (Events{{"DlgBegin", id}}));
    Update();
    EXPECT_EQ(TakeEvents(), (Events{{"End", id}, {"DlgEnd", id}}));
    EXPECT_EQ(Instance(id), nullptr);
}

TEST_F(DialogBranchInstanceTest, BranchChoresPersistAcrossJumpsOnlyWhenAsked)
{
    for (bool persist : {false, true})
    {
        const std::string name = persist ? "Persisting" : "Dropping";
        DialogDialog* dialog = AddDialog(name.c_str());
        const Handle<Chore> dialogChore = MakeBranchTestChore();
        const Handle<Chore> startChore = MakeBranchTestChore();
        const Handle<Chore> sideChore = MakeBranchTestChore();
        dialog->mhBackgroundChore = dialogChore;
        DialogBranch* start = dialog->GetStartBranch();
        start->mhBackgroundChore = startChore;
        start->mPersistBGChore = persist;
        AddItem(start, DialogBranch::eList_Items, "Go")->mBranchLink = String("Side");
        DialogBranch* side = AddBranch(dialog, "Side");
        side->mhBackgroundChore = sideChore;
        AddItem(side, DialogBranch::eList_Items, "Wait");

        const int32_t id = Run(name.c_str());
        Update();
        DialogInstance* instance = Instance(id);
        ASSERT_NE(instance, nullptr);
        const DialogInstance::BGChoreState* played = instance->FindBackgroundChore(dialogChore.GetObjectName());
        ASSERT_NE(played, nullptr) << persist;
        EXPECT_EQ(played->mPriorityStack[0], -998) << persist;
        played = instance->FindBackgroundChore(startChore.GetObjectName());
        ASSERT_NE(played, nullptr) << persist;
        EXPECT_EQ(played->mPriorityStack[0], -978) << persist;

        instance->SelectChoice(0);
        EndPlayingItem(id);
        Update();
        EXPECT_EQ(instance->HasBackgroundChore(startChore.GetObjectName()), persist) << persist;
        played = instance->FindBackgroundChore(sideChore.GetObjectName());
        ASSERT_NE(played, nullptr) << persist;
        EXPECT_EQ(played->mPriorityStack[0], -958) << persist;

        // Suspending stops the dialog's and every branch's chore; resuming plays them again.
        CurrentDialog(id)->Suspend();
        EXPECT_FALSE(instance->HasBackgroundChore(dialogChore.GetObjectName())) << persist;
        EXPECT_FALSE(instance->HasBackgroundChore(startChore.GetObjectName())) << persist;
        EXPECT_FALSE(instance->HasBackgroundChore(sideChore.GetObjectName())) << persist;
        CurrentDialog(id)->Resume();
        EXPECT_TRUE(instance->HasBackgroundChore(dialogChore.GetObjectName())) << persist;
        EXPECT_TRUE(instance->HasBackgroundChore(sideChore.GetObjectName())) << persist;
        DialogManager::Get().StopAll();
        Update();
    }
}
TEST_F(DialogBranchInstanceTest, TheOlderEnterItemSwitchPlaysTheFirstEnterItemUntested)
{
    int32_t n = 0;
    for (bool olderBehaviour : {false, true})
        for (bool fallback : {false, true})
        {
            if (olderBehaviour)
                DialogManager::Get().SetBehaviorFlag(DialogManager::eDialogBehavior_BCEnterItem);
            const std::string name = "Older" + std::to_string(++n);
            DialogBranch* start = AddDialog(name.c_str())->GetStartBranch();
            DialogItem* first = AddItem(start, DialogBranch::eList_Enter, "First");
            // Unavailable either way: hidden, or a fallback whose input never passes.
            if (fallback)
            {
                first->mbFallbackModeOn = true;
                first->mFallbackInput = 4;
            }
            else
            {
                HideItem(first);
            }
            AddItem(start, DialogBranch::eList_Items, "Wait");
            const int32_t id = Run(name.c_str());
            Update();
            EXPECT_EQ(PlayingItem(id), olderBehaviour ? "First" : "") << n;
            EXPECT_EQ(ChoiceNames(id).empty(), olderBehaviour) << n;
            DialogManager::Get().StopAll();
            Update();
        }
}
} // namespace
