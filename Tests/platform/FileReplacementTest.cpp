// Files written whole or not at all: the new bytes wait beside the file until they replace it, a
// replacement given up leaves the old bytes, and nothing is left behind either way.

#include "os/FileReplacement.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/file.h>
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

TEST_F(FileReplacementTest, ASweepTakesOnlyLeftoversThatNoWriterCanOwn)
{
    std::ofstream(PathOf("save.bin")) << "old";
    // A writer under way (of this process or another): its temporary file is locked.
    os::FileReplacement underWay;
    ASSERT_TRUE(os::BeginFileReplacement(PathOf("save.bin").c_str(), underWay));
    ASSERT_EQ(write(underWay.file, "under way", 9), 9);
    // A writer killed before this process started: its file is old and locked by nobody.
    const std::string killed = PathOf(".save.bin.kild01");
    std::ofstream(killed) << "killed";
    // One made since this process started and not locked yet, as a writer elsewhere has it for a
    // moment between making and locking it.
    const std::string fresh = PathOf(".save.bin.frsh01");
    std::ofstream(fresh) << "fresh";
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(underWay.temporary, anHourAgo);
    std::filesystem::last_write_time(killed, anHourAgo);
    // Names of other files beside the target are never taken.
    std::ofstream(PathOf(".other.bin.kild01")) << "other";
    std::filesystem::last_write_time(PathOf(".other.bin.kild01"), anHourAgo);

    os::RemoveAbandonedFileReplacements(PathOf("save.bin").c_str());
    EXPECT_FALSE(std::filesystem::exists(killed));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_TRUE(std::filesystem::exists(PathOf(".other.bin.kild01")));
    ASSERT_TRUE(std::filesystem::exists(underWay.temporary));
    ASSERT_TRUE(os::CommitFileReplacement(underWay));
    EXPECT_EQ(Contents("save.bin"), "under way");
}

TEST_F(FileReplacementTest, InterleavedReplacementsOfOneFileAllSucceed)
{
    // Each replacement begins while the one before is still open and sweeps the leftovers first,
    // as a save does: none takes the other's temporary file.
    os::FileReplacement earlier;
    ASSERT_TRUE(os::BeginFileReplacement(PathOf("prefs.prop").c_str(), earlier));
    ASSERT_EQ(write(earlier.file, "0", 1), 1);
    for (int round = 1; round <= 10; ++round)
    {
        os::RemoveAbandonedFileReplacements(PathOf("prefs.prop").c_str());
        os::FileReplacement later;
        ASSERT_TRUE(os::BeginFileReplacement(PathOf("prefs.prop").c_str(), later)) << round;
        const std::string text = std::to_string(round);
        ASSERT_EQ(write(later.file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ASSERT_TRUE(os::CommitFileReplacement(earlier)) << round;
        EXPECT_EQ(Contents("prefs.prop"), std::to_string(round - 1));
        earlier = later;
    }
    ASSERT_TRUE(os::CommitFileReplacement(earlier));
    EXPECT_EQ(Contents("prefs.prop"), "10");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileReplacementTest, AFolderIsListedOnceAndItsLockedLeftoversTriedAgain)
{
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    const std::string leftA = PathOf(".a.bin.kild01");
    const std::string leftB = PathOf(".b.bin.kild02");
    for (const std::string& path : {leftA, leftB})
    {
        std::ofstream(path) << "left";
        std::filesystem::last_write_time(path, anHourAgo);
    }
    // A writer of an earlier process still running holds b's temporary file.
    const int holder = open(leftB.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);

    os::RemoveAbandonedFileReplacements(PathOf("a.bin").c_str());
    EXPECT_FALSE(std::filesystem::exists(leftA));
    os::RemoveAbandonedFileReplacements(PathOf("b.bin").c_str());
    EXPECT_TRUE(std::filesystem::exists(leftB));
    // The writer is gone: its file is taken by the next try, from the same listing.
    close(holder);
    os::RemoveAbandonedFileReplacements(PathOf("b.bin").c_str());
    EXPECT_FALSE(std::filesystem::exists(leftB));

    // A file named like a temporary one that appears after the listing was made since this process
    // started; aged by hand, it is taken only by a process that lists the folder anew.
    const std::string late = PathOf(".a.bin.late01");
    std::ofstream(late) << "late";
    std::filesystem::last_write_time(late, anHourAgo);
    ASSERT_TRUE(os::ReplaceFileContents(PathOf("a.bin").c_str(), "new", 3));
    os::RemoveAbandonedFileReplacements(PathOf("a.bin").c_str());
    EXPECT_TRUE(std::filesystem::exists(late));
    os::ForgetListedReplacementFolders();
    os::RemoveAbandonedFileReplacements(PathOf("a.bin").c_str());
    EXPECT_FALSE(std::filesystem::exists(late));
    EXPECT_EQ(Contents("a.bin"), "new");
}

TEST_F(FileReplacementTest, BytesEqualToTheFileLeaveItUntouched)
{
    struct Case
    {
        const char* before;
        std::string written;
        bool replaced;
    };
    const Case cases[] = {
        {"same bytes", "same bytes", false},
        {"same bytes", "same bytez", true},     // as long, one byte apart
        {"same bytes", "same bytes and", true}, // longer
        {"", "", false},
        {"", "x", true},
        // Past the first compared block.
        {nullptr, std::string(10000, 'a') + "b", false},
        {nullptr, std::string(10000, 'a') + "c", true},
    };
    for (const Case& c : cases)
    {
        const std::string before = c.before != nullptr ? std::string(c.before) : std::string(10000, 'a') + "b";
        std::ofstream(PathOf("prefs.prop"), std::ios::binary) << before;
        const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        std::filesystem::last_write_time(PathOf("prefs.prop"), anHourAgo);
        struct stat old = {};
        ASSERT_EQ(stat(PathOf("prefs.prop").c_str(), &old), 0);

        ASSERT_TRUE(os::ReplaceFileContents(PathOf("prefs.prop").c_str(), c.written.data(), c.written.size()))
            << c.written;
        struct stat now = {};
        ASSERT_EQ(stat(PathOf("prefs.prop").c_str(), &now), 0);
        EXPECT_EQ(Contents("prefs.prop"), c.written);
        EXPECT_EQ(now.st_ino != old.st_ino, c.replaced) << c.written;
        EXPECT_EQ(std::filesystem::last_write_time(PathOf("prefs.prop")) != anHourAgo, c.replaced) << c.written;
        EXPECT_EQ(Entries(), 1u) << c.written;
    }
}
