// The stored form of a legacy dialog resource and what loading and saving change.

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "dialog/DialogResource.h"
#include "scene/logic/Rules.h"

using namespace DialogTest;

namespace
{
// Part A of an otherwise empty resource with one text key: 7 counters, 3 lists (the text list
// holding one key), project, path, task.
constexpr size_t kOneTextCountsOffset = 28 + 8 + 8 + 12 + 4 + 8 + 4;

void RoundTrip(DialogResource& r, DialogResource& loaded)
{
    int32_t written = 0;
    const Bytes bytes = WriteObject(r, &written);
    ASSERT_EQ(written, eMetaOp_Succeed);
    ASSERT_EQ(ReadObject(bytes, loaded), eMetaOp_Succeed);
}
} // namespace

TEST(DialogResourceStoredFormTest, AnEmptyResourceIsA92ByteBody)
{
    DialogResource r;
    const Bytes body = DefaultSection(WriteObject(r));
    ByteWriter expected;
    for (int i = 0; i < 7; ++i)
        expected.U32(1);
    for (int i = 0; i < 3; ++i)
        expected.U32(8).U32(0);
    expected.U32(0xFFFFFFFFu).U32(8).U32(0).U32(0);
    for (int i = 0; i < 6; ++i)
        expected.U32(0);
    EXPECT_EQ(body, expected.mBytes);
    EXPECT_EQ(body.size(), 92u);

    DialogResource loaded;
    loaded.miNextTextID = 9;
    loaded.mProjectID = 3;
    ASSERT_EQ(ReadObject(WriteObject(r), loaded), eMetaOp_Succeed);
    EXPECT_EQ(loaded.miNextTextID, 1);
    EXPECT_EQ(loaded.mProjectID, -1);
    EXPECT_EQ(loaded.mTaskID, 0u);
    EXPECT_EQ(ElementCount(loaded), 0u);
}

TEST(DialogResourceStoredFormTest, CountersAndListsAreStoredAsTheyAre)
{
    DialogResource r;
    SmallDialog d(r);
    DialogDialog* second = r.CreateDialog();
    r.miNextLineID = 7;
    r.mResourcePath = String("dialogs/intro");
    // Listed in the other order than their keys.
    r.mDialogs[0] = second->GetID();
    r.mDialogs[1] = d.mpDialog->GetID();
    DialogResource loaded;
    RoundTrip(r, loaded);
    EXPECT_EQ(loaded.miNextLineID, 7);
    EXPECT_STREQ(loaded.mResourcePath.c_str(), "dialogs/intro");
    EXPECT_EQ(Keys(loaded.mDialogs), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(ElementCount(loaded), ElementCount(r));
    DialogExchange* exchange = loaded.GetDialog(1)->GetStartBranch()->GetItem(0)->GetExchange(0);
    ASSERT_NE(exchange, nullptr);
    EXPECT_EQ(exchange->GetNumLines(), 2);
    EXPECT_EQ(exchange->mpResource, &loaded);
}

TEST(DialogResourceStoredFormTest, KeysAreWrittenInAscendingOrder)
{
    DialogResource r;
    r.miNextTextID = 3;
    for (const char* name : {"third", "first", "second"})
    {
        DialogText* text = nullptr;
        const int32_t key = r.CreateRes<DialogText>(&text, String(name));
        r.mTexts.Push(key);
        r.miNextTextID = key == 3 ? 1 : key;
    }
    const Bytes stream = WriteObject(r);
    const Bytes body = DefaultSection(stream);
    // Part A (three keys in the text list), the six counts, then the text keys.
    const size_t keys = 28 + 8 + 8 + 20 + 4 + 8 + 4 + 24;
    ASSERT_GT(body.size(), keys + 12);
    EXPECT_EQ(ReadU32(body, keys), 1u);
    EXPECT_EQ(ReadU32(body, keys + 4), 2u);
    EXPECT_EQ(ReadU32(body, keys + 8), 3u);
    DialogResource loaded;
    ASSERT_EQ(ReadObject(stream, loaded), eMetaOp_Succeed);
    EXPECT_EQ(Keys(loaded.mTexts), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_STREQ(loaded.GetText(0)->mName.c_str(), "third");
}

TEST(DialogResourceStoredFormTest, BadCountsFailTheLoadWithEmptyStores)
{
    DialogResource r;
    r.CreateText()->mName = String("caption");
    const Bytes good = WriteObject(r);
    for (int32_t count : {-1, 1000000, 2147483647})
    {
        Bytes bad = good;
        PatchI32(bad, kOneTextCountsOffset + 20, count);
        DialogResource loaded;
        EXPECT_NE(ReadObject(bad, loaded), eMetaOp_Succeed) << count;
        EXPECT_EQ(ElementCount(loaded), 0u) << count;
    }
}

TEST(DialogResourceStoredFormTest, ALaterBodyUnderAUsedKeyReplacesTheEarlier)
{
    DialogResource r;
    r.CreateText()->mName = String("first");
    r.CreateText()->mName = String("second");
    Bytes stream = WriteObject(r);
    // The text list now holds two keys: part A is 4 bytes longer; the keys follow the counts.
    const size_t keys = kOneTextCountsOffset + 4 + 24;
    PatchI32(stream, keys + 4, 1);
    DialogResource loaded;
    ASSERT_EQ(ReadObject(stream, loaded), eMetaOp_Succeed);
    ASSERT_EQ(StoreSize<DialogText>(loaded), 1u);
    EXPECT_STREQ(loaded.GetRes<DialogText>(1)->mName.c_str(), "second");
    // Key 2 stays listed without an element; the finds pass it over.
    EXPECT_EQ(Keys(loaded.mTexts), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(loaded.GetText(1), nullptr);
}

TEST(DialogResourceStoredFormTest, LoadingRemovesWhatNothingReferences)
{
    DialogResource r;
    SmallDialog kept(r);
    SmallDialog dropped(r);
    const int32_t droppedItem = dropped.mpItem->GetID();
    r.mSoloItems.Push(droppedItem); // also a solo item: the cascade does not spare it
    DialogItem* solo = r.CreateSoloItem();
    r.CreateText();
    r.mTexts.mSize = 0; // the text is listed nowhere
    EraseDialogKey(r.mDialogs, dropped.mpDialog->GetID());
    // A line named only as a note goes too.
    DialogLine* noteOnly = nullptr;
    const int32_t noteOnlyKey = r.CreateRes<DialogLine>(&noteOnly);
    kept.mpExchange->mElems.Push(DialogExchange::ExchangeElem{noteOnlyKey, DialogExchange::kElem_Note});

    DialogResource loaded;
    RoundTrip(r, loaded);
    EXPECT_EQ(ElementCount(loaded), 6u + 1u);
    EXPECT_EQ(loaded.GetRes<DialogLine>(noteOnlyKey), nullptr);
    EXPECT_EQ(Keys(loaded.mSoloItems), (std::vector<int32_t>{solo->GetID()}));
    EXPECT_EQ(StoreSize<DialogText>(loaded), 0u);
}

TEST(DialogResourceStoredFormTest, OlderSingleEnterAndExitItemsMoveIntoTheirLists)
{
    struct Case
    {
        std::vector<int32_t> enterItems;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {{{}, {7}}, {{7}, {7}}, {{3}, {3, 7}}};
    for (const Case& c : cases)
    {
        DialogBranch branch;
        branch.mUID = 5;
        branch.mEnterItemID = 7;
        for (int32_t key : c.enterItems)
            branch.mEnterItems.Push(key);
        const Bytes bytes = WriteObject(branch);
        DialogBranch loaded;
        int32_t flags = 0;
        ReadStreamWith(bytes, [&](MetaStream& stream) {
            const int32_t result = MetaSerializeObject(&stream, &loaded, GetMetaClassDescription<DialogBranch>());
            flags = static_cast<int32_t>(stream.GetStreamFlags());
            return result;
        });
        EXPECT_EQ(Keys(loaded.mEnterItems), c.expected);
        EXPECT_EQ(loaded.mEnterItemID, 0);
        EXPECT_EQ(flags & 1, 1);
    }
}

TEST(DialogResourceStoredFormTest, AnElementWithoutUniqueIdMarksTheStream)
{
    for (uint32_t uid : {0u, 0xFFFFFFFFu, 12u})
    {
        DialogText text;
        text.mUID = uid;
        DialogText loaded;
        uint32_t flags = 0;
        ReadStreamWith(WriteObject(text), [&](MetaStream& stream) {
            const int32_t result = MetaSerializeObject(&stream, &loaded, GetMetaClassDescription<DialogText>());
            flags = stream.GetStreamFlags();
            return result;
        });
        EXPECT_EQ(flags & 1u, uid == 12u ? 0u : 1u) << uid;
        EXPECT_EQ(loaded.mUID, uid);
    }
}

TEST(DialogResourceStoredFormTest, ABranchInTwoDialogsTakesTheLaterDialogsId)
{
    DialogResource r;
    DialogDialog* a = r.CreateDialog();
    DialogDialog* b = r.CreateDialog();
    a->mUID = 100;
    b->mUID = 200;
    b->mBranches.Push(a->mBranches[0]);
    DialogResource loaded;
    RoundTrip(r, loaded);
    const DialogBranch* shared = loaded.GetRes<DialogBranch>(a->mBranches[0]);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->mParentUID, 200u);
}

TEST(DialogResourceStoredFormTest, LinesLoseTheirRulesOnSaveOthersKeepThem)
{
    DialogResource r;
    r.mResourceName = String("");
    SmallDialog d(r);
    d.mpFirstLine->GetRule()->mConditions.FindItem(String("cond"), true);
    d.mpItem->GetRule()->mConditions.FindItem(String("cond"), true);
    d.mpBranch->GetRule(); // empty: never stored
    DialogResource loaded;
    RoundTrip(r, loaded);
    EXPECT_FALSE(d.mpFirstLine->mFlags.Test(DialogBase::kFlag_HasRule));
    EXPECT_EQ(d.mpFirstLine->mpRule, nullptr);
    const DialogItem* item = loaded.GetRes<DialogItem>(d.mpItem->GetID());
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->mpRule, nullptr);
    EXPECT_FALSE(item->mpRule->IsEmpty());
    // Named while the resource had no name yet.
    EXPECT_EQ(item->mpRule->mName.c_str()[0], ':');
    EXPECT_FALSE(loaded.GetRes<DialogLine>(d.mpFirstLine->GetID())->mFlags.Test(DialogBase::kFlag_HasRule));
    EXPECT_FALSE(loaded.GetRes<DialogBranch>(d.mpBranch->GetID())->mFlags.Test(DialogBase::kFlag_HasRule));
}

TEST(DialogResourceStoredFormTest, TheResourceIsDescribedAsDlg)
{
    MetaClassDescription* d = GetMetaClassDescription<DialogResource>();
    EXPECT_STREQ(d->mpExt, "dlg");
    EXPECT_EQ(FindMetaClassDescriptionByExtension("dlg"), d);
    EXPECT_NE(FindMetaClassDescription(Symbol("Handle<DialogResource>")), nullptr);
    String name("intro.dlg");
    DialogResource r;
    EXPECT_EQ(PerformMetaOperation(&r, d, nullptr, eMetaOpId_SetObjectName, nullptr, &name), eMetaOp_Succeed);
    EXPECT_STREQ(r.mResourceName.c_str(), "intro.dlg");
}
