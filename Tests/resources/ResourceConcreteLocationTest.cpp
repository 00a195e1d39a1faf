// Concrete locations: children before own contents, the two lists and their finders, creating a
// resource, and copying every resource of another location.

#include <gtest/gtest.h>

#include <memory>

#include "LocationTestSupport.h"
#include "address/ResourceLocationInfo.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "streams/DataStream.h"

namespace fs = std::filesystem;

namespace
{
TEST(ResourceConcreteLocation, ChildrenWinOverOwnContentsButFileNamesAreOwnOnly)
{
    HeldNamesLocation parent("<concrete parent>");
    HeldNamesLocation child("<concrete child>");
    parent.Hold("both.scene").Hold("own.scene");
    child.Hold("both.scene").Hold("child.scene");
    ASSERT_TRUE(parent.AddChild(Symbol("s"), 0, &child));

    EXPECT_EQ(parent.LocateResource(Symbol("both.scene")).Get(), &child);
    EXPECT_EQ(parent.LocateResource(Symbol("own.scene")).Get(), &parent);
    EXPECT_EQ(parent.LocateResource(Symbol("none.scene")).Get(), nullptr);

    HeldNamesLocation preset("<preset>");
    ResourceLocationMap locations;
    locations[Symbol("own.scene")] = &preset; // an existing entry is never replaced
    EXPECT_TRUE(parent.GetResourceLocations(locations, nullptr));
    EXPECT_EQ(locations[Symbol("both.scene")].Get(), &child);
    EXPECT_EQ(locations[Symbol("child.scene")].Get(), &child);
    EXPECT_EQ(locations[Symbol("own.scene")].Get(), &preset);

    ResourceAddressMap addresses;
    EXPECT_TRUE(parent.GetResourceAddresses(addresses, nullptr));
    EXPECT_EQ(addresses[Symbol("both.scene")], child.mAddress.CreateChild(Symbol("both.scene")));
    EXPECT_EQ(addresses[Symbol("own.scene")], parent.mAddress.CreateChild(Symbol("own.scene")));
}

TEST(ResourceConcreteLocation, FindersWalkTheListsNewestFirst)
{
    HeldNamesLocation hidden("<list zero>", 0);
    HeldNamesLocation older("<same name>");
    HeldNamesLocation newer("<same name>");
    EXPECT_EQ(hidden.GetListIndex(), 0);
    EXPECT_EQ(ResourceLocationFind(Symbol("<list zero>")).Get(), &hidden);
    EXPECT_EQ(ResourceConcreteLocationFindByAddress(hidden.mAddress).Get(), nullptr);
    EXPECT_EQ(ResourceLocationFind(Symbol("<same name>")).Get(), &newer);
    EXPECT_EQ(ResourceConcreteLocationFindByAddress(newer.mAddress).Get(), &newer);
    ResourceNameSet names;
    ResourceConcreteLocation::GetAllNames(names);
    EXPECT_EQ(names.count(Symbol("<list zero>")), 1u);
    EXPECT_EQ(names.count(Symbol("<same name>")), 1u);
}

TEST(ResourceConcreteLocation, ReferenceCountsAreSeparateAndNeverDelete)
{
    HeldNamesLocation location("<counted>");
    {
        Ptr<ResourceConcreteLocation> concrete = &location;
        Ptr<ResourceLogicalLocation> logical = &location;
        EXPECT_EQ(location.GetRefCount(), 1);
        EXPECT_EQ(location.GetLogicalRefCount(), 1);
    }
    EXPECT_EQ(location.GetRefCount(), 0);
    EXPECT_EQ(location.GetLogicalRefCount(), 0);
    EXPECT_EQ(ResourceLocationFind(Symbol("<counted>")).Get(), &location);
}

class CopyResourcesTest : public ::testing::Test
{
protected:
    Ptr<ResourceConcreteLocation> Folder(const char* name, const TempFolder& folder)
    {
        return ResourceConcreteLocation_Directory::Create(Symbol(name), String(folder.mPath.c_str()), false);
    }
    void TearDown() override
    {
        delete mpSource.Detach();
        delete mpDest.Detach();
    }

    TempFolder mSourceFolder{"copy_source"};
    TempFolder mDestFolder{"copy_dest"};
    Ptr<ResourceConcreteLocation> mpSource;
    Ptr<ResourceConcreteLocation> mpDest;
};

TEST_F(CopyResourcesTest, CopiesEverySourceFileAndDeletesTheOthersOnRequest)
{
    WriteTextFile(mSourceFolder.mPath / "A.scene", "alpha");
    WriteTextFile(mSourceFolder.mPath / "b.chore", "");
    WriteTextFile(mDestFolder.mPath / "a.SCENE", "old");
    WriteTextFile(mDestFolder.mPath / "stale.scene", "stale");
    mpSource = Folder("<copy source>", mSourceFolder);
    mpDest = Folder("<copy dest>", mDestFolder);

    EXPECT_EQ(mpDest->CopyResourcesFrom(mpSource, true), 2u);
    // The destination's file of that name keeps its stored case.
    EXPECT_EQ(ReadTextFile(mDestFolder.mPath / "a.SCENE"), "alpha");
    EXPECT_STREQ(mpDest->GetFileName(Symbol("A.scene")).c_str(), "a.SCENE");
    EXPECT_TRUE(fs::exists(mDestFolder.mPath / "b.chore"));
    EXPECT_FALSE(fs::exists(mDestFolder.mPath / "stale.scene"));
    EXPECT_FALSE(mpDest->HasResource(Symbol("stale.scene")));
}

TEST_F(CopyResourcesTest, EmptySourceWithDeleteOthersEmptiesTheDestination)
{
    WriteTextFile(mDestFolder.mPath / "one.scene", "1");
    WriteTextFile(mDestFolder.mPath / "two.scene", "2");
    mpSource = Folder("<empty source>", mSourceFolder);
    mpDest = Folder("<full dest>", mDestFolder);
    EXPECT_EQ(mpDest->CopyResourcesFrom(mpSource, true), 0u);
    EXPECT_TRUE(fs::is_empty(mDestFolder.mPath));
}

TEST_F(CopyResourcesTest, AFailedCopyDeletesNothing)
{
    WriteTextFile(mSourceFolder.mPath / "good.scene", "good");
    WriteTextFile(mSourceFolder.mPath / "gone.scene", "gone");
    WriteTextFile(mDestFolder.mPath / "keep.scene", "keep");
    mpSource = Folder("<failing source>", mSourceFolder);
    mpDest = Folder("<keeping dest>", mDestFolder);
    fs::remove(mSourceFolder.mPath / "gone.scene"); // listed, but it cannot be opened any more

    EXPECT_EQ(mpDest->CopyResourcesFrom(mpSource, true), 1u);
    EXPECT_EQ(ReadTextFile(mDestFolder.mPath / "good.scene"), "good");
    EXPECT_EQ(ReadTextFile(mDestFolder.mPath / "keep.scene"), "keep");
}
} // namespace
