// The registered container, bit-set and range instantiations: their descriptions and operation
// order after start-up, and their stored forms (byte tables per kind: empty, one and three
// elements, negative and huge counts, duplicates).

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "containers/StringCompareCaseInsensitive.h"
#include "core/math/TRange.h"
#include "core/math/Transform.h"
#include "core/object/BitSetBase.h"
#include "meta/ContainerInstantiationTables.h"
#include "meta/ContainerRegistrationTable.h"
#include "meta/MetaDescriptionTables.h"
#include "support/MetaStreamTestSupport.h"
#include "support/MetaTestSupport.h"

namespace
{
// A record holding bit sets as members, stored member-wise by the default serialiser.
struct BitSetHolder
{
    BitSetBase<1> mOne;
    BitSetBase<3> mThree;
    BitSetBase<9> mNine;
};
} // namespace

template <>
struct MetaTypeName<BitSetHolder>
{
    static constexpr const char* kName = "BitSetHolder";
};

template <>
struct MetaTypeDescriber<BitSetHolder>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[3];
        BeginDescription<BitSetHolder>(d, "BitSetHolder");
        AddMemberRows(d, sMembers,
                      {{"mOne", offsetof(BitSetHolder, mOne), &GetMetaClassDescription<BitSetBase<1>>},
                       {"mThree", offsetof(BitSetHolder, mThree), &GetMetaClassDescription<BitSetBase<3>>},
                       {"mNine", offsetof(BitSetHolder, mNine), &GetMetaClassDescription<BitSetBase<9>>}});
    }
};

namespace
{
using SetOfUInt = Set<unsigned int, std::less<unsigned int>>;
using SetOfNames = Set<String, StringCompareCaseInsensitive>;
using MapOfSymbolFlags = Map<Symbol, bool, std::less<Symbol>>;
using MapOfNamesCaseless = Map<String, int, StringCompareCaseInsensitive>;

class RegisteredContainerThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        RegisterContainerSerialize<MapOfNamesCaseless>();
    }
};

uint32_t PlainFlags(MetaClassDescription* d)
{
    return d->mFlags & ~static_cast<uint32_t>(MetaClassDescription::eFlag_Initialised);
}

// Operation eMetaOpId_Serialize of the container's description, straight on a section.
template <class C>
Bytes WriteRow(C& object, int32_t* pResult = nullptr)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaClassDescription* d = GetMetaClassDescription<C>();
    const int32_t result = d->GetOperation(eMetaOpId_Serialize)(&object, d, nullptr, &stream);
    if (pResult)
        *pResult = result;
    stream.Close();
    return DefaultSection(StreamBytes(target));
}

template <class C>
int32_t ReadRow(const Bytes& section, C& object)
{
    ByteSource source(MakeStream(section));
    MetaStream stream;
    if (!stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()))
        return -1;
    MetaClassDescription* d = GetMetaClassDescription<C>();
    return d->GetOperation(eMetaOpId_Serialize)(&object, d, nullptr, &stream);
}

ByteWriter& U16(ByteWriter& w, uint16_t v)
{
    return w.U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8));
}

ByteWriter& F32(ByteWriter& w, float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return w.U32(bits);
}

TEST_F(RegisteredContainerThreadedTest, EveryRowHasItsDescriptionAndOperationOrder)
{
    struct Row
    {
        const char* name;
        uint32_t flags;
        std::vector<std::string> members;
        std::vector<int32_t> ops; // in the order they were added
    };
    const std::vector<std::string> kArrayMembers = {"Baseclass_ContainerInterface", "mSize", "mCapacity"};
    const std::vector<std::string> kBase = {"Baseclass_ContainerInterface"};
    const std::vector<int32_t> kArrayOps = {74, 75, 15, 9, 10, 23, 54};
    const std::vector<int32_t> kBitSetOps = {74, 6};
    const Row kRows[] = {
        {"DCArray<unsignedshort>", 0x100, kArrayMembers, kArrayOps},
        {"DCArray<float>", 0x100, kArrayMembers, kArrayOps},
        {"DCArray<Transform>", 0x100, kArrayMembers, kArrayOps},
        {"Map<Symbol,bool,less<Symbol>>", 0x100, kBase, {74, 75, 15, 9}},
        {"Set<unsignedint,less<unsignedint>>", 0x100, kBase, {74, 75, 9}},
        {"Set<String,StringCompareCaseInsensitive>", 0x100, kBase, {74, 75, 9}},
        {"SArray<unsignedint,3>", 0, {}, {74, 75}},
        {"BitSetBase<3>", 0, {}, kBitSetOps},
        {"BitSetBase<4>", 0, {}, kBitSetOps},
        {"BitSetBase<5>", 0, {}, kBitSetOps},
        {"BitSetBase<6>", 0, {}, kBitSetOps},
        {"BitSetBase<7>", 0, {}, kBitSetOps},
        {"BitSetBase<8>", 0, {}, kBitSetOps},
        {"BitSetBase<9>", 0, {}, kBitSetOps},
        {"TRange<unsignedint>", 0x6, {"min", "max"}, {}},
    };
    size_t count = 0;
    const ContainerInstantiationGetter* rows = GetContainerInstantiationTable(count);
    ASSERT_EQ(count, std::size(kRows));
    for (size_t i = 0; i < count; ++i)
    {
        MetaClassDescription* d = rows[i]();
        SCOPED_TRACE(kRows[i].name);
        EXPECT_STREQ(d->GetName().c_str(), kRows[i].name);
        EXPECT_EQ(FindMetaClassDescription(Symbol(kRows[i].name)), d);
        EXPECT_EQ(PlainFlags(d), kRows[i].flags);
        EXPECT_EQ(MemberNames(d), kRows[i].members);
        EXPECT_EQ(OperationIds(d), kRows[i].ops);
    }
    // The two bit sets of the value types store their words the same way.
    EXPECT_EQ(OperationIds(GetMetaClassDescription<BitSetBase<1>>()), kBitSetOps);
    EXPECT_EQ(OperationIds(GetMetaClassDescription<BitSetBase<2>>()), kBitSetOps);
    // The range's members are unsigned 32-bit numbers.
    MetaClassDescription* range = GetMetaClassDescription<TRange<unsigned int>>();
    EXPECT_EQ(range->FindMember("max")->mpMemberDesc, GetMetaClassDescription<unsigned int>());
    EXPECT_EQ(range->mClassSize, 8);
}

TEST_F(RegisteredContainerThreadedTest, EveryStartUpContainerListsItsSerialisersFirst)
{
    size_t count = 0;
    const ContainerDescriptionGetter* getters = GetContainerRegistrationTable(count);
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i)
    {
        MetaClassDescription* d = getters[i]();
        SCOPED_TRACE(d->GetName().c_str());
        const std::vector<int32_t> ids = OperationIds(d);
        ASSERT_GE(ids.size(), 2u);
        EXPECT_EQ(ids[0], 74);
        EXPECT_EQ(ids[1], 75);
    }
}

TEST_F(RegisteredContainerThreadedTest, RegisteringTheTablesAgainAddsNothing)
{
    size_t count = 0;
    const ContainerInstantiationGetter* rows = GetContainerInstantiationTable(count);
    std::vector<std::vector<int32_t>> before;
    for (size_t i = 0; i < count; ++i)
        before.push_back(OperationIds(rows[i]()));
    RegisterContainerInstantiationTables();
    RegisterContainerInstantiationTables();
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(OperationIds(rows[i]()), before[i]) << rows[i]()->GetName().c_str();
    // A contribution is recorded once however often it is handed over.
    static int sRuns = 0;
    sRuns = 0;
    const ContainerInstantiationOperations counting = [] { ++sRuns; };
    ASSERT_TRUE(AddContainerInstantiationOperations(counting));
    ASSERT_TRUE(AddContainerInstantiationOperations(counting));
    RegisterContainerInstantiationTables();
    EXPECT_EQ(sRuns, 1);
    EXPECT_FALSE(AddContainerInstantiationOperations(nullptr));
}

TEST_F(RegisteredContainerThreadedTest, BitSetsStoreTheirWords)
{
    // Each set alone: N little-endian words, word 0 first.
    BitSetBase<3> three;
    three.mWords[0] = 0x01020304u;
    three.mWords[1] = 0u;
    three.mWords[2] = 0xA0B0C0D0u;
    EXPECT_EQ(WriteRow(three), ByteWriter().U32(0x01020304u).U32(0).U32(0xA0B0C0D0u).mBytes);
    BitSetBase<9> nine;
    for (int i = 0; i < 9; ++i)
        nine.Set(static_cast<uint32_t>(i * 33));
    const Bytes nineBytes = WriteRow(nine);
    ASSERT_EQ(nineBytes.size(), 36u);
    BitSetBase<9> nineBack;
    EXPECT_EQ(ReadRow(nineBytes, nineBack), 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(nineBack.mWords[i], nine.mWords[i]) << "word " << i;

    // As members of a described record, the words travel with the record.
    BitSetHolder holder;
    holder.mOne.mWords[0] = 0xCAFEF00Du;
    holder.mThree.Set(70);
    holder.mNine.Set(287);
    int32_t result = 0;
    const Bytes bytes = WriteObject(holder, &result);
    EXPECT_EQ(result, 1);
    BitSetHolder back;
    EXPECT_EQ(ReadObject(bytes, back), 1);
    EXPECT_EQ(back.mOne.mWords[0], 0xCAFEF00Du);
    EXPECT_TRUE(back.mThree.Test(70));
    EXPECT_TRUE(back.mNine.Test(287));
    EXPECT_FALSE(back.mNine.Test(286));
}

TEST_F(RegisteredContainerThreadedTest, ArrayByteTables)
{
    struct Case
    {
        std::vector<uint16_t> values;
    };
    const Case cases[] = {{{}}, {{7}}, {{1, 0xFFFF, 300}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.values.size());
        DCArray<unsigned short> shorts;
        DCArray<float> floats;
        ByteWriter shortBytes;
        ByteWriter floatBytes;
        shortBytes.U32(static_cast<uint32_t>(c.values.size()));
        floatBytes.U32(static_cast<uint32_t>(c.values.size()));
        for (uint16_t v : c.values)
        {
            shorts.Push(v);
            floats.Push(v * 0.5f);
            U16(shortBytes, v);
            F32(floatBytes, v * 0.5f);
        }
        EXPECT_EQ(WriteRow(shorts), shortBytes.mBytes);
        EXPECT_EQ(WriteRow(floats), floatBytes.mBytes);
        DCArray<unsigned short> shortsBack;
        ASSERT_EQ(ReadRow(shortBytes.mBytes, shortsBack), 1);
        ASSERT_EQ(shortsBack.mSize, shorts.mSize);
        for (int32_t i = 0; i < shorts.mSize; ++i)
            EXPECT_EQ(shortsBack[i], shorts[i]);
    }
    // Transforms go member-wise and come back whole.
    DCArray<Transform> transforms;
    Transform t;
    t.mTrans = Vector3(1.0f, 2.0f, 3.0f);
    transforms.Push(t);
    transforms.Push(Transform());
    const Bytes transformBytes = WriteRow(transforms);
    ASSERT_GE(transformBytes.size(), 4u);
    EXPECT_EQ(ReadU32(transformBytes, 0), 2u);
    DCArray<Transform> transformsBack;
    ASSERT_EQ(ReadObject(WriteObject(transforms), transformsBack), 1);
    ASSERT_EQ(transformsBack.mSize, 2);
    EXPECT_EQ(transformsBack[0].mTrans.z, 3.0f);
    EXPECT_EQ(transformsBack[1].mRot.w, Transform().mRot.w);
    // SArray<unsigned int, 3>: exactly three words, no count.
    SArray<unsigned int, 3> triple;
    triple[0] = 5;
    triple[1] = 6;
    triple[2] = 7;
    EXPECT_EQ(WriteRow(triple), ByteWriter().U32(5).U32(6).U32(7).mBytes);
}

// The stored form of a long array of plain numbers, written and read as one block, against the
// count followed by every element through its own type's operation.
template <class T>
void ExpectBlockFormIsElementForm(T (*valueAt)(int32_t))
{
    constexpr int32_t kCount = 70000; // past one read step
    DCArray<T> array;
    for (int32_t i = 0; i < kCount; ++i)
        array.Push(valueAt(i));
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    int32_t count = kCount;
    stream.SerializeInt32(&count);
    MetaClassDescription* element = GetMetaClassDescription<T>();
    MetaOperation op = element->GetOperation(eMetaOpId_Serialize);
    ASSERT_NE(op, nullptr);
    for (int32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(op(&array[i], element, nullptr, &stream), 1);
    stream.Close();
    const Bytes elementForm = DefaultSection(StreamBytes(target));
    EXPECT_EQ(elementForm.size(), 4 + sizeof(T) * kCount);
    EXPECT_TRUE(WriteRow(array) == elementForm);
    DCArray<T> back;
    ASSERT_EQ(ReadRow(elementForm, back), 1);
    ASSERT_EQ(back.mSize, kCount);
    EXPECT_EQ(std::memcmp(back.mpStorage, array.mpStorage, sizeof(T) * kCount), 0);
}

TEST_F(RegisteredContainerThreadedTest, LongPlainArraysStoreExactlyTheirElementForms)
{
    ExpectBlockFormIsElementForm<float>([](int32_t i) { return static_cast<float>(i) * 0.25f - 7.0f; });
    ExpectBlockFormIsElementForm<unsigned short>([](int32_t i) { return static_cast<unsigned short>(i * 7 + 3); });
}

TEST_F(RegisteredContainerThreadedTest, NegativeCountsReadAsEmptyAndHugeCountsFail)
{
    const Bytes negative = ByteWriter().U32(0xFFFFFFFFu).U32(1).U32(2).mBytes;
    const Bytes huge = ByteWriter().U32(0x7FFFFFFFu).U32(1).U32(2).mBytes;
    {
        DCArray<float> a;
        EXPECT_EQ(ReadRow(negative, a), 1);
        EXPECT_EQ(a.mSize, 0);
        DCArray<float> b;
        EXPECT_NE(ReadRow(huge, b), 1);
        EXPECT_LE(b.mSize, 2); // never more elements than the bytes hold
        EXPECT_LE(b.mCapacity, 2);
    }
    {
        SetOfUInt a;
        EXPECT_EQ(ReadRow(negative, a), 1);
        EXPECT_TRUE(a.empty());
        SetOfUInt b;
        EXPECT_NE(ReadRow(huge, b), 1);
        EXPECT_LE(b.size(), 2u);
    }
    {
        MapOfSymbolFlags a;
        EXPECT_EQ(ReadRow(negative, a), 1);
        EXPECT_TRUE(a.empty());
        MapOfSymbolFlags b;
        EXPECT_NE(ReadRow(huge, b), 1);
        EXPECT_LE(b.size(), 1u);
    }
}

TEST_F(RegisteredContainerThreadedTest, DuplicatesInStoredSetsAndMaps)
{
    // Set<unsigned int>: duplicates collapse; the set is written in ascending order.
    SetOfUInt numbers;
    ASSERT_EQ(ReadRow(ByteWriter().U32(3).U32(5).U32(5).U32(1).mBytes, numbers), 1);
    EXPECT_EQ(std::vector<unsigned int>(numbers.begin(), numbers.end()), (std::vector<unsigned int>{1, 5}));
    EXPECT_EQ(WriteRow(numbers), ByteWriter().U32(2).U32(1).U32(5).mBytes);

    // Case-insensitive set: the spelling read first stays.
    SetOfNames names;
    ASSERT_EQ(ReadRow(ByteWriter().U32(2).Text("Walk").Text("wALK").mBytes, names), 1);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_STREQ(names.begin()->c_str(), "Walk");

    // Map<Symbol, bool>: a key stored twice keeps the value read last.
    const Symbol key("door");
    MapOfSymbolFlags flags;
    ASSERT_EQ(ReadRow(ByteWriter().U32(2).U64(key.GetCRC()).U8('1').U64(key.GetCRC()).U8('0').mBytes, flags), 1);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_FALSE(flags.begin()->second);

    // Case-insensitive keys: the key read first, the value read last.
    MapOfNamesCaseless caseless;
    ASSERT_EQ(ReadRow(ByteWriter().U32(2).Text("Idle").U32(1).Text("IDLE").U32(2).mBytes, caseless), 1);
    ASSERT_EQ(caseless.size(), 1u);
    EXPECT_STREQ(caseless.begin()->first.c_str(), "Idle");
    EXPECT_EQ(caseless.begin()->second, 2);
}

TEST_F(RegisteredContainerThreadedTest, MapOfSymbolFlagsBytes)
{
    struct Case
    {
        std::vector<std::pair<const char*, bool>> entries;
    };
    const Case cases[] = {{{}}, {{{"a", true}}}, {{{"a", true}, {"b", false}, {"c", true}}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entries.size());
        MapOfSymbolFlags map;
        for (const auto& [name, value] : c.entries)
            map[Symbol(name)] = value;
        // Entries in ascending order of the key's CRC: key, then the value's one character.
        ByteWriter expected;
        expected.U32(static_cast<uint32_t>(map.size()));
        for (const auto& [k, v] : map)
            expected.U64(k.GetCRC()).U8(v ? '1' : '0');
        EXPECT_EQ(WriteRow(map), expected.mBytes);
        MapOfSymbolFlags back;
        ASSERT_EQ(ReadRow(expected.mBytes, back), 1);
        ASSERT_EQ(back.size(), map.size());
        for (const auto& [k, v] : map)
            EXPECT_EQ(back[k], v);
    }
}

TEST_F(RegisteredContainerThreadedTest, SetOfUIntTakesTheDefaultStateCrc)
{
    // No state CRC of its own: every element folded through its type, with no per-element step,
    // unlike the arrays.
    MetaClassDescription* setType = GetMetaClassDescription<SetOfUInt>();
    EXPECT_EQ(setType->GetOperation(eMetaOpId_StateCrc), nullptr);
    SetOfUInt set;
    DCArray<unsigned int> array;
    for (unsigned int v : {3u, 1u, 2u})
        set.insert(v);
    for (unsigned int v : {1u, 2u, 3u})
        array.Push(v);
    MetaOperationStateCrc setCrc;
    PerformMetaOperation(&set, setType, nullptr, eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default, &setCrc);
    MetaOperationStateCrc elementCrc;
    MetaClassDescription* uintType = GetMetaClassDescription<unsigned int>();
    for (unsigned int v : {1u, 2u, 3u})
        PerformMetaOperation(&v, uintType, nullptr, eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default, &elementCrc);
    EXPECT_EQ(setCrc.mCrc, elementCrc.mCrc);
    MetaOperationStateCrc arrayCrc;
    PerformMetaOperation(&array, GetMetaClassDescription<DCArray<unsigned int>>(), nullptr, eMetaOpId_StateCrc,
                         &MetaOperation_StateCrc_Default, &arrayCrc);
    EXPECT_NE(arrayCrc.mCrc, setCrc.mCrc);
}
} // namespace
