// Scripts write only through folders under the user and temporary roots; every other location, and
// any path that climbs out with "..", is refused.

#include <gtest/gtest.h>

#include "LocationTestSupport.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/framer/ResourcePathPolicy.h"

namespace
{
class ResourcePathPolicyTest : public ::testing::Test
{
protected:
    void TearDown() override { ResourcePathPolicy::ClearRoots(); }
};

TEST_F(ResourcePathPolicyTest, FolderPathsUnderARootAreWritable)
{
    struct Case
    {
        const char* folder;
        bool writable;
    };
    const Case cases[] = {
        {"/home/u/.local/share/game", true},
        {"/home/u/.local/share/game/", true},
        {"/home/u/.local/share/game/saves/slot1/", true},
        {"\\home\\u\\.local\\share\\game\\saves", true},
        {"/tmp/game-temp/x", true},
        {"/home/u/.local/share/gamefoo/", false},
        {"/home/u/.local/share/", false},
        {"/home/u/.local/share/game/../other/", false},
        {"/home/u/.local/share/game/..", false},
        {"/data/game/", false},
        {"", false},
    };
    ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::User, String("/home/u/.local/share/game"));
    ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::Temp, String("/tmp/game-temp/"));
    // Refused roots leave the ones set before in place.
    ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::User, String("/data/../etc/"));
    ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::Temp, String(""));
    for (const Case& c : cases)
        EXPECT_EQ(ResourcePathPolicy::IsWritableFolder(String(c.folder)), c.writable) << c.folder;
    EXPECT_FALSE(ResourcePathPolicy::IsWritableFolder(String("/etc/")));
    ResourcePathPolicy::ClearRoots();
    EXPECT_FALSE(ResourcePathPolicy::IsWritableFolder(String("/tmp/game-temp/x")));
}

TEST_F(ResourcePathPolicyTest, OnlyFolderLocationsUnderARootAreWritable)
{
    TempFolder user("guard_user");
    TempFolder data("guard_data");
    std::filesystem::create_directories(user.mPath / "saves");
    Ptr<ResourceConcreteLocation> userSaves = ResourceConcreteLocation_Directory::Create(
        Symbol("<guard user saves>/"), String((user.mPath / "saves").string().c_str()), false);
    Ptr<ResourceConcreteLocation> gameData =
        ResourceConcreteLocation_Directory::Create(Symbol("<guard data>/"), String(data.mPath.string().c_str()), false);
    Ptr<ResourceConcreteLocation> notAFolder = new HeldNamesLocation("<guard held>");
    ASSERT_TRUE(userSaves);
    ASSERT_TRUE(gameData);

    EXPECT_FALSE(IsWritableResourceLocation(userSaves));
    ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::User, String(user.mPath.string().c_str()));
    EXPECT_TRUE(IsWritableResourceLocation(userSaves));
    EXPECT_FALSE(IsWritableResourceLocation(gameData));
    EXPECT_FALSE(IsWritableResourceLocation(notAFolder));

    for (Ptr<ResourceConcreteLocation>* location : {&userSaves, &gameData, &notAFolder})
        delete location->Detach();
}
} // namespace
