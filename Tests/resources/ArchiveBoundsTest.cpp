#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resources/ArchiveTestSupport.h"
#include "resources/archive/VHArchive2.h"

namespace
{

// The raw header of an archive: magic, header word (versions 2 and 3), name table size, count.
std::vector<uint8_t> HeaderBytes(int version, uint32_t headerWord, uint32_t nameTableSize, uint32_t entryCount)
{
    std::vector<uint8_t> bytes(version == 4 ? 12 : 16, 0);
    PutArchiveU32(bytes, 0, 0x56484100u | uint8_t('0' + version));
    const ArchiveHeaderOffsets at = GetArchiveHeaderOffsets(version);
    if (at.headerWord >= 0)
        PutArchiveU32(bytes, size_t(at.headerWord), headerWord);
    PutArchiveU32(bytes, at.nameTableSize, nameTableSize);
    PutArchiveU32(bytes, at.entryCount, entryCount);
    return bytes;
}

// An archive of zeros after its header: entries with CRC 0 and size 0 naming "" (page 0, or a
// zero length at name offset 0 in version 2), served without holding the bytes.
struct BoundCase
{
    const char* what;
    int version;
    uint32_t headerWord;
    uint32_t nameTableSize;
    uint32_t entryCount;
    bool loads;
};

const BoundCase kBoundCases[] = {
    {"header word at the limit", 2, 14, 0, 0, true},
    {"header word above the limit", 2, 15, 0, 0, false},
    {"v3 header word at the limit", 3, 14, 0, 0, true},
    {"v3 header word above the limit", 3, 15, 0, 0, false},
    {"name table at the limit", 3, 0, 0x10000000, 0, true},
    {"name table above the limit", 3, 0, 0x10000001, 0, false},
    {"v4 name table at the limit", 4, 0, 0x10000000, 0, true},
    {"v4 name table above the limit", 4, 0, 0x10000001, 0, false},
    {"entry count at the limit", 4, 0, 1, 0xFFFFF, true},
    {"entry count above the limit", 4, 0, 1, 0x100000, false},
    {"v2 entry count at the limit", 2, 0, 4, 0xFFFFF, true},
    {"v2 entry count above the limit", 2, 0, 4, 0x100000, false},
};

class ArchiveBoundTest : public ::testing::TestWithParam<BoundCase>
{
};

TEST_P(ArchiveBoundTest, EachBoundIsAcceptedAndRefusedOnePast)
{
    const BoundCase& c = GetParam();
    std::vector<uint8_t> head = HeaderBytes(c.version, c.headerWord, c.nameTableSize, c.entryCount);
    const uint64_t payload = head.size() + uint64_t(c.entryCount) * 28 + c.nameTableSize;
    Ptr<DataStream> file(new SparseContainerStream(head, payload));
    std::unique_ptr<VHArchive2> reader = VHArchive2::Create(file);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->IsTableLoaded(), c.loads) << c.what;
    EXPECT_EQ(reader->HasEntry(Symbol(uint64_t(0))), c.loads && c.entryCount > 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, ArchiveBoundTest, ::testing::ValuesIn(kBoundCases));

// Damage done to the raw content of a two-member archive ("m.prop" holding "abc", "n.prop"
// holding "de"); loads: whether the reader still accepts the table.
struct DamageCase
{
    const char* what;
    int version;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool loads;
};

std::vector<ArchiveMember> TwoMembers()
{
    return {{"m.prop", "abc"}, {"n.prop", "de"}};
}

// Offset of field `offset` of entry record `index`.
size_t RecordField(int version, size_t index, size_t offset)
{
    return GetArchiveHeaderOffsets(version).entries + index * 28 + offset;
}

const DamageCase kDamageCases[] = {
    {"bad magic", 4, [](std::vector<uint8_t>& b) { b[0] = 'X'; }, false},
    {"header cut after the magic", 4, [](std::vector<uint8_t>& b) { b.resize(4); }, true},
    {"header cut inside the magic", 3, [](std::vector<uint8_t>& b) { b.resize(3); }, false},
    {"entries past the file", 4, [](std::vector<uint8_t>& b) { b.resize(12 + 28); }, false},
    {"entry bytes past the data area", 4, [](std::vector<uint8_t>& b) { PutArchiveU32(b, RecordField(4, 1, 16), 4); },
     false},
    {"entry offset past the data area", 3, [](std::vector<uint8_t>& b) { PutArchiveU64(b, RecordField(3, 0, 8), 6); },
     false},
    {"entry offset wrapping around", 4,
     [](std::vector<uint8_t>& b) { PutArchiveU64(b, RecordField(4, 0, 8), ~uint64_t(0)); }, false},
    {"name page index past the pages", 4, [](std::vector<uint8_t>& b) { b[RecordField(4, 0, 24)] = 1; }, false},
    {"name page offset past the page", 3, [](std::vector<uint8_t>& b) { b[RecordField(3, 0, 26)] = 14; }, false},
    {"unsorted v3 entries", 3,
     [](std::vector<uint8_t>& b) {
         std::vector<uint8_t> first(b.begin() + 16, b.begin() + 44);
         std::copy(b.begin() + 44, b.begin() + 72, b.begin() + 16);
         std::copy(first.begin(), first.end(), b.begin() + 44);
     },
     false},
    {"v2 name offset past the name table", 2,
     [](std::vector<uint8_t>& b) { PutArchiveU32(b, RecordField(2, 0, 16), 18); }, false},
    {"v2 name running past the name table", 2, [](std::vector<uint8_t>& b) { PutArchiveU32(b, 16 + 2 * 28, 17); },
     false},
    {"v2 name offset at the last byte", 2, [](std::vector<uint8_t>& b) { PutArchiveU32(b, RecordField(2, 0, 16), 19); },
     false},
    {"header word zeroed", 2, [](std::vector<uint8_t>& b) { PutArchiveU32(b, 4, 0); }, true},
};

class ArchiveDamageTest : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(ArchiveDamageTest, DamagedTablesAreRefusedWithoutReadingPastTheirAreas)
{
    const DamageCase& c = GetParam();
    ArchiveLayout layout;
    layout.version = c.version;
    std::vector<uint8_t> content = BuildArchiveContent(TwoMembers(), layout);
    c.damage(content);
    std::vector<uint8_t> file = WrapInContainer(content, false);
    ASSERT_FALSE(file.empty());
    std::unique_ptr<VHArchive2> reader = VHArchive2::Create(StreamOver(file));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->IsTableLoaded(), c.loads) << c.what;
    if (!c.loads)
    {
        EXPECT_FALSE(reader->HasEntry(Symbol("m.prop"))) << c.what;
        EXPECT_FALSE(reader->OpenEntry(Symbol("m.prop"))) << c.what;
        EXPECT_EQ(reader->GetEntryName(Symbol("m.prop")), String()) << c.what;
        ResourceNameSet symbols;
        EXPECT_TRUE(reader->GetNames(symbols, nullptr));
        EXPECT_TRUE(symbols.empty());
        EXPECT_FALSE(reader->ListArchiveNames(&symbols, nullptr, nullptr));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ArchiveDamageTest, ::testing::ValuesIn(kDamageCases));

TEST(ArchiveBoundsTest, AVersion2NameLongerThanAPageIsRefusedAndOneByteShorterIsRead)
{
    for (const size_t length : {size_t(65535), size_t(65536)})
    {
        ArchiveLayout layout;
        layout.version = 2;
        const std::string name = std::string(length - 5, 'x') + ".prop";
        std::vector<uint8_t> file = BuildArchive({{name, "abc"}}, layout);
        std::unique_ptr<VHArchive2> reader = VHArchive2::Create(StreamOver(file));
        const bool fits = length < 65536;
        EXPECT_EQ(reader->IsTableLoaded(), fits) << length;
        EXPECT_EQ(reader->GetEntryName(Symbol(name.c_str())), fits ? String(name.c_str()) : String()) << length;
    }
}

TEST(ArchiveBoundsTest, AVersion4FileHasNoHeaderWord)
{
    // The file begins "4AHV" and the name table size follows at once; read with a header word,
    // the entry count would be taken for the size.
    std::vector<uint8_t> content = BuildArchiveContent(OneMember(), ArchiveLayout());
    EXPECT_EQ(std::string(content.begin(), content.begin() + 4), "4AHV");
    const uint32_t nameTableSize = uint32_t(OneMember()[0].name.size() + 1);
    EXPECT_EQ(content[4], nameTableSize);
    std::vector<uint8_t> file = WrapInContainer(content, false);
    std::unique_ptr<VHArchive2> reader = VHArchive2::Create(StreamOver(file));
    EXPECT_EQ(reader->GetFormatVersion(), 2);
    EXPECT_EQ(reader->GetEntryName(Symbol("m.prop")), String("m.prop"));
}

TEST(ArchiveBoundsTest, ANameWithoutItsZeroIsCutAtTheEndOfItsPage)
{
    // The name table holds "m.prop" without a terminator: the page is 6 bytes long.
    std::vector<uint8_t> content = BuildArchiveContent(OneMember(), ArchiveLayout());
    const size_t names = 12 + 28;
    content.erase(content.begin() + names + 6);
    PutArchiveU32(content, 4, 6);
    std::vector<uint8_t> file = WrapInContainer(content, false);
    std::unique_ptr<VHArchive2> reader = VHArchive2::Create(StreamOver(file));
    ASSERT_TRUE(reader->IsTableLoaded());
    EXPECT_EQ(reader->GetEntryName(Symbol("m.prop")), String("m.prop"));
    ResourceFileNameSet listed;
    EXPECT_TRUE(reader->ListArchiveNames(nullptr, &listed, nullptr));
    EXPECT_EQ(listed.count(String("m.prop")), 1u);
    EXPECT_EQ(ReadWhole(reader->OpenEntry(Symbol("m.prop"))), "abc");
}

TEST(ArchiveBoundsTest, AStreamThatIsNotAContainerGivesAnEmptyReader)
{
    std::vector<uint8_t> content = BuildArchiveContent(OneMember(), ArchiveLayout());
    std::unique_ptr<VHArchive2> reader = VHArchive2::Create(StreamOver(content));
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->IsTableLoaded());
    EXPECT_EQ(reader->GetFormatVersion(), -1);
    EXPECT_FALSE(reader->HasEntry(Symbol("m.prop")));
    // A later use tries again, with the same result.
    EXPECT_FALSE(reader->LoadArchiveTable());
}

} // namespace
