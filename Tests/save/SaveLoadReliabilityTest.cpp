// A save whose write fails part-way: the failure is reported once per save, the save nesting closes,
// the previous save stays on disk unchanged and still reads; the first save that fits is loaded.

#include "SaveLoadTestSupport.h"
#include "os/FileReplacement.h"

#include "meta/MetaOperations.h"
#include "resources/bundle/BundleFileWriter.h"
#include "resources/bundle/BundlePlatformHooks.h"
#include "script/host/ScriptManagerState.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using savetest::SaveLoadTest;

namespace
{
bool ReadFromStream(const Ptr<DataStream>& source, void* pObject, MetaClassDescription* pType)
{
    MetaStream reader;
    if (!source || !reader.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return false;
    const bool read = MetaSerializeObject(&reader, pObject, pType) == eMetaOp_Succeed;
    reader.Close();
    return read;
}

// The "Gold" of the save file's "gold.prop", read with the engine's readers; -1 when the file holds
// no readable record or set.
int32_t GoldInFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Ptr<DataStream> file = CreateNamedBufferStream(Symbol("save under test"), bytes.data(), bytes.size());
    ResourceBundle bundle;
    SaveGame record;
    PropertySet set;
    if (!ReadFromStream(file, &bundle, GetMetaClassDescription<ResourceBundle>()) ||
        !ReadFromStream(bundle.OpenResourceStream(Symbol("default.save")), &record,
                        GetMetaClassDescription<SaveGame>()) ||
        record.mRuntimePropNames.count(Symbol("gold.prop")) != 1 ||
        !ReadFromStream(bundle.OpenResourceStream(Symbol("gold.prop")), &set, GetMetaClassDescription<PropertySet>()))
        return -1;
    const int32_t* gold = set.GetKeyValue<int32_t>(Symbol("Gold"));
    return gold != nullptr ? *gold : -1;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The writer's point a child process dies at (BundleWriteFaults::Point), or -1.
int32_t gKillChildAtPoint = -1;

void KillChildAtWriterPoint(int32_t point)
{
    if (point == gKillChildAtPoint)
        raise(SIGKILL);
}

class SaveLoadReliabilityTest : public SaveLoadTest
{
protected:
    void TearDown() override
    {
        ResetBundleWriteFaults();
        GetScriptManagerState().requestedScript = String();
        GetScriptManagerState().loaded = false;
        SaveLoadTest::TearDown();
    }

    bool SaveCut() const
    {
        return SaveLoadManager::SaveToAddress(mpUser->GetAddress().CreateChildString(String("cut.bundle")));
    }

    // Saves "Gold" = value into cut.bundle in a child process that dies by SIGKILL at the writer's
    // point, or, with no point (-1), that the test kills after delayMicros (a child that finished
    // first exits by itself). Answers the gold the file holds afterwards.
    int32_t GoldAfterAKilledChildSaves(PropertySet& gold, int32_t value, int32_t point, int32_t delayMicros)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            gold.SetKeyValue(Symbol("Gold"), value);
            gKillChildAtPoint = point;
            BundleWriteFaults faults;
            faults.mpAtPoint = &KillChildAtWriterPoint;
            SetBundleWriteFaults(faults);
            SaveCut();
            _exit(0);
        }
        if (child < 0)
            return -4;
        if (point < 0)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicros));
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (point >= 0)
        {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "point " << point;
        }
        return GoldInFile(PathOf("cut.bundle"));
    }

    // Loads cut.bundle as a served load request would, and answers the restored gold.
    int32_t LoadedGold(PropertySet& gold)
    {
        gold.SetKeyValue(Symbol("Gold"), -1);
        SaveLoadManager::Load(ObjCacheMgr::Get()->Find(mpUser->GetAddress().CreateChild(Symbol("cut.bundle"))));
        if (!SaveLoadManager::Update())
            return -2;
        const int32_t* value = gold.GetKeyValue<int32_t>(Symbol("Gold"));
        return value != nullptr ? *value : -3;
    }
};

TEST_F(SaveLoadReliabilityTest, ASaveFailingAfterAnyByteCountLeavesThePreviousSaveLoadable)
{
    PropertySet* gold = RuntimeSet("gold.prop", "Gold", 1);
    ASSERT_TRUE(SaveCut());
    const std::string before = FileBytes(PathOf("cut.bundle"));
    ASSERT_FALSE(before.empty());
    gold->SetKeyValue(Symbol("Gold"), 2);
    gold->SetKeyValue(Symbol("Name"), String("a longer value than the first save had"));

    int32_t failures = 0;
    const int32_t failedBefore = GetBundleTransferFailedCount();
    for (int64_t limit = 0; limit < 100000; ++limit)
    {
        BundleWriteFaults faults;
        faults.mFailAfterBytes = limit;
        faults.mErrno = EIO;
        SetBundleWriteFaults(faults);
        const int32_t ends = mPlatform.mEnds;
        if (SaveCut())
            break;
        ++failures;
        ASSERT_EQ(GetBundleTransferFailedCount(), failedBefore + failures) << limit;
        ASSERT_EQ(SaveLoadManager::GetSaveNesting(), 0) << limit;
        ASSERT_EQ(mPlatform.mEnds, ends + 1) << limit;
        ASSERT_EQ(FileBytes(PathOf("cut.bundle")), before) << "cut after " << limit << " bytes";
        ASSERT_EQ(GoldInFile(PathOf("cut.bundle")), 1) << limit;
    }
    ResetBundleWriteFaults();
    EXPECT_GT(failures, static_cast<int32_t>(before.size()));
    EXPECT_EQ(mPlatform.mBegins, mPlatform.mEnds);
    EXPECT_EQ(GoldInFile(PathOf("cut.bundle")), 2);
    EXPECT_EQ(LoadedGold(*gold), 2);
}

TEST_F(SaveLoadReliabilityTest, AFailedSaveLeavesTheOldFileThatStillReads)
{
    PropertySet* gold = RuntimeSet("gold.prop", "Gold", 1);
    ASSERT_TRUE(SaveCut());
    gold->SetKeyValue(Symbol("Gold"), 2);
    BundleWriteFaults faults;
    faults.mFailAfterBytes = 0;
    faults.mErrno = ENOSPC;
    SetBundleWriteFaults(faults);
    EXPECT_FALSE(SaveCut());
    ResetBundleWriteFaults();
    // What is on disk is the first save, record and set: read back from the file, not from memory.
    EXPECT_EQ(GoldInFile(PathOf("cut.bundle")), 1);
}
// A process killed while it saves generation k + 1 over k leaves one of the two whole on disk: k
// until the rename, k + 1 from it on. What the killed ones left behind is cleared by the next save
// once it is older than the saving process and locked by nobody: until then a writer elsewhere could
// still own it.
TEST_F(SaveLoadReliabilityTest, AChildKilledWhileSavingLeavesTheLastSaveOrTheNewOne)
{
    PropertySet* gold = RuntimeSet("gold.prop", "Gold", 1);
    ASSERT_TRUE(SaveCut());
    const struct
    {
        int32_t point;
        int32_t gold;
    } points[] = {
        {BundleWriteFaults::ePoint_MidCopy, 1},
        {BundleWriteFaults::ePoint_BeforeRename, 1},
        {BundleWriteFaults::ePoint_AfterRename, 2},
    };
    for (const auto& p : points)
        EXPECT_EQ(GoldAfterAKilledChildSaves(*gold, 2, p.point, -1), p.gold) << "point " << p.point;

    // Killed after delays spread over a save's length (a fixed sequence, the same every run).
    int32_t generation = 2;
    for (int32_t i = 0; i < 24; ++i)
    {
        const int32_t delay = (i * 7919) % 4000;
        const int32_t found = GoldAfterAKilledChildSaves(*gold, generation + 1, -1, delay);
        ASSERT_TRUE(found == generation || found == generation + 1) << "delay " << delay << ": " << found;
        generation = found;
    }

    size_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(UserFolder().mPath))
        if (entry.path().filename().string().rfind(".cut.bundle.", 0) == 0)
        {
            ++leftovers;
            std::filesystem::last_write_time(entry.path(),
                                             std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        }
    EXPECT_GT(leftovers, 0u);
    // The aged leftovers stand for those of an earlier process: this process lists the folder anew.
    os::ForgetListedReplacementFolders();
    gold->SetKeyValue(Symbol("Gold"), 100);
    ASSERT_TRUE(SaveCut());
    EXPECT_EQ(GoldInFile(PathOf("cut.bundle")), 100);
    for (const auto& entry : std::filesystem::directory_iterator(UserFolder().mPath))
        EXPECT_NE(entry.path().filename().string().rfind(".cut.bundle.", 0), 0u) << entry.path();
}
} // namespace
