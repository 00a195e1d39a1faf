// The element stores of a legacy dialog resource: keys, default names, lookups, cloning and
// removal.

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "dialog/DialogResource.h"
#include "meta/MetaOperations.h"

using namespace DialogTest;

TEST(DialogResourceStoreTest, NewDialogsTakeTheFirstFreeKeyAndNumber)
{
    DialogResource r;
    DialogDialog* first = r.CreateDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetID(), 1);
    EXPECT_STREQ(first->mName.c_str(), "dialog 1");
    EXPECT_EQ(r.miNextDialogID, 1);
    DialogDialog* second = r.CreateDialog();
    EXPECT_EQ(second->GetID(), 2);
    EXPECT_STREQ(second->mName.c_str(), "dialog 2");
    EXPECT_EQ(Keys(r.mDialogs), (std::vector<int32_t>{1, 2}));
}

TEST(DialogResourceStoreTest, KeyRuleStepsPastKeysInUseAndWraps)
{
    struct Case
    {
        std::vector<int32_t> taken;
        int32_t counter;
        int32_t expected;
    };
    const Case cases[] = {
        {{}, 1, 1}, {{1, 3}, 3, 4}, {{1, 2, 3}, 3, 4}, {{2147483647}, 2147483647, 1}, {{1, 2147483647}, 2147483647, 2},
        {{}, 0, 1}, {{1}, -5, 2},
    };
    for (const Case& c : cases)
    {
        DialogResource r;
        for (int32_t key : c.taken)
            r.mResItems[key] = new DialogItem(&r);
        r.miNextItemID = c.counter;
        EXPECT_EQ(r.CreateRes<DialogItem>(nullptr), c.expected) << "counter " << c.counter;
        EXPECT_EQ(r.miNextItemID, c.expected);
    }
}

TEST(DialogResourceStoreTest, DefaultNamesIgnoreCaseAndSkipMissingKeys)
{
    DialogResource r;
    r.CreateDialog()->mName = String("DIALOG 1");
    r.CreateDialog()->mName = String("DIALOG 3");
    r.mDialogs.Push(99); // names nothing
    EXPECT_STREQ(r.CreateDialog()->mName.c_str(), "dialog 2");
    EXPECT_STREQ(r.CreateSoloItem()->mName.c_str(), "item 1");
    EXPECT_STREQ(r.CreateText()->mName.c_str(), "text 1");
}

TEST(DialogResourceStoreTest, FindsByNameTakeTheFirstListedMatchIgnoringCase)
{
    DialogResource r;
    DialogDialog* a = r.CreateDialog();
    DialogDialog* b = r.CreateDialog();
    a->mName = String("Intro");
    b->mName = String("INTRO");
    EXPECT_EQ(r.FindDialog(String("intro")), a);
    EXPECT_EQ(r.FindDialog(String("outro")), nullptr);
    EXPECT_EQ(r.GetDialog(-1), nullptr);
    EXPECT_EQ(r.GetDialog(2), nullptr);
    EXPECT_EQ(r.GetDialog(1), b);

    DialogItem* item = r.CreateSoloItem();
    item->mName = String("Greeting");
    EXPECT_EQ(r.FindSoloItem(String("GREETING"), false), item);
    EXPECT_EQ(r.FindSoloItem(String("GREETING"), true), item);
}

TEST(DialogResourceStoreTest, UniqueIdsAreFoundInKindOrder)
{
    DialogResource r;
    SmallDialog d(r);
    d.mpBranch->mUID = 42;
    d.mpFirstLine->mUID = 42;
    d.mpSecondLine->mUID = 7;
    EXPECT_EQ(r.FindElementByUID(42), static_cast<DialogBase*>(d.mpBranch));
    EXPECT_EQ(r.FindElementByUID(7), static_cast<DialogBase*>(d.mpSecondLine));
    EXPECT_EQ(r.FindElementByUID(8), nullptr);
    d.mpItem->mTaskID = 5;
    EXPECT_EQ(r.FindItemByTaskID(5), d.mpItem);
    EXPECT_EQ(r.FindDialogByTaskID(5), nullptr);
}

TEST(DialogResourceStoreTest, ADialogStartsWithItsStartBranch)
{
    DialogResource r;
    DialogDialog* dialog = r.CreateDialog();
    ASSERT_EQ(dialog->mBranches.mSize, 1);
    DialogBranch* start = dialog->GetStartBranch();
    ASSERT_NE(start, nullptr);
    EXPECT_STREQ(start->mName.c_str(), "START");
    start->mName = String("Start");
    EXPECT_EQ(dialog->GetStartBranch(), start);
    start->mName = String("Begin");
    EXPECT_EQ(dialog->GetStartBranch(), nullptr);
}

TEST(DialogResourceStoreTest, ListsAreNamedEachOnTheirOwn)
{
    DialogResource r;
    DialogBranch* branch = r.CreateDialog()->GetStartBranch();
    EXPECT_STREQ(branch->AddItem()->mName.c_str(), "item 1");
    DialogItem* second = branch->AddItem();
    EXPECT_STREQ(second->mName.c_str(), "item 2");
    EXPECT_STREQ(branch->AddItem()->mName.c_str(), "item 3");
    EXPECT_STREQ(branch->AddEnterItem()->mName.c_str(), "Enter 1");
    EXPECT_STREQ(branch->AddExitItem()->mName.c_str(), "Exit 1");
    const int32_t secondKey = second->GetID();
    EXPECT_TRUE(branch->RemoveListItem(DialogBranch::eList_Items, second));
    EXPECT_EQ(r.GetRes<DialogItem>(secondKey), nullptr);
    EXPECT_STREQ(branch->AddItem()->mName.c_str(), "item 2");
    EXPECT_STREQ(r.GetDialog(0)->AddBranch()->mName.c_str(), "branch 1");
}

TEST(DialogResourceStoreTest, ItemNamesThatAreDefaultsShowTheItemsText)
{
    struct Case
    {
        const char* name;
        bool placeholder;
    };
    const Case cases[] = {
        {"item 1", true}, {"Item 12", true}, {"", true}, {"Item 0", false}, {"Items 3", false}, {"my item ", false},
    };
    for (const Case& c : cases)
    {
        DialogResource r;
        DialogItem* item = r.CreateSoloItem();
        item->mName = String(c.name);
        item->mDispTextProxy.mCache.mText = String("Hello there");
        EXPECT_STREQ(item->GetName(false).c_str(), c.placeholder ? "Hello there" : c.name) << c.name;
    }
    DialogResource r;
    DialogItem* bare = r.CreateSoloItem();
    EXPECT_STREQ(bare->GetName(false).c_str(), "item 1");
    bare->AddExchange()->AddLine()->mLangResProxy.mCache.mText = String("From the line");
    EXPECT_STREQ(bare->GetName(false).c_str(), "From the line");
}

TEST(DialogResourceStoreTest, RemovingAnElementRemovesItsSubtreeAndEveryListing)
{
    DialogResource r;
    SmallDialog d(r);
    SmallDialog other(r);
    const int32_t key = d.mpDialog->GetID();
    r.mDialogs.Push(key); // listed twice
    const size_t before = ElementCount(r);
    r.RemoveRes<DialogDialog>(key);
    EXPECT_EQ(ElementCount(r), before - 6);
    EXPECT_EQ(Keys(r.mDialogs), (std::vector<int32_t>{other.mpDialog->GetID()}));
    r.RemoveRes<DialogDialog>(12345); // nothing there
    EXPECT_EQ(ElementCount(r), before - 6);
}

TEST(DialogResourceStoreTest, CloningIsDeepAndCrossesResources)
{
    DialogResource source;
    SmallDialog d(source);
    d.mpDialog->mName = String("Intro");
    d.mpItem->mUserData = Symbol("source data");
    d.mpExchange->AddNote();
    d.mpExchange->mhTexture = Handle<QXTexture>();
    DialogResource target;
    target.CreateDialog();
    DialogDialog* clone = nullptr;
    const int32_t key = target.CloneRes(*d.mpDialog, &clone);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(key, 2);
    EXPECT_STREQ(clone->mName.c_str(), "Intro");
    // The clone's START branch was replaced by a copy of the source's.
    ASSERT_EQ(clone->mBranches.mSize, 1);
    DialogBranch* branch = clone->GetBranch(0);
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->mpResource, &target);
    DialogItem* item = branch->GetItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item, d.mpItem);
    EXPECT_EQ(item->mUserData, Symbol());
    DialogExchange* exchange = item->GetExchange(0);
    ASSERT_NE(exchange, nullptr);
    EXPECT_EQ(exchange->GetNumLines(), 2);
    EXPECT_EQ(exchange->mElems.mSize, 3);
    EXPECT_EQ(exchange->mElems[2].mType, DialogExchange::kElem_Note);
    EXPECT_EQ(exchange->mElems[2].mID, d.mpExchange->mElems[2].mID);
    // The source is untouched.
    EXPECT_EQ(ElementCount(source), 6u);
    EXPECT_EQ(StoreSize<DialogLine>(target), 2u);
}

TEST(DialogResourceStoreTest, TakingElementsEmptiesTheSource)
{
    DialogResource r;
    SmallDialog d(r);
    d.mpExchange->AddNote();
    DialogExchange* taker = d.mpItem->AddExchange();
    taker->TakeElements(*d.mpExchange);
    EXPECT_EQ(taker->GetNumLines(), 2);
    EXPECT_EQ(taker->mElems.mSize, 3);
    EXPECT_EQ(d.mpExchange->mElems.mSize, 0);
    EXPECT_EQ(d.mpExchange->mNotes.mNotes.size(), 0u);
    EXPECT_EQ(StoreSize<DialogLine>(r), 2u);
}

TEST(DialogResourceStoreTest, ACopiedResourceSharesNoElement)
{
    DialogResource r;
    SmallDialog d(r);
    DialogResource copy(r);
    EXPECT_EQ(ElementCount(copy), 6u);
    DialogDialog* dialog = copy.GetDialog(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog, d.mpDialog);
    EXPECT_EQ(dialog->mpResource, &copy);
    EXPECT_EQ(dialog->GetStartBranch()->GetItem(0)->GetExchange(0)->GetLine(1)->mpResource, &copy);
}

TEST(DialogResourceStoreTest, ParentLinksFollowTheChildLists)
{
    DialogResource r;
    SmallDialog d(r);
    d.mpDialog->mUID = 10;
    d.mpBranch->mUID = 20;
    d.mpItem->mUID = 30;
    d.mpExchange->mUID = 40;
    d.mpDialog->PropagateParentUID();
    EXPECT_EQ(d.mpBranch->mParentUID, 10u);
    EXPECT_EQ(d.mpItem->mParentUID, 20u);
    EXPECT_EQ(d.mpExchange->mParentUID, 30u);
    EXPECT_EQ(d.mpSecondLine->mParentUID, 40u);
    EXPECT_EQ(d.mpItem->FindParent(), static_cast<DialogBase*>(d.mpBranch));
    EXPECT_FALSE(d.mpDialog->HasUIDs());
    d.mpFirstLine->mUID = 1;
    d.mpSecondLine->mUID = 2;
    EXPECT_TRUE(d.mpDialog->HasUIDs());
}

TEST(DialogResourceStoreTest, ObjectsAreCollectedFromTheResourceThenEachStoreInKindOrder)
{
    DialogResource r;
    SmallDialog first(r);
    SmallDialog second(r);
    DialogText* text = r.CreateText();
    struct Case
    {
        MetaClassDescription* wanted;
        std::vector<void*> expected;
    };
    const Case cases[] = {
        {GetMetaClassDescription<DialogResource>(), {&r}},
        // Each element is visited once, without its children.
        {GetMetaClassDescription<DialogLine>(),
         {first.mpFirstLine, first.mpSecondLine, second.mpFirstLine, second.mpSecondLine}},
        {GetMetaClassDescription<DialogText>(), {text}},
        {GetMetaClassDescription<LanguageResourceProxy>(),
         {&first.mpItem->mDispTextProxy, &second.mpItem->mDispTextProxy, &first.mpExchange->mDispTextProxy,
          &second.mpExchange->mDispTextProxy, &first.mpFirstLine->mLangResProxy, &first.mpSecondLine->mLangResProxy,
          &second.mpFirstLine->mLangResProxy, &second.mpSecondLine->mLangResProxy, &text->mLangResProxy}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wanted->mpTypeInfoName);
        MetaOperationCollectObjects visit;
        visit.mpWanted = c.wanted;
        r.CollectObjects(visit);
        EXPECT_EQ(std::vector<void*>(visit.mppObjects, visit.mppObjects + visit.mCount), c.expected);
        visit.Release();
    }
}
