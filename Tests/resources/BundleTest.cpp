// Bundles: saving, reading back through "bundle" addresses, carrying entries over unchanged, and
// the location a bundle mounts.
#include "BundleTestSupport.h"
#include "address/ResourceAddressString.h"
#include "address/ResourceLocationInfo.h"
#include "resources/bundle/ResourceConcreteLocation_Bundle.h"
#include "resources/bundle/SaveLoadManager.h"
#include "streams/DataStream.h"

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
    SaveLoadManager::Get().SetCurrentBundle(BundleHandle("slot0.bundle"));
    ResourceBundle* source = SaveLoadManager::Get().GetCurrentBundle();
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
    EXPECT_EQ(SaveLoadManager::Get().GetSaveNesting(), 0);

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
} // namespace
