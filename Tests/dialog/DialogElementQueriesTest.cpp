// What legacy dialog elements ask beyond their own fields: random gaps, background chores, the
// dependent branch test, language database texts, and the tools' preference file.

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "core/math/RandomGenerator.h"
#include "dialog/DialogItemInstance.h"
#include "dialog/DialogResource.h"
#include "language/LanguageDatabaseTestSupport.h"
#include "properties/PropertyFileIO.h"
#include "support/TestFolderLocation.h"

using namespace DialogTest;

TEST(DialogElementQueriesTest, RandomRangeScalesTheNextDrawInSinglePrecision)
{
    RandomGenerator generator(1, 2, 3, 4);
    RandomGenerator copy = generator;
    for (int i = 0; i < 1000; ++i)
    {
        const float drawn = RandomRange(0.25f, 0.35f, &generator);
        const float expected = 0.25f + static_cast<float>(copy.Next()) * 0x1p-32f * (0.35f - 0.25f);
        ASSERT_EQ(drawn, expected);
        ASSERT_GE(drawn, 0.25f);
        ASSERT_LE(drawn, 0.35f);
    }
}

TEST(DialogElementQueriesTest, DependentBranchesNeedAVisibleOrdinaryChoice)
{
    DialogResource r;
    DialogDialog* first = r.CreateDialog();
    DialogDialog* second = r.CreateDialog();
    DialogBranch* shopA = first->AddBranch();
    shopA->mName = String("Shop");
    DialogBranch* shopB = second->AddBranch();
    shopB->mName = String("SHOP");
    DialogItem* waiting = r.CreateSoloItem();
    EXPECT_TRUE(waiting->IsDependentVisBranchSatisfied());
    waiting->mDependentVisBranch = String("shop");
    // The branch with the lower key decides: it offers nothing yet.
    shopB->AddItem();
    EXPECT_FALSE(waiting->IsDependentVisBranchSatisfied());
    DialogItem* fallback = shopA->AddItem();
    fallback->mbFallbackModeOn = true;
    EXPECT_FALSE(waiting->IsDependentVisBranchSatisfied());
    shopA->AddEnterItem();
    EXPECT_FALSE(waiting->IsDependentVisBranchSatisfied());
    shopA->AddItem();
    EXPECT_TRUE(waiting->IsDependentVisBranchSatisfied());
    waiting->mDependentVisBranch = String("Nowhere");
    EXPECT_FALSE(waiting->IsDependentVisBranchSatisfied());
}

TEST(DialogElementQueriesTest, BackgroundChoresAreInheritedOneLevelOnly)
{
    DialogResource r;
    SmallDialog d(r);
    d.mpDialog->mUID = 1;
    d.mpBranch->mUID = 2;
    d.mpDialog->PropagateParentUID();
    EXPECT_TRUE(d.mpItem->GetBackgroundChore(true).IsEmpty());
    EXPECT_TRUE(d.mpBranch->GetBackgroundChore(false).IsEmpty());
}

TEST(DialogElementQueriesTest, TheToolsPreferenceFileHoldsItsSixKeys)
{
    TempFolder folder("tool_dialog");
    Ptr<ResourceConcreteLocation> location = new TestFolderLocation(folder.mPath, "<DialogTools>");
    ASSERT_TRUE(WriteToolDialogProps(location));
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(location, String("tool_dialog.prop"), read));
    const DialogItem::EnumPlaybackMode* mode =
        read.GetKeyValue<DialogItem::EnumPlaybackMode>(Symbol("Default Item Playback Mode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->mVal, 0);
    for (const char* key : {"Default Branch Background Chore Persist Across Jumps", "Dialog - Postfix Solo Items",
                            "Dialog - Postfix Text Items", "Cut/Paste Between Editors Warning On"})
    {
        const bool* value = read.GetKeyValue<bool>(Symbol(key));
        ASSERT_NE(value, nullptr) << key;
        EXPECT_TRUE(*value) << key;
    }
    const bool* suppress = read.GetKeyValue<bool>(Symbol("Suppress post-localization edit warning"));
    ASSERT_NE(suppress, nullptr);
    EXPECT_FALSE(*suppress);
    EXPECT_STREQ(ReplaceFirst(String("a-b-c"), String("-"), String("+")).c_str(), "a+b-c");
    EXPECT_STREQ(ReplaceFirst(String("abc"), String("x"), String("+")).c_str(), "abc");
}

namespace
{
class DialogLanguageTextTest : public OlderLanguageDatabaseFixture
{
};
} // namespace

TEST_F(DialogLanguageTextTest, TextsOfTheCurrentDatabase)
{
    EXPECT_EQ(DialogBase::SetLanguageResourceText(5, String("x")), -1);
    EXPECT_STREQ(DialogBase::GetLanguageResourceText(5).c_str(), "");
    MakeCachedDatabase("english.langdb", {5});
    SetLanguageDatabase(String("english.langdb"));
    EXPECT_STREQ(DialogBase::GetLanguageResourceText(5).c_str(), "line 5");
    EXPECT_EQ(DialogBase::SetLanguageResourceText(5, String("Hello")), 5);
    EXPECT_STREQ(DialogBase::GetLanguageResourceText(5).c_str(), "Hello");
    EXPECT_EQ(DialogBase::SetLanguageResourceText(5, String()), -1);
    EXPECT_EQ(DialogBase::SetLanguageResourceText(6, String("y")), 0);
    EXPECT_STREQ(DialogBase::GetLanguageResourceText(6).c_str(), "");
}

// An ordinary choice hidden by its runtime state (as a die-off playback mode leaves it) no longer
// satisfies a branch that depends on it.
TEST(DialogElementQueriesTest, ADependentBranchFollowsItsChoicesRuntimeVisibility)
{
    DialogResource r;
    DialogBranch* shop = r.CreateDialog()->AddBranch();
    shop->mName = String("Shop");
    DialogItem* choice = shop->AddItem();
    DialogItem* waiting = r.CreateSoloItem();
    waiting->mDependentVisBranch = String("shop");
    const auto setChoiceVisible = [choice](bool visible) {
        DialogItemInstance instance(Ptr<DialogItem>(choice), String(), -1, 0);
        instance.SetVisible(visible);
    };
    for (const bool visible : {false, true, false})
    {
        setChoiceVisible(visible);
        EXPECT_EQ(choice->IsVisible(), visible);
        EXPECT_EQ(waiting->IsDependentVisBranchSatisfied(), visible);
    }
    setChoiceVisible(true);
}
