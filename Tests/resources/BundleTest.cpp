// Bundles: saving, reading back through "bundle" addresses, carrying entries over unchanged, and
// the location a bundle mounts.
#include "BundleTestSupport.h"
#include "LocationTestSupport.h"
#include "address/ResourceAddressString.h"
#include "address/ResourceLocationInfo.h"
#include "resources/bundle/ResourceConcreteLocation_Bundle.h"
#include "resources/bundle/SaveBundleState.h"
#include "streams/DataStream.h"

#include <cstring>

namespace
{
TEST_F(BundleTest, AResourceInsideASavedBundleLoadsThroughItsBundleAddress)
{
    {
        HandleBase bundle = NewBundle("game.bundle");
        ASSERT_NE(BundleOf(bundle), nullptr);
        ASSERT_NE(AddProp(*BundleOf(bundle), "a.prop", 41, "first"), nullptr);
        ASSERT_NE(AddProp(*BundleOf(bundle), "b.prop", 42, "second"), nullptr);
        ASSERT_TRUE(bundle.Save());
    }
    UnloadEverything();
    ASSERT_TRUE(std::filesystem::exists(PathOf("game.bundle")));

    HandleBase prop = HandleAt("bundle:game.bundle!a.prop", PropType());
    auto* loaded = static_cast<BundleProp*>(prop.GetObject());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->mValue, 41);
    EXPECT_STREQ(loaded->mText.c_str(), "first");
    EXPECT_EQ(ReadPropValueFromBundleFile(PathOf("game.bundle"), "b.prop"), 42);
}

TEST_F(BundleTest, SavingTwiceKeepsUntouchedEntriesByteIdentical)
{
    HandleBase bundle = NewBundle("twice.bundle");
    AddProp(*BundleOf(bundle), "kept.prop", 7, "never loaded again");
    AddProp(*BundleOf(bundle), "edited.prop", 1, "before");
    ASSERT_TRUE(bundle.Save());
    UnloadEverything();

    ResourceBundle* reread = BundleOf(BundleHandle("twice.bundle"));
    ASSERT_NE(reread, nullptr);
    const std::string keptBefore = EntryBytes(*reread, "kept.prop");
    ASSERT_FALSE(keptBefore.empty());
    auto* edited = static_cast<BundleProp*>(reread->FindResource(Symbol("edited.prop")).GetObject());
    ASSERT_NE(edited, nullptr);
    edited->mValue = 2;
    edited->mText = "after, and longer than before";
    ASSERT_TRUE(BundleHandle("twice.bundle").Save());
    ASSERT_TRUE(BundleHandle("twice.bundle").Save());

    EXPECT_EQ(EntryBytes(*reread, "kept.prop"), keptBefore);
    EXPECT_EQ(ReadPropValueFromBundleFile(PathOf("twice.bundle"), "edited.prop"), 2);
    EXPECT_EQ(ReadPropValueFromBundleFile(PathOf("twice.bundle"), "kept.prop"), 7);
}

TEST_F(BundleTest, CarriedOverEntriesCopyTheCurrentBundlesBytes)
{
    HandleBase current = NewBundle("slot0.bundle");
    AddProp(*BundleOf(current), "state.prop", 99, "saved state");
    ASSERT_TRUE(current.Save());
    UnloadEverything();
    SaveBundleState::Get().SetCurrentBundle(BundleHandle("slot0.bundle"));
    ResourceBundle* source = SaveBundleState::Get().GetCurrentBundle();
    ASSERT_NE(source, nullptr);
    const std::string stored = EntryBytes(*source, "state.prop");
    ASSERT_FALSE(stored.empty());

    // Into a new bundle, and over the current bundle itself.
    HandleBase next = NewBundle("slot1.bundle");
    HandleBase state = source->FindResource(Symbol("state.prop"));
    BundleOf(next)->MarkResourceCarriedOver(state);
    ASSERT_TRUE(next.Save());
    EXPECT_EQ(EntryBytes(*BundleOf(next), "state.prop"), stored);
    EXPECT_EQ(ReadPropValueFromBundleFile(PathOf("slot1.bundle"), "state.prop"), 99);

    source->MarkResourceCarriedOver(state);
    ASSERT_TRUE(BundleHandle("slot0.bundle").Save());
    EXPECT_EQ(EntryBytes(*source, "state.prop"), stored);
    EXPECT_EQ(ReadPropValueFromBundleFile(PathOf("slot0.bundle"), "state.prop"), 99);
}
TEST_F(BundleTest, CopyingABundleKeepsEveryEntrysBytes)
{
    {
        HandleBase source = NewBundle("source.bundle");
        AddProp(*BundleOf(source), "one.prop", 1, "first");
        AddProp(*BundleOf(source), "two.prop", 2, "second");
        ASSERT_TRUE(source.Save());
    }
    UnloadEverything();
    HandleBase source = BundleHandle("source.bundle");
    ResourceBundle* original = BundleOf(source);
    ASSERT_NE(original, nullptr);
    const std::string target = PathOf("copy.bundle").string();
    ASSERT_TRUE(Cache().CopyResource(source, ResourceAddressString(String(target.c_str()))));
    EXPECT_EQ(ResourceBundle::GetPendingTransferCount(), 0);
    EXPECT_EQ(SaveBundleState::Get().GetSaveNesting(), 0);

    ResourceBundle* copy = BundleOf(BundleHandle("copy.bundle"));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetEntryCount(), original->GetEntryCount());
    for (const char* name : {"one.prop", "two.prop"})
    {
        EXPECT_FALSE(EntryBytes(*original, name).empty()) << name;
        EXPECT_EQ(EntryBytes(*copy, name), EntryBytes(*original, name)) << name;
    }
    EXPECT_EQ(ReadPropValueFromBundleFile(PathOf("copy.bundle"), "two.prop"), 2);
}
TEST_F(BundleTest, ACarriedOverEntryWithoutStoredBytesIsWrittenEmpty)
{
    HandleBase bundle = NewBundle("empty_carry.bundle");
    AddProp(*BundleOf(bundle), "real.prop", 5);
    HandleBase missing = HandleAt("missing.prop", PropType());
    BundleOf(bundle)->MarkResourceCarriedOver(missing);
    ASSERT_TRUE(bundle.Save());
    const ResourceBundle::ResourceInfo* entry = BundleOf(bundle)->FindEntry(Symbol("missing.prop"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mState, ResourceBundle::ResourceInfo::eState_Stored);
    EXPECT_EQ(entry->mStreamSize, 0u);
    Ptr<DataStream> stream = BundleOf(bundle)->OpenResourceStream(Symbol("missing.prop"));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->GetSize(), 0u);
    EXPECT_EQ(ReadPropValueFromBundleFile(PathOf("empty_carry.bundle"), "real.prop"), 5);
}

TEST_F(BundleTest, ADamagedEntryTableIsRefusedWhole)
{
    HandleBase bundle = NewBundle("damaged.bundle");
    AddProp(*BundleOf(bundle), "only.prop", 8, "text");
    ASSERT_TRUE(bundle.Save());
    const std::string good = ReadFileBytes(PathOf("damaged.bundle"));
    // The entry's 16 name bytes, preceded by its size, its offset and the entry count.
    const size_t name = good.find(std::string("only.prop\0", 10));
    ASSERT_NE(name, std::string::npos);
    ASSERT_GE(name, 12u);
    const auto patched = [&](size_t at, int32_t value) {
        std::string bytes = good;
        std::memcpy(&bytes[at], &value, sizeof(value));
        return bytes;
    };
    struct Case
    {
        const char* mpWhat;
        std::string mBytes;
        bool mbReadable;
    };
    const Case cases[] = {
        {"unchanged", good, true},
        {"count beyond the bytes left", patched(name - 12, 0x7fffffff), false},
        {"negative count", patched(name - 12, -1), false},
        {"offset past the data", patched(name - 8, 0x7ffffff0), false},
        {"size past the data", patched(name - 4, 0x7ffffff0), false},
        {"cut in the table", good.substr(0, name + 4), false},
        {"cut in the data", good.substr(0, good.size() - 4), false},
    };
    for (const Case& c : cases)
    {
        const std::filesystem::path path = PathOf("case.bundle");
        WriteTextFile(path, c.mBytes);
        ResourceBundle read;
        EXPECT_EQ(ReadBundleFile(path, read), c.mbReadable) << c.mpWhat;
        if (c.mbReadable)
        {
            EXPECT_EQ(ReadPropValueFromBundleFile(path, "only.prop"), 8) << c.mpWhat;
        }
    }
}
} // namespace
