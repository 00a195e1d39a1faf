// The particle entry arrays: default entries, growth, failed growth, counted references through
// copies, assignment, truncation and the container operations; and their type descriptions: names,
// members, operations, object functions and the stored form (the count only).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ParticleTestSupport.h"
#include "core/text/Symbol.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleEntryArray.h"
#include "support/MetaStreamTestSupport.h"

using particletest::MakeEmitterState;

namespace
{

template <int N>
using Entries = DCArray<ParticleEntryOf<N>>;

// An entry of mask N with a state and a few values set to tell it apart.
template <int N>
ParticleEntryOf<N>* AddEntry(Entries<N>& entries, ParticleEmitterState* state, float tag)
{
    ParticleEntryOf<N>* entry = entries.AddDefault();
    if (entry == nullptr)
        return nullptr;
    entry->mpEmitterState = state;
    entry->mTwist = tag;
    entry->mPosition = Vector3(tag, 2 * tag, 3 * tag);
    return entry;
}

template <int N>
std::vector<float> Tags(const Entries<N>& entries)
{
    std::vector<float> tags;
    for (int32_t i = 0; i < entries.GetSize(); ++i)
        tags.push_back(entries[i].mTwist);
    return tags;
}

template <int N>
void ExpectDefaultEntry(const ParticleEntryOf<N>& entry)
{
    const ParticleEntryOf<N> expected{};
    EXPECT_EQ(entry.mpEmitterState.Get(), nullptr);
    EXPECT_EQ(std::memcmp(static_cast<const void*>(&entry), static_cast<const void*>(&expected), sizeof(expected)), 0)
        << "mask " << N;
}

template <int N>
void CheckLayout(size_t size, size_t alignment)
{
    EXPECT_EQ(sizeof(ParticleEntryOf<N>), size) << N;
    Entries<N> entries;
    ParticleEntryOf<N>* entry = entries.AddDefault();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(entries.mpStorage) % alignment, 0u) << N;
    EXPECT_EQ(static_cast<void*>(&entry->mpEmitterState), static_cast<void*>(entry)) << "the state comes first";
    EXPECT_EQ(entry->mColor.r, 0.0f);
    EXPECT_EQ(entry->mColor.a, 1.0f);
    EXPECT_EQ(entry->mPosition, Vector3());
    if constexpr ((N & 4) != 0)
    {
        EXPECT_EQ(entry->mOrientation, Quaternion(0, 0, 0, 1));
        EXPECT_EQ(entry->mBaseOrientation, Quaternion(0, 0, 0, 1));
        EXPECT_EQ(entry->mAngularVelocity, Vector3());
    }
    // Value-initialised: every byte but the colour's alpha and the orientations' w is zero.
    const auto* bytes = reinterpret_cast<const unsigned char*>(entry);
    size_t nonZero = 0;
    for (size_t i = 0; i < sizeof(ParticleEntryOf<N>); ++i)
        nonZero += bytes[i] != 0 ? 1 : 0;
    EXPECT_EQ(nonZero, (N & 4) != 0 ? 6u : 2u) << N; // 1.0f has two non-zero bytes
}

TEST(ParticleEntryArrayTest, EntriesHaveTheLayoutsSizesAlignmentsAndDefaultsOfTheirMask)
{
    CheckLayout<0>(104, 8);
    CheckLayout<9>(104, 8);
    CheckLayout<19>(104, 8);
    CheckLayout<4>(160, 16);
    CheckLayout<13>(160, 16);
    CheckLayout<22>(176, 16);
    CheckLayout<31>(176, 16);
}

TEST(ParticleEntryArrayTest, AppendingGrowsByTheCapacityAndAtLeastFour)
{
    Entries<0> entries;
    EXPECT_EQ(entries.mCapacity, 0);
    EXPECT_EQ(entries.mpStorage, nullptr);
    std::vector<int32_t> capacities;
    for (int i = 0; i < 17; ++i)
    {
        ASSERT_NE(entries.AddDefault(), nullptr);
        if (capacities.empty() || capacities.back() != entries.mCapacity)
            capacities.push_back(entries.mCapacity);
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 16, 32}));

    struct Case
    {
        int32_t full;
        int32_t grown;
    };
    for (const Case c : {Case{3, 7}, Case{10, 20}})
    {
        Entries<6> sized;
        ASSERT_TRUE(ResizeParticleEntries<6>(sized, c.full));
        for (int32_t i = 0; i < c.full; ++i)
            ASSERT_NE(sized.AddDefault(), nullptr);
        ASSERT_EQ(sized.mCapacity, c.full);
        ASSERT_NE(sized.AddDefault(), nullptr);
        EXPECT_EQ(sized.mCapacity, c.grown);
    }
}

TEST(ParticleEntryArrayTest, ResizeMovesEntriesIntoAFreshBlockAndKeepsTheirCounts)
{
    Ptr<ParticleEmitterState> a = MakeEmitterState();
    Ptr<ParticleEmitterState> b = MakeEmitterState();
    ASSERT_TRUE(a && b);
    Entries<5> entries;
    AddEntry(entries, a, 1.0f);
    AddEntry(entries, b, 2.0f);
    AddEntry(entries, a, 3.0f);
    std::vector<unsigned char> before(reinterpret_cast<unsigned char*>(entries.mpStorage),
                                      reinterpret_cast<unsigned char*>(entries.mpStorage + 3));

    const void* block = entries.mpStorage;
    EXPECT_TRUE(ResizeParticleEntries<5>(entries, 0));
    EXPECT_EQ(entries.mpStorage, block);
    EXPECT_EQ(entries.mCapacity, 4);

    EXPECT_TRUE(ResizeParticleEntries<5>(entries, 5));
    EXPECT_NE(entries.mpStorage, block);
    EXPECT_EQ(entries.mCapacity, 9);
    EXPECT_EQ(entries.mSize, 3);
    EXPECT_EQ(std::memcmp(entries.mpStorage, before.data(), before.size()), 0);
    EXPECT_EQ(a->GetRefCount(), 3);
    EXPECT_EQ(b->GetRefCount(), 2);
}

TEST(ParticleEntryArrayTest, AFailedResizeEmptiesTheArrayAndReleasesEveryReference)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    Entries<31> entries;
    for (int i = 0; i < 5; ++i)
        AddEntry(entries, state, static_cast<float>(i));
    ASSERT_EQ(state->GetRefCount(), 6);
    // 30 million 176-byte entries are more than a heap block can hold.
    EXPECT_FALSE(ResizeParticleEntries<31>(entries, 30000000));
    EXPECT_EQ(entries.mSize, 0);
    EXPECT_EQ(entries.mCapacity, 0);
    EXPECT_EQ(entries.mpStorage, nullptr);
    EXPECT_EQ(state->GetRefCount(), 1);
    // The array works again afterwards.
    ASSERT_NE(AddEntry(entries, state, 9.0f), nullptr);
    EXPECT_EQ(entries.mCapacity, 4);
}

TEST(ParticleEntryArrayTest, CopiesAssignmentsAndTruncationCountReferencesExactly)
{
    Ptr<ParticleEmitterState> a = MakeEmitterState();
    Ptr<ParticleEmitterState> b = MakeEmitterState();
    ASSERT_TRUE(a && b);

    ParticleEntryOf<2> empty;
    ParticleEntryOf<2> copyOfEmpty(empty);
    EXPECT_EQ(copyOfEmpty.mpEmitterState.Get(), nullptr);

    // Self-assignment of the last reference keeps the state alive.
    {
        ParticleEmitterState* raw = ParticleEmitterState::Create();
        ASSERT_NE(raw, nullptr);
        ParticleEntryOf<2> only;
        only.mpEmitterState = raw;
        ASSERT_EQ(raw->GetRefCount(), 1);
        ParticleEntryOf<2>& alias = only;
        only = alias;
        EXPECT_EQ(raw->GetRefCount(), 1);
        EXPECT_EQ(only.mpEmitterState.Get(), raw);
    }

    Entries<12> source;
    AddEntry(source, a, 1.0f);
    AddEntry(source, b, 2.0f);
    AddEntry(source, a, 3.0f);
    EXPECT_EQ(a->GetRefCount(), 3);
    {
        Entries<12> copy(source); // the CopyConstruct object function: construct, then operator=
        EXPECT_EQ(Tags<12>(copy), (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(a->GetRefCount(), 5);
        EXPECT_EQ(b->GetRefCount(), 3);
        // Byte-equal copies, padding included.
        EXPECT_EQ(std::memcmp(copy.mpStorage, source.mpStorage, 3 * sizeof(ParticleEntryOf<12>)), 0);
        copy.Truncate(0);
        EXPECT_EQ(a->GetRefCount(), 3);
        EXPECT_EQ(b->GetRefCount(), 2);
        EXPECT_EQ(copy.mCapacity, 4); // the block stays
        EXPECT_NE(copy.mpStorage, nullptr);
        ASSERT_NE(AddEntry(copy, b, 7.0f), nullptr);
    }
    EXPECT_EQ(b->GetRefCount(), 2); // the destroyed copy released its entry

    // Assignment keeps a block at least as large and never shrinks the capacity.
    struct Case
    {
        int32_t targetCapacity;
        int32_t sourceCapacity;
        bool sameBlock;
        int32_t capacityAfter;
    };
    for (const Case c : {Case{16, 8, true, 16}, Case{8, 16, false, 16}})
    {
        Entries<12> target;
        Entries<12> from;
        ASSERT_TRUE(ResizeParticleEntries<12>(target, c.targetCapacity));
        ASSERT_TRUE(ResizeParticleEntries<12>(from, c.sourceCapacity));
        AddEntry(target, b, 5.0f);
        AddEntry(from, a, 6.0f);
        const void* block = target.mpStorage;
        target = from;
        // A grown block may come back at the old address once the old one is freed, so only
        // the kept block is a promise.
        if (c.sameBlock)
            EXPECT_EQ(target.mpStorage, block);
        EXPECT_EQ(target.mCapacity, c.capacityAfter);
        EXPECT_EQ(Tags<12>(target), (std::vector<float>{6}));
        EXPECT_EQ(a->GetRefCount(), 5);
        EXPECT_EQ(b->GetRefCount(), 2);
    }
}

TEST(ParticleEntryArrayTest, ContainerOperationsKeepOrderAndCounts)
{
    Ptr<ParticleEmitterState> a = MakeEmitterState();
    Ptr<ParticleEmitterState> b = MakeEmitterState();
    Ptr<ParticleEmitterState> c = MakeEmitterState();
    ASSERT_TRUE(a && b && c);
    Entries<7> entries;
    ContainerInterface& container = entries;

    container.RemoveElement(0); // empty: nothing
    EXPECT_EQ(entries.mSize, 0);

    AddEntry(entries, a, 1.0f);
    AddEntry(entries, b, 2.0f);
    AddEntry(entries, c, 3.0f);
    container.RemoveElement(0);
    EXPECT_EQ(Tags<7>(entries), (std::vector<float>{2, 3}));
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 2);
    EXPECT_EQ(c->GetRefCount(), 2);
    container.RemoveElement(1); // the last index: only the last entry
    EXPECT_EQ(Tags<7>(entries), (std::vector<float>{2}));
    EXPECT_EQ(c->GetRefCount(), 1);

    // Inserting c before [a, b].
    entries.Truncate(0);
    AddEntry(entries, a, 1.0f);
    AddEntry(entries, b, 2.0f);
    ParticleEntryOf<7> value;
    value.mpEmitterState = c;
    value.mTwist = 3.0f;
    container.AddElement(0, nullptr, &value, nullptr);
    EXPECT_EQ(Tags<7>(entries), (std::vector<float>{3, 1, 2}));
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(b->GetRefCount(), 2);
    EXPECT_EQ(c->GetRefCount(), 3);                                 // the value's and the inserted copy's
    container.AddElement(entries.mSize, nullptr, nullptr, nullptr); // appends a default entry
    ASSERT_EQ(entries.mSize, 4);
    ExpectDefaultEntry<7>(entries[3]);

    container.SetElement(0, nullptr, nullptr, nullptr); // resets entry 0, releasing c
    ExpectDefaultEntry<7>(entries[0]);
    EXPECT_EQ(c->GetRefCount(), 2);

    const void* block = entries.mpStorage;
    container.ClearElements();
    EXPECT_EQ(entries.mSize, 0);
    EXPECT_EQ(entries.mpStorage, block);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);
    EXPECT_EQ(container.GetElement(0), nullptr); // the block stays, but holds no entry
    EXPECT_FALSE(container.IsKeyed());
}

// --- Descriptions ---------------------------------------------------------------------------------

template <int N>
void CheckDescriptions(const char* entryName, const char* arrayName, int32_t entrySize)
{
    MetaClassDescription* entry = GetMetaClassDescription<ParticleEntryOf<N>>();
    MetaClassDescription* array = GetMetaClassDescription<Entries<N>>();
    EXPECT_STREQ(entry->mpTypeInfoName, entryName);
    EXPECT_STREQ(array->mpTypeInfoName, arrayName);
    // Registered at start-up: found by name.
    EXPECT_EQ(FindMetaClassDescription(Symbol(entryName)), entry);
    EXPECT_EQ(FindMetaClassDescription(Symbol(arrayName)), array);
    EXPECT_EQ(entry->mClassSize, entrySize);
    EXPECT_EQ(entry->mpFirstMember, nullptr);
    EXPECT_EQ(entry->mMetaOperationsList, nullptr);
    EXPECT_EQ(array->mClassSize, static_cast<int32_t>(sizeof(Entries<N>)));
    EXPECT_NE(array->mFlags & MetaClassDescription::eFlag_Container, 0u);

    std::vector<std::string> members;
    for (MetaMemberDescription* m = array->mpFirstMember; m; m = m->mpNextMember)
        members.push_back(m->mpName);
    EXPECT_EQ(members, (std::vector<std::string>{"Baseclass_ContainerInterface", "mSize", "mCapacity"}));
    std::vector<int32_t> operations;
    for (MetaOperationDescription* op = array->mMetaOperationsList; op; op = op->mpNext)
        operations.push_back(op->id);
    // The list holds the newest first: reversed, it is the order of addition.
    std::reverse(operations.begin(), operations.end());
    EXPECT_EQ(operations, (std::vector<int32_t>{74, 75, 15, 9, 10, 23, 54})) << arrayName;

    Entries<N> entries;
    EXPECT_EQ(entries.GetContainerDataClassDescription(), entry);
    EXPECT_EQ(entries.GetMetaClassDescription(), array);
}

TEST(ParticleEntryDescriptionTest, EachMaskHasItsNamedEntryAndArrayDescriptions)
{
    CheckDescriptions<0>("ParticleBucketImpl<0>::ParticleEntry", "DCArray<ParticleBucketImpl<0>::ParticleEntry>", 104);
    CheckDescriptions<8>("ParticleBucketImpl<8>::ParticleEntry", "DCArray<ParticleBucketImpl<8>::ParticleEntry>", 104);
    CheckDescriptions<13>("ParticleBucketImpl<13>::ParticleEntry", "DCArray<ParticleBucketImpl<13>::ParticleEntry>",
                          160);
    CheckDescriptions<31>("ParticleBucketImpl<31>::ParticleEntry", "DCArray<ParticleBucketImpl<31>::ParticleEntry>",
                          176);
    // Masks that share a layout still have descriptions of their own.
    EXPECT_NE(GetMetaClassDescription<ParticleEntryOf<0>>(), GetMetaClassDescription<ParticleEntryOf<8>>());
    EXPECT_NE(GetMetaClassDescription<Entries<0>>(), GetMetaClassDescription<Entries<24>>());
}

TEST(ParticleEntryDescriptionTest, ObjectFunctionsMakeCopyAndReleaseEntriesAndArrays)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    MetaClassDescription* entry = GetMetaClassDescription<ParticleEntryOf<22>>();
    auto* made = static_cast<ParticleEntryOf<22>*>(entry->New());
    ASSERT_NE(made, nullptr);
    ExpectDefaultEntry<22>(*made);
    made->mpEmitterState = state;
    made->mAge = 2.5f;
    alignas(16) unsigned char storage[sizeof(ParticleEntryOf<22>)];
    entry->CopyConstruct(storage, made);
    auto* copy = reinterpret_cast<ParticleEntryOf<22>*>(storage);
    EXPECT_EQ(copy->mAge, 2.5f);
    EXPECT_EQ(state->GetRefCount(), 3);
    entry->Destroy(copy);
    EXPECT_EQ(state->GetRefCount(), 2);
    entry->Delete(made);
    EXPECT_EQ(state->GetRefCount(), 1);
    entry->Delete(nullptr);
    entry->Construct(nullptr);
    entry->Construct(storage);
    ExpectDefaultEntry<22>(*copy);

    MetaClassDescription* array = GetMetaClassDescription<Entries<22>>();
    auto* entries = static_cast<Entries<22>*>(array->New());
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->mSize, 0);
    EXPECT_EQ(entries->mpStorage, nullptr);
    AddEntry(*entries, state, 1.0f);
    AddEntry(*entries, state, 2.0f);
    alignas(Entries<22>) unsigned char arrayStorage[sizeof(Entries<22>)];
    array->CopyConstruct(arrayStorage, entries);
    auto* arrayCopy = reinterpret_cast<Entries<22>*>(arrayStorage);
    EXPECT_EQ(Tags<22>(*arrayCopy), (std::vector<float>{1, 2}));
    EXPECT_EQ(state->GetRefCount(), 5);
    array->Destroy(arrayCopy);
    array->Delete(entries);
    EXPECT_EQ(state->GetRefCount(), 1);
    array->Delete(nullptr);
    array->Construct(nullptr);
}

TEST(ParticleEntryDescriptionTest, EquivalenceStateCrcAndTextOperations)
{
    Ptr<ParticleEmitterState> a = MakeEmitterState();
    Ptr<ParticleEmitterState> b = MakeEmitterState();
    ASSERT_TRUE(a && b);
    MetaClassDescription* array = GetMetaClassDescription<Entries<3>>();
    auto equal = [&](Entries<3>& x, Entries<3>& y) {
        MetaOperationEquivalence record{false, &y};
        EXPECT_EQ(array->GetOperation(eMetaOpId_Equivalence)(&x, array, nullptr, &record), eMetaOp_Succeed);
        return record.mbEqual;
    };
    Entries<3> x;
    Entries<3> y;
    EXPECT_TRUE(equal(x, y)); // two empty arrays
    ASSERT_TRUE(ResizeParticleEntries<3>(y, 10));
    AddEntry(x, a, 1.0f);
    EXPECT_FALSE(equal(x, y)); // sizes differ, whatever the capacities
    AddEntry(y, b, 1.0f);
    EXPECT_FALSE(equal(x, y)); // equal values, other states
    y[0].mpEmitterState = a;
    EXPECT_TRUE(equal(x, y));
    Entries<3> copy(x);
    EXPECT_TRUE(equal(x, copy));

    AddEntry(x, a, 2.0f);
    AddEntry(x, b, 3.0f);
    MetaOperationStateCrc crc{100, false};
    EXPECT_EQ(array->GetOperation(eMetaOpId_StateCrc)(&x, array, nullptr, &crc), eMetaOp_Succeed);
    EXPECT_EQ(crc.mCrc, 103u);

    EXPECT_EQ(array->GetOperation(eMetaOpId_PreloadReferences)(&x, array, nullptr, nullptr), eMetaOp_Succeed);
    String text;
    EXPECT_EQ(array->GetOperation(eMetaOpId_ToString)(&x, array, nullptr, &text), eMetaOp_Succeed);
    EXPECT_TRUE(text.empty());
    const String none;
    EXPECT_EQ(array->GetOperation(eMetaOpId_FromString)(&x, array, nullptr, const_cast<String*>(&none)),
              eMetaOp_Succeed);
    EXPECT_EQ(x.mSize, 0);
    EXPECT_EQ(a->GetRefCount(), 3); // y's entry and copy's entry remain
    EXPECT_EQ(b->GetRefCount(), 1);
    // Entries are never read from text: any text empties the array and releases its states.
    AddEntry(x, a, 4.0f);
    AddEntry(x, b, 5.0f);
    String some("1,2");
    EXPECT_EQ(array->GetOperation(eMetaOpId_FromString)(&x, array, nullptr, &some), eMetaOp_Succeed);
    EXPECT_EQ(x.mSize, 0);
    EXPECT_EQ(a->GetRefCount(), 3);
    EXPECT_EQ(b->GetRefCount(), 1);
}

class ParticleEntryStreamTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSerialisation(); }
};

TEST_F(ParticleEntryStreamTest, AnArrayStoresItsCountOnlyAndReadsBackDefaultEntries)
{
    Entries<0> empty;
    int32_t result = 0;
    const Bytes emptyBytes = WriteObject(empty, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    EXPECT_EQ(DefaultSection(emptyBytes), (Bytes{0, 0, 0, 0}));

    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    Entries<6> written;
    for (int i = 0; i < 3; ++i)
        AddEntry(written, state, 4.0f + static_cast<float>(i));
    const Bytes bytes = WriteObject(written, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    EXPECT_EQ(DefaultSection(bytes), (Bytes{3, 0, 0, 0}));

    Entries<6> read;
    AddEntry(read, state, 1.0f); // kept: reading appends
    EXPECT_EQ(ReadObject(bytes, read), eMetaOp_Succeed);
    ASSERT_EQ(read.mSize, 4);
    EXPECT_EQ(read[0].mTwist, 1.0f);
    for (int32_t i = 1; i < 4; ++i)
        ExpectDefaultEntry<6>(read[i]);
    EXPECT_EQ(state->GetRefCount(), 5); // the written three and the kept one

    // Reading an empty array changes nothing.
    EXPECT_EQ(ReadObject(emptyBytes, empty), eMetaOp_Succeed);
    EXPECT_EQ(empty.mSize, 0);
    EXPECT_EQ(empty.mpStorage, nullptr);
}

TEST_F(ParticleEntryStreamTest, StoredCountsAboveTheLimitAreRefusedBeforeAnythingIsAppended)
{
    struct Case
    {
        int32_t count;
        int32_t result;
        int32_t sizeAfter;
    };
    const Case cases[] = {
        {-5, eMetaOp_Succeed, 1}, // below 1: nothing read
        {(1 << 20) + 1, eMetaOp_OutOfMemory, 1},
        {INT32_MAX, eMetaOp_OutOfMemory, 1},
        {2, eMetaOp_Succeed, 3}, // within the limit: that many default entries appended
    };
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    for (const Case& c : cases)
    {
        ByteWriter section;
        section.U32(static_cast<uint32_t>(c.count));
        Entries<1> read;
        AddEntry(read, state, 1.0f);
        const void* block = read.mpStorage;
        EXPECT_EQ(ReadObject(MakeStream(section.mBytes), read), c.result) << c.count;
        EXPECT_EQ(read.mSize, c.sizeAfter) << c.count;
        EXPECT_EQ(read[0].mTwist, 1.0f) << c.count;
        if (c.result == eMetaOp_OutOfMemory)
        {
            EXPECT_EQ(read.mpStorage, block) << c.count;
        }
    }
}

} // namespace
