// Editing a legacy dialog resource: pasting with renaming, moving, removal by name or id, the
// language resource ids of its elements and the default property sets.

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "dialog/DialogResource.h"
#include "properties/PropertySet.h"

using namespace DialogTest;

TEST(DialogResourceEditingTest, PastedDialogsTakeTheFirstFreeNumber)
{
    DialogResource source;
    DialogDialog* intro = source.CreateDialog();
    intro->mName = String("Intro");
    DialogResource r;
    r.CreateDialog()->mName = String("INTRO");
    r.CreateDialog()->mName = String("Intro1");
    DialogDialog* pasted = r.PasteDialog(*intro);
    ASSERT_NE(pasted, nullptr);
    EXPECT_STREQ(pasted->mName.c_str(), "Intro2");
    EXPECT_EQ(r.GetDialog(2), pasted);
    DialogDialog* fresh = r.PasteDialog(*source.CreateDialog());
    EXPECT_STREQ(fresh->mName.c_str(), "dialog 1");
}

TEST(DialogResourceEditingTest, PastingItemsAndTextsRenamesWithoutPreferences)
{
    DialogResource source;
    DialogItem* greeting = source.CreateSoloItem();
    greeting->mName = String("Greeting");
    DialogText* caption = source.CreateText();
    caption->mName = String("Caption");
    DialogResource r;
    EXPECT_STREQ(r.PasteSoloItem(*greeting)->mName.c_str(), "Greeting");
    EXPECT_STREQ(r.PasteSoloItem(*greeting)->mName.c_str(), "Greeting1");
    EXPECT_STREQ(r.PasteText(*caption)->mName.c_str(), "Caption");
    EXPECT_STREQ(r.PasteText(*caption)->mName.c_str(), "Caption1");
    EXPECT_EQ(r.mSoloItems.mSize, 2);
    EXPECT_EQ(r.mTexts.mSize, 2);
}

TEST(DialogResourceEditingTest, PastingIntoABranchCountsEveryList)
{
    DialogResource r;
    DialogBranch* branch = r.CreateDialog()->GetStartBranch();
    DialogItem* enter = branch->AddEnterItem();
    enter->mName = String("Hello");
    DialogItem* pasted = branch->PasteItem(enter, DialogBranch::eList_Items);
    ASSERT_NE(pasted, nullptr);
    EXPECT_STREQ(pasted->mName.c_str(), "Hello1");
    EXPECT_EQ(branch->GetItemListKind(pasted), DialogBranch::eList_Items);
    EXPECT_EQ(branch->PasteItem(enter, 3), nullptr);
    EXPECT_EQ(branch->PasteItem(nullptr, DialogBranch::eList_Items), nullptr);
    EXPECT_EQ(branch->mItems.mSize, 1);
    DialogDialog* dialog = r.GetDialog(0);
    EXPECT_STREQ(dialog->PasteBranch(branch)->mName.c_str(), "START1");
    EXPECT_EQ(pasted->PasteExchange(nullptr), nullptr);
}

TEST(DialogResourceEditingTest, MovesStayInsideTheirList)
{
    DialogResource r;
    DialogDialog* first = r.CreateDialog();
    DialogDialog* second = r.CreateDialog();
    first->mUID = 1;
    second->mUID = 2;
    EXPECT_FALSE(r.MoveDialog(first, true));
    EXPECT_FALSE(r.MoveDialog(second, false));
    EXPECT_TRUE(second->Move(true));
    EXPECT_EQ(r.GetDialog(0), second);
    // A text with the same unique id as a dialog: the dialog moves.
    DialogText* text = r.CreateText();
    text->mUID = 2;
    EXPECT_TRUE(r.MoveTopLevelElement(2, false));
    EXPECT_EQ(r.GetDialog(1), second);
    EXPECT_FALSE(r.MoveTopLevelElement(99, true));

    DialogBranch* branch = first->GetStartBranch();
    branch->mUID = 10;
    DialogItem* enter = branch->AddEnterItem();
    DialogItem* choice = branch->AddItem();
    enter->mParentUID = 10;
    choice->mParentUID = 10;
    EXPECT_FALSE(branch->MoveItem(enter, true));
    // The parent answers for its child even when nothing can move.
    EXPECT_TRUE(enter->Move(true));
    EXPECT_TRUE(first->MoveChild(branch->GetID(), true));
    EXPECT_FALSE(first->MoveChild(12345, true));
    EXPECT_EQ(branch->GetEnterItem(0), enter);
    EXPECT_EQ(branch->GetItem(0), choice);
}

TEST(DialogResourceEditingTest, RemovalByNameAndIdRemovesTheWholeElement)
{
    DialogResource r;
    SmallDialog d(r);
    d.mpDialog->mName = String("Intro");
    DialogItem* item = r.CreateSoloItem();
    item->mUID = 77;
    r.CreateText()->mName = String("Caption");
    r.RemoveDialogByName(String("INTRO"));
    EXPECT_EQ(r.mDialogs.mSize, 0);
    EXPECT_EQ(StoreSize<DialogLine>(r), 0u);
    r.RemoveSoloItemByUID(77);
    EXPECT_EQ(r.mSoloItems.mSize, 0);
    r.RemoveTextByName(String("caption"));
    EXPECT_EQ(r.mTexts.mSize, 0);
    EXPECT_EQ(ElementCount(r), 0u);
}

TEST(DialogResourceEditingTest, LanguageIdsAreRemappedAndCountedOverEveryElement)
{
    DialogResource r;
    SmallDialog d(r);
    d.mpFirstLine->mLangResProxy.mLangID = 5;
    d.mpSecondLine->mLangResProxy.mLangID = 5;
    d.mpItem->mDispTextProxy.mLangID = 5;
    r.RemapLangID(5, 9);
    EXPECT_EQ(d.mpFirstLine->mLangResProxy.mLangID, 9);
    EXPECT_EQ(d.mpItem->mDispTextProxy.mLangID, 9);
    d.mpFirstLine->RemapLangID(4, 1);
    EXPECT_EQ(d.mpFirstLine->mLangResProxy.mLangID, 9);
    // Without a language database no proxy resolves, so nothing is collected or counted.
    DArray<int> ids;
    r.CollectLangIDs(ids, false);
    EXPECT_EQ(ids.mSize, 0);
    EXPECT_EQ(r.CountLangIDUses(9), 0);
}

TEST(DialogResourceEditingTest, DefaultPropertySetsAreFoundOnceCreated)
{
    DialogResource r;
    SmallDialog d(r);
    DialogText* text = r.CreateText();
    CreateDefaultDialogElementProps();
    for (DialogBase* element :
         std::initializer_list<DialogBase*>{d.mpDialog, d.mpBranch, d.mpItem, d.mpExchange, d.mpFirstLine})
        EXPECT_NE(element->GetDefaultProps().GetObject(), nullptr);
    EXPECT_EQ(text->GetDefaultProps().GetObject(), nullptr);
    PropertySet* item = d.mpItem->GetDefaultProps().GetObject();
    ASSERT_NE(item, nullptr);
    const bool* visible = item->GetKeyValue<bool>(Symbol("dlg visible"));
    ASSERT_NE(visible, nullptr);
    EXPECT_TRUE(*visible);
    EXPECT_NE(item->GetKeyValue<DCArray<unsigned int>>(Symbol("dlg used exchange IDs")), nullptr);
}
