// Scripts write only through folders under the registered writable roots (the user and temporary
// roots); every other location, and any path that climbs out with "..", is refused.

#include <gtest/gtest.h>

#include "LocationTestSupport.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceWriteGuard.h"

namespace
{
class ResourceWriteGuardTest : public ::testing::Test
{
protected:
    void TearDown() override { ClearScriptWritableRoots(); }
};

TEST_F(ResourceWriteGuardTest, FolderPathsUnderARootAreWritable)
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
    AddScriptWritableRoot(String("/home/u/.local/share/game"));
    AddScriptWritableRoot(String("/tmp/game-temp/"));
    AddScriptWritableRoot(String("/data/../etc/"));
    AddScriptWritableRoot(String(""));
    for (const Case& c : cases)
        EXPECT_EQ(ResourceFolderIsWritableByScripts(String(c.folder)), c.writable) << c.folder;
    EXPECT_FALSE(ResourceFolderIsWritableByScripts(String("/etc/")));
    ClearScriptWritableRoots();
    EXPECT_FALSE(ResourceFolderIsWritableByScripts(String("/tmp/game-temp/x")));
}

TEST_F(ResourceWriteGuardTest, OnlyFolderLocationsUnderARootAreWritable)
{
    TempFolder user("guard_user");
    TempFolder data("guard_data");
    std::filesystem::create_directories(user.mPath / "saves");
    Ptr<ResourceConcreteLocation> userSaves = ResourceConcreteLocation_Directory::Create(
        Symbol("<guard user saves>/"), String((user.mPath / "saves").string().c_str()), false);
    Ptr<ResourceConcreteLocation> gameData =
        ResourceConcreteLocation_Directory::Create(Symbol("<guard data>/"), String(data.mPath.string().c_str()), false);
    HeldNamesLocation notAFolder("<guard held>");
    ASSERT_TRUE(userSaves);
    ASSERT_TRUE(gameData);

    EXPECT_FALSE(ResourceLocationIsWritableByScripts(*userSaves));
    AddScriptWritableRoot(String(user.mPath.string().c_str()));
    EXPECT_TRUE(ResourceLocationIsWritableByScripts(*userSaves));
    EXPECT_FALSE(ResourceLocationIsWritableByScripts(*gameData));
    EXPECT_FALSE(ResourceLocationIsWritableByScripts(notAFolder));

    delete userSaves.Detach();
    delete gameData.Detach();
}
} // namespace
