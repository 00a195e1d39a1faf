// The cloud-synced directory over a real folder: only the names the location records in a state
// other than delete are listed and found, it is read-only, it finds its location only once the
// manager knows it, and a detached directory answers nothing.

#include "CloudTestSupport.h"
#include "address/ResourceLocationInfo.h"
#include "containers/Set.h"
#include "network/cloud/CloudSyncRecords.h"
#include "network/cloud/ResourceDirectory_CloudSync.h"
#include "streams/DataStream.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

CloudLocation* gKnownLocation = nullptr;
int gResolves = 0;

CloudLocation* ResolveKnown(const String& name)
{
    ++gResolves;
    return gKnownLocation != nullptr && gKnownLocation->mName == name ? gKnownLocation : nullptr;
}

class ResourceDirectoryCloudSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteCloudTestFile(mFolder.mPath / "kept.txt", "hello world\n");
        WriteCloudTestFile(mFolder.mPath / "doomed.txt", "to delete");
        WriteCloudTestFile(mFolder.mPath / "stray.txt", "not recorded");
        WriteCloudTestFile(mFolder.mPath / "_resCloud.lua", "error('never run')");
        Record("kept.txt", eCloudFileAction_NoAction);
        Record("doomed.txt", eCloudFileAction_Delete);
        Record("missing.txt", eCloudFileAction_Download);
        Record("_resCloud.lua", eCloudFileAction_NoAction);
        mUnderlying = ResourceDirectory::Create(String((mFolder.mPath.string() + "/").c_str()), false);
        ASSERT_TRUE(mUnderlying);
        mDirectory = ResourceDirectory_CloudSync::Make(mUnderlying, String("L"));
        ASSERT_TRUE(mDirectory);
        gKnownLocation = &mLocation;
        gResolves = 0;
        ResourceDirectory_CloudSync::SetLocationResolver(&ResolveKnown);
    }
    void TearDown() override
    {
        ResourceDirectory_CloudSync::SetLocationResolver(nullptr);
        gKnownLocation = nullptr;
    }
    void Record(const char* name, uint32_t state)
    {
        CloudFileInfo& file = mLocation.mFiles[String(name)];
        file.mFileName = name;
        file.mState = state;
    }
    std::set<std::string> Names(const char* pattern = nullptr)
    {
        ResourceFileNameSet names;
        const String text(pattern);
        EXPECT_TRUE(mDirectory->GetResourceNames(names, pattern != nullptr ? &text : nullptr));
        std::set<std::string> out;
        for (const String& name : names)
            out.insert(name.c_str());
        return out;
    }

    TempFolder mFolder{"cloud_directory"};
    CloudLocation mLocation{String("L")};
    Ptr<ResourceDirectory> mUnderlying;
    Ptr<ResourceDirectory_CloudSync> mDirectory;
};

TEST_F(ResourceDirectoryCloudSyncTest, ListsAndFindsOnlyRecordedFilesNotMarkedForDeletion)
{
    EXPECT_EQ(Names(), (std::set<std::string>{"_resCloud.lua", "kept.txt", "missing.txt"}));
    EXPECT_EQ(Names("*.txt"), (std::set<std::string>{"kept.txt", "missing.txt"}));
    struct Case
    {
        const char* name;
        bool found;
    };
    const Case cases[] = {{"kept.txt", true},   {"KEPT.TXT", true},     {"doomed.txt", false},
                          {"stray.txt", false}, {"missing.txt", false}, {"nothing", false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(mDirectory->Exists(Symbol(c.name)), c.found) << c.name;
        EXPECT_EQ(mDirectory->GetAccess(Symbol(c.name)), c.found ? 1 : 0) << c.name;
        EXPECT_EQ(mDirectory->GetPath(Symbol(c.name)).empty(), !c.found) << c.name;
        ResourceLocationInfo info;
        EXPECT_EQ(mDirectory->GetInfo(Symbol(c.name), info), c.found) << c.name;
    }
}

TEST_F(ResourceDirectoryCloudSyncTest, IsReadOnlyAndNeverRunsItsScripts)
{
    EXPECT_EQ(mDirectory->GetOrigin(), ResourceDirectory::Origin::CloudSynced);
    EXPECT_EQ(std::string(mDirectory->mPath.c_str()), mFolder.mPath.string() + "/L.mft/");
    Ptr<DataStream> read =
        mDirectory->Open(Symbol("kept.txt"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetSize(), 12u);
    EXPECT_FALSE(mDirectory->Open(Symbol("kept.txt"), ResourceOpenMode::Write, ResourceDisposition::OpenExisting));
    EXPECT_FALSE(mDirectory->Open(Symbol("kept.txt"), ResourceOpenMode::ReadWrite, ResourceDisposition::OpenExisting));
    EXPECT_FALSE(mDirectory->Open(Symbol("doomed.txt"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting));
    EXPECT_FALSE(mDirectory->CreateResource(String("new.txt"), ResourceOpenMode::ReadWrite));
    EXPECT_FALSE(mDirectory->Delete(Symbol("kept.txt")));
    EXPECT_FALSE(mDirectory->Rename(Symbol("kept.txt"), String("other.txt")));
    EXPECT_FALSE(mDirectory->SetAccess(Symbol("kept.txt"), 3));
    EXPECT_TRUE(std::filesystem::exists(mFolder.mPath / "kept.txt"));
    ResourceFileNameSet folders;
    EXPECT_TRUE(mDirectory->ListSubdirectories(folders, nullptr));
    EXPECT_TRUE(folders.empty());
}

TEST_F(ResourceDirectoryCloudSyncTest, FindsItsLocationOnlyOnceTheManagerKnowsIt)
{
    gKnownLocation = nullptr;
    ResourceFileNameSet names;
    EXPECT_FALSE(mDirectory->GetResourceNames(names, nullptr));
    EXPECT_FALSE(mDirectory->Exists(Symbol("kept.txt")));
    EXPECT_EQ(gResolves, 2);
    gKnownLocation = &mLocation;
    EXPECT_TRUE(mDirectory->Exists(Symbol("kept.txt")));
    EXPECT_TRUE(mDirectory->Exists(Symbol("kept.txt")));
    EXPECT_EQ(gResolves, 3); // kept once found

    // Forgotten, it asks again; a changed record is seen at once.
    mDirectory->ForgetLocation();
    mLocation.mFiles[String("kept.txt")].mState = eCloudFileAction_Delete;
    EXPECT_FALSE(mDirectory->Exists(Symbol("kept.txt")));
    EXPECT_EQ(gResolves, 4);
}

TEST_F(ResourceDirectoryCloudSyncTest, DetachedDirectoryAnswersNothing)
{
    mDirectory->Detach();
    ResourceFileNameSet names;
    EXPECT_FALSE(mDirectory->GetResourceNames(names, nullptr));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(mDirectory->Exists(Symbol("kept.txt")));
    EXPECT_FALSE(mDirectory->Open(Symbol("kept.txt"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting));
    EXPECT_TRUE(mDirectory->GetPath(Symbol("kept.txt")).empty());
}

} // namespace
