// The entry table of a bundle and the concrete location it mounts: names, listing, removal,
// access answers, information and which entries open as streams.
#include "BundleTestSupport.h"
#include "address/ResourceAddressString.h"
#include "address/ResourceLocationInfo.h"
#include "containers/Set.h"
#include "resources/bundle/ResourceConcreteLocation_Bundle.h"
#include "streams/DataStream.h"

#include <cstring>

namespace
{
TEST_F(BundleTest, RemovingTheFirstOfThreeEntriesMovesTheLastIntoItsPlace)
{
    HandleBase handle = NewBundle("remove.bundle");
    ResourceBundle& bundle = *BundleOf(handle);
    for (const char* name : {"one.prop", "two.prop", "three.prop"})
        AddProp(bundle, name, 1);
    EXPECT_TRUE(bundle.RemoveResource(Symbol("one.prop")));
    ASSERT_EQ(bundle.GetEntryCount(), 2);
    EXPECT_EQ(bundle.GetEntry(0).mResNameSymbol, Symbol("three.prop"));
    EXPECT_EQ(bundle.GetEntry(1).mResNameSymbol, Symbol("two.prop"));
    EXPECT_FALSE(bundle.RemoveResource(Symbol("one.prop")));

    Set<Symbol, std::less<Symbol>> names;
    names.insert(Symbol("two.prop"));
    names.insert(Symbol("absent.prop"));
    EXPECT_EQ(bundle.RemoveResources(names), 1);
    ASSERT_EQ(bundle.GetEntryCount(), 1);
    EXPECT_EQ(bundle.FindEntry(Symbol("two.prop")), nullptr);
    EXPECT_FALSE(bundle.FindResource(Symbol("two.prop")).GetHandleObjectInfo());
}

TEST_F(BundleTest, ALongNameIsFoundByItsSymbolAndStoredCutTo15Characters)
{
    HandleBase handle = NewBundle("names.bundle");
    ResourceBundle& bundle = *BundleOf(handle);
    const char* longName = "twenty_chars_ab.prop";
    ASSERT_EQ(std::strlen(longName), 20u);
    AddProp(bundle, longName, 3);
    ASSERT_NE(bundle.FindEntry(Symbol(longName)), nullptr);
    EXPECT_EQ(std::string(bundle.GetResourceName(Symbol(longName)).c_str()), std::string(longName, 15));
    EXPECT_EQ(std::string(bundle.GetLocation()->GetFileName(Symbol(longName)).c_str()), std::string(longName, 15));
    EXPECT_TRUE(bundle.GetResourceName(Symbol("absent.prop")).empty());

    // A damaged table may fill all 16 bytes: the name stops there.
    ResourceBundle::ResourceInfo entry;
    std::memset(entry.mName, 'x', sizeof(entry.mName));
    EXPECT_EQ(entry.GetNameText().length(), 16u);
}

TEST_F(BundleTest, ListingByPatternFollowsTheExtensionsType)
{
    HandleBase handle = NewBundle("list.bundle");
    ResourceBundle& bundle = *BundleOf(handle);
    AddProp(bundle, "a.prop", 1);
    AddProp(bundle, "b.prop", 2);
    ASSERT_FALSE(bundle.GetOrAddResource(String("c.scene"), SceneType()).IsEmpty());
    const Ptr<ResourceConcreteLocation>& location = bundle.GetLocation();
    ASSERT_TRUE(location);

    struct Case
    {
        const char* mpPattern; // null: no pattern
        bool mbResult;
        size_t mCount;
    };
    const Case cases[] = {
        {nullptr, true, 3}, {"*.prop", true, 2}, {"*.scene", true, 1}, {"save*", false, 0}, {"*.nosuchext", false, 0},
    };
    for (const Case& c : cases)
    {
        ResourceNameSet names;
        const String pattern(c.mpPattern);
        EXPECT_EQ(location->GetResourceNames(names, c.mpPattern != nullptr ? &pattern : nullptr), c.mbResult)
            << (c.mpPattern != nullptr ? c.mpPattern : "(none)");
        EXPECT_EQ(names.size(), c.mCount) << (c.mpPattern != nullptr ? c.mpPattern : "(none)");
    }
    ResourceNameSet props;
    const String pattern("*.prop");
    location->GetResourceNames(props, &pattern);
    EXPECT_EQ(props.count(Symbol("a.prop")), 1u);
    EXPECT_EQ(props.count(Symbol("b.prop")), 1u);
}

TEST_F(BundleTest, OnlyStoredEntriesOpenAndOnlyForReading)
{
    auto* outside = new BundleProp();
    outside->mValue = 17;
    HandleBase outsideHandle =
        Cache().AddObject(mpLocation->GetAddress().CreateChild(Symbol("outside.prop")), outside, PropType());
    HandleBase handle = NewBundle("open.bundle");
    ResourceBundle& bundle = *BundleOf(handle);
    bundle.AddResource(outsideHandle);
    const Ptr<ResourceConcreteLocation> location = bundle.GetLocation();
    EXPECT_FALSE(location->Open(Symbol("outside.prop"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting));

    ASSERT_TRUE(handle.Save());
    EXPECT_EQ(bundle.GetEntry(0).mState, ResourceBundle::ResourceInfo::eState_Stored);
    Ptr<DataStream> stream =
        location->Open(Symbol("outside.prop"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->GetSize(), bundle.GetEntry(0).mStreamSize);
    EXPECT_EQ(stream->GetAddress(), location->GetAddress().CreateChild(Symbol("outside.prop")));
    EXPECT_EQ(ReadPropValueFromBundleFile(PathOf("open.bundle"), "outside.prop"), 17);
    for (ResourceOpenMode mode : {ResourceOpenMode::None, ResourceOpenMode::Write, ResourceOpenMode::ReadWrite})
        EXPECT_FALSE(location->Open(Symbol("outside.prop"), mode, ResourceDisposition::OpenExisting))
            << static_cast<int>(mode);
    EXPECT_FALSE(location->Open(Symbol("absent.prop"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting));
}

TEST_F(BundleTest, TheLocationAnswersAccessAndInformationFromTheEntries)
{
    HandleBase handle = NewBundle("info.bundle");
    ResourceBundle& bundle = *BundleOf(handle);
    AddProp(bundle, "first.prop", 1, "some text");
    AddProp(bundle, "second.prop", 2, "more text");
    ASSERT_TRUE(handle.Save());
    const Ptr<ResourceConcreteLocation> location = bundle.GetLocation();
    const Symbol second("second.prop");

    EXPECT_TRUE(location->HasResource(second));
    EXPECT_EQ(location->GetAccess(second), ResourceConcreteLocation::kAccessReadWrite);
    EXPECT_EQ(location->GetAccess(Symbol("absent.prop")), ResourceConcreteLocation::kAccessNone);
    EXPECT_FALSE(location->SetAccess(second, 1));
    EXPECT_FALSE(location->PrepareWrite(second));
    EXPECT_FALSE(location->Rename(second, String("renamed.prop")));
    EXPECT_FALSE(location->Create(String("new.prop"), ResourceOpenMode::Write));

    ResourceLocationInfo info;
    ASSERT_TRUE(location->GetInfo(second, info));
    const ResourceBundle::ResourceInfo* entry = bundle.FindEntry(second);
    EXPECT_EQ(info.mSize, entry->mStreamSize);
    EXPECT_EQ(info.mOffset, entry->mStreamOffset);
    EXPECT_GT(entry->mStreamOffset, 0u);
    ResourceLocationInfo absent;
    EXPECT_FALSE(location->GetInfo(Symbol("absent.prop"), absent));

    EXPECT_TRUE(location->Delete(second));
    EXPECT_FALSE(location->HasResource(second));
    EXPECT_FALSE(location->Delete(second));
}

TEST_F(BundleTest, ABundleWithoutALocationIsNamedAfterItsObjectsAddress)
{
    auto* bundle = new ResourceBundle();
    HandleBase handle = Cache().AddObject(ResourceAddress(Symbol("loose.bundle"), ResourceAddress::eScheme_VHCache),
                                          bundle, BundleType());
    ASSERT_EQ(handle.GetObject(), bundle);
    const String expectedName(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(bundle)));
    EXPECT_STREQ(bundle->mName.c_str(), expectedName.c_str());
    Symbol locationName("<Cache>/");
    locationName.Concat(expectedName.c_str());
    locationName.Concat("/");
    ASSERT_TRUE(bundle->GetLocation());
    EXPECT_EQ(bundle->GetLocation()->mName, locationName);
    EXPECT_EQ(ResourceLocationFind(locationName).Get(), bundle->GetLocation().Get());
    EXPECT_FALSE(ResourceBundle().GetOrAddResource(String("x.prop"), PropType()).GetHandleObjectInfo());
}

TEST_F(BundleTest, NestedBundlesSaveAndLoadThroughTheirAddressChain)
{
    {
        HandleBase outerHandle = NewBundle("outer.bundle");
        ResourceBundle& outer = *BundleOf(outerHandle);
        AddProp(outer, "top.prop", 1);
        HandleBase innerHandle = outer.GetOrAddResource(String("inner.bundle"), BundleType());
        auto* inner = static_cast<ResourceBundle*>(innerHandle.GetObject());
        ASSERT_NE(inner, nullptr);
        ASSERT_TRUE(inner->GetLocation());
        AddProp(*inner, "deep.prop", 5, "inside");
        ASSERT_TRUE(outerHandle.Save());
        // The loaded nested bundle now reads from the new data.
        EXPECT_TRUE(inner->GetDataStream());
        EXPECT_FALSE(EntryBytes(*inner, "deep.prop").empty());
    }
    UnloadEverything();

    HandleBase deep = HandleAt("bundle:bundle:outer.bundle!inner.bundle!deep.prop", PropType());
    auto* prop = static_cast<BundleProp*>(deep.GetObject());
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->mValue, 5);
    EXPECT_STREQ(prop->mText.c_str(), "inside");
}
} // namespace
