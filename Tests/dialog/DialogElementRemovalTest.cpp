// Taking children out of the lists of dialogs, branches and items: the last one, a given one in
// any list, and the finds of each branch list.

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "dialog/DialogResource.h"

using namespace DialogTest;

namespace
{
// The small dialog's START branch with one enter item and one exit item besides its choice.
class DialogElementRemovalTest : public ::testing::Test
{
protected:
    DialogResource r;
    SmallDialog d{r};
    DialogBranch* branch = d.mpBranch;
    DialogItem* enter = branch->AddEnterItem();
    DialogItem* exit = branch->AddExitItem();
};
} // namespace

TEST_F(DialogElementRemovalTest, EachBranchListIsFoundAndEmptiedOnItsOwn)
{
    EXPECT_EQ(branch->FindEnterItem(String("ENTER 1")), enter);
    EXPECT_EQ(branch->FindExitItem(String("exit 1")), exit);
    EXPECT_EQ(branch->FindItem(String("Enter 1")), nullptr);
    EXPECT_EQ(branch->FindEnterItem(String("Exit 1")), nullptr);
    EXPECT_FALSE(branch->RemoveEnterItem(exit));
    EXPECT_FALSE(branch->RemoveExitItem(enter));

    struct Case
    {
        const char* list;
        bool (DialogBranch::*removeLast)();
        DialogBranch::ItemList kind;
        size_t elementsGone; // the item with its exchanges and lines
    };
    const Case cases[] = {
        {"items", &DialogBranch::RemoveLastItem, DialogBranch::eList_Items, 4},
        {"enter items", &DialogBranch::RemoveLastEnterItem, DialogBranch::eList_Enter, 1},
        {"exit items", &DialogBranch::RemoveLastExitItem, DialogBranch::eList_Exit, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list);
        const int32_t key = branch->List(c.kind)[0];
        const size_t before = ElementCount(r);
        EXPECT_TRUE((branch->*c.removeLast)());
        EXPECT_EQ(branch->List(c.kind).mSize, 0);
        EXPECT_EQ(r.GetRes<DialogItem>(key), nullptr);
        EXPECT_EQ(ElementCount(r), before - c.elementsGone);
        EXPECT_FALSE((branch->*c.removeLast)());
    }
}

TEST_F(DialogElementRemovalTest, AnyItemIsTakenFromWhicheverListHoldsIt)
{
    DialogItem* first = branch->AddItem();
    const int32_t last = branch->AddItem()->GetID();
    for (DialogItem* item : {exit, enter, first})
    {
        const int32_t key = item->GetID();
        EXPECT_TRUE(branch->RemoveAnyItem(item));
        EXPECT_FALSE(branch->ContainsItemID(key));
        EXPECT_EQ(r.GetRes<DialogItem>(key), nullptr);
    }
    EXPECT_EQ(Keys(branch->mItems), (std::vector<int32_t>{d.mpItem->GetID(), last}));
    DialogResource elsewhere;
    EXPECT_FALSE(branch->RemoveAnyItem(elsewhere.CreateSoloItem()));
    EXPECT_FALSE(branch->RemoveAnyItem(nullptr));
}

TEST_F(DialogElementRemovalTest, TheLastBranchOrExchangeGoesWithItsChildren)
{
    DialogExchange* later = d.mpItem->AddExchange();
    const int32_t laterKey = later->GetID();
    EXPECT_TRUE(d.mpItem->RemoveLastExchange());
    EXPECT_EQ(r.GetRes<DialogExchange>(laterKey), nullptr);
    EXPECT_EQ(Keys(d.mpItem->mExchanges), (std::vector<int32_t>{d.mpExchange->GetID()}));
    EXPECT_TRUE(d.mpItem->RemoveLastExchange());
    EXPECT_EQ(StoreSize<DialogLine>(r), 0u);
    EXPECT_FALSE(d.mpItem->RemoveLastExchange());

    const int32_t startKey = d.mpBranch->GetID();
    const int32_t addedKey = d.mpDialog->AddBranch()->GetID();
    EXPECT_TRUE(d.mpDialog->RemoveLastBranch());
    EXPECT_EQ(r.GetRes<DialogBranch>(addedKey), nullptr);
    EXPECT_NE(d.mpDialog->GetStartBranch(), nullptr);
    EXPECT_TRUE(d.mpDialog->RemoveLastBranch());
    EXPECT_EQ(r.GetRes<DialogBranch>(startKey), nullptr);
    EXPECT_EQ(StoreSize<DialogItem>(r), 0u);
    EXPECT_FALSE(d.mpDialog->RemoveLastBranch());
}

TEST_F(DialogElementRemovalTest, TheExchangeHandsOutItsChoreHandleInPlace)
{
    Handle<Chore>* handle = d.mpExchange->GetChoreHandle();
    EXPECT_EQ(handle, &d.mpExchange->mhChore);
    *handle = Handle<Chore>::HandleFromName(Symbol("legacy_in_place.chore"));
    EXPECT_TRUE(d.mpExchange->mhChore == *handle);
    EXPECT_FALSE(d.mpExchange->mhChore.IsEmpty());
}
