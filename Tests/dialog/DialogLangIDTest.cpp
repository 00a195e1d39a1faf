// The language resource ids of a legacy dialog resource's elements over a current language
// database: collected, counted and marked.

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "address/ResourceRootLocation.h"
#include "dialog/DialogResource.h"
#include "language/LanguageDatabaseTestSupport.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "support/TestFolderLocation.h"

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

// A folder of the game data for the life of the holder, mapped into the root location; the folder
// lists the files it holds when it is mapped.
struct MappedDialogFolder
{
    explicit MappedDialogFolder(const std::filesystem::path& path)
    {
        mpLocation = ResourceConcreteLocation_Directory::Create(Symbol("<legacy dialog batch>/"),
                                                                String((path.string() + "/").c_str()), false);
        if (Ptr<ResourceLogicalLocation> root = GetRootLocation(); root && mpLocation)
            mbMapped = root->AddChild(Symbol("legacy dialog batch"), 1000, Ptr<ResourceLogicalLocation>(mpLocation));
    }
    ~MappedDialogFolder()
    {
        if (Ptr<ResourceLogicalLocation> root = GetRootLocation(); root && mbMapped)
            root->RemoveChild(Symbol("legacy dialog batch"), Ptr<ResourceLogicalLocation>(mpLocation));
    }
    Ptr<ResourceConcreteLocation> mpLocation;
    bool mbMapped = false;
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

TEST_F(DialogLangIDTest, BatchRunsVisitEveryDialogFileThatLoads)
{
    TempFolder temp("legacy_dialog_batch");
    DialogResource first;
    SmallDialog a(first);
    a.mpFirstLine->mLangResProxy.mLangID = 9;
    a.mpSecondLine->mLangResProxy.mLangID = 9;
    DialogResource second;
    SmallDialog b(second);
    b.mpFirstLine->mLangResProxy.mLangID = 5;
    b.mpItem->mDispTextProxy.mLangID = 9;
    WriteBytesFile(temp.mPath / "batch_first.dlg", WriteObject(first));
    WriteBytesFile(temp.mPath / "batch_second.dlg", WriteObject(second));
    WriteBytesFile(temp.mPath / "batch_broken.dlg", Bytes{1, 2, 3});
    WriteBytesFile(temp.mPath / "batch_other.prop", WriteObject(second));
    MappedDialogFolder folder(temp.mPath);
    ASSERT_TRUE(folder.mbMapped);

    DArray<int> all;
    CollectLangIDsOfAllDialogResources(all, false);
    EXPECT_EQ(Keys(all), (std::vector<int32_t>{9, 5}));
    DArray<int> spoken;
    CollectLangIDsOfAllDialogResources(spoken, true);
    EXPECT_EQ(Keys(spoken), (std::vector<int32_t>{9, 5}));

    DialogLangIDCounts counts;
    CountLangIDsOfAllDialogResources(counts);
    EXPECT_EQ(counts, (DialogLangIDCounts{{9, 3}, {5, 1}}));

    Map<String, DArray<int>> perFile;
    perFile[String("batch_first.dlg")].Push(77); // emptied first
    CollectLangIDsPerDialogResource(perFile, true);
    ASSERT_EQ(perFile.size(), 2u);
    EXPECT_EQ(Keys(perFile[String("batch_first.dlg")]), (std::vector<int32_t>{9}));
    EXPECT_EQ(Keys(perFile[String("batch_second.dlg")]), (std::vector<int32_t>{5}));
}
