// Class layouts and their CRCs, member-wise serialisation of described objects, and reading old
// layouts through version files.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "MetaStreamTestTypes.h"
#include "core/hashing/CRC.h"
#include "core/text/Symbol.h"
#include "streams/MetaVersionFiles.h"
#include "support/MetaStreamTestSupport.h"
#include "support/StoredLayoutSupport.h"

namespace
{
class DefaultSerializationThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSerialisation(); }
};

// A hand-built description that is never registered.
struct LocalDescription
{
    MetaClassDescription mDescription;
    MetaMemberDescription mMembers[4];
    int mCount = 0;

    explicit LocalDescription(const char* name, uint32_t flags)
    {
        mDescription.Initialize(name);
        mDescription.mFlags |= flags;
    }
    void Add(const char* name, MetaClassDescription* type, uint32_t flags = 0)
    {
        MetaMemberDescription& m = mMembers[mCount++];
        m.mpName = name;
        m.mpMemberDesc = type;
        m.mFlags = flags;
        mDescription.AddMember(&m);
    }
    uint32_t Crc()
    {
        SerializedVersionInfo info;
        SerializedVersionInfo::Build(nullptr, &mDescription, nullptr, &info);
        return info.mVersionCrc;
    }
};

TEST_F(DefaultSerializationThreadedTest, LayoutCrcOfKnownLayouts)
{
    EXPECT_EQ(LocalDescription("CrcEmptyBlocked", 0).Crc(), 0xFFFFFFFFu);
    EXPECT_EQ(LocalDescription("CrcEmptyUnblocked", 0x2).Crc(), 0x2144DF1Cu);
    LocalDescription one("CrcOneFloat", 0);
    one.Add("mValue", GetMetaClassDescription<float>());
    EXPECT_EQ(one.Crc(), 0x3D3468EFu);
}

TEST_F(DefaultSerializationThreadedTest, LayoutCrcFollowsTheAlgorithm)
{
    // The algorithm: header word, then name bytes, type name hash and blocked byte per member.
    MetaClassDescription* text = GetMetaClassDescription<String>();
    LocalDescription d("CrcTwo", 0);
    d.Add("a", GetMetaClassDescription<float>());
    d.Add("b", text);
    const uint8_t head[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    uint32_t crc = CRC32(0, head, 4);
    uint64_t floatHash = GetMetaClassDescription<float>()->mHash;
    const uint8_t zero = 0, one = 1;
    crc = CRC32(crc, "a", 1);
    crc = CRC32(crc, &floatHash, 8);
    crc = CRC32(crc, &zero, 1);
    crc = CRC32(crc, "b", 1);
    uint64_t textHash = text->mHash;
    crc = CRC32(crc, &textHash, 8);
    crc = CRC32(crc, &one, 1);
    EXPECT_EQ(d.Crc(), crc);
}

TEST_F(DefaultSerializationThreadedTest, LayoutCrcChangesWithFlagsNamesAndTypes)
{
    auto crcOf = [](const char* name, MetaClassDescription* type, uint32_t flags) {
        LocalDescription d("CrcVariant", 0);
        d.Add("first", GetMetaClassDescription<int>());
        d.Add(name, type, flags);
        return d.Crc();
    };
    MetaClassDescription* text = GetMetaClassDescription<String>();
    const uint32_t base = crcOf("second", text, 0);
    EXPECT_NE(crcOf("second", text, 0x2), base);                            // blocked byte changes
    EXPECT_NE(crcOf("renamed", text, 0), base);                             // member name
    EXPECT_NE(crcOf("second", GetMetaClassDescription<Symbol>(), 0), base); // member type
    LocalDescription withoutSecond("CrcVariant", 0);
    withoutSecond.Add("first", GetMetaClassDescription<int>());
    EXPECT_EQ(crcOf("second", text, 0x1), withoutSecond.Crc()); // flag 0x1: member left out
    EXPECT_NE(crcOf("second", text, 0x1), base);

    SerializedVersionInfo skipped;
    LocalDescription notSerialised("CrcSkipped", 0x1);
    EXPECT_EQ(SerializedVersionInfo::Build(nullptr, &notSerialised.mDescription, nullptr, &skipped), 2);
    EXPECT_EQ(skipped.mVersionCrc, 0u);
    EXPECT_EQ(skipped.mTypeSymbolCrc, 0u);
}

TEST_F(DefaultSerializationThreadedTest, CurrentRecordIsBuiltOnceForAllThreads)
{
    MetaClassDescription* d = GetMetaClassDescription<TestVersioned>();
    SerializedVersionInfo* seen[4] = {};
    std::thread threads[4];
    for (int i = 0; i < 4; ++i)
        threads[i] = std::thread([&, i] { seen[i] = GetSerializedVersionInfo(d); });
    for (std::thread& t : threads)
        t.join();
    for (SerializedVersionInfo* info : seen)
        EXPECT_EQ(info, seen[0]);
    EXPECT_EQ(seen[0]->mMembers.mSize, 2);
    EXPECT_EQ(seen[0]->mTypeSymbolCrc, d->mHash);
}

TEST_F(DefaultSerializationThreadedTest, ObjectBytesAreExact)
{
    TestAB first{1.5f, String("hi")};
    TestAB second{2.0f, String("")};
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaClassDescription* d = GetMetaClassDescription<TestAB>();
    EXPECT_EQ(MetaSerializeObject(&stream, &first, d), 1);
    EXPECT_EQ(MetaSerializeObject(&stream, &second, d), 1);
    stream.Close();
    const Bytes bytes = StreamBytes(target);

    ByteWriter expected;
    expected.Raw("6VSM").U32(14 + 12).U32(0).U32(0).U32(1).U64(d->mHash).U32(GetSerializedVersionInfo(d)->mVersionCrc);
    float a = 1.5f;
    uint32_t aBits;
    std::memcpy(&aBits, &a, 4);
    expected.U32(aBits).U32(4 + 4 + 2).Text("hi");
    a = 2.0f;
    std::memcpy(&aBits, &a, 4);
    expected.U32(aBits).U32(4 + 4).U32(0);
    EXPECT_EQ(bytes, expected.mBytes);
}

TEST_F(DefaultSerializationThreadedTest, ObjectsRoundTrip)
{
    TestAB object{-3.25f, String("a longer text")};
    const Bytes bytes = WriteObject(object);
    TestAB back;
    EXPECT_EQ(ReadObject(bytes, back), 1);
    EXPECT_EQ(back.a, object.a);
    EXPECT_STREQ(back.b.c_str(), object.b.c_str());
}

TEST_F(DefaultSerializationThreadedTest, ClassFlaggedNotSerialisedAnswersTwo)
{
    TestSkipped object{5};
    int32_t result = 0;
    const Bytes bytes = WriteObject(object, &result);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(bytes.size(), 20u);
}

TEST_F(DefaultSerializationThreadedTest, ContainerWithoutSerialiserIsRefused)
{
    // Nothing registers the serialiser of this array; member by member, the data below would be
    // its count and capacity with no storage behind them.
    MetaClassDescription* array = GetMetaClassDescription<DCArray<DCArray<TestVersioned>>>();
    ASSERT_EQ(array->GetOperation(eMetaOpId_Serialize), nullptr);
    const Bytes section = ByteWriter().U32(1000).U32(1000).mBytes;
    ByteSource source(MakeStream(section, {{array->mHash, GetSerializedVersionInfo(array)->mVersionCrc}}));
    MetaStream stream;
    ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
    DCArray<DCArray<TestVersioned>> read;
    EXPECT_EQ(MetaOperation_SerializeDefault(&read, array, nullptr, &stream), eMetaOp_Fail);
    EXPECT_EQ(read.mSize, 0);
    EXPECT_EQ(read.mCapacity, 0);
    EXPECT_EQ(stream.GetPos(), 0u);

    DCArray<DCArray<TestVersioned>> written;
    written.AddDefault();
    int32_t result = eMetaOp_Succeed;
    WriteObject(written, &result);
    EXPECT_EQ(result, eMetaOp_Fail);
}

TEST_F(DefaultSerializationThreadedTest, ClassMissingFromTheTableFailsWithoutReading)
{
    // The data holds an int and a string, but the table lists no class.
    const Bytes section = ByteWriter().U32(7).U32(8).Text("x").mBytes;
    ByteSource source(MakeStream(section, {{12345, 1}}));
    MetaStream stream;
    ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
    TestVersioned object;
    EXPECT_EQ(MetaOperation_SerializeDefault(&object, GetMetaClassDescription<TestVersioned>(), nullptr, &stream), 0);
    EXPECT_EQ(stream.GetPos(), 0u);
}

// Completion skips only the members that could do nothing (types without serialised members on
// the default); a member with its own completion is called, and its answer is kept.
TEST_F(DefaultSerializationThreadedTest, SerializeCompleteCallsEveryMemberThatCanDoSomething)
{
    const MetaSerializeListEntry* list = BuildSerializeList(GetMetaClassDescription<TestCompletes>());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list[0].mbCompleteDoesNothing);
    EXPECT_FALSE(list[1].mbCompleteDoesNothing);
    EXPECT_FALSE(list[2].mbCompleteDoesNothing);
    TestCompletes object;
    for (const int32_t v : {1, 2})
    {
        object.counted.v = v;
        const int before = gCountedCompleteCalls;
        EXPECT_EQ(
            MetaOperation_SerializeCompleteDefault(&object, GetMetaClassDescription<TestCompletes>(), nullptr, nullptr),
            v == 2 ? 2 : 1);
        EXPECT_EQ(gCountedCompleteCalls, before + 1);
    }
}

TEST_F(DefaultSerializationThreadedTest, SerializeCompleteWithoutMembersAnswersOne)
{
    TestBig big;
    EXPECT_EQ(MetaOperation_SerializeCompleteDefault(&big, GetMetaClassDescription<TestBig>(), nullptr, nullptr), 1);
    EXPECT_EQ(BuildSerializeList(GetMetaClassDescription<TestBig>()), nullptr);
    const MetaSerializeListEntry* list = BuildSerializeList(GetMetaClassDescription<TestAB>());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, BuildSerializeList(GetMetaClassDescription<TestAB>()));
    EXPECT_STREQ(list[0].mpMember->mpName, "a");
    EXPECT_STREQ(list[1].mpMember->mpName, "b");
    EXPECT_EQ(list[2].mpSerialize, nullptr);
}

// --- Version files ---------------------------------------------------------------------------------

class VersionFileThreadedTest : public DefaultSerializationThreadedTest
{
protected:
    void SetUp() override
    {
        DefaultSerializationThreadedTest::SetUp();
        mFolder =
            std::filesystem::temp_directory_path() / ("metastream_vers_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mFolder);
        ClearVersionFileFolders();
        AddVersionFileFolder(String(mFolder.c_str()));
        SetToolMetaFolder(String(mFolder.c_str()));
    }
    void TearDown() override
    {
        ClearVersionFileFolders();
        SetToolMetaFolder(String());
        std::error_code ignored;
        std::filesystem::permissions(mFolder, std::filesystem::perms::owner_all, ignored);
        for (auto& entry : std::filesystem::directory_iterator(mFolder, ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(mFolder, ignored);
    }

    // The layout TestVersioned had before: a as bool (unblocked), a member x that no longer
    // exists, c as String (or as a type nobody describes any more).
    SerializedVersionInfo OldLayout(uint32_t crc, bool withUnknownType)
    {
        SerializedVersionInfo old;
        old.mTypeSymbolCrc = GetMetaClassDescription<TestVersioned>()->mHash;
        old.mVersionCrc = crc;
        old.mbBlocked = true;
        auto add = [&old](const char* name, MetaClassDescription* type, uint64_t typeCrc, bool blocked) {
            SerializedVersionMemberDesc m;
            m.mName = name;
            m.mTypeSymbolCrc = type ? type->mHash : typeCrc;
            m.mTypeName = type ? type->GetName() : String("Gone");
            m.mbBlocked = blocked;
            m.mSize = type ? static_cast<uint32_t>(type->mClassSize) : 4;
            old.mMembers.Push(m);
        };
        add("a", GetMetaClassDescription<bool>(), 0, false);
        add("x", GetMetaClassDescription<String>(), 0, true);
        if (withUnknownType)
            add("c", nullptr, 0xABCDEF, true);
        else
            add("c", GetMetaClassDescription<String>(), 0, true);
        return old;
    }

    // Object data in the old layout: a = true, x = "gone", c = "kept" (or 4 bytes of the lost type).
    Bytes OldData(const SerializedVersionInfo& old, bool withUnknownType)
    {
        ByteWriter w;
        w.U8('1');
        w.U32(4 + 4 + 4).Text("gone");
        if (withUnknownType)
            w.U32(8).U32(0x55);
        else
            w.U32(4 + 4 + 4).Text("kept");
        return MakeStream(w.mBytes, {{old.mTypeSymbolCrc, old.mVersionCrc}});
    }

    std::filesystem::path mFolder;
};

TEST_F(VersionFileThreadedTest, FileNames)
{
    EXPECT_STREQ(SerializedVersionInfo::MakeFileName(String("X"), 0).c_str(), "X(0).vers");
    EXPECT_STREQ(SerializedVersionInfo::MakeFileName(String("X"), 0x12345678).c_str(), "X(51u7i0).vers");
    MetaClassDescription* array = GetMetaClassDescription<DCArray<String>>();
    EXPECT_STREQ(SerializedVersionInfo::GetFileName(array->mHash, 0x12345678, false).c_str(),
                 "DCArray_String_(51u7i0).vers");
    EXPECT_STREQ(SerializedVersionInfo::GetFileName(array->mHash, 0x12345678, true).c_str(),
                 "DCArray_String_(51u7i0).vers");
    static MetaClassDescription sFoo;
    sFoo.Initialize("struct Foo");
    sFoo.Insert();
    EXPECT_STREQ(SerializedVersionInfo::GetFileName(sFoo.mHash, 0x12345678, false).c_str(), "Foo(51u7i0).vers");
    EXPECT_STREQ(SerializedVersionInfo::GetFileName(sFoo.mHash, 0x12345678, true).c_str(), "struct_Foo(51u7i0).vers");
    EXPECT_STREQ(SerializedVersionInfo::MakeFileName(String("class A::B<C*>?\""), 1).c_str(), "A__B_C____(1).vers");
}

TEST_F(VersionFileThreadedTest, OldLayoutIsReadThroughItsVersionFile)
{
    const SerializedVersionInfo old = OldLayout(0x1000, false);
    ASSERT_TRUE(old.Save());
    EXPECT_FALSE(old.Save()); // exists already: nothing written
    const Bytes bytes = OldData(old, false);

    ByteSource source(bytes);
    MetaStream stream;
    ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
    EXPECT_FALSE(stream.GetStreamFlags() & eMetaStreamFlag_VersionsMatch);
    TestVersioned object;
    EXPECT_EQ(MetaSerializeObject(&stream, &object, GetMetaClassDescription<TestVersioned>()), 1);
    EXPECT_EQ(object.a, 1);
    EXPECT_STREQ(object.c.c_str(), "kept");
    EXPECT_TRUE(stream.GetStreamFlags() & eMetaStreamFlag_Converted);
    EXPECT_EQ(stream.GetPos(), stream.GetSize());

    const SerializedVersionInfo* stored = SerializedVersionInfo::FindStored(old.mTypeSymbolCrc, 0x1000);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->mMembers.mSize, 3);
    EXPECT_STREQ(stored->mMembers[1].mName.c_str(), "x");
    EXPECT_STREQ(stored->mMembers[2].mTypeName.c_str(), "String");
    EXPECT_FALSE(stored->mFileName.empty());
}

TEST_F(VersionFileThreadedTest, RemovedMemberGoesToMemberHandlers)
{
    const SerializedVersionInfo old = OldLayout(0x1001, false);
    ASSERT_TRUE(old.Save());
    ByteSource source(OldData(old, false));
    MetaStream stream;
    ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
    struct Seen
    {
        std::string names;
    } seen;
    stream.PushMemberHandler(
        [](MetaStream* s, const SerializedVersionMemberDesc* m, void* user) {
            static_cast<Seen*>(user)->names += m->mName.c_str();
            String text;
            s->SerializeString(&text);
            static_cast<Seen*>(user)->names += text.c_str();
            return true;
        },
        &seen);
    TestVersioned object;
    EXPECT_EQ(MetaSerializeObject(&stream, &object, GetMetaClassDescription<TestVersioned>()), 1);
    EXPECT_EQ(seen.names, "xgone");
    EXPECT_STREQ(object.c.c_str(), "kept");
}

TEST_F(VersionFileThreadedTest, UnknownStoredTypeFailsButReadsTheRest)
{
    const SerializedVersionInfo old = OldLayout(0x1002, true);
    ASSERT_TRUE(old.Save());
    ByteSource source(OldData(old, true));
    MetaStream stream;
    ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
    TestVersioned object;
    EXPECT_EQ(MetaSerializeObject(&stream, &object, GetMetaClassDescription<TestVersioned>()), 0);
    EXPECT_EQ(object.a, 1);
    EXPECT_TRUE(object.c.empty());
    EXPECT_EQ(stream.GetPos(), stream.GetSize());
}

// Stored layouts that name a class inside itself, directly or through another class, once made
// the reader recurse without end. Each is refused with a failure; a blocked one is passed over.
TEST_F(VersionFileThreadedTest, LayoutsThatHoldTheirOwnClassFail)
{
    MetaClassDescription* versioned = GetMetaClassDescription<TestVersioned>();
    MetaClassDescription* ab = GetMetaClassDescription<TestAB>();
    MetaClassDescription* integer = GetMetaClassDescription<int>();
    MetaClassDescription* text = GetMetaClassDescription<String>();
    // Object data: a = 7, one blocked String "kept", then a few spare bytes.
    const Bytes data = ByteWriter().U32(7).U32(4 + 4 + 4).Text("kept").U32(0).U32(0).mBytes;
    const struct
    {
        const char* what;
        std::vector<SerializedVersionInfo> layouts; // the first is TestVersioned's
        int32_t result;
        const char* c;
    } cases[] = {
        {"removed member stored as the class itself",
         {StoredLayout(versioned, 0x1010, {{"a", integer, false}, {"x", versioned, false}, {"c", text, true}})},
         0,
         ""},
        {"member whose stored type is the class itself",
         {StoredLayout(versioned, 0x1011, {{"a", integer, false}, {"c", versioned, false}})},
         0,
         ""},
        {"blocked removed member stored as the class itself",
         {StoredLayout(versioned, 0x1012, {{"a", integer, false}, {"x", versioned, true}})},
         1,
         ""},
        {"blocked member whose stored type is the class itself",
         {StoredLayout(versioned, 0x1013, {{"a", integer, false}, {"c", versioned, true}})},
         0,
         ""},
        {"removed members leading round through another class",
         {StoredLayout(versioned, 0x1014, {{"a", integer, false}, {"y", ab, false}}),
          StoredLayout(ab, 0x1015, {{"z", versioned, false}})},
         0,
         ""},
        {"the plain case still reads",
         {StoredLayout(versioned, 0x1016, {{"a", integer, false}, {"c", text, true}})},
         1,
         "kept"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<MetaVersionInfo> classes;
        for (const SerializedVersionInfo& layout : c.layouts)
        {
            ASSERT_TRUE(layout.Save());
            classes.push_back({layout.mTypeSymbolCrc, layout.mVersionCrc});
        }
        ByteSource source(MakeStream(data, classes));
        MetaStream stream;
        ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
        TestVersioned object;
        EXPECT_EQ(MetaSerializeObject(&stream, &object, versioned), c.result);
        EXPECT_EQ(object.a, 7);
        EXPECT_STREQ(object.c.c_str(), c.c);
    }
}

TEST_F(VersionFileThreadedTest, FailedLookupFailsEveryTime)
{
    const SerializedVersionInfo old = OldLayout(0x1003, false);
    const Bytes bytes = OldData(old, false); // no version file saved
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        SCOPED_TRACE(attempt);
        ByteSource source(bytes);
        MetaStream stream;
        ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
        TestVersioned object;
        EXPECT_EQ(MetaSerializeObject(&stream, &object, GetMetaClassDescription<TestVersioned>()), 0);
        EXPECT_EQ(SerializedVersionInfo::FindStored(old.mTypeSymbolCrc, 0x1003), nullptr);
    }
}

// Writes a version file by hand into the test folder.
void WriteVersionFile(const std::filesystem::path& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

TEST_F(VersionFileThreadedTest, OlderFileFormatsAndShortFiles)
{
    MetaClassDescription* type = GetMetaClassDescription<TestVersioned>();
    // Format 0: a dropped text, then type names instead of type CRCs; it ends after the members.
    const Bytes format0 = ByteWriter()
                              .U32(3)
                              .Raw("abc")
                              .Text("TestVersioned")
                              .U32(0x2000)
                              .U32(40)
                              .U8('1')
                              .U32(1)
                              .Text("a")
                              .Text("int32")
                              .U32(4)
                              .U8('0')
                              .U32(0)
                              .mBytes;
    WriteVersionFile(mFolder / SerializedVersionInfo::GetFileName(type->mHash, 0x2000, false).c_str(),
                     MakeStream(format0));
    const SerializedVersionInfo* stored = SerializedVersionInfo::FindStored(type->mHash, 0x2000);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->mTypeSymbolCrc, type->mHash);
    ASSERT_EQ(stored->mMembers.mSize, 1);
    EXPECT_EQ(stored->mMembers[0].mTypeSymbolCrc, GetMetaClassDescription<int>()->mHash);
    EXPECT_TRUE(stored->mMembers[0].mTypeName.empty());

    // Format 2 is refused; so is a member count the file cannot hold.
    const Bytes format2 = ByteWriter().U32(0xFFFFFFFF).U32(2).U64(type->mHash).U32(0x2001).U32(0).U8('1').U32(0).mBytes;
    WriteVersionFile(mFolder / SerializedVersionInfo::GetFileName(type->mHash, 0x2001, false).c_str(),
                     MakeStream(format2));
    EXPECT_EQ(SerializedVersionInfo::FindStored(type->mHash, 0x2001), nullptr);
    const Bytes hugeCount =
        ByteWriter().U32(0xFFFFFFFF).U32(1).U64(type->mHash).U32(0x2002).U32(0).U8('1').U32(0x7FFFFFFF).mBytes;
    WriteVersionFile(mFolder / SerializedVersionInfo::GetFileName(type->mHash, 0x2002, false).c_str(),
                     MakeStream(hugeCount));
    EXPECT_EQ(SerializedVersionInfo::FindStored(type->mHash, 0x2002), nullptr);
}
} // namespace

namespace
{
TEST_F(DefaultSerializationThreadedTest, SerialisationWorksAgainAfterAnEngineRestart)
{
    TestAB object{4.0f, String("again")};
    const Bytes before = WriteObject(object);
    MetaClassDescription::ShutdownAll(); // frees the layout records and serialise lists
    StartSerialisation();
    EXPECT_EQ(WriteObject(object), before);
    TestAB back;
    EXPECT_EQ(ReadObject(before, back), 1);
    EXPECT_STREQ(back.b.c_str(), "again");
}
} // namespace
