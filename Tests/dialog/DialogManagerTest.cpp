// The legacy dialog manager: ids, the queues of main dialogs and solo items, the active main id,
// stopping and continuing in one frame, and what the dialog UI hears.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/object/FunctionBase.h"
#include "dialog/DialogBranch.h"
#include "dialog/DialogGlobalProps.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogItem.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogResource.h"
#include "dialog/DialogUI.h"
#include "dlg/DlgSystemSettings.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "support/ConsoleCapture.h"

namespace
{
// Every event the dialog UI fires, and every end callback an instance calls, in order.
std::vector<std::pair<std::string, int32_t>> gManagerEvents;

template <int kEvent>
void RecordManagerUIEvent(int32_t id)
{
    static const char* const kNames[] = {"NewChoice", "DlgBegin", "DlgEnd"};
    gManagerEvents.emplace_back(kNames[kEvent], id);
}

void RecordManagerEnd(int32_t id)
{
    gManagerEvents.emplace_back("End", id);
}

class DialogManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gManagerEvents.clear();
        DialogUI& ui = DialogUI::Get();
        ui.GetCallbacks(DialogUI::eDlgBegin).AddCallback(new FunctionImpl<int32_t>(&RecordManagerUIEvent<1>));
        ui.GetCallbacks(DialogUI::eDlgEnd).AddCallback(new FunctionImpl<int32_t>(&RecordManagerUIEvent<2>));

        auto* resource = static_cast<DialogResource*>(GetMetaClassDescription<DialogResource>()->New());
        ASSERT_NE(resource, nullptr);
        // Each dialog waits on a choice in its start branch, so it runs until stopped.
        for (const char* dialogName : {"Intro", "Outro"})
        {
            DialogDialog* dialog = resource->CreateDialog();
            dialog->mName = String(dialogName);
            dialog->GetStartBranch()->AddItem();
        }
        resource->CreateDialog()->mName = String("Both");
        resource->CreateSoloItem()->mName = String("Both");
        resource->CreateSoloItem()->mName = String("Hello");
        DialogItem* unspoken = resource->CreateSoloItem();
        unspoken->mName = String("Greeting");
        unspoken->mbSpoken = false;
        // Each solo item plays an exchange as timed text, which these tests never run: the items
        // keep running until they are stopped.
        for (const auto& entry : resource->StoreOf<DialogItem>())
            entry.second->AddExchange();
        static int sResourceCount = 0;
        const std::string name = "manager_test_" + std::to_string(++sResourceCount) + ".dlg";
        mhResource = Handle<DialogResource>(
            ObjCacheMgr::Get()
                ->AddObject(ResourceAddress(Symbol(name.c_str())), resource, GetMetaClassDescription<DialogResource>())
                .GetHandleObjectInfo());
    }

    void TearDown() override
    {
        mManager.Clear();
        DialogUI::Get().ClearTimedTexts();
        DialogUI::Get().GetCallbacks(DialogUI::eDlgBegin).Clear();
        DialogUI::Get().GetCallbacks(DialogUI::eDlgEnd).Clear();
    }

    int32_t Run(const char* name) { return mManager.RunDialog(mhResource, String(name), String()); }

    // Runs the name and waits on its end, as a script thread would.
    int32_t RunAndWait(const char* name)
    {
        const int32_t id = Run(name);
        if (DialogInstance* instance = mManager.GetDialogInstance(id))
            instance->GetEndCallbacks().AddCallback(new FunctionImpl<int32_t>(&RecordManagerEnd));
        return id;
    }

    using Events = std::vector<std::pair<std::string, int32_t>>;

    Handle<DialogResource> mhResource;
    DialogManager mManager;
};

TEST_F(DialogManagerTest, IdsCountUpAndPendingRequestsStartAtTheNextUpdate)
{
    EXPECT_FALSE(mManager.IsRunning());
    EXPECT_EQ(Run("Hello"), 1);
    EXPECT_EQ(Run("Greeting"), 2);
    EXPECT_EQ(Run("intro"), 3); // dialog names ignore case
    EXPECT_TRUE(mManager.IsRunning());
    EXPECT_TRUE(mManager.IsSoloItemPending(1));
    EXPECT_FALSE(mManager.IsSoloItemPending(3));
    ASSERT_NE(mManager.GetSoloItem(1), nullptr);
    EXPECT_STREQ(mManager.GetSoloItem(1)->mName.c_str(), "Hello");
    EXPECT_EQ(mManager.GetSoloItem(3), nullptr);
    EXPECT_EQ(mManager.GetActiveMainID(), -1);
    EXPECT_TRUE(gManagerEvents.empty());

    mManager.Update();
    // The main dialog starts first; the unspoken solo item tells the dialog UI nothing.
    EXPECT_EQ(gManagerEvents, (Events{{"DlgBegin", 3}, {"DlgBegin", 1}}));
    EXPECT_EQ(mManager.GetActiveMainID(), 3);
    ASSERT_NE(mManager.GetActiveMainInstance(), nullptr);
    EXPECT_STREQ(mManager.GetActiveMainInstance()->GetCurrentDialogName().c_str(), "intro");
    EXPECT_EQ(mManager.CountRunningSoloItems(), 2);
    DArray<int> soloIDs;
    mManager.CollectSoloItemIDs(soloIDs);
    ASSERT_EQ(soloIDs.GetSize(), 2);
    EXPECT_EQ(soloIDs[0], 1);
    EXPECT_EQ(soloIDs[1], 2);
    for (int32_t id : {1, 2, 3})
        EXPECT_EQ(mManager.GetInstanceID(mManager.GetDialogInstance(id)), id);
    EXPECT_EQ(mManager.GetInstanceID(nullptr), -1);
}

TEST_F(DialogManagerTest, ANameThatIsBothOrNeitherIsReportedAndNotQueued)
{
    for (const char* name : {"Both", "Nobody"})
    {
        ConsoleCapture console;
        EXPECT_EQ(Run(name), -1) << name;
        const std::vector<std::string> reports = console.TextsOf("Dialog System");
        // The resource's name, then the name asked for.
        ASSERT_EQ(reports.size(), 2u) << name;
        EXPECT_NE(reports[0].find(mhResource.GetObjectName().AsString()), std::string::npos) << reports[0];
        EXPECT_NE(reports[1].find(name), std::string::npos) << reports[1];
        EXPECT_FALSE(mManager.IsRunning());
    }
    EXPECT_EQ(mManager.RunDialog(Handle<DialogResource>(), String("Intro"), String()), -1);
    EXPECT_EQ(Run("Intro"), 1); // failed requests use up no id
}

TEST_F(DialogManagerTest, TheSecondMainRunOfAFrameReplacesTheFirstAndReleasesItsWaiter)
{
    const int32_t first = RunAndWait("Intro");
    const int32_t second = RunAndWait("Outro");
    // The discarded request never runs, but a script waiting on it resumes.
    EXPECT_EQ(gManagerEvents, (Events{{"End", first}}));
    EXPECT_EQ(mManager.GetDialogInstance(first), nullptr);
    mManager.Update();
    EXPECT_EQ(gManagerEvents, (Events{{"End", first}, {"DlgBegin", second}}));
    EXPECT_EQ(mManager.GetActiveMainID(), second);

    // A main run while one is active stops it; the next update ends it and starts the new one.
    gManagerEvents.clear();
    const int32_t third = Run("Intro");
    mManager.Update();
    EXPECT_EQ(gManagerEvents, (Events{{"End", second}, {"DlgEnd", second}, {"DlgBegin", third}}));
    EXPECT_EQ(mManager.GetActiveMainID(), third);
}

TEST_F(DialogManagerTest, TheActiveMainIDFallsBackToTheOneRunningSoloItem)
{
    const int32_t hello = Run("Hello");
    mManager.Update();
    EXPECT_EQ(mManager.GetActiveMainID(), hello);
    const int32_t greeting = Run("Greeting");
    mManager.Update();
    EXPECT_EQ(mManager.GetActiveMainID(), -1);
    const int32_t intro = Run("Intro");
    mManager.Update();
    EXPECT_EQ(mManager.GetActiveMainID(), intro);
    EXPECT_EQ(mManager.CountRunningSoloItems(), 2);
    EXPECT_TRUE(mManager.StopDialog(intro));
    mManager.Update();
    EXPECT_EQ(mManager.GetActiveMainID(), -1);
    EXPECT_TRUE(mManager.StopDialog(greeting));
    mManager.Update();
    EXPECT_EQ(mManager.GetActiveMainID(), hello);
}

TEST_F(DialogManagerTest, StoppingPendingRequestsDeletesThemWithoutDialogUICallbacks)
{
    const int32_t main = RunAndWait("Intro");
    const int32_t solo = RunAndWait("Hello");
    EXPECT_TRUE(mManager.StopDialog(main));
    EXPECT_TRUE(mManager.StopDialog(solo));
    EXPECT_FALSE(mManager.StopDialog(main));
    EXPECT_FALSE(mManager.StopDialog(-1));
    EXPECT_FALSE(mManager.IsRunning());
    mManager.Update();
    EXPECT_EQ(gManagerEvents, (Events{{"End", main}, {"End", solo}}));

    gManagerEvents.clear();
    RunAndWait("Intro");
    RunAndWait("Hello");
    RunAndWait("Greeting");
    mManager.StopAll();
    EXPECT_FALSE(mManager.IsRunning());
    mManager.Update();
    EXPECT_EQ(gManagerEvents.size(), 3u);
    EXPECT_TRUE(std::all_of(gManagerEvents.begin(), gManagerEvents.end(),
                            [](const auto& event) { return event.first == "End"; }));
}

TEST_F(DialogManagerTest, AContinuationStoppedInTheSameFrameStartsNothing)
{
    for (bool stopAll : {false, true})
    {
        gManagerEvents.clear();
        const int32_t id = RunAndWait("Intro");
        mManager.Update();
        EXPECT_TRUE(mManager.ContinueDialog(id, String("Outro"), String()));
        if (stopAll)
            mManager.StopAll();
        else
            EXPECT_TRUE(mManager.StopDialog(id));
        mManager.Update();
        EXPECT_EQ(gManagerEvents, (Events{{"DlgBegin", id}, {"End", id}, {"DlgEnd", id}})) << stopAll;
        EXPECT_FALSE(mManager.IsRunning());
        EXPECT_EQ(mManager.GetActiveMainID(), -1);
        mManager.Update();
        EXPECT_EQ(gManagerEvents.size(), 3u);
    }
}

TEST_F(DialogManagerTest, ContinuingMovesTheRunningInstanceIntoAnotherDialog)
{
    const int32_t id = Run("Intro");
    EXPECT_FALSE(mManager.ContinueDialog(id, String("Outro"), String())); // still pending
    mManager.Update();
    EXPECT_TRUE(mManager.ContinueDialog(id, String("INTRO"), String())); // already current: nothing
    mManager.Update();
    EXPECT_EQ(gManagerEvents, (Events{{"DlgBegin", id}}));

    EXPECT_TRUE(mManager.ContinueDialog(id, String("Outro"), String()));
    EXPECT_EQ(mManager.GetDialogInstance(id), mManager.GetActiveMainInstance());
    mManager.Update();
    EXPECT_EQ(gManagerEvents, (Events{{"DlgBegin", id}, {"DlgBegin", id}}));
    EXPECT_STREQ(mManager.GetActiveMainInstance()->GetCurrentDialogName().c_str(), "Outro");
    EXPECT_FALSE(mManager.ContinueDialog(99, String("Outro"), String()));
}

TEST_F(DialogManagerTest, AContinuationToAMissingDialogReportsAndStops)
{
    const int32_t id = RunAndWait("Intro");
    mManager.Update();
    ConsoleCapture console;
    EXPECT_TRUE(mManager.ContinueDialog(id, String("Nowhere"), String()));
    mManager.Update();
    const std::vector<std::string> reports = console.TextsOf("Dialog System");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Error, unable to find dialog \"Nowhere\""), std::string::npos) << reports[0];
    mManager.Update();
    EXPECT_EQ(gManagerEvents, (Events{{"DlgBegin", id}, {"DlgBegin", id}, {"End", id}, {"DlgEnd", id}}));
    EXPECT_FALSE(mManager.IsRunning());
}

TEST_F(DialogManagerTest, AnUnspokenSoloItemFiresNeitherDialogBeginNorEnd)
{
    const int32_t unspoken = RunAndWait("Greeting");
    const int32_t spoken = RunAndWait("Hello");
    mManager.Update();
    mManager.StopAll();
    mManager.Update();
    EXPECT_EQ(gManagerEvents, (Events{{"DlgBegin", spoken}, {"End", unspoken}, {"End", spoken}, {"DlgEnd", spoken}}));
}

TEST_F(DialogManagerTest, EveryStopCallsTheEndCallbacksAndClearCallsNone)
{
    const int32_t id = RunAndWait("Intro");
    mManager.Update();
    EXPECT_TRUE(mManager.StopDialog(id));
    EXPECT_TRUE(mManager.StopDialog(id)); // still listed until the next update
    EXPECT_EQ(gManagerEvents, (Events{{"DlgBegin", id}, {"End", id}, {"End", id}}));

    gManagerEvents.clear();
    RunAndWait("Outro");
    RunAndWait("Hello");
    mManager.Update();
    Map<String, String> remap;
    remap[String("ANA")] = String("BOB");
    mManager.SetChoreAgentRemap(remap);
    mManager.SetBehaviorFlag(DialogManager::eDialogBehavior_BGChoreVersion2);
    gManagerEvents.clear();
    mManager.Clear();
    EXPECT_TRUE(gManagerEvents.empty());
    EXPECT_FALSE(mManager.IsRunning());
    EXPECT_EQ(mManager.GetActiveMainID(), -1);
    EXPECT_TRUE(mManager.GetChoreAgentRemap().empty());
    EXPECT_TRUE(mManager.HasBehaviorFlag(DialogManager::eDialogBehavior_BGChoreVersion2));
    EXPECT_FALSE(mManager.HasBehaviorFlag(DialogManager::eDialogBehavior_BCEnterItem));
    EXPECT_EQ(Run("Intro"), 4); // the id counter is kept
}

TEST_F(DialogManagerTest, UpdateDropsQueuedElementStateSetsOnlyWhenEmpty)
{
    Handle<PropertySet> state = DialogManager::GetRuntimeProps();
    ASSERT_NE(state.GetObject(), nullptr);
    state->SetKeyValue(Symbol("41"), PropertySet());
    PropertySet kept;
    kept.SetKeyValue(Symbol("dlg visited"), true);
    state->SetKeyValue(Symbol("42"), kept);
    mManager.QueuePropsToCheck(String("41"));
    mManager.QueuePropsToCheck(String("42"));
    mManager.Update();
    EXPECT_FALSE(state->ExistKey(Symbol("41"), false));
    EXPECT_TRUE(state->ExistKey(Symbol("42"), false));
    DialogManager::ClearRuntimeState();
    EXPECT_FALSE(state->ExistKey(Symbol("42"), false));
}

// An update with nothing queued to check still has the runtime state set (made when missing) and
// gives no reference back to the object cache, whose eviction walk would otherwise run again.
TEST_F(DialogManagerTest, AnIdleUpdateKeepsTheRuntimeSetAndReleasesNothing)
{
    DialogManager::ClearRuntimeState();
    mManager.Update();
    ASSERT_NE(DialogManager::GetRuntimeProps().GetObject(), nullptr);
    const uint64_t releases = HandleObjectInfo::GetReleaseCount();
    for (int32_t i = 0; i < 3; ++i)
        mManager.Update();
    EXPECT_EQ(HandleObjectInfo::GetReleaseCount(), releases);
}

TEST_F(DialogManagerTest, TheManagerIsIdleWhileTheDialogGraphsAreOn)
{
    const int32_t id = Run("Intro");
    EnableDlgSystem(true);
    mManager.Update();
    EXPECT_TRUE(gManagerEvents.empty());
    EXPECT_EQ(mManager.GetActiveMainID(), -1);
    EXPECT_NE(mManager.GetDialogInstance(id), nullptr);
    ResetDlgSystemVersion();
    ASSERT_FALSE(IsDlgSystemEnabled());
    mManager.Update();
    EXPECT_EQ(gManagerEvents, (Events{{"DlgBegin", id}}));
}
} // namespace
