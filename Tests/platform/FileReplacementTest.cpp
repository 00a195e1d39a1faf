// Files written whole or not at all: the new bytes wait beside the file until they replace it, a
// replacement given up leaves the old bytes, and nothing is left behind either way.

#include "os/FileReplacement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

struct FileReplacementTest : ::testing::Test
{
    void SetUp() override
    {
        mFolder = std::filesystem::temp_directory_path() /
                  ("engine_replacement_" + std::to_string(getpid()) + "_" + std::to_string(sSequence++));
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    std::string PathOf(const char* name) const { return (mFolder / name).string(); }
    std::string Contents(const char* name) const
    {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t Entries() const
    {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(mFolder))
            ++count;
        return count;
    }
    unsigned Mode(const char* name) const
    {
        struct stat info = {};
        return stat(PathOf(name).c_str(), &info) == 0 ? info.st_mode & 0777 : 0u;
    }

    static inline int sSequence = 0;
    std::filesystem::path mFolder;
};

} // namespace

TEST_F(FileReplacementTest, TheNewBytesWaitBesideTheFileUntilCommitted)
{
    std::ofstream(PathOf("prefs.prop")) << "old";
    chmod(PathOf("prefs.prop").c_str(), 0640);
    os::FileReplacement replacement;
    ASSERT_TRUE(os::BeginFileReplacement(PathOf("prefs.prop").c_str(), replacement));
    ASSERT_EQ(write(replacement.file, "new bytes", 9), 9);
    EXPECT_EQ(Contents("prefs.prop"), "old");
    EXPECT_EQ(std::filesystem::path(replacement.temporary).parent_path(), mFolder);
    EXPECT_EQ(Entries(), 2u);
    ASSERT_TRUE(os::CommitFileReplacement(replacement));
    EXPECT_EQ(Contents("prefs.prop"), "new bytes");
    EXPECT_EQ(Mode("prefs.prop"), 0640u);
    EXPECT_EQ(Entries(), 1u);
    EXPECT_EQ(replacement.file, -1);
}

TEST_F(FileReplacementTest, AnAbandonedReplacementLeavesTheOldBytes)
{
    std::ofstream(PathOf("save.bin")) << "old";
    os::FileReplacement replacement;
    ASSERT_TRUE(os::BeginFileReplacement(PathOf("save.bin").c_str(), replacement));
    ASSERT_EQ(write(replacement.file, "partial", 7), 7);
    os::AbandonFileReplacement(replacement);
    EXPECT_EQ(Contents("save.bin"), "old");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileReplacementTest, WholeBuffersMakeOrReplaceFilesWithTheirModes)
{
    const mode_t mask = umask(022);
    struct Case
    {
        const char* name;
        const char* before; // null: no file
        unsigned newFileMode;
        unsigned expectedMode;
    };
    const Case cases[] = {
        {"new.txt", nullptr, 0644, 0644},
        {"private.txt", nullptr, 0600, 0600},
        {"umask.txt", nullptr, 0666, 0644},
        {"existing.txt", "old", 0600, 0644},
    };
    for (const Case& c : cases)
    {
        if (c.before != nullptr)
        {
            std::ofstream(PathOf(c.name)) << c.before;
            chmod(PathOf(c.name).c_str(), 0644);
        }
        ASSERT_TRUE(os::ReplaceFileContents(PathOf(c.name).c_str(), "bytes", 5, c.newFileMode)) << c.name;
        EXPECT_EQ(Contents(c.name), "bytes") << c.name;
        EXPECT_EQ(Mode(c.name), c.expectedMode) << c.name;
    }
    umask(mask);
    EXPECT_EQ(Entries(), 4u);
    // A folder that does not exist: nothing is made.
    EXPECT_FALSE(os::ReplaceFileContents(PathOf("missing/file.txt").c_str(), "x", 1));
    EXPECT_FALSE(std::filesystem::exists(PathOf("missing")));
    os::FileReplacement replacement;
    EXPECT_FALSE(os::BeginFileReplacement("", replacement));
    EXPECT_FALSE(os::CommitFileReplacement(replacement));
}
