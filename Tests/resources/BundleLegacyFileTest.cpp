// Bundle files of version 0 (entries stored as the member "mResourceInfo", each naming itself with
// "mResName" and its type with "mDescSymbol"), and the described entry table, which adds nothing
// to the stored form.
#include "BundleTestSupport.h"
#include "LocationTestSupport.h"
#include "streams/MetaStream.h"
#include "streams/MetaVersionFiles.h"
#include "streams/SerializedVersionInfo.h"
#include "support/MetaStreamTestSupport.h"
#include "support/StoredLayoutSupport.h"

#include <vector>

namespace
{
using BundleEntryInfo = ResourceBundle::ResourceInfo;

// Layout version numbers no current description has.
constexpr uint32_t kOldBundleLayout = 0x0B0D0001;
constexpr uint32_t kOldEntryLayout = 0x0B0D0002;

struct OldEntry
{
    const char* mpName;
    MetaClassDescription* mpType; // null: stored with the empty type Symbol
    std::string mBytes;
};

class BundleLegacyFileTest : public BundleTest
{
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        const String folder(mFolder->mPath.string().c_str());
        ClearVersionFileFolders();
        AddVersionFileFolder(folder);
        SetToolMetaFolder(folder);
        ASSERT_TRUE(StoredLayout(BundleType(), kOldBundleLayout,
                                 {{"mVersion", GetMetaClassDescription<int32_t>(), false},
                                  {"mResourceInfo", GetMetaClassDescription<DCArray<BundleEntryInfo>>(), true}})
                        .Save());
        ASSERT_TRUE(StoredLayout(GetMetaClassDescription<BundleEntryInfo>(), kOldEntryLayout,
                                 {{"mResName", GetMetaClassDescription<Symbol>(), false},
                                  {"mDescSymbol", GetMetaClassDescription<Symbol>(), false},
                                  {"mStreamOffset", GetMetaClassDescription<uint32_t>(), false},
                                  {"mStreamSize", GetMetaClassDescription<uint32_t>(), false}})
                        .Save());
    }
    void TearDown() override
    {
        ClearVersionFileFolders();
        SetToolMetaFolder(String());
        BundleTest::TearDown();
    }

    // A whole version-0 bundle file: the entries one after another in the data section.
    static Bytes OldBundleFile(const std::vector<OldEntry>& entries)
    {
        ByteWriter table;
        table.U32(static_cast<uint32_t>(entries.size()));
        ByteWriter debug;
        ByteWriter data;
        for (const OldEntry& entry : entries)
        {
            const Symbol type = entry.mpType != nullptr ? entry.mpType->GetNameSymbol() : Symbol();
            table.U64(Symbol(entry.mpName).GetCRC()).U64(type.GetCRC());
            table.U32(static_cast<uint32_t>(data.mBytes.size())).U32(static_cast<uint32_t>(entry.mBytes.size()));
            debug.U32(0).U32(0); // no text for either Symbol
            data.mBytes.insert(data.mBytes.end(), entry.mBytes.begin(), entry.mBytes.end());
        }
        ByteWriter main;
        main.U32(0); // mVersion
        main.U32(static_cast<uint32_t>(4 + table.mBytes.size())).Append(table.mBytes);

        ByteWriter file;
        file.Raw("6VSM").U32(static_cast<uint32_t>(main.mBytes.size()));
        file.U32(static_cast<uint32_t>(debug.mBytes.size())).U32(static_cast<uint32_t>(data.mBytes.size()));
        file.U32(2);
        file.U64(BundleType()->mHash).U32(kOldBundleLayout);
        file.U64(GetMetaClassDescription<BundleEntryInfo>()->mHash).U32(kOldEntryLayout);
        file.Append(main.mBytes).Append(debug.mBytes).Append(data.mBytes);
        return file.mBytes;
    }
};

TEST_F(BundleLegacyFileTest, AVersionZeroFileFillsNamesAndTypesEntryByEntry)
{
    const std::vector<OldEntry> entries = {
        {"first.prop", PropType(), "abc"},
        {"nested.bundle", BundleType(), "defgh"},
        {"untyped.dat", nullptr, "ij"},
        {"empty.prop", PropType(), ""},
    };
    const Bytes bytes = OldBundleFile(entries);
    const std::filesystem::path path = PathOf("old.bundle");
    WriteTextFile(path, std::string(bytes.begin(), bytes.end()));

    ResourceBundle bundle;
    ASSERT_TRUE(ReadBundleFile(path, bundle));
    EXPECT_EQ(bundle.mVersion, 0);
    ASSERT_EQ(bundle.GetEntryCount(), static_cast<int32_t>(entries.size()));
    for (int32_t i = 0; i < bundle.GetEntryCount(); ++i)
    {
        const OldEntry& expected = entries[static_cast<size_t>(i)];
        SCOPED_TRACE(expected.mpName);
        BundleEntryInfo& entry = bundle.GetEntry(i);
        EXPECT_EQ(entry.mResNameSymbol, Symbol(expected.mpName));
        EXPECT_EQ(entry.mpType, expected.mpType);
        EXPECT_EQ(entry.mStreamSize, expected.mBytes.size());
        EXPECT_EQ(entry.mState, BundleEntryInfo::eState_Stored);
        EXPECT_EQ(EntryBytes(bundle, expected.mpName), expected.mBytes);
    }
}

TEST_F(BundleLegacyFileTest, AVersionZeroFileWithABadEntryArrayIsRefused)
{
    const Bytes good = OldBundleFile({{"only.prop", PropType(), "xyz"}});
    // The entry count sits after the header (6 words, two class rows), mVersion and the block size.
    const size_t countAt = 4 * 5 + 2 * 12 + 4 + 4;
    ASSERT_EQ(ReadU32(good, countAt), 1u);
    struct Case
    {
        const char* mpWhat;
        uint32_t mCount;
        bool mbReadable;
    };
    const Case cases[] = {
        {"as written", 1, true},
        {"count beyond the bytes left", 0x7fffffff, false},
        {"negative count", 0xffffffff, false},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = good;
        std::memcpy(&bytes[countAt], &c.mCount, sizeof(c.mCount));
        const std::filesystem::path path = PathOf("case.bundle");
        WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
        ResourceBundle bundle;
        EXPECT_EQ(ReadBundleFile(path, bundle), c.mbReadable) << c.mpWhat;
    }
}

TEST_F(BundleLegacyFileTest, TheDescribedEntryTableAddsNothingToTheStoredForm)
{
    // The described members, in order, and which of them the default serialiser writes.
    MetaClassDescription* bundle = BundleType();
    const char* const bundleMembers[] = {"mVersion", "mName", "mResourceInfo"};
    const bool bundleStored[] = {true, false, false};
    int32_t index = 0;
    for (MetaMemberDescription* m = bundle->mpFirstMember; m != nullptr; m = m->mpNextMember, ++index)
    {
        ASSERT_LT(index, 3);
        EXPECT_STREQ(m->mpName, bundleMembers[index]);
        EXPECT_EQ((m->mFlags & MetaMemberDescription::eFlag_NotSerialised) == 0, bundleStored[index]) << m->mpName;
    }
    EXPECT_EQ(index, 3);
    EXPECT_EQ(bundle->FindMember(String("mResourceInfo"))->mpMemberDesc,
              GetMetaClassDescription<DCArray<BundleEntryInfo>>());
    const SerializedVersionInfo* layout = GetSerializedVersionInfo(bundle);
    ASSERT_EQ(layout->mMembers.mSize, 1);
    EXPECT_STREQ(layout->mMembers[0].mName.c_str(), "mVersion");

    const char* const entryMembers[] = {"mResNameSymbol", "mStreamOffset", "mStreamSize"};
    index = 0;
    for (MetaMemberDescription* m = GetMetaClassDescription<BundleEntryInfo>()->mpFirstMember; m != nullptr;
         m = m->mpNextMember, ++index)
    {
        ASSERT_LT(index, 3);
        EXPECT_STREQ(m->mpName, entryMembers[index]);
    }
    EXPECT_EQ(index, 3);

    // A file read into the table and saved again unchanged is byte-identical.
    {
        HandleBase saved = NewBundle("same.bundle");
        AddProp(*BundleOf(saved), "a.prop", 3, "three");
        AddProp(*BundleOf(saved), "b.prop", 4, "four");
        ASSERT_TRUE(saved.Save());
    }
    const std::string first = ReadFileBytes(PathOf("same.bundle"));
    ASSERT_FALSE(first.empty());
    UnloadEverything();
    HandleBase reread = BundleHandle("same.bundle");
    ASSERT_NE(BundleOf(reread), nullptr);
    ASSERT_EQ(BundleOf(reread)->GetEntryCount(), 2);
    ASSERT_TRUE(reread.Save());
    EXPECT_EQ(ReadFileBytes(PathOf("same.bundle")), first);
}
} // namespace
