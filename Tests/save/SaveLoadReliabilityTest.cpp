// A save whose write fails part-way: the failure is reported once per save, the save nesting closes,
// the previous save stays on disk unchanged and still reads; the first save that fits is loaded.

#include "SaveLoadTestSupport.h"

#include "meta/MetaOperations.h"
#include "resources/bundle/BundleFileWriter.h"
#include "resources/bundle/BundlePlatformHooks.h"
#include "script/host/ScriptManagerState.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <cerrno>
#include <fstream>
#include <iterator>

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
} // namespace
