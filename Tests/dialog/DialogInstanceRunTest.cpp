// A running legacy dialog instance: the dialogs it has entered and where they start, its solo item,
// the item it plays now, the choice queries, and the descriptions of its run-time records and
// containers.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DialogRunTestSupport.h"
#include "dialog/DialogElementContainers.h"
#include "support/ConsoleCapture.h"
#include "support/MetaTestSupport.h"

using namespace DialogRunTest;

namespace
{
class DialogInstanceRunTest : public DialogRunFixture
{
protected:
    // Dialog "A" (START offers "a1") and dialog "B" (START offers "b1", "Later" offers "b2").
    void AddTwoDialogs()
    {
        AddItem(AddDialog("A")->GetStartBranch(), DialogBranch::eList_Items, "a1");
        DialogDialog* b = AddDialog("B");
        AddItem(b->GetStartBranch(), DialogBranch::eList_Items, "b1");
        AddItem(AddBranch(b, "Later"), DialogBranch::eList_Items, "b2");
    }
};

TEST_F(DialogInstanceRunTest, ASetBranchWaitsForTheNextEntryAndReEntryKeepsTheDialogsInstance)
{
    AddTwoDialogs();
    const int32_t id = Run("A");
    Update();
    DialogInstance* instance = Instance(id);
    DialogDialogInstance* first = instance->GetCurrentDialogInstance();
    ASSERT_NE(first, nullptr);

    instance->SetActiveBranch(String("b"), String("later"));
    EXPECT_STREQ(instance->GetCurrentDialogName().c_str(), "A");
    DialogDialogInstance* second = instance->FindDialogInstance(String("B"));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->GetBranchDepth(), 1);
    EXPECT_STREQ(second->GetBranchInstance(0)->mpElement->mName.c_str(), "Later");
    EXPECT_FALSE(second->GetBranchInstance(0)->mbBegun);
    EXPECT_EQ(ChoiceNames(id), (std::vector<std::string>{"a1"}));

    // The set branch is where "B" starts; the branch name the continuation gives is ignored
    // because the dialog was entered (made) before under the key "b".
    ASSERT_TRUE(DialogManager::Get().ContinueDialog(id, String("b"), String("START")));
    Update();
    EXPECT_EQ(instance->GetCurrentDialogInstance(), second);
    EXPECT_EQ(ChoiceNames(id), (std::vector<std::string>{"b2"}));

    ConsoleCapture console;
    ASSERT_TRUE(DialogManager::Get().ContinueDialog(id, String("A"), String("Missing")));
    Update();
    EXPECT_EQ(instance->GetCurrentDialogInstance(), first);
    EXPECT_EQ(ChoiceNames(id), (std::vector<std::string>{"a1"}));
    EXPECT_TRUE(console.TextsOf("Dialog System").empty());
    EXPECT_EQ(instance->GetDialogInstances().size(), 2u);
    // "A" was begun before: entering it again offers its choices without a second branch begin.
    EXPECT_EQ(TakeEvents(), (Events{{"DlgBegin", id},
                                    {"BranchBegin", id},
                                    {"NewChoice", id},
                                    {"DlgBegin", id},
                                    {"BranchBegin", id},
                                    {"NewChoice", id},
                                    {"DlgBegin", id},
                                    {"NewChoice", id}}));
}

TEST_F(DialogInstanceRunTest, SettingAMissingDialogOrBranchIsReported)
{
    struct Case
    {
        const char* dialog;
        const char* branch;
        const char* report;
        int32_t dialogInstances;
    };
    const Case cases[] = {
        {"Nope", "START", "SetActiveBranch could not find dialog \"Nope\"", 1},
        {"B", "Nope", "SetActiveBranch could not find branch \"Nope\" in dialog \"B\"", 2},
    };
    for (const Case& c : cases)
    {
        AddTwoDialogs();
        const int32_t id = Run("A");
        Update();
        ConsoleCapture console;
        Instance(id)->SetActiveBranch(String(c.dialog), String(c.branch));
        const std::vector<std::string> reports = console.TextsOf("Dialog System");
        ASSERT_EQ(reports.size(), 1u) << c.dialog;
        EXPECT_NE(reports[0].find(c.report), std::string::npos) << reports[0];
        EXPECT_EQ(static_cast<int32_t>(Instance(id)->GetDialogInstances().size()), c.dialogInstances);
        if (DialogDialogInstance* set = Instance(id)->FindDialogInstance(String(c.dialog)))
        {
            EXPECT_EQ(set->GetBranchDepth(), 0);
        }
        DialogManager::Get().StopAll();
        Update();
    }
}

TEST_F(DialogInstanceRunTest, ASoloItemIsTheCurrentItemUntilItExits)
{
    mpResource->CreateSoloItem()->mName = String("Solo");
    const int32_t id = Run("Solo");
    Update();
    DialogInstance* instance = Instance(id);
    ASSERT_NE(instance, nullptr);
    DialogItemInstance* solo = instance->GetSoloItemInstance();
    ASSERT_NE(solo, nullptr);
    EXPECT_EQ(instance->GetCurrentItemInstance(), solo);
    EXPECT_EQ(solo->mPriority, -998);
    EXPECT_EQ(instance->GetCurrentDialogInstance(), nullptr);
    // A solo item plays no dialog: entering one is ignored.
    instance->EnterDialog(String("Solo"), String());
    EXPECT_TRUE(instance->GetDialogInstances().empty());

    instance->SetCurrentItemDone();
    EXPECT_TRUE(solo->IsDone());
    solo->mbExited = true;
    Update();
    EXPECT_EQ(TakeEvents(), (Events{{"DlgBegin", id}, {"End", id}, {"DlgEnd", id}}));
    EXPECT_EQ(Instance(id), nullptr);
}

TEST_F(DialogInstanceRunTest, TheCurrentItemOfADialogIsItsTopBranchsAndLinesAdvanceByID)
{
    AddTwoDialogs();
    const int32_t a = Run("A");
    DialogItem* soloItem = mpResource->CreateSoloItem();
    soloItem->mName = String("Solo");
    soloItem->AddExchange(); // played as timed text that never runs here: the item keeps playing
    const int32_t solo = Run("Solo");
    Update();
    EXPECT_EQ(Instance(a)->GetCurrentItemInstance(), nullptr); // waiting for a choice
    Instance(a)->SelectChoice(0);
    DialogItemInstance* chosen = Instance(a)->GetCurrentItemInstance();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen, CurrentBranch(a)->GetCurrentItemInstance());

    // Timed text ends the current item through the manager; ids that do not run are ignored.
    DialogManager::SetCurrentItemDone(a);
    DialogManager::SetCurrentItemDone(999);
    EXPECT_TRUE(chosen->IsDone());
    EXPECT_FALSE(Instance(solo)->GetSoloItemInstance()->IsDone());

    DialogManager::Get().AdvanceCurrentLine(solo);
    EXPECT_FALSE(chosen->IsAdvanceLineRequested());
    EXPECT_TRUE(Instance(solo)->GetSoloItemInstance()->IsAdvanceLineRequested());
    Instance(solo)->GetSoloItemInstance()->mbAdvanceLineRequested = false;
    DialogManager::Get().AdvanceAllCurrentLines();
    EXPECT_TRUE(chosen->IsAdvanceLineRequested());
    EXPECT_TRUE(Instance(solo)->GetSoloItemInstance()->IsAdvanceLineRequested());
}

TEST_F(DialogInstanceRunTest, ChoiceQueriesAnswerTheTopBranchOrNothing)
{
    AddTwoDialogs();
    DialogItem* b1 = mpResource->FindDialog(String("B"))->GetStartBranch()->GetItem(0);
    b1->mUserData = Symbol("user data");
    const int32_t id = Run("B");
    DialogInstance* instance = Instance(id);
    // Before the dialog starts there is no branch to ask.
    EXPECT_EQ(instance->GetNumChoices(), 0);
    EXPECT_TRUE(instance->GetChoiceName(0).empty());
    EXPECT_TRUE(instance->GetChoiceDisplayText(0).empty());
    EXPECT_TRUE(instance->GetChoiceFirstLine(0).empty());
    EXPECT_EQ(instance->GetChoiceTexture(0).GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(instance->GetChoiceUserData(0), Symbol());
    instance->SelectChoice(0);
    EXPECT_EQ(instance->GetCurrentItemInstance(), nullptr);

    Update();
    ASSERT_EQ(instance->GetNumChoices(), 1);
    EXPECT_STREQ(instance->GetChoiceName(0).c_str(), "b1");
    EXPECT_EQ(instance->GetChoiceUserData(0), Symbol("user data"));
}

TEST_F(DialogInstanceRunTest, DialogAndBranchInstancesAnswerWithTheirBasesDescriptions)
{
    AddTwoDialogs();
    const int32_t id = Run("B");
    Update();
    DialogDialogInstance* dialog = CurrentDialog(id);
    DialogBranchInstance* branch = CurrentBranch(id);
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(dialog->GetTypeDescription(), GetMetaClassDescription<DialogBaseInstance<DialogDialog>>());
    EXPECT_EQ(branch->GetTypeDescription(), GetMetaClassDescription<DialogBaseInstance<DialogBranch>>());
    EXPECT_STREQ(branch->GetTypeDescription()->mpTypeInfoName, "DialogBaseInstance<DialogBranch>");
    EXPECT_EQ(dialog->GetObjectPointer(), static_cast<void*>(static_cast<DialogBaseInstance<DialogDialog>*>(dialog)));
    // Instance names are the elements' unique ids.
    EXPECT_STREQ(branch->mName.c_str(), std::to_string(branch->mpElement->mUID).c_str());
}

TEST_F(DialogInstanceRunTest, TheRunTimeRecordsAndContainersAreDescribed)
{
    MetaClassDescription* chore = GetMetaClassDescription<DialogInstance::BGChoreState>();
    EXPECT_STREQ(chore->mpTypeInfoName, "DialogInstance::BGChoreState");
    EXPECT_EQ(MemberNames(chore), (std::vector<std::string>{"mPriorityStack", "mChorePBC"}));

    // Copying a record through its description copies the stack and shares the controller.
    DialogInstance::BGChoreState state;
    state.mPriorityStack.Push(-998);
    state.mPriorityStack.Push(-978);
    state.mChorePBC = Ptr<PlaybackController>(PlaybackController::New());
    alignas(DialogInstance::BGChoreState) unsigned char storage[sizeof(DialogInstance::BGChoreState)];
    chore->CopyConstruct(storage, &state);
    auto* copy = reinterpret_cast<DialogInstance::BGChoreState*>(storage);
    EXPECT_EQ(copy->mPriorityStack.GetSize(), 2);
    EXPECT_EQ(copy->mPriorityStack[1], -978);
    EXPECT_EQ(copy->mChorePBC.Get(), state.mChorePBC.Get());
    chore->Destroy(storage);

    const std::vector<std::pair<MetaClassDescription*, const char*>> containers = {
        {GetMetaClassDescription<Map<String, DialogDialogInstance*>>(),
         "Map<String,DialogDialogInstance*__ptr64,less<String>>"},
        {GetMetaClassDescription<Map<Symbol, DialogInstance::BGChoreState>>(),
         "Map<Symbol,DialogInstance::BGChoreState,less<Symbol>>"},
        {GetMetaClassDescription<DCArray<Ptr<DialogBranchInstance>>>(), "DCArray<Ptr<DialogBranchInstance>>"},
        {GetMetaClassDescription<Map<int, DialogInstance*>>(), "Map<int,DialogInstance*__ptr64,less<int>>"},
        {GetMetaClassDescription<Map<int, DialogManager::Pending>>(), "Map<int,DialogManager::Pending,less<int>>"},
    };
    for (const auto& [description, name] : containers)
    {
        EXPECT_STREQ(description->mpTypeInfoName, name);
        ASSERT_FALSE(MemberNames(description).empty()) << name;
        EXPECT_EQ(MemberNames(description)[0], "Baseclass_ContainerInterface") << name;
    }
}
} // namespace
