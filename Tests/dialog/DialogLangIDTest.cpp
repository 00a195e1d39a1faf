// The language resource ids of a legacy dialog resource's elements over a current language
// database: collected, counted and marked.

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "dialog/DialogResource.h"
#include "language/LanguageDatabaseTestSupport.h"

using namespace DialogTest;

namespace
{
class DialogLangIDTest : public OlderLanguageDatabaseFixture
{
protected:
    void SetUp() override
    {
        OlderLanguageDatabaseFixture::SetUp();
        mpDatabase = MakeCachedDatabase("english.langdb", {5, 9});
        SetLanguageDatabase(String("english.langdb"));
    }
    LanguageDatabase* mpDatabase = nullptr;
};
} // namespace

TEST_F(DialogLangIDTest, UsesAreCountedOverEveryElement)
{
    ASSERT_EQ(GetCurrentLanguageDatabase().GetObject(), mpDatabase);
    DialogResource r;
    SmallDialog d(r);
    d.mpFirstLine->mLangResProxy.mLangID = 9;
    d.mpSecondLine->mLangResProxy.mLangID = 9;
    d.mpItem->mDispTextProxy.mLangID = 9;
    d.mpExchange->mDispTextProxy.mLangID = 5;
    DialogText* text = r.CreateText();
    text->mLangResProxy.mLangID = 77; // no such line
    EXPECT_EQ(r.CountLangIDUses(9), 3);
    EXPECT_EQ(r.CountLangIDUses(77), 0);

    DArray<int> ids;
    r.CollectLangIDs(ids, false);
    EXPECT_EQ(Keys(ids), (std::vector<int32_t>{9, 5}));
    DArray<int> spoken;
    r.CollectLangIDs(spoken, true);
    EXPECT_EQ(Keys(spoken), (std::vector<int32_t>{9}));
    // Recursion from the dialog reaches the same ids, duplicates kept.
    DArray<int> walked;
    d.mpDialog->CollectLangIDs(walked, false, true);
    EXPECT_EQ(Keys(walked), (std::vector<int32_t>{9, 5, 9, 9}));

    EXPECT_TRUE(r.MarkLanguageResources());
    EXPECT_EQ(mpDatabase->GetLanguageResource(9)->mFlags.mFlags, 1u);
    EXPECT_EQ(mpDatabase->GetLanguageResource(5)->mFlags.mFlags, 1u);
}

TEST_F(DialogLangIDTest, MarkingNeedsADatabase)
{
    ClearLanguageDatabase();
    DialogResource r;
    EXPECT_FALSE(r.MarkLanguageResources());
}
