// The lip-sync module's default file: six keys with their defaults, laid out in the property file's
// own order whatever order they are made in, so the file is the same byte for byte every time.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "animation/AnimOrChore.h"
#include "language/LipSync.h"
#include "language/PhonemeTable.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"
#include "support/TestFolderLocation.h"

namespace
{
std::string ReadLipSyncFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LipSyncModuleFileTest, TheSixKeysKeepTheFilesOrderWhateverOrderTheyAreMadeIn)
{
    TempFolder temp("lipsync module file");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<lipsync module test>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    ASSERT_TRUE(RegisterLipSyncModule(location));
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_lipsync.prop"), read));
    EXPECT_EQ(read.GetNumKeys(false), 6);
    const PhonemeKey* phoneme = read.GetKeyValue<PhonemeKey>(Symbol("Phoneme"));
    ASSERT_NE(phoneme, nullptr);
    EXPECT_EQ(phoneme->mTargetContribution, PhonemeKey().mTargetContribution);
    EXPECT_NE(read.GetKeyValue<PhonemeKey>(Symbol("Phoneme Override")), nullptr);
    EXPECT_NE(read.GetKeyValue<Handle<PhonemeTable>>(Symbol("Phoneme Table")), nullptr);
    ASSERT_NE(read.GetKeyValue<bool>(Symbol("Phoneme Enable")), nullptr);
    EXPECT_TRUE(*read.GetKeyValue<bool>(Symbol("Phoneme Enable")));
    EXPECT_NE(read.GetKeyValue<AnimOrChore>(Symbol("Mumble Mouth Animation")), nullptr);
    EXPECT_NE(read.GetKeyValue<AnimOrChore>(Symbol("Phoneme Base Animation")), nullptr);
    const std::string written = ReadLipSyncFileBytes(temp.mPath / "module_lipsync.prop");
    ASSERT_FALSE(written.empty());

    // The same keys made last to first give the same file.
    PropertySet reversed;
    reversed.SetKeyValue(Symbol("Phoneme Base Animation"), AnimOrChore());
    reversed.SetKeyValue(Symbol("Mumble Mouth Animation"), AnimOrChore());
    reversed.SetKeyValue(Symbol("Phoneme Enable"), true);
    reversed.SetKeyValue(Symbol("Phoneme Table"), Handle<PhonemeTable>());
    reversed.SetKeyValue(Symbol("Phoneme Override"), PhonemeKey());
    reversed.SetKeyValue(Symbol("Phoneme"), PhonemeKey());
    ASSERT_TRUE(WritePrefsFile(location, String("module_lipsync_reversed.prop"), reversed));
    EXPECT_EQ(ReadLipSyncFileBytes(temp.mPath / "module_lipsync_reversed.prop"), written);
    // Registering again changes nothing.
    ASSERT_TRUE(RegisterLipSyncModule(location));
    EXPECT_EQ(ReadLipSyncFileBytes(temp.mPath / "module_lipsync.prop"), written);
}
} // namespace
