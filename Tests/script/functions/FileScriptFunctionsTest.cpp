// The files category: the parts of a file name, the one wildcard search, existence tests, and the
// changes (delete, copy, access) that reach only folders under the user and temporary roots.

#include "../ScriptTestSupport.h"

#include "address/ResourceRootLocation.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/framer/ResourcePathPolicy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
class FileScriptFunctionsTest : public ScriptStateTest
{
protected:
    FileScriptFunctionsTest() : mWritableFolder("file_user") {}

    void SetUp() override
    {
        ScriptStateTest::SetUp();
        ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::User, String(mWritableFolder.mPath.string().c_str()));
        mpWritable = ResourceConcreteLocation_Directory::Create(Symbol("<file user>/"),
                                                                String(mWritableFolder.mPath.string().c_str()), false);
        ASSERT_TRUE(mpWritable);
        GetRootLocation()->AddChild(Symbol("file user"), 100001, Ptr<ResourceLogicalLocation>(mpWritable.Get()));
    }
    void TearDown() override
    {
        Run("FileFindNext('end the search')");
        ResourcePathPolicy::ClearRoots();
        ScriptStateTest::TearDown();
        if (ObjCacheMgr* cache = ObjCacheMgr::Get())
            cache->FlushCache();
        GetRootLocation()->RemoveChild(Symbol("file user"), Ptr<ResourceLogicalLocation>(mpWritable.Get()));
        delete mpWritable.Detach();
    }

    void WriteWritable(const char* name, const std::string& bytes)
    {
        std::ofstream(mWritableFolder.mPath / name, std::ios::binary) << bytes;
        static_cast<ResourceConcreteLocation_Directory*>(mpWritable.Get())->GetDirectory()->Refresh();
    }
    bool WritableHas(const char* name) const { return std::filesystem::exists(mWritableFolder.mPath / name); }
    std::string FolderText() const { return mFolder.mPath.string() + "/"; }
    std::string WritableText() const { return mWritableFolder.mPath.string() + "/"; }

    TempFolder mWritableFolder;
    Ptr<ResourceConcreteLocation> mpWritable;
};

TEST_F(FileScriptFunctionsTest, FileNamePartsFollowTheTextsSeparatorsAndLastDot)
{
    const struct
    {
        const char* chunk;
        const char* result;
    } cases[] = {
        {"return FileGetFileName('data/scenes!inner/a.scene')", "inner/a.scene"},
        // A backslash wins over a later slash.
        {"return FileGetFileName('a\\\\b/c.txt')", "b/c.txt"},
        {"return FileGetExtension('a.b.lua')", "lua"},
        {"return FileGetExtension('noext')", ""},
        {"return FileSetExtension('name', '.txt')", "name.txt"},
        {"return FileSetExtension('name', 'txt')", "name.txt"},
        {"return FileSetExtension('a.b.c', 'd')", "a.b.d"},
        // The only dot stands in a folder part: everything after it goes.
        {"return FileSetExtension('dir.v2/file', 'x')", "dir.x"},
        {"return FileSetExtention('a.old', 'new')", "a.new"},
        {"return FileStripExtension('a.b.lua')", "a.b"},
        {"return FileStripExtention('plain')", "plain"},
        {"return FileGetHomeDirectory()", ""},
        {"return FileIsLastErrorCorruptSaveFile()", "false"},
        {"return select('#', FileSetCWD('/'))", "0"},
        {"return select('#', FileClearLastErrorCorruptSaveFile())", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
}

TEST_F(FileScriptFunctionsTest, OneSearchHandsOutMatchingNamesInOrderUntilItEnds)
{
    WriteWritable("b.txt", "b");
    WriteWritable("a.txt", "a");
    WriteWritable("c.dat", "c");
    const std::string first = "return FileFindFirst('*.txt', '" + WritableText() + "')";
    EXPECT_EQ(Run(first.c_str()), "a.txt");
    EXPECT_EQ(Run("return FileFindNext('*.txt')"), "b.txt");
    EXPECT_EQ(Run("return FileFindNext('*.txt')"), "nil");
    EXPECT_EQ(Run("return FileFindNext('*.txt')"), "nil");
    // Another pattern ends the search.
    EXPECT_EQ(Run(first.c_str()), "a.txt");
    EXPECT_EQ(Run("return FileFindNext('*.dat')"), "nil");
    EXPECT_EQ(Run("return FileFindNext('*.txt')"), "nil");
    const std::string none = "return FileFindFirst('*.none', '" + WritableText() + "')";
    EXPECT_EQ(Run(none.c_str()), "nil");
    // Only folders the engine holds as locations are searched.
    EXPECT_EQ(Run("return FileFindFirst('*', '/etc/')"), "nil");
    EXPECT_EQ(Run("return FileFindFirst('*', '')"), "nil");
}

TEST_F(FileScriptFunctionsTest, ExistenceTestsLookAtNamesAndOnlyInsideTheRoots)
{
    WriteFile("here.txt", "x");
    EXPECT_EQ(Run("return FileExists('any/folder/here.txt')"), "true");
    EXPECT_EQ(Run("return FileExists('missing.txt')"), "false");
    const std::string global = "return FileExistsGlobal('" + FolderText() + "*.txt')";
    // Not inside a root yet.
    EXPECT_EQ(Run(global.c_str()), "false");
    ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::GameData, String(mFolder.mPath.string().c_str()));
    EXPECT_EQ(Run(global.c_str()), "true");
    const std::string exact = "return FileExistsGlobal('" + FolderText() + "HERE.txt')";
    EXPECT_EQ(Run(exact.c_str()), "true");
    const std::string missing = "return FileExistsGlobal('" + FolderText() + "*.none')";
    EXPECT_EQ(Run(missing.c_str()), "false");
    const std::string up = "return FileExistsGlobal('" + FolderText() + "../*')";
    EXPECT_EQ(Run(up.c_str()), "false");
    EXPECT_EQ(Run("return FileExistsGlobal('/etc/passwd')"), "false");
    EXPECT_EQ(Run("return FileExistsGlobal('relative.txt')"), "false");
}

TEST_F(FileScriptFunctionsTest, DeleteAndCopyChangeOnlyWritableFolders)
{
    WriteWritable("save.txt", "saved");
    WriteFile("game.txt", "game data");
    Run("FileCopy('save.txt', 'copy.txt')");
    ASSERT_TRUE(WritableHas("copy.txt"));
    std::ifstream copy(mWritableFolder.mPath / "copy.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "saved");
    // The destination is a bare name beside the source.
    Run("FileCopy('save.txt', '../escaped.txt')");
    EXPECT_FALSE(std::filesystem::exists(mWritableFolder.mPath.parent_path() / "escaped.txt"));
    Run("FileCopy('game.txt', 'game copy.txt')");
    EXPECT_FALSE(std::filesystem::exists(mFolder.mPath / "game copy.txt"));

    Run("FileDelete('save.txt')");
    EXPECT_FALSE(WritableHas("save.txt"));
    Run("FileDelete('game.txt')");
    EXPECT_TRUE(std::filesystem::exists(mFolder.mPath / "game.txt"));
    Run("FileDelete('never.txt')");
}

TEST_F(FileScriptFunctionsTest, AccessChangesReachWritableFiles)
{
    WriteWritable("locked.txt", "x");
    const auto ownerWrite = [this] {
        return (std::filesystem::status(mWritableFolder.mPath / "locked.txt").permissions() &
                std::filesystem::perms::owner_write) != std::filesystem::perms::none;
    };
    Run("FileMakeReadOnly('locked.txt')");
    EXPECT_FALSE(ownerWrite());
    Run("FileMakeWriteable('locked.txt')");
    EXPECT_TRUE(ownerWrite());
}
} // namespace
