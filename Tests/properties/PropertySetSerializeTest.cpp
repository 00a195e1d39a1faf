#include "PropertySetTestSupport.h"
#include "properties/PropertySetSerialize.h"
#include "resources/HandleObjectInfo.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
// The class list of a written stream, so hand-made sections read with the same layouts.
std::vector<MetaVersionInfo> ClassesOf(const Bytes& stream)
{
    std::vector<MetaVersionInfo> classes;
    const uint32_t count = ReadU32(stream, 16);
    for (uint32_t i = 0; i < count; ++i)
    {
        MetaVersionInfo info;
        info.mTypeSymbolCrc = ReadU64(stream, 20 + 12 * i);
        info.mVersionCrc = ReadU32(stream, 28 + 12 * i);
        classes.push_back(info);
    }
    return classes;
}

TEST(PropertySetSerialize, AnEmptySetIsVersionFlagsAndABlockOfTwoZeroCounts)
{
    PropertySet set;
    set.mPropertyFlags.mFlags = 0x100;
    int32_t result = 0;
    const Bytes section = DefaultSection(WriteObject(set, &result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(section, ByteWriter().U32(2).U32(0x100).U32(12).U32(0).U32(0).mBytes);
    EXPECT_EQ(set.mPropVersion, 2);
}

TEST(PropertySetSerialize, WriteReadWriteGivesTheSameBytesWithParentsAndTypedKeys)
{
    Handle<PropertySet> parent = Handle<PropertySet>::HandleFromName(Symbol("parent_missing.prop"));
    PropertySet set;
    set.AppendUnlinkedParent(parent);
    set.SetKeyValue(Symbol("Enable V-Sync"), true);
    set.SetKeyValue(Symbol("Count"), 7);
    set.SetKeyValue(Symbol("Other Count"), 8);
    set.SetKeyValue(Symbol("Scale"), 1.5f);
    set.SetKeyValue(Symbol("Name"), String("a name longer than the inline string storage"));
    const Bytes first = WriteObject(set);

    PropertySet read;
    ASSERT_EQ(ReadObject(first, read), 1);
    EXPECT_EQ(read.mPropVersion, 2);
    ASSERT_EQ(read.GetParentList().size(), 1u);
    EXPECT_EQ(read.GetParentList().front().mhParent, parent);
    ASSERT_NE(read.GetKeyValue<bool>(Symbol("Enable V-Sync")), nullptr);
    EXPECT_TRUE(*read.GetKeyValue<bool>(Symbol("Enable V-Sync")));
    EXPECT_EQ(*IntValue(read, "Count"), 7);
    EXPECT_EQ(*read.GetKeyValue<float>(Symbol("Scale")), 1.5f);
    EXPECT_EQ(*read.GetKeyValue<String>(Symbol("Name")), String("a name longer than the inline string storage"));
    EXPECT_EQ(read.GetNumKeys(false), 5);
    EXPECT_EQ(WriteObject(read), first);
}

TEST(PropertySetSerialize, RunTimeSetsAndUnstorableParentsAreNotWritten)
{
    PropertySet excluded, anonymous, child;
    excluded.mPropertyFlags.Set(PropertySet::ePropFlag_Excluded);
    LinkParent(child, excluded);
    LinkParent(child, anonymous); // temporary record: not stored
    const Bytes section = DefaultSection(WriteObject(child));
    EXPECT_EQ(ReadU32(section, 12), 0u);

    Handle<PropertySet> named = Handle<PropertySet>::HandleFromName(Symbol("named_missing.prop"));
    child.AppendUnlinkedParent(named);
    EXPECT_EQ(ReadU32(DefaultSection(WriteObject(child)), 12), 1u);
    child.mPropertyFlags.Set(PropertySet::ePropFlag_RunTime);
    EXPECT_EQ(ReadU32(DefaultSection(WriteObject(child)), 12), 0u);
}

TEST(PropertySetSerialize, TheWriterNeverPromisesAFurtherSet)
{
    PropertySet set;
    set.mPropertyFlags.Set(PropertySet::ePropFlag_ExtraSetStored);
    set.SetKeyValue(Symbol("k"), 1);
    const Bytes bytes = WriteObject(set);
    EXPECT_EQ(ReadU32(DefaultSection(bytes), 4) & PropertySet::ePropFlag_ExtraSetStored, 0u);
    PropertySet read;
    EXPECT_EQ(ReadObject(bytes, read), 1);
    EXPECT_EQ(WriteObject(read), bytes);
}

TEST(PropertySetSerialize, ReadingClearsRunTimeOnlyBitsAndTreatsNewerVersionsAsOne)
{
    PropertySet set;
    set.SetKeyValue(Symbol("k"), 3);
    const Bytes written = WriteObject(set);
    Bytes section = DefaultSection(written);
    section[0] = 5;    // mPropVersion 5
    section[4] = 0x00; // flags: 0x8000 | 0x2000000
    section[5] = 0x80;
    section[7] = 0x02;
    PropertySet read;
    read.mPropertyFlags.Set(PropertySet::ePropFlag_NeverFromFile);
    ASSERT_EQ(ReadObject(MakeStream(section, ClassesOf(written)), read), 1);
    EXPECT_EQ(read.mPropVersion, 1);
    EXPECT_TRUE(read.mPropertyFlags.Test(PropertySet::ePropFlag_NeverFromFile));
    EXPECT_FALSE(read.mPropertyFlags.Test(PropertySet::ePropFlag_OwnsAnonymousRecord));
    EXPECT_EQ(*IntValue(read, "k"), 3);
}

TEST(PropertySetSerialize, AnUnknownTypeSymbolFailsTheRead)
{
    PropertySet set;
    set.SetKeyValue(Symbol("k"), 3);
    const Bytes written = WriteObject(set);
    Bytes section = DefaultSection(written);
    // version, flags, block size, parent count, type count, then the type's name Symbol.
    const uint64_t unknown = Symbol("NoSuchType").GetCRC();
    for (int i = 0; i < 8; ++i)
        section[20 + i] = static_cast<uint8_t>(unknown >> (8 * i));
    PropertySet read;
    EXPECT_EQ(ReadObject(MakeStream(section, ClassesOf(written)), read), 0);
}

TEST(PropertySetSerialize, CountsBeyondTheDataFailWithoutAllocating)
{
    PropertySet set;
    set.SetKeyValue(Symbol("k"), 3);
    const Bytes written = WriteObject(set);
    // The parent count is a signed int32 (the list reader takes a negative count as empty), the
    // type and key counts are unsigned.
    struct Case
    {
        size_t at;
        uint32_t count;
    };
    const Case cases[] = {{12, 0x7FFFFFFFu}, {16, 0x80000000u}, {16, 0xFFFFFFFEu}, {28, 0x80000000u}};
    for (const auto& [at, count] : cases)
    {
        Bytes section = DefaultSection(written);
        for (int i = 0; i < 4; ++i)
            section[at + i] = static_cast<uint8_t>(count >> (8 * i));
        PropertySet read;
        EXPECT_EQ(ReadObject(MakeStream(section, ClassesOf(written)), read), 0) << at;
    }
}

TEST(PropertySetSerialize, AFileCutAtAnyByteNeverReadsAsSuccess)
{
    PropertySet set;
    set.AppendUnlinkedParent(Handle<PropertySet>::HandleFromName(Symbol("cut_parent.prop")));
    set.SetKeyValue(Symbol("a"), 1);
    set.SetKeyValue(Symbol("b"), String("text"));
    set.SetKeyValue(Symbol("c"), 2.0f);
    const Bytes written = WriteObject(set);
    const Bytes section = DefaultSection(written);
    const std::vector<MetaVersionInfo> classes = ClassesOf(written);
    for (size_t length = 0; length < section.size(); ++length)
    {
        Bytes cut(section.begin(), section.begin() + static_cast<long>(length));
        PropertySet read;
        EXPECT_NE(ReadObject(MakeStream(cut, classes), read), 1) << length;
    }
}

TEST(PropertySetSerialize, NestedFurtherSetsAreBounded)
{
    PropertySet set;
    const Bytes written = WriteObject(set);
    // Innermost: a set without the flag; each outer one carries 0x400 and holds the next.
    Bytes inner = ByteWriter().U32(2).U32(0).U32(12).U32(0).U32(0).mBytes;
    for (int level = 0; level < 200; ++level)
    {
        ByteWriter outer;
        outer.U32(2).U32(PropertySet::ePropFlag_ExtraSetStored).U32(static_cast<uint32_t>(12 + inner.size()));
        outer.U32(0).U32(0).Append(inner);
        inner = outer.mBytes;
    }
    PropertySet read;
    EXPECT_EQ(ReadObject(MakeStream(inner, ClassesOf(written)), read), 0);

    // A few levels are fine.
    Bytes shallow = ByteWriter().U32(2).U32(0).U32(12).U32(0).U32(0).mBytes;
    ByteWriter one;
    one.U32(2).U32(PropertySet::ePropFlag_ExtraSetStored).U32(static_cast<uint32_t>(12 + shallow.size()));
    one.U32(0).U32(0).Append(shallow);
    PropertySet readShallow;
    EXPECT_EQ(ReadObject(MakeStream(one.mBytes, ClassesOf(written)), readShallow), 1);
}

TEST(PropertySetSerialize, StoredParentsThatNameEachOtherEndUpWithoutACycle)
{
    // Two listed records whose sets name each other as parents.
    PropertySet a, b;
    Handle<PropertySet> hA = Handle<PropertySet>::HandleFromName(Symbol("cycle_a.prop"));
    Handle<PropertySet> hB = Handle<PropertySet>::HandleFromName(Symbol("cycle_b.prop"));
    for (auto [handle, set] : {std::pair{&hA, &a}, std::pair{&hB, &b}})
    {
        handle->GetHandleObjectInfo()->AddFlags(HandleObjectInfo::eFlag_ExternalObject);
        handle->GetHandleObjectInfo()->SetObject(set);
    }
    PropertySet writeA, writeB;
    writeA.AppendUnlinkedParent(hB);
    writeB.AppendUnlinkedParent(hA);
    const Bytes bytesA = WriteObject(writeA);
    const Bytes bytesB = WriteObject(writeB);
    ASSERT_EQ(ReadObject(bytesA, a), 1);
    ASSERT_EQ(ReadObject(bytesB, b), 1);
    EXPECT_EQ(a.GetParentList().size() + b.GetParentList().size(), 1u);
    EXPECT_EQ(a.GetKeyValuePtr(Symbol("missing"), true), nullptr);
    a.ClearParents(0);
    b.ClearParents(0);
    for (Handle<PropertySet>* handle : {&hA, &hB})
    {
        handle->GetHandleObjectInfo()->AddFlags(HandleObjectInfo::eFlag_ClearedRun);
        handle->GetHandleObjectInfo()->SetObject(nullptr);
    }
}
} // namespace

namespace
{
TEST(PropertySetSerialize, AHandMadeFileWithoutClassRecordsLoads)
{
    ByteWriter keys;
    keys.U32(0) // no parents
        .U32(1) // one value type
        .U64(Symbol("bool").GetCRC())
        .U32(1) // bool, one key
        .U64(Symbol("Enable V-Sync").GetCRC())
        .U8('1');
    ByteWriter section;
    section.U32(2).U32(0).U32(static_cast<uint32_t>(4 + keys.mBytes.size())).Append(keys.mBytes);
    PropertySet read;
    ASSERT_EQ(ReadObject(MakeStream(section.mBytes), read), 1);
    ASSERT_NE(read.GetKeyValue<bool>(Symbol("Enable V-Sync")), nullptr);
    EXPECT_TRUE(*read.GetKeyValue<bool>(Symbol("Enable V-Sync")));
    EXPECT_EQ(read.GetNumKeys(false), 1);
}
} // namespace
