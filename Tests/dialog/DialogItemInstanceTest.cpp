// An item instance's run: the dialog UI's events and the scripts in order, the exchange played as
// timed text or as a chore, the execute switch, repeated exchanges, the exit link, the background
// chore, the texts a choice shows, and the instances' descriptions.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DialogItemInstanceTestSupport.h"
#include "chore/Chore.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogItemInstance.h"
#include "dialog/DialogLine.h"
#include "dialog/TimedText.h"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "support/ConsoleCapture.h"

namespace
{
class ItemInstanceTest : public DialogItemInstanceFixture
{
protected:
    // An open item with the scripts tracing "itemEnter", "itemExit", "exEnter" and "exExit".
    DialogItem* MakeTracedItem(int32_t mode, int32_t exchanges)
    {
        DialogItem* item = MakeItem(mode, exchanges);
        item->mEnterScript = TraceScript("itemEnter");
        item->mExitScript = TraceScript("itemExit");
        for (int32_t i = 0; i < exchanges; ++i)
        {
            item->GetExchange(i)->mEnterScript = TraceScript("exEnter");
            item->GetExchange(i)->mExitScript = TraceScript("exExit");
        }
        return item;
    }

    // A chore in the object cache that plays for the length given.
    static Handle<Chore> MakeChore(float length)
    {
        static int sChoreCount = 0;
        const std::string name = "item_instance_" + std::to_string(++sChoreCount) + ".chore";
        auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
        chore->SetLength(length);
        HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name.c_str())), chore,
                                                          GetMetaClassDescription<Chore>());
        return Handle<Chore>(record.GetHandleObjectInfo());
    }
};

TEST_F(ItemInstanceTest, AnExchangeWithoutChorePlaysAsTimedTextAndTheItemExitsAfterItsEnd)
{
    DialogItem* item = MakeTracedItem(0, 2);
    item->mBranchLink = String("ItemLink");
    DialogExchange* first = item->GetExchange(0);
    first->mBranchLink = String("ExchangeLink");
    first->mExitTrigger = 2;
    item->mExitTrigger = 1;

    DialogItemInstance instance(Ptr<DialogItem>(item), String(), 7, DialogItemInstance::kSoloItemPriority);
    instance.Execute();
    EXPECT_EQ(TakeTrace(), "IB7;itemEnter;EB7;exEnter;");
    EXPECT_EQ(instance.GetController(), nullptr);
    TimedText* timedText = DialogUI::Get().FindTimedText(7);
    ASSERT_NE(timedText, nullptr);

    String link;
    instance.Update();
    EXPECT_FALSE(instance.GetExitBranchLink(link));
    // The timed text's end marks the item done; the exit waits for the next update.
    instance.SetDone(true);
    EXPECT_EQ(TakeTrace(), "EE7;");
    ConsoleCapture console;
    instance.Update();
    EXPECT_EQ(TakeTrace(), "exExit;itemExit;IE7;");
    ASSERT_TRUE(instance.GetExitBranchLink(link));
    EXPECT_EQ(link, String("ExchangeLink"));
    EXPECT_EQ(instance.GetExitTrigger(), 2);
    EXPECT_EQ(console.TextsOf("Dialog System").size(), 1u);
    EXPECT_EQ(instance.GetCurrentExchangeIndex(), 1);
    // Exiting happens once, however often the owner updates.
    instance.Update();
    instance.SetDone(true);
    EXPECT_EQ(TakeTrace(), "");
}

TEST_F(ItemInstanceTest, TheItemsLinkIsTakenWhenTheExchangeHasNone)
{
    DialogItem* item = MakeTracedItem(0, 1);
    item->mBranchLink = String("ItemLink");
    DialogItemInstance instance(Ptr<DialogItem>(item), String(), 3, 0);
    instance.Execute();
    instance.SetDone(true);
    instance.Update();
    String link;
    ASSERT_TRUE(instance.GetExitBranchLink(link));
    EXPECT_EQ(link, String("ItemLink"));
    EXPECT_EQ(instance.GetExitTrigger(), 0);
}

TEST_F(ItemInstanceTest, AnInvisibleItemExitsSilentlyUnlessTheExecuteSwitchIsOn)
{
    struct Case
    {
        bool executeSwitch;
        const char* trace;
        const char* link;
    };
    const Case cases[] = {
        {false, "", ""},
        {true, "exExit;itemExit;IE4;", "ItemLink"},
    };
    for (const Case& c : cases)
    {
        if (c.executeSwitch)
            DialogManager::Get().SetBehaviorFlag(DialogManager::eDialogBehavior_BCItemExecute);
        DialogItem* item = MakeTracedItem(0, 2);
        item->mBranchLink = String("ItemLink");
        OpenOnly(item, {});
        DialogItemInstance instance(Ptr<DialogItem>(item), String(), 4, 0);
        instance.Execute();
        EXPECT_TRUE(instance.IsDone());
        // An exchange that opens before the exit shows whether the exit advanced.
        OpenOnly(item, {1});
        instance.Update();
        String link("unchanged");
        ASSERT_TRUE(instance.GetExitBranchLink(link));
        EXPECT_EQ(link, String(c.link)) << c.executeSwitch;
        EXPECT_EQ(TakeTrace(), c.trace) << c.executeSwitch;
        // The advance ran only with the switch on.
        EXPECT_EQ(instance.GetCurrentExchangeIndex(), c.executeSwitch ? 1 : 0) << c.executeSwitch;
    }
}

TEST_F(ItemInstanceTest, AnExchangeStartedAgainCallsTheRepeatedFunctionWithItsId)
{
    DialogItem* item = MakeItem(0, 2);
    std::string expected;
    for (int32_t run = 0; run < 3; ++run)
    {
        DialogItemInstance instance(Ptr<DialogItem>(item), String(), 2, 0);
        instance.Execute();
        instance.SetDone(true);
        instance.Update();
    }
    // Runs 1 and 2 start exchanges 0 and 1 for the first time; run 3 starts exchange 0 again.
    EXPECT_EQ(TakeTrace(),
              "IB2;EB2;EE2;IE2;IB2;EB2;EE2;IE2;IB2;EB2;R" + std::to_string(item->GetExchange(0)->mUID) + ";EE2;IE2;");
    DialogItemInstance probe(Ptr<DialogItem>(item), String(), 2, 0);
    const auto* used =
        probe.GetRuntimeProps()->GetKeyValue<DCArray<unsigned int>>(Symbol(DialogKeys::kUsedExchangeIDs));
    ASSERT_NE(used, nullptr);
    ASSERT_EQ(used->GetSize(), 2);
    EXPECT_EQ((*used)[0], item->GetExchange(0)->mUID);
    EXPECT_EQ((*used)[1], item->GetExchange(1)->mUID);
}

TEST_F(ItemInstanceTest, AnExchangeChorePlaysOnItsOwnControllerUntilItEndsOrIsLetGo)
{
    enum class Ending
    {
        ChoreEnds,
        OwnerStops,
        InstanceGoes,
    };
    struct Case
    {
        Ending ending;
        bool doneAfter;
        bool playingAfter;
    };
    const Case cases[] = {
        {Ending::ChoreEnds, true, false},
        {Ending::OwnerStops, true, true},
        {Ending::InstanceGoes, false, false},
    };
    for (const Case& c : cases)
    {
        DialogItem* item = MakeItem(0, 1);
        *item->GetExchange(0)->GetChoreHandle() = MakeChore(5.0f);
        auto* instance = new DialogItemInstance(Ptr<DialogItem>(item), String(), 6, 0);
        instance->Execute();
        Ptr<PlaybackController> controller = instance->GetController();
        ASSERT_NE(controller, nullptr);
        EXPECT_TRUE(controller->IsPlaying());
        EXPECT_FALSE(controller->mFlags.Test(PlaybackController::eController_Looping));
        EXPECT_EQ(DialogManager::Get().GetChoreCreatorID(), -1);
        EXPECT_EQ(TakeTrace(), "IB6;EB6;");
        bool done = false;
        if (c.ending == Ending::ChoreEnds)
            controller->Kill();
        else if (c.ending == Ending::OwnerStops)
            instance->SetDone(true);
        if (c.ending != Ending::InstanceGoes)
        {
            done = instance->IsDone();
            EXPECT_EQ(instance->GetController(), nullptr);
        }
        delete instance;
        EXPECT_EQ(done, c.doneAfter);
        EXPECT_EQ(controller->IsPlaying(), c.playingAfter);
        EXPECT_EQ(TakeTrace(), c.doneAfter ? "EE6;" : "");
        if (controller->IsPlaying())
            controller->Kill();
    }
}

TEST_F(ItemInstanceTest, AnItemsBackgroundChoreIsSharedByRequestersAndLetGoAfterTheExit)
{
    for (bool version2 : {false, true})
    {
        if (version2)
            DialogManager::Get().SetBehaviorFlag(DialogManager::eDialogBehavior_BGChoreVersion2);
        // A solo item that keeps its DialogInstance running (its timed text never runs here).
        DialogItem* host = MakeItem(0, 1);
        host->mName = String(("Host" + std::to_string(version2)).c_str());
        const int32_t id = DialogManager::Get().RunDialog(mhResource, host->mName, String());
        DialogManager::Get().Update();
        DialogItem* solo = MakeItem(0, 1);
        const Handle<Chore> chore = MakeChore(10.0f);
        solo->mhBackgroundChore = chore;
        DialogInstance* owner = DialogManager::Get().GetDialogInstance(id);
        ASSERT_NE(owner, nullptr);
        const Symbol name = chore.GetObjectName();

        DialogItemInstance first(Ptr<DialogItem>(solo), String(), id, -998);
        DialogItemInstance second(Ptr<DialogItem>(solo), String(), id, -988);
        EXPECT_TRUE(first.StartBackgroundChore());
        EXPECT_FALSE(first.StartBackgroundChore()) << "entered once";
        EXPECT_TRUE(second.StartBackgroundChore());
        ASSERT_NE(owner->FindBackgroundChore(name), nullptr);
        // Only the newer behaviour pushes a second requester onto a chore already playing.
        EXPECT_EQ(owner->FindBackgroundChore(name)->mPriorityStack.GetSize(), version2 ? 2 : 1) << version2;
        EXPECT_EQ(second.mbBackgroundChoreStarted, version2);
        second.StopBackgroundChore();
        first.StopBackgroundChore();
        EXPECT_FALSE(owner->HasBackgroundChore(name)) << version2;

        // An executed item lets its chore go when it exits.
        DialogItemInstance played(Ptr<DialogItem>(solo), String(), id, -998);
        played.Execute();
        EXPECT_TRUE(owner->HasBackgroundChore(name));
        played.SetDone(true);
        played.Update();
        EXPECT_FALSE(owner->HasBackgroundChore(name));
        DialogManager::Get().StopAll();
        DialogManager::Get().Update();
    }
    TakeTrace();
}

TEST_F(ItemInstanceTest, AChoiceShowsTheCurrentExchangesTextsAndTexture)
{
    struct Case
    {
        int32_t lines;
        const char* exchangeText;
        bool allowEmptyExchanges;
        const char* display;
        const char* firstLine;
    };
    const Case cases[] = {
        {1, "Exchange says", false, "Exchange says", "First line"},
        {1, "", false, "Item says", "First line"},
        {0, "Exchange says", false, "Item says", ""},
        {0, "Exchange says", true, "Exchange says", ""},
    };
    for (const Case& c : cases)
    {
        if (c.allowEmptyExchanges)
            DialogManager::Get().SetBehaviorFlag(DialogManager::eDialogBehavior_AllowDispTextForEmptyExchanges);
        DialogItem* item = MakeItem(0, 1);
        item->mDispTextProxy.mCache.mText = String("Item says");
        DialogExchange* exchange = item->GetExchange(0);
        exchange->mDispTextProxy.mCache.mText = String(c.exchangeText);
        for (int32_t i = 0; i < c.lines; ++i)
            exchange->AddLine()->mLangResProxy.mCache.mText = String("First line");
        DialogItemInstance instance(Ptr<DialogItem>(item), String(), -1, 0);
        EXPECT_EQ(instance.GetDisplayText(), String(c.display)) << c.lines << c.exchangeText;
        EXPECT_EQ(instance.GetFirstLineText(), String(c.firstLine)) << c.lines << c.exchangeText;
        // A closed exchange shows the item's own text.
        OpenOnly(item, {});
        EXPECT_EQ(instance.GetDisplayText(), String("Item says"));
        EXPECT_EQ(instance.GetFirstLineText(), String());
    }
}

TEST_F(ItemInstanceTest, EachQueryReadsTheStateAsItIsWhenAsked)
{
    // A looping item of three exchanges, each with a line and a display text of its own.
    DialogItem* item = MakeItem(0, 3);
    item->mDispTextProxy.mCache.mText = String("Item says");
    for (int32_t i = 0; i < 3; ++i)
    {
        DialogExchange* exchange = item->GetExchange(i);
        exchange->mDispTextProxy.mCache.mText = String(("Exchange " + std::to_string(i)).c_str());
        exchange->AddLine()->mLangResProxy.mCache.mText = String(("Line " + std::to_string(i)).c_str());
    }
    DialogItemInstance instance(Ptr<DialogItem>(item), String(), -1, 0);
    PropertySet* state = GetDialogRuntimeProps().GetObject()->GetKeyValuePropertySet(item->GetUIDKey(), false);
    ASSERT_NE(state, nullptr);
    const Symbol visibleKey(DialogKeys::kVisible);
    const Symbol exchangeKey(DialogKeys::kCurrentExchangeIndex);
    struct Step
    {
        const char* what;
        void (*change)(PropertySet& state, const DialogItem* item, Symbol visibleKey, Symbol exchangeKey);
        bool visible;
        const char* display;
        const char* firstLine;
        int32_t currentAfter;
    };
    // The instance lives through every step; a script changes the state between its queries.
    const Step steps[] = {
        {"as made", [](PropertySet&, const DialogItem*, Symbol, Symbol) {}, true, "Exchange 0", "Line 0", 0},
        {"moved to the last exchange",
         [](PropertySet& s, const DialogItem*, Symbol, Symbol exchange) { s.SetKeyValue(exchange, int32_t{2}); }, true,
         "Exchange 2", "Line 2", 2},
        {"hidden", [](PropertySet& s, const DialogItem*, Symbol visible, Symbol) { s.SetKeyValue(visible, false); },
         false, "Exchange 2", "Line 2", 2},
        // The text query moves on past the closed exchange, wrapping round, and shows the exchange
        // moved to.
        {"shown with its current exchange closed",
         [](PropertySet& s, const DialogItem* i, Symbol visible, Symbol) {
             s.SetKeyValue(visible, true);
             OpenOnly(i, {0, 1});
         },
         true, "Exchange 0", "Line 0", 0},
        {"moved past its exchanges",
         [](PropertySet& s, const DialogItem*, Symbol, Symbol exchange) { s.SetKeyValue(exchange, int32_t{5}); }, false,
         "Item says", "", 5},
    };
    for (const Step& step : steps)
    {
        step.change(*state, item, visibleKey, exchangeKey);
        EXPECT_EQ(instance.GetDisplayText(), String(step.display)) << step.what;
        EXPECT_EQ(instance.GetFirstLineText(), String(step.firstLine)) << step.what;
        EXPECT_EQ(instance.IsVisible(), step.visible) << step.what;
        EXPECT_EQ(instance.GetCurrentExchangeIndex(), step.currentAfter) << step.what;
    }

    // The first line, asked first, also comes from the exchange moved to.
    state->SetKeyValue(exchangeKey, int32_t{0});
    OpenOnly(item, {1});
    EXPECT_EQ(instance.GetFirstLineText(), String("Line 1"));
    EXPECT_EQ(instance.GetCurrentExchangeIndex(), 1);
}

TEST_F(ItemInstanceTest, OnlyAnInstanceThatChangedOrMadeTheStatePrunesIt)
{
    PropertySet* runtime = GetDialogRuntimeProps().GetObject();
    ASSERT_NE(runtime, nullptr);
    const Symbol visibleKey(DialogKeys::kVisible);
    struct Case
    {
        const char* what;
        void (*use)(DialogItemInstance&);
        bool pruned;
    };
    const Case cases[] = {
        {"asked for its choice",
         [](DialogItemInstance& i) {
             (void)i.IsVisible();
             (void)i.GetDisplayText();
         },
         false},
        {"asked for its first line", [](DialogItemInstance& i) { (void)i.GetFirstLineText(); }, false},
        {"moved to its next exchange", [](DialogItemInstance& i) { i.SetCurrentExchangeIndex(1); }, true},
        {"shown again", [](DialogItemInstance& i) { i.SetVisible(true); }, true},
    };
    for (const Case& c : cases)
    {
        DialogItem* item = MakeItem(0, 2);
        const Symbol key(String(item->mUID).c_str());
        {
            DialogItemInstance first(Ptr<DialogItem>(item), String(), -1, 0);
        }
        // A value equal to the default, as a script may leave it.
        PropertySet* state = runtime->GetKeyValuePropertySet(key, false);
        ASSERT_NE(state, nullptr) << c.what;
        state->SetKeyValue(visibleKey, true);
        {
            DialogItemInstance probe(Ptr<DialogItem>(item), String(), -1, 0);
            c.use(probe);
        }
        ASSERT_TRUE(runtime->ExistKey(key, false)) << c.what;
        EXPECT_EQ(runtime->GetKeyValuePropertySet(key, false)->ExistKey(visibleKey, false), !c.pruned) << c.what;
    }

    // A state gone while an instance lives is made again by its next read, and goes with it when
    // it holds nothing of its own.
    DialogItem* item = MakeItem(0, 1);
    const Symbol key(String(item->mUID).c_str());
    {
        DialogItemInstance probe(Ptr<DialogItem>(item), String(), -1, 0);
        runtime->RemoveKey(key);
        EXPECT_TRUE(probe.IsVisible());
        EXPECT_TRUE(runtime->ExistKey(key, false));
    }
    EXPECT_FALSE(runtime->ExistKey(key, false));
}

TEST_F(ItemInstanceTest, TheBaseInstanceIsMadeThroughItsDescriptionTheItemInstanceIsNot)
{
    MetaClassDescription* base = GetMetaClassDescription<DialogBaseInstance<DialogItem>>();
    MetaClassDescription* item = GetMetaClassDescription<DialogItemInstance>();
    ASSERT_NE(base->mpVTable, nullptr);
    EXPECT_NE(base->mpVTable->mpNew, nullptr);
    EXPECT_NE(base->mpVTable->mpCopyConstruct, nullptr);
    EXPECT_EQ(item->mpVTable->mpNew, nullptr);
    EXPECT_NE(item->mpVTable->mpDelete, nullptr);

    DialogItem* element = MakeItem(0, 1);
    DialogItemInstance instance(Ptr<DialogItem>(element), String(), -1, 0);
    DialogBaseInstance<DialogItem>& asBase = instance;
    EXPECT_EQ(asBase.GetTypeDescription(), item);
    EXPECT_EQ(asBase.GetObjectPointer(), static_cast<void*>(&asBase));
    EXPECT_EQ(instance.GetName(), String(element->mUID));
}
} // namespace
