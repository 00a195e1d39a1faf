// Saving the user's preferences: a snapshot written by a job, the pending list emptied by the
// completions (or by the shutdown wait), and the executable that never writes preferences.

#include "PrefsTestSupport.h"

#include "app/GameEngine.h"
#include "app/prefs/AsyncSavePrefs.h"
#include "core/jobs/CallbackQueues.h"
#include "support/WorkerServices.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace
{
class PrefsSaveThreaded : public PrefsTest
{
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        mpWorkers = std::make_unique<WorkerServices>();
        mUser = MakeFolder("<User>/", "user");
        ASSERT_TRUE(GetRootLocation()->AddChild(Symbol("User"), 10000, mUser.Get()));
        PropertySet empty;
        WriteFile(mUser, "prefs.prop", empty);
        mPreviousExecutable = GetExecutablePath() != nullptr ? GetExecutablePath() : "";
        SetExecutablePath("/games/adventure/game");
    }
    void TearDown() override
    {
        WaitForAsyncSavePrefs();
        SetExecutablePath(mPreviousExecutable.c_str());
        GetRootLocation()->RemoveChild(Symbol("User"), mUser.Get());
        mUser = nullptr;
        PrefsTest::TearDown();
        mpWorkers.reset();
    }

    PropertySet Stored()
    {
        PropertySet stored;
        EXPECT_TRUE(ReadPrefsFile(mUser, String("prefs.prop"), stored));
        return stored;
    }

    std::unique_ptr<WorkerServices> mpWorkers;
    Ptr<ResourceConcreteLocation> mUser;
    std::string mPreviousExecutable;
};
} // namespace

TEST_F(PrefsSaveThreaded, TheSnapshotTakenAtTheCallIsWhatLands)
{
    mPrefs.SetKeyValue(Symbol("Volume Music"), 0.5f);
    mPrefs.SetKeyValue(Symbol("Player"), String("Sam"));
    ASSERT_TRUE(AsyncSavePrefs(String("prefs.prop"), mHandle));
    EXPECT_EQ(GetAsyncSavePrefsCount(), 1);
    // Changed after the call: not part of this save.
    mPrefs.SetKeyValue(Symbol("Volume Music"), 0.9f);
    WaitForAsyncSavePrefs();
    EXPECT_EQ(GetAsyncSavePrefsCount(), 0);
    PropertySet stored = Stored();
    EXPECT_EQ(*Value<float>(stored, "Volume Music"), 0.5f);
    EXPECT_EQ(*Value<String>(stored, "Player"), String("Sam"));
}

TEST_F(PrefsSaveThreaded, SavesOfOneFileLandInOrderAndEmptyThePendingList)
{
    for (int i = 0; i < 5; ++i)
    {
        mPrefs.SetKeyValue(Symbol("Count"), i);
        ASSERT_TRUE(AsyncSavePrefs(String("prefs.prop"), mHandle));
    }
    // Each save lets the one before it finish first: one is in flight, and the last one lands.
    EXPECT_EQ(GetAsyncSavePrefsCount(), 1);
    // A job's completion may only be queued after the job ends; draining until then is the frame.
    for (int round = 0; round < 10000 && GetAsyncSavePrefsCount() > 0; ++round)
        GetCallbackQueues()->Drain(0);
    WaitForAsyncSavePrefs();
    EXPECT_EQ(GetAsyncSavePrefsCount(), 0);
    PropertySet stored = Stored();
    EXPECT_EQ(*Value<int32_t>(stored, "Count"), 4);
}

TEST_F(PrefsSaveThreaded, NothingIsSavedWithoutAPlaceOrAPreferencesSet)
{
    EXPECT_FALSE(AsyncSavePrefs(String("elsewhere.prop"), mHandle));
    EXPECT_FALSE(AsyncSavePrefs(String("prefs.prop"), Handle<PropertySet>()));
    EXPECT_EQ(GetAsyncSavePrefsCount(), 0);
}

TEST_F(PrefsSaveThreaded, AnAutorunExecutableNeverWritesPreferences)
{
    const struct
    {
        const char* path;
        bool saves;
    } cases[] = {
        {"/games/adventure/game", true},    {"autorun.exe", false},          {"C:\\game\\autorun.exe", false},
        {"/media/disc/autorun.exe", false}, {"disc.iso!autorun.exe", false}, {"/media/Autorun.exe", true},
        {"/media/autorun.exe.bak", true},   {"autorun.exe/game", true},      {"", true},
    };
    for (const auto& c : cases)
    {
        SetExecutablePath(c.path);
        EXPECT_EQ(SavePrefs(), c.saves) << c.path;
        WaitForAsyncSavePrefs();
    }
}

// Preferences saved as they already stand on disk store nothing new: the file keeps its inode and
// its time. A changed value is written, and is what a later read finds.
TEST_F(PrefsSaveThreaded, AnUnchangedSaveLeavesTheFileAndAChangedOneIsWritten)
{
    const std::filesystem::path file = mFolder.mPath / "user" / "prefs.prop";
    struct FileState
    {
        ino_t inode;
        std::filesystem::file_time_type time;
    };
    const auto stateOfFile = [&] {
        struct stat info = {};
        EXPECT_EQ(stat(file.c_str(), &info), 0);
        return FileState{info.st_ino, std::filesystem::last_write_time(file)};
    };
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    mPrefs.SetKeyValue(Symbol("Volume Music"), 0.5f);
    const struct
    {
        float volume; // the value saved
        bool written;
    } cases[] = {{0.5f, true}, {0.5f, false}, {0.5f, false}, {0.25f, true}, {0.25f, false}};
    for (const auto& c : cases)
    {
        std::filesystem::last_write_time(file, anHourAgo);
        const FileState before = stateOfFile();
        mPrefs.SetKeyValue(Symbol("Volume Music"), c.volume);
        ASSERT_TRUE(SavePrefs()) << c.volume;
        WaitForAsyncSavePrefs();
        const FileState after = stateOfFile();
        EXPECT_EQ(after.inode != before.inode, c.written) << c.volume;
        EXPECT_EQ(after.time != anHourAgo, c.written) << c.volume;
        PropertySet stored = Stored();
        ASSERT_NE(Value<float>(stored, "Volume Music"), nullptr);
        EXPECT_EQ(*Value<float>(stored, "Volume Music"), c.volume);
    }
}
