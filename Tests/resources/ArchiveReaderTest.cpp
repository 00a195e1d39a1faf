#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "address/ResourceLocationInfo.h"
#include "containers/DCArray.h"
#include "containers/Set.h"
#include "meta/MetaClassDescription.h"
#include "resources/ArchiveTestSupport.h"
#include "resources/archive/ArchiveContainers.h"
#include "resources/archive/ArchiveLocationHelpers.h"
#include "resources/archive/ArchiveNameOrder.h"
#include "resources/archive/ArchiveTable.h"
#include "resources/archive/ResourceLocation_VHArchive.h"
#include "resources/archive/VHArchive2.h"
#include "support/MetaTestSupport.h"

namespace
{

// An archive file held by a memory location, and an archive location over it.
struct MountedArchive
{
    MountedArchive(const std::vector<ArchiveMember>& members, const ArchiveLayout& layout, const char* tag)
        : files(std::make_unique<MemoryFilesLocation>((std::string("files_") + tag).c_str()))
    {
        files->Put("Data.VHArch", BuildArchive(members, layout));
        Ptr<ResourceConcreteLocation> made;
        CreateConcreteArchiveLocation(made, Symbol((std::string("archive_") + tag).c_str()),
                                      files->OpenFile("Data.VHArch"), ResourceLocation_VHArchive::kCacheNone);
        archive.reset(static_cast<ResourceLocation_VHArchive*>(made.Get()));
    }

    VHArchive2& Reader() { return *archive->GetArchive(); }

    std::unique_ptr<MemoryFilesLocation> files;
    std::unique_ptr<ResourceLocation_VHArchive> archive;
};

class ArchiveVersionTest : public ::testing::TestWithParam<int>
{
};

TEST_P(ArchiveVersionTest, OneMemberIsFoundReadAndListedWithoutRegardToCase)
{
    ArchiveLayout layout;
    layout.version = GetParam();
    MountedArchive mounted(OneMember(), layout, ("one_v" + std::to_string(GetParam())).c_str());
    ASSERT_TRUE(mounted.archive);
    ResourceLocation_VHArchive& location = *mounted.archive;
    EXPECT_EQ(location.GetArchiveName(), String("Data.VHArch"));
    EXPECT_EQ(mounted.Reader().GetFormatVersion(), GetParam() - 2);

    EXPECT_TRUE(location.HasResource(Symbol("M.PROP")));
    EXPECT_TRUE(location.HasResource(Symbol("m.prop")));
    EXPECT_FALSE(location.HasResource(Symbol("n.prop")));
    EXPECT_EQ(location.GetAccess(Symbol("M.Prop")), ResourceConcreteLocation::kAccessRead);
    EXPECT_EQ(location.GetAccess(Symbol("n.prop")), ResourceConcreteLocation::kAccessNone);

    Ptr<DataStream> stream = location.Open(Symbol("M.Prop"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    ASSERT_TRUE(stream);
    EXPECT_EQ(ReadWhole(stream), "abc");
    EXPECT_EQ(stream->GetAddress(), location.GetAddress().CreateChild(Symbol("m.prop")));
    EXPECT_FALSE(location.Open(Symbol("m.prop"), ResourceOpenMode::Write, ResourceDisposition::OpenExisting));
    EXPECT_FALSE(location.Open(Symbol("m.prop"), ResourceOpenMode::ReadWrite, ResourceDisposition::OpenExisting));
    EXPECT_FALSE(location.Open(Symbol("n.prop"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting));

    EXPECT_EQ(location.GetFileName(Symbol("M.PROP")), String("m.prop"));
    EXPECT_EQ(location.GetFileName(Symbol("n.prop")), String());

    ResourceFileNameSet names;
    const String pattern("*.PROP");
    EXPECT_TRUE(location.GetResourceFileNames(names, &pattern));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(*names.begin(), String("m.prop"));
    ResourceNameSet symbols;
    EXPECT_TRUE(location.GetResourceNames(symbols, &pattern));
    EXPECT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols.count(Symbol("m.prop")), 1u);

    ResourceLocationInfo info;
    info.mInfoValue = 7;
    EXPECT_TRUE(location.GetInfo(Symbol("m.prop"), info));
    EXPECT_EQ(info.mSize, 3u);
    EXPECT_EQ(info.mOffset, 0u);
    EXPECT_EQ(info.mInfoValue, 7);
    EXPECT_FALSE(location.GetInfo(Symbol("n.prop"), info));
}

TEST_P(ArchiveVersionTest, DisableUnloadsTheTableAndEnableReloadsItThroughTheFileLocation)
{
    ArchiveLayout layout;
    layout.version = GetParam();
    MountedArchive mounted(OneMember(), layout, ("toggle_v" + std::to_string(GetParam())).c_str());
    ResourceLocation_VHArchive& location = *mounted.archive;
    location.Enable();
    EXPECT_TRUE(location.IsEnabled());
    EXPECT_TRUE(mounted.Reader().IsTableLoaded());
    // A stream opened before the unload keeps reading the entry.
    Ptr<DataStream> held = location.Open(Symbol("m.prop"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);

    EXPECT_GE(mounted.Reader().GetTableBytes(), sizeof(VHArchive2::ResourceEntry));
    location.Disable();
    EXPECT_FALSE(location.IsEnabled());
    EXPECT_FALSE(mounted.Reader().IsTableLoaded());
    EXPECT_EQ(mounted.Reader().GetTableBytes(), 0u);
    EXPECT_EQ(ReadWhole(held), "abc");

    const int opensBefore = mounted.files->mOpens;
    location.Enable();
    EXPECT_TRUE(mounted.Reader().IsTableLoaded());
    EXPECT_EQ(mounted.files->mOpens, opensBefore + 1);
    EXPECT_EQ(ReadWhole(location.Open(Symbol("m.prop"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting)),
              "abc");
}

INSTANTIATE_TEST_SUITE_P(Versions, ArchiveVersionTest, ::testing::Values(2, 3, 4));

TEST(ArchiveReaderTest, ReadOnlyOperationsAreRefused)
{
    MountedArchive mounted(OneMember(), ArchiveLayout(), "readonly");
    ResourceLocation_VHArchive& location = *mounted.archive;
    EXPECT_FALSE(location.SetAccess(Symbol("m.prop"), 3));
    EXPECT_FALSE(location.PrepareWrite(Symbol("m.prop")));
    EXPECT_FALSE(location.Delete(Symbol("m.prop")));
    EXPECT_FALSE(location.Rename(Symbol("m.prop"), String("n.prop")));
    EXPECT_FALSE(location.Create(String("n.prop"), ResourceOpenMode::Write));
    EXPECT_FALSE(location.IsReservedQuery());
    EXPECT_TRUE(location.HasResource(Symbol("m.prop")));
}

TEST(ArchiveReaderTest, AnEmptyMemberOpensAsAnEmptyStream)
{
    MountedArchive mounted({{"empty.prop", ""}, {"m.prop", "abc"}}, ArchiveLayout(), "empty_member");
    Ptr<DataStream> stream =
        mounted.archive->Open(Symbol("empty.prop"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->GetSize(), 0u);
    EXPECT_EQ(
        ReadWhole(mounted.archive->Open(Symbol("m.prop"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting)),
        "abc");
}

TEST(ArchiveReaderTest, UnsortedVersion2EntriesAreAllFoundWithTheirNames)
{
    std::vector<ArchiveMember> members;
    for (int i = 0; i < 40; ++i)
        members.push_back({"member_" + std::to_string(i) + ".prop", "bytes " + std::to_string(i)});
    // Descending name-CRC order, the worst case for a reader that forgot to sort.
    std::sort(members.begin(), members.end(), [](const ArchiveMember& a, const ArchiveMember& b) {
        return Symbol(a.name.c_str()).GetCRC() > Symbol(b.name.c_str()).GetCRC();
    });
    ArchiveLayout layout;
    layout.version = 2;
    layout.keepMemberOrder = true;
    MountedArchive mounted(members, layout, "unsorted_v2");
    for (const ArchiveMember& member : members)
    {
        const Symbol name(member.name.c_str());
        ASSERT_TRUE(mounted.archive->HasResource(name)) << member.name;
        EXPECT_EQ(mounted.archive->GetFileName(name), String(member.name.c_str()));
        EXPECT_EQ(ReadWhole(mounted.archive->Open(name, ResourceOpenMode::Read, ResourceDisposition::OpenExisting)),
                  member.bytes);
    }
}

// Names of these lengths fill the first page exactly (40000 + 1 and 25534 + 1 bytes); the third
// starts page 1.
std::vector<ArchiveMember> PageEdgeMembers()
{
    return {{std::string(39995, 'a') + ".prop", "1"}, {std::string(25529, 'b') + ".prop", "2"}, {"c.prop", "3"}};
}

class ArchivePageTest : public ::testing::TestWithParam<int>
{
};

TEST_P(ArchivePageTest, NamesThatFitStayInTheirPageAndOthersStartTheNext)
{
    ArchiveLayout layout;
    layout.version = GetParam();
    // Version 2 pages follow the entry order.
    layout.keepMemberOrder = true;
    const std::vector<ArchiveMember> members = PageEdgeMembers();
    MountedArchive mounted(members, layout, ("pages_v" + std::to_string(GetParam())).c_str());
    VHArchive2& reader = mounted.Reader();
    VHArchive2::ResourceEntry first, second, third;
    ASSERT_TRUE(reader.FindArchiveEntry(Symbol(members[0].name.c_str()), first));
    ASSERT_TRUE(reader.FindArchiveEntry(Symbol(members[1].name.c_str()), second));
    ASSERT_TRUE(reader.FindArchiveEntry(Symbol(members[2].name.c_str()), third));
    EXPECT_EQ(first.mNamePageIndex, second.mNamePageIndex);
    EXPECT_NE(third.mNamePageIndex, first.mNamePageIndex);
    EXPECT_EQ(third.mNamePageOffset, 0u);

    // Repeated reads within one page read it once; alternating pages read a page each time.
    const uint32_t before = reader.GetPageReadCount();
    EXPECT_EQ(reader.GetEntryName(Symbol(members[0].name.c_str())), String(members[0].name.c_str()));
    EXPECT_EQ(reader.GetEntryName(Symbol(members[1].name.c_str())), String(members[1].name.c_str()));
    EXPECT_EQ(reader.GetPageReadCount(), before + 1);
    EXPECT_EQ(reader.GetEntryName(Symbol("c.prop")), String("c.prop"));
    EXPECT_EQ(reader.GetEntryName(Symbol(members[0].name.c_str())), String(members[0].name.c_str()));
    EXPECT_EQ(reader.GetPageReadCount(), before + 3);

    ResourceFileNameSet names;
    EXPECT_TRUE(mounted.archive->GetResourceFileNames(names, nullptr));
    EXPECT_EQ(names.size(), members.size());
    for (const ArchiveMember& member : members)
        EXPECT_EQ(names.count(String(member.name.c_str())), 1u);
}

INSTANTIATE_TEST_SUITE_P(Versions, ArchivePageTest, ::testing::Values(2, 3, 4));

// The name pages the members' names fill: given order for versions 3 and 4, entry (name CRC)
// order for a sorted version 2 table.
uint32_t PagesHolding(std::vector<ArchiveMember> members, int version)
{
    if (version == 2)
        std::sort(members.begin(), members.end(), [](const ArchiveMember& a, const ArchiveMember& b) {
            return Symbol(a.name.c_str()).GetCRC() < Symbol(b.name.c_str()).GetCRC();
        });
    uint32_t pages = 1;
    size_t used = 0;
    for (const ArchiveMember& member : members)
    {
        if (used + member.name.size() + 1 > 0x10000)
        {
            ++pages;
            used = 0;
        }
        used += member.name.size() + 1;
    }
    return pages;
}

TEST(ArchiveReaderTest, ListingMatchesPatternsWithoutCaseAcrossSeveralPages)
{
    std::vector<ArchiveMember> members;
    // About 3 pages of names: every page holds .prop and .lua names.
    for (int i = 0; i < 2400; ++i)
    {
        const std::string stem = "resource_with_a_rather_long_name_number_" + std::to_string(i);
        members.push_back({stem + (i % 3 == 0 ? ".lua" : i % 3 == 1 ? ".prop" : ".PROP"), ""});
    }
    for (int version : {2, 4})
    {
        ArchiveLayout layout;
        layout.version = version;
        MountedArchive mounted(members, layout, ("listing_v" + std::to_string(version)).c_str());
        const String pattern("*.prop");
        ResourceFileNameSet names;
        ResourceNameSet symbols;
        const uint32_t readsBeforeListing = mounted.Reader().GetPageReadCount();
        ASSERT_TRUE(mounted.Reader().ListArchiveNames(&symbols, &names, &pattern));
        // Each page is read once however many entries it names.
        EXPECT_EQ(mounted.Reader().GetPageReadCount() - readsBeforeListing, PagesHolding(members, version));
        size_t expected = 0;
        for (const ArchiveMember& member : members)
        {
            const bool isProp = member.name.find(".lua") == std::string::npos;
            expected += isProp;
            EXPECT_EQ(names.count(String(member.name.c_str())), isProp ? 1u : 0u) << member.name;
            EXPECT_EQ(symbols.count(Symbol(member.name.c_str())), isProp ? 1u : 0u) << member.name;
        }
        EXPECT_EQ(names.size(), expected);

        // The Symbol listing without a pattern reads no name.
        const uint32_t reads = mounted.Reader().GetPageReadCount();
        ResourceNameSet all;
        EXPECT_TRUE(mounted.archive->GetResourceNames(all, nullptr));
        EXPECT_EQ(all.size(), members.size());
        EXPECT_EQ(mounted.Reader().GetPageReadCount(), reads);
    }
}

TEST(ArchiveReaderTest, TheLocationAddressIsAnArchiveAddressUnderTheFile)
{
    MountedArchive mounted(OneMember(), ArchiveLayout(), "address");
    const ResourceAddress address = mounted.archive->GetAddress();
    EXPECT_EQ(address.GetScheme(), ResourceAddress::eScheme_VHArch);
    EXPECT_TRUE(address.GetName().IsEmpty());
    ASSERT_NE(address.GetParent(), nullptr);
    EXPECT_EQ(*address.GetParent(), mounted.files->GetAddress().CreateChild(Symbol("data.vharch")));
    // The concrete-location registry finds the archive by that address.
    EXPECT_EQ(ResourceConcreteLocationFindByAddress(address).Get(), mounted.archive.get());
}

// Transitions of the cache mode: {mode set, mode after, caching requested after}, in order.
struct CacheStep
{
    int set;
    int mode;
    bool requested;
};

TEST(ArchiveReaderTest, CacheModeChangesFollowTheRequestRules)
{
    const std::vector<std::vector<CacheStep>> runs = {
        {{2, 2, true}, {1, 1, true}, {2, 1, true}, {0, 1, true}, {-1, -1, false}},
        {{0, 0, true}, {1, 0, true}, {2, 0, true}, {-1, -1, false}, {1, 1, true}},
        {{-1, -1, false}, {2, 2, true}, {2, 2, true}, {-1, -1, false}},
    };
    int run = 0;
    for (const std::vector<CacheStep>& steps : runs)
    {
        MountedArchive mounted(OneMember(), ArchiveLayout(), ("cache_" + std::to_string(run++)).c_str());
        for (const CacheStep& step : steps)
        {
            mounted.archive->SetCacheMode(step.set);
            EXPECT_EQ(mounted.archive->GetCacheMode(), step.mode) << "run " << run << " set " << step.set;
            EXPECT_EQ(mounted.archive->IsCachingRequested(), step.requested) << "run " << run << " set " << step.set;
        }
    }
}

TEST(ArchiveReaderTest, DisableStopsCachingAndEnableRestartsItWithTheStoredMode)
{
    MountedArchive mounted(OneMember(), ArchiveLayout(), "cache_toggle");
    ResourceLocation_VHArchive& location = *mounted.archive;
    location.SetCacheMode(ResourceLocation_VHArchive::kCacheMemory);
    location.Enable();
    EXPECT_TRUE(location.IsCachingRequested());
    location.Disable();
    EXPECT_FALSE(location.IsCachingRequested());
    EXPECT_FALSE(location.IsCachePending());
    EXPECT_EQ(location.GetCacheMode(), ResourceLocation_VHArchive::kCacheMemory);
    location.Enable();
    EXPECT_TRUE(location.IsCachingRequested());
    EXPECT_EQ(ReadWhole(location.Open(Symbol("m.prop"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting)),
              "abc");
}

} // namespace

// The entry type and its array as described types.
namespace
{

using Entry = VHArchive2::ResourceEntry;
using EntryArray = DCArray<VHArchive2::ResourceEntry>;

uint32_t PlainFlags(const MetaClassDescription* d)
{
    return d->mFlags & ~static_cast<uint32_t>(MetaClassDescription::eFlag_Initialised);
}

TEST(ArchiveDescriptionTest, TheEntryListsItsFieldsInMemoryOrder)
{
    MetaClassDescription* d = GetMetaClassDescription<Entry>();
    EXPECT_STREQ(d->GetName().c_str(), "VHArchive2::ResourceEntry");
    EXPECT_EQ(FindMetaClassDescription(Symbol("VHArchive2::ResourceEntry")), d);
    EXPECT_TRUE(d->IsInitialised());
    EXPECT_EQ(PlainFlags(d), 0u);
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(Entry)));
    EXPECT_EQ(d->mMetaOperationsList, nullptr);

    struct Row
    {
        const char* name;
        size_t offset;
        MetaClassDescription* type;
    };
    const Row rows[] = {
        {"mNameCRC", offsetof(Entry, mNameCRC), GetMetaClassDescription<uint64_t>()},
        {"mOffset", offsetof(Entry, mOffset), GetMetaClassDescription<uint64_t>()},
        {"mSize", offsetof(Entry, mSize), GetMetaClassDescription<uint32_t>()},
        {"mNamePageIndex", offsetof(Entry, mNamePageIndex), GetMetaClassDescription<uint16_t>()},
        {"mNamePageOffset", offsetof(Entry, mNamePageOffset), GetMetaClassDescription<uint16_t>()},
    };
    const MetaMemberDescription* member = d->mpFirstMember;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_NE(member, nullptr);
        EXPECT_STREQ(member->mpName, row.name);
        EXPECT_EQ(member->mOffset, static_cast<int64_t>(row.offset));
        EXPECT_EQ(member->mpMemberDesc, row.type);
        EXPECT_EQ(member->mFlags, 0u);
        member = member->mpNextMember;
    }
    EXPECT_EQ(member, nullptr);
}

TEST(ArchiveDescriptionTest, TheEntryArrayHasTheOrdinaryArrayDescription)
{
    MetaClassDescription* d = GetMetaClassDescription<EntryArray>();
    EXPECT_STREQ(d->GetName().c_str(), "DCArray<VHArchive2::ResourceEntry>");
    EXPECT_EQ(FindMetaClassDescription(Symbol("DCArray<VHArchive2::ResourceEntry>")), d);
    EXPECT_EQ(PlainFlags(d), static_cast<uint32_t>(MetaClassDescription::eFlag_Container));
    EXPECT_EQ(MemberNames(d), (std::vector<std::string>{"Baseclass_ContainerInterface", "mSize", "mCapacity"}));
    // In the order they were added: the stream operations first.
    EXPECT_EQ(OperationIds(d), (std::vector<int32_t>{74, 75, 15, 9, 10, 23, 54}));
    // The same as every other array of the engine.
    MetaClassDescription* other = GetMetaClassDescription<DCArray<float>>();
    EXPECT_EQ(PlainFlags(d), PlainFlags(other));
    EXPECT_EQ(MemberNames(d), MemberNames(other));
    EXPECT_EQ(OperationIds(d), OperationIds(other));

    EntryArray array;
    EXPECT_EQ(array.GetMetaClassDescription(), d);
    EXPECT_EQ(array.GetContainerDataClassDescription(), GetMetaClassDescription<Entry>());
}

TEST(ArchiveDescriptionTest, RegisteringAgainAddsNoOperation)
{
    const std::vector<int32_t> before = OperationIds(GetMetaClassDescription<EntryArray>());
    RegisterArchiveTypes();
    EXPECT_EQ(OperationIds(GetMetaClassDescription<EntryArray>()), before);
}

TEST(ArchiveDescriptionTest, TheTableHoldsItsEntriesInTheDescribedArray)
{
    std::vector<ArchiveMember> members;
    for (int i = 0; i < 40; ++i)
        members.push_back({"entry_" + std::to_string(i) + ".prop", std::string(size_t(i), 'x')});
    for (int version : {2, 3, 4})
    {
        SCOPED_TRACE(version);
        ArchiveLayout layout;
        layout.version = version;
        layout.keepMemberOrder = version == 2;
        std::vector<uint8_t> bytes = BuildArchive(members, layout);
        const ResourceAddress address(Symbol("described.vharch"), ResourceAddress::eScheme_Memory);
        Ptr<VHArchiveTable> table =
            VHArchiveTable::Load(CreateBufferStream(address, bytes.data(), bytes.size()), address);
        ASSERT_TRUE(table);
        const EntryArray& entries = table->GetEntries();
        EXPECT_EQ(entries.GetMetaClassDescription(), GetMetaClassDescription<EntryArray>());
        // Exactly as large as the table: no growth slack per entry.
        ASSERT_EQ(entries.GetSize(), static_cast<int32_t>(members.size()));
        EXPECT_EQ(entries.mCapacity, entries.mSize);
        // Generic callers reach the same entries, sorted by CRC, each found by its name.
        EntryArray& generic = const_cast<EntryArray&>(entries);
        for (int32_t i = 0; i < generic.GetSize(); ++i)
        {
            const auto* entry = static_cast<const Entry*>(generic.GetElement(i));
            EXPECT_EQ(entry, &entries[i]);
            if (i > 0)
            {
                EXPECT_LE(entries[i - 1].mNameCRC, entry->mNameCRC);
            }
        }
        for (const ArchiveMember& member : members)
        {
            const Entry* found = table->Find(Symbol(member.name.c_str()).GetCRC());
            ASSERT_NE(found, nullptr) << member.name;
            EXPECT_EQ(found->mSize, member.bytes.size());
        }
    }
}

} // namespace

// The order of listed names.
namespace
{

// The order must be String's own: checked against a plain sort with String comparisons.
void ExpectStringOrder(const std::vector<std::string>& input)
{
    std::vector<String> texts;
    std::vector<std::string_view> views;
    for (const std::string& text : input)
    {
        texts.emplace_back(text.data(), text.size());
        views.emplace_back(text);
    }
    const std::vector<uint32_t> order = ArchiveNameOrder(views);
    ASSERT_EQ(order.size(), texts.size());
    std::vector<uint32_t> seen(order);
    std::sort(seen.begin(), seen.end());
    for (size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], i) << "not a permutation";
    std::vector<String> expected(texts);
    std::sort(expected.begin(), expected.end());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(texts[order[i]], expected[i]) << "position " << i;
}

TEST(ArchiveNameOrderTest, OrdersLikeStringComparison)
{
    const std::string nul(1, '\0');
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"only"},
        {"b", "a", "c", "a"},
        // Prefixes before longer names, at and around the 8-byte steps.
        {"abcdefgh", "abcdefg", "abcdefghi", "", "abcdefghabcdefgh", "abcdefghabcdefg", "abcdefghabcdefgha", "a"},
        // Long shared prefixes, differing late or only in length.
        {"world_12/resource_5.prop", "world_12/resource_41.prop", "world_12/resource_4.prop", "world_1/resource_9.prop",
         "world_12/resource_41.prop", "world_12/resource_41.prop2"},
        // Bytes above 0x7F compare unsigned; embedded zeros order by what follows and by length.
        {"\xC3\xA9t\xC3\xA9", "ete", "\x7F", "\x80", "a" + nul, "a", "a" + nul + nul, "a" + nul + "b", "a" + nul + nul},
        // Case is not folded here: the set of names is ordered by bytes.
        {"B.prop", "a.prop", "A.prop", "b.prop"},
    };
    for (size_t c = 0; c < cases.size(); ++c)
    {
        SCOPED_TRACE(c);
        ExpectStringOrder(cases[c]);
    }
}

TEST(ArchiveNameOrderTest, ManyRandomNamesWithSharedStems)
{
    std::mt19937 random(17);
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i)
    {
        std::string name = "dir_" + std::to_string(random() % 13) + "/";
        const int parts = int(random() % 4);
        for (int p = 0; p < parts; ++p)
            name += "part_" + std::to_string(random() % 7);
        name += std::string(random() % 3, char('a' + random() % 3));
        names.push_back(name);
    }
    ExpectStringOrder(names);
}

// A listing into sets that already hold entries gives the union, as inserting one by one would.
TEST(ArchiveNameOrderTest, ListingAddsToSetsThatAlreadyHoldNames)
{
    std::vector<ArchiveMember> members;
    for (int i = 0; i < 3000; ++i)
        members.push_back({"zone_" + std::to_string(i % 11) + "/item_" + std::to_string(i) + ".prop", ""});
    for (int version : {2, 3, 4})
    {
        SCOPED_TRACE(version);
        ArchiveLayout layout;
        layout.version = version;
        std::vector<uint8_t> bytes = BuildArchive(members, layout);
        std::unique_ptr<VHArchive2> reader = VHArchive2::Create(CreateBufferStream(
            ResourceAddress(Symbol("listed.vharch"), ResourceAddress::eScheme_Memory), bytes.data(), bytes.size()));
        ASSERT_TRUE(reader->IsTableLoaded());
        // Held before: names sorting before, among and after the archive's, one of them also in it.
        const std::vector<std::string> held = {"aaa.prop", members[5].name, "zone_5/middle.prop", "zzz.prop"};
        ResourceFileNameSet names;
        ResourceNameSet symbols;
        std::set<std::string> expectedNames;
        std::set<uint64_t> expectedSymbols;
        for (const std::string& name : held)
        {
            names.insert(String(name.c_str()));
            symbols.insert(Symbol(name.c_str()));
        }
        for (const std::string& name : held)
        {
            expectedNames.insert(name);
            expectedSymbols.insert(Symbol(name.c_str()).GetCRC());
        }
        for (const ArchiveMember& member : members)
        {
            expectedNames.insert(member.name);
            expectedSymbols.insert(Symbol(member.name.c_str()).GetCRC());
        }
        ASSERT_TRUE(reader->ListArchiveNames(&symbols, &names, nullptr));
        std::vector<std::string> listed;
        for (const String& name : names)
            listed.emplace_back(name.c_str());
        EXPECT_EQ(listed, std::vector<std::string>(expectedNames.begin(), expectedNames.end()));
        std::vector<uint64_t> listedSymbols;
        for (const Symbol& symbol : symbols)
            listedSymbols.push_back(symbol.GetCRC());
        EXPECT_EQ(listedSymbols, std::vector<uint64_t>(expectedSymbols.begin(), expectedSymbols.end()));

        // Without a pattern the Symbol listing reaches the same symbols.
        ResourceNameSet all;
        all.insert(Symbol("aaa.prop"));
        ASSERT_TRUE(reader->GetNames(all, nullptr));
        EXPECT_EQ(all.size(), members.size() + 1);
        for (const ArchiveMember& member : members)
            EXPECT_EQ(all.count(Symbol(member.name.c_str())), 1u) << member.name;
    }
}

} // namespace
