#include "app/Platform_PC.h"
#include "app/platform/FolderTreeMount.h"
#include "app/platform/PlatformSettings.h"
#include "resources/framer/ResourceFramer.h"
#include "support/ConsoleCapture.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

// A chain root/d1/d2/... of the given depth, with a second folder beside d1 and a link to the root
// inside the deepest folder.
void MakeTree(const std::filesystem::path& root, int depth)
{
    std::filesystem::path folder = root;
    for (int level = 1; level <= depth; ++level)
    {
        folder /= "d" + std::to_string(level);
        std::filesystem::create_directories(folder);
    }
    std::filesystem::create_directories(root / "side");
    std::filesystem::create_directory_symlink(root, folder / "loop");
}

size_t WaitingFolders()
{
    ResourceFramer* framer = GetResourceDirectories();
    return framer != nullptr ? framer->GetWaitingDirectoryCount() : 0;
}

TEST(FolderTreeMount, MountsTheTreeWithoutFollowingLinks)
{
    ASSERT_NE(GetResourceDirectories(), nullptr);
    TempFolder folder("mount_tree");
    MakeTree(folder.mPath, 3);
    const size_t before = WaitingFolders();
    const FolderTreeMountResult result = MountFolderTree(String((folder.mPath.string() + "/").c_str()), 8, 100);
    EXPECT_EQ(result.mounted, 5); // root, d1, d2, d3, side; never the loop
    EXPECT_FALSE(result.depthCut);
    EXPECT_FALSE(result.countCut);
    EXPECT_EQ(WaitingFolders(), before + 5);
}

TEST(FolderTreeMount, StopsAtTheLimitsAndSaysSo)
{
    const struct
    {
        int32_t maxDepth;
        int32_t maxFolders;
        int32_t mounted;
        bool depthCut;
        bool countCut;
    } cases[] = {
        {8, 100, 6, false, false}, {2, 100, 4, true, false}, {0, 100, 1, true, false},
        {8, 3, 3, false, true},    {8, 6, 6, false, false},  {8, 0, 0, false, false},
    };
    for (const auto& c : cases)
    {
        TempFolder folder("mount_limits");
        MakeTree(folder.mPath, 4);
        ConsoleCapture capture;
        const FolderTreeMountResult result =
            MountFolderTree(String((folder.mPath.string() + "/").c_str()), c.maxDepth, c.maxFolders);
        EXPECT_EQ(result.mounted, c.mounted) << c.maxDepth << " " << c.maxFolders;
        EXPECT_EQ(result.depthCut, c.depthCut) << c.maxDepth << " " << c.maxFolders;
        EXPECT_EQ(result.countCut, c.countCut) << c.maxDepth << " " << c.maxFolders;
        EXPECT_EQ(capture.TextsOf("Platform").size(), c.depthCut || c.countCut ? 1u : 0u);
    }
}

TEST(FolderTreeMount, MissingRootMountsNothing)
{
    const FolderTreeMountResult result = MountFolderTree(String("/no/such/folder/"), 8, 100);
    EXPECT_EQ(result.mounted, 0);
}

TEST(FolderTreeMount, ThePlatformMountsTheConfiguredWorkingFolder)
{
    TempFolder folder("mount_working");
    MakeTree(folder.mPath, 2);
    PlatformSettings saved = Platform::GetSettings();
    Platform::GetSettings().workingFolder = String(folder.mPath.string().c_str());
    Platform::GetSettings().mountMaxDepth = 1;
    const size_t before = WaitingFolders();
    Platform_PC platform;
    platform.MountWorkingDirectory();
    EXPECT_EQ(WaitingFolders(), before + 3); // root, d1, side
    Platform::GetSettings() = saved;
}

} // namespace
