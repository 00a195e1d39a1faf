// The containers of the legacy dialog elements: uncounted element pointers, the plain id lists and
// how their descriptions store them.

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "dialog/DialogElementContainers.h"
#include "dialog/DialogResource.h"

using namespace DialogTest;

TEST(DialogContainersTest, ClearingAStoreCopyLeavesTheElementsAlive)
{
    DialogResource r;
    SmallDialog d(r);
    {
        DialogResource::Store<DialogDialog> copy(r.mResDialogs);
        ASSERT_EQ(copy.size(), 1u);
        EXPECT_EQ(copy.begin()->second.Get(), d.mpDialog);
        copy.clear();
    }
    EXPECT_EQ(r.GetDialog(0), d.mpDialog);
    EXPECT_STREQ(d.mpDialog->mName.c_str(), "dialog 1");
}

TEST(DialogContainersTest, PointerContainersStoreNoElement)
{
    DialogResource r;
    r.CreateText();
    r.CreateText();
    DCArray<Ptr<DialogText>> texts;
    texts.Push(Ptr<DialogText>(r.GetText(0)));
    int32_t result = 0;
    Bytes written = DefaultSection(WriteObject(texts, &result));
    EXPECT_EQ(result, 2);
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(ReadU32(written, 0), 1u);

    SmallDialog d(r);
    result = 0;
    written = DefaultSection(WriteObject(r.mResLines, &result));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(written.size(), 12u);
    EXPECT_EQ(ReadU32(written, 0), 2u);
    EXPECT_EQ(ReadU32(written, 4), 1u);
    EXPECT_EQ(ReadU32(written, 8), 2u);
}

TEST(DialogContainersTest, IdListsGrowByTheirCapacityAndReadsAppend)
{
    DArray<int> list;
    for (int32_t i = 0; i < 8; ++i)
        list.Push(i);
    EXPECT_EQ(list.mCapacity, 8);
    list.Push(8);
    EXPECT_EQ(list.mCapacity, 16);

    DArray<int> stored;
    for (int32_t key : {7, 8})
        stored.Push(key);
    const Bytes bytes = WriteObject(stored);
    DArray<int> held;
    for (int32_t key : {1, 2, 3})
        held.Push(key);
    ASSERT_EQ(ReadObject(bytes, held), eMetaOp_Succeed);
    EXPECT_EQ(Keys(held), (std::vector<int32_t>{1, 2, 3, 7, 8}));
}

TEST(DialogContainersTest, RemovingPastTheEndOfAStoreChangesNothing)
{
    DialogResource r;
    for (int i = 0; i < 5; ++i)
        r.CreateText();
    ContainerInterface& store = r.mResTexts;
    store.RemoveElement(5);
    store.RemoveElement(-1);
    EXPECT_EQ(store.GetSize(), 5);
    EXPECT_TRUE(store.IsKeyed());
}

TEST(DialogContainersTest, CollectingWalksIntoChildrenOnlyWhenAsked)
{
    DialogResource r;
    SmallDialog d(r);
    for (bool recurse : {false, true})
    {
        MetaOperationCollectObjects visit;
        visit.mpWanted = GetMetaClassDescription<LanguageResourceProxy>();
        visit.mFlags = recurse ? 0x1u : 0u;
        PerformMetaOperation(d.mpDialog, GetMetaClassDescription<DialogDialog>(), nullptr, eMetaOpId_CollectObjects,
                             &CollectObjectsOfType, &visit);
        // The item's and the exchange's display texts and the two lines.
        EXPECT_EQ(visit.mCount, recurse ? 4 : 0);
        visit.Release();
    }
}
