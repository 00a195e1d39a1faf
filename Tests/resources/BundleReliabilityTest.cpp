// A bundle save never damages the file it replaces: writes that fail after any number of bytes, a
// full disk, and a saving process killed at any moment leave the old bundle or the new one.
#include "BundleTestSupport.h"
#include "os/FileReplacement.h"
#include "resources/bundle/BundleFileWriter.h"
#include "resources/bundle/BundlePlatformHooks.h"
#include "resources/bundle/SaveBundleState.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Files of the folder besides the bundle itself (temporary files a failed save left behind).
size_t StrayFiles(const std::filesystem::path& folder, const char* bundleName)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != bundleName)
            ++count;
    return count;
}

class BundleReliabilityTest : public BundleTest
{
protected:
    // A saved bundle holding "gen.prop" with the generation; the prop stays loaded for editing.
    BundleProp* SaveFirstGeneration(const char* fileName, int32_t generation, size_t textBytes)
    {
        mBundle = NewBundle(fileName);
        const std::string text(textBytes, 't');
        BundleProp* prop = AddProp(*BundleOf(mBundle), "gen.prop", generation, text.c_str());
        mProp = BundleOf(mBundle)->FindResource(Symbol("gen.prop"));
        EXPECT_TRUE(mBundle.Save());
        return prop;
    }

    HandleBase mBundle;
    HandleBase mProp;
};

TEST_F(BundleReliabilityTest, AWriteFailingAfterAnyByteCountLeavesTheOldBundle)
{
    BundleProp* prop = SaveFirstGeneration("cut.bundle", 1, 16);
    ASSERT_NE(prop, nullptr);
    const std::string before = ReadFileBytes(PathOf("cut.bundle"));
    ASSERT_FALSE(before.empty());
    prop->mValue = 2;
    prop->mText = "a longer text than the first generation had";

    int32_t failures = 0;
    for (int64_t limit = 0;; ++limit)
    {
        BundleWriteFaults faults;
        faults.mFailAfterBytes = limit;
        faults.mErrno = EIO;
        SetBundleWriteFaults(faults);
        if (mBundle.Save())
            break;
        ++failures;
        ASSERT_EQ(ReadFileBytes(PathOf("cut.bundle")), before) << "cut after " << limit << " bytes";
        ASSERT_EQ(StrayFiles(mFolder->mPath, "cut.bundle"), 0u) << limit;
        ASSERT_EQ(SaveBundleState::Get().GetSaveNesting(), 0) << limit;
        ASSERT_EQ(GetBundleTransferFailedCount(), failures) << limit;
    }
    ResetBundleWriteFaults();
    // Every cut short of the whole file failed, and the first limit that holds it succeeded.
    EXPECT_GT(failures, static_cast<int32_t>(before.size()));
    EXPECT_EQ(static_cast<uint64_t>(failures), std::filesystem::file_size(PathOf("cut.bundle")));
    EXPECT_EQ(ReadPropValueFromBundleFile(PathOf("cut.bundle"), "gen.prop"), 2);
    EXPECT_EQ(ResourceBundle::GetPendingTransferCount(), 0);
}

TEST_F(BundleReliabilityTest, AFullDiskIsReportedOnceAndEndsTheSave)
{
    SaveFirstGeneration("full.bundle", 1, 16);
    HandleBase pending = NewBundle("pending.bundle");
    SaveBundleState& saves = SaveBundleState::Get();
    saves.SetPendingBundle(pending);
    const int32_t begun = saves.GetBeginSaveCount();

    BundleWriteFaults faults;
    faults.mFailAfterBytes = 0;
    faults.mErrno = ENOSPC;
    SetBundleWriteFaults(faults);
    EXPECT_FALSE(mBundle.Save());
    EXPECT_EQ(GetBundleTransferFailedCount(), 1);
    EXPECT_EQ(saves.GetSaveNesting(), 0);
    EXPECT_EQ(saves.GetBeginSaveCount(), begun + 1);
    EXPECT_EQ(saves.GetEndSaveCount(), saves.GetBeginSaveCount());
    EXPECT_EQ(ResourceBundle::GetPendingTransferCount(), 0);
    EXPECT_FALSE(IsSavingBundles());
    // A save that did not reach the disk leaves the pending bundle pending.
    EXPECT_TRUE(saves.GetCurrentBundleHandle().IsEmpty());
    EXPECT_EQ(saves.GetPendingBundleHandle().GetHandleObjectInfo(), pending.GetHandleObjectInfo());
    EXPECT_EQ(ReadPropValueFromBundleFile(PathOf("full.bundle"), "gen.prop"), 1);

    ResetBundleWriteFaults();
    ASSERT_TRUE(mBundle.Save());
    EXPECT_EQ(GetBundleTransferFailedCount(), 1);
    EXPECT_EQ(saves.GetCurrentBundleHandle().GetHandleObjectInfo(), pending.GetHandleObjectInfo());
    EXPECT_TRUE(saves.GetPendingBundleHandle().IsEmpty());
    EXPECT_EQ(pending.GetHandleObjectInfo()->GetLockCount(), 1);
}

// The point at which the child kills itself.
int32_t gKillPoint = -1;

void KillAtPoint(int32_t point)
{
    if (point == gKillPoint)
        raise(SIGKILL);
}

// Waits up to 4 s for the child; a child that hangs is killed and reported.
int WaitForChild(pid_t child)
{
    int status = 0;
    for (int waited = 0; waited < 4000; ++waited)
    {
        if (waitpid(child, &status, WNOHANG) == child)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "the saving child did not finish";
    return status;
}

// Text big enough that the file is written in several pieces.
constexpr size_t kLargeText = 600 * 1024;

TEST_F(BundleReliabilityTest, AChildKilledAtEachPointOfTheSaveLeavesOneWholeGeneration)
{
    BundleProp* prop = SaveFirstGeneration("killed.bundle", 1, kLargeText);
    ASSERT_NE(prop, nullptr);
    struct Case
    {
        int32_t mPoint;
        bool mbNewGeneration; // whether the file holds the child's generation afterwards
    };
    const Case cases[] = {
        {BundleWriteFaults::ePoint_MidCopy, false},
        {BundleWriteFaults::ePoint_BeforeRename, false},
        {BundleWriteFaults::ePoint_AfterRename, true},
    };
    int32_t generation = 1;
    size_t strays = 0;
    for (const Case& c : cases)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            gKillPoint = c.mPoint;
            BundleWriteFaults faults;
            faults.mpAtPoint = &KillAtPoint;
            SetBundleWriteFaults(faults);
            prop->mValue = generation + 1;
            mBundle.Save();
            _exit(0);
        }
        const int status = WaitForChild(child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.mPoint;
        if (c.mbNewGeneration)
            ++generation;
        EXPECT_EQ(ReadPropValueFromBundleFile(PathOf("killed.bundle"), "gen.prop"), generation) << c.mPoint;
        // A kill before the rename leaves its temporary file. This process's saves leave it: it is
        // younger than this process, so a writer elsewhere could still own it.
        strays += c.mbNewGeneration ? 0u : 1u;
        EXPECT_EQ(StrayFiles(mFolder->mPath, "killed.bundle"), strays) << c.mPoint;
    }
    // Leftovers older than the process and locked by nobody are cleared by the next save, which
    // leaves nothing of its own beside the bundle.
    for (const auto& entry : std::filesystem::directory_iterator(mFolder->mPath))
        if (entry.path().filename() != "killed.bundle")
            std::filesystem::last_write_time(entry.path(),
                                             std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // The aged leftovers stand for those of an earlier process: this process lists the folder anew.
    os::ForgetListedReplacementFolders();
    prop->mValue = generation + 1;
    ASSERT_TRUE(mBundle.Save());
    EXPECT_EQ(StrayFiles(mFolder->mPath, "killed.bundle"), 0u);
    EXPECT_EQ(ReadPropValueFromBundleFile(PathOf("killed.bundle"), "gen.prop"), generation + 1);
}

TEST_F(BundleReliabilityTest, AChildKilledAfterARandomDelayLeavesTheOldOrTheNewGeneration)
{
    BundleProp* prop = SaveFirstGeneration("random.bundle", 1, kLargeText);
    ASSERT_NE(prop, nullptr);
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
    int32_t generation = 1;
    for (int round = 0; round < 8; ++round)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            prop->mValue = generation + 1;
            mBundle.Save();
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        kill(child, SIGKILL);
        WaitForChild(child);
        const int32_t found = ReadPropValueFromBundleFile(PathOf("random.bundle"), "gen.prop");
        EXPECT_TRUE(found == generation || found == generation + 1) << "round " << round << ": " << found;
        generation = found;
    }
}
} // namespace
