// The descriptions of the animated value families: names and their Symbols, member chains, the
// named tangent modes, operations, object functions and casts.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{

std::vector<std::string> MemberNames(const MetaClassDescription* d)
{
    std::vector<std::string> names;
    for (const MetaMemberDescription* m = d->mpFirstMember; m != nullptr; m = m->mpNextMember)
        names.emplace_back(m->mpName);
    return names;
}

TEST(AnimatedValueDescriptionTest, RegisteredNamesAndTheirSymbols)
{
    struct NameCase
    {
        MetaClassDescription* (*mpGetter)();
        const char* mpName;
    };
    const NameCase cases[] = {
        {&GetMetaClassDescription<KeyframedValue<float>>, "KeyframedValue<float>"},
        {&GetMetaClassDescription<KeyframedValue<uint64_t>>, "KeyframedValue<unsigned__int64>"},
        {&GetMetaClassDescription<KeyframedValue<Handle<PropertySet>>>, "KeyframedValue<Handle<PropertySet>>"},
        {&GetMetaClassDescription<SingleValue<int32_t>>, "SingleValue<int>"},
        {&GetMetaClassDescription<AnimatedValueInterface<AnimOrChore>>, "AnimatedValueInterface<AnimOrChore>"},
        {&GetMetaClassDescription<KeyframedValueSample<Vector3>>, "KeyframedValue<Vector3>::Sample"},
        {&GetMetaClassDescription<DCArray<KeyframedValueSample<String>>>, "DCArray<KeyframedValue<String>::Sample>"},
    };
    for (const NameCase& c : cases)
    {
        MetaClassDescription* d = c.mpGetter();
        EXPECT_EQ(d->GetName(), String(c.mpName));
        EXPECT_EQ(FindMetaClassDescription(Symbol(c.mpName)), d) << c.mpName;
    }
    EXPECT_EQ(Symbol("KeyframedValue<float>").GetCRC(), 0x6B070125830EF084ull);
    EXPECT_EQ(Symbol("KeyframedValue<unsigned__int64>").GetCRC(), 0x3DB436EBD6D0A77Full);
}

TEST(AnimatedValueDescriptionTest, KeyframedMemberChainIsTheSameForEveryKeyType)
{
    const std::vector<std::string> expected = {"Baseclass_AnimatedValueInterface<T>",
                                               "Baseclass_KeyframedValueInterface", "mMinVal", "mMaxVal", "mSamples"};
    EXPECT_EQ(MemberNames(GetMetaClassDescription<KeyframedValue<Symbol>>()), expected);
    EXPECT_EQ(MemberNames(GetMetaClassDescription<KeyframedValue<Handle<PropertySet>>>()), expected);
    MetaClassDescription* d = GetMetaClassDescription<KeyframedValue<Vector3>>();
    EXPECT_NE(d->GetOperation(eMetaOpId_Serialize), nullptr);
    EXPECT_EQ(d->mpFirstMember->mpMemberDesc, GetMetaClassDescription<AnimatedValueInterface<Vector3>>());
    EXPECT_EQ(MemberNames(GetMetaClassDescription<AnimatedValueInterface<Vector3>>()),
              std::vector<std::string>{"Baseclass_AnimationValueInterfaceBase"});
    EXPECT_EQ(MemberNames(GetMetaClassDescription<AnimationValueInterfaceBase>()),
              (std::vector<std::string>{"mName", "mFlags"}));
    EXPECT_EQ(MemberNames(GetMetaClassDescription<SingleValue<float>>()),
              std::vector<std::string>{"Baseclass_AnimationValueInterfaceBase"});
}

TEST(AnimatedValueDescriptionTest, SampleChainEnumAndSerialisedMembers)
{
    MetaClassDescription* d = GetMetaClassDescription<KeyframedValueSample<float>>();
    EXPECT_EQ(MemberNames(d), (std::vector<std::string>{"mTime", "mbInterpolateToNextKey", "mTangentMode", "mValue",
                                                        "mRecipTimeToNextSample"}));
    int serialised = 0;
    for (const MetaSerializeListEntry* e = BuildSerializeList(d); e != nullptr && e->mpMember != nullptr; ++e)
        ++serialised;
    EXPECT_EQ(serialised, 4);
    EXPECT_EQ(d->FindMember("mRecipTimeToNextSample")->mFlags, 0x2021u);
    EXPECT_EQ(d->FindMember("mbInterpolateToNextKey")->mFlags, 0x2000u);

    const MetaMemberDescription* mode = d->FindMember("mTangentMode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->mFlags, 0x40u);
    const char* const names[] = {"eTangentFlat", "eTangentSmooth", "eTangentKnot", "eTangentStepped",
                                 "eTangentUnknown"};
    int32_t expectedValue = 4;
    for (const MetaEnumDescription* e = mode->mpEnumDescriptions; e != nullptr; e = e->mpNext, --expectedValue)
    {
        ASSERT_GE(expectedValue, 0);
        EXPECT_EQ(e->mEnumIntValue, expectedValue);
        EXPECT_STREQ(e->mpEnumName, names[4 - expectedValue]);
    }
    EXPECT_EQ(expectedValue, -1);
}

TEST(AnimatedValueDescriptionTest, KeyArraysAreContainersWithTheirOperations)
{
    MetaClassDescription* d = GetMetaClassDescription<DCArray<KeyframedValueSample<Color>>>();
    EXPECT_NE(d->mFlags & MetaClassDescription::eFlag_Container, 0u);
    for (int32_t id : {74, 75, 15, 9, 10, 23, 54})
        EXPECT_NE(d->GetOperation(id), nullptr) << id;
    EXPECT_EQ(MemberNames(d), (std::vector<std::string>{"Baseclass_ContainerInterface", "mSize", "mCapacity"}));
}

TEST(AnimatedValueDescriptionTest, BasesCastsAndObjectFunctions)
{
    MetaClassDescription* d = GetMetaClassDescription<KeyframedValue<Vector3>>();
    EXPECT_TRUE(d->IsDerivedFrom(GetMetaClassDescription<KeyframedValueInterface>()));
    EXPECT_TRUE(d->IsDerivedFrom(GetMetaClassDescription<AnimationValueInterfaceBase>()));
    KeyframedValue<Vector3> track;
    void* typed = d->CastToBase(&track, GetMetaClassDescription<AnimatedValueInterface<Vector3>>());
    EXPECT_EQ(typed, static_cast<void*>(static_cast<AnimatedValueInterface<Vector3>*>(&track)));
    EXPECT_NE(typed, static_cast<void*>(&track));

    // A value held by its typed view is cast back to the whole object.
    void* object = typed;
    MetaClassDescription* concrete = GetMetaClassDescription<AnimatedValueInterface<Vector3>>();
    concrete->CastToConcreteObject(&object, &concrete);
    EXPECT_EQ(object, static_cast<void*>(&track));
    EXPECT_EQ(concrete, d);

    // New, CopyConstruct and Delete make whole values.
    auto* made = static_cast<KeyframedValue<Vector3>*>(d->New());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsEmpty());
    FillTrack<Vector3>(track, {{0, Vector3(1, 2, 3), eTangentKnot}});
    d->Delete(made);
    alignas(KeyframedValue<Vector3>) unsigned char storage[sizeof(KeyframedValue<Vector3>)];
    d->CopyConstruct(storage, &track);
    auto* copy = reinterpret_cast<KeyframedValue<Vector3>*>(storage);
    EXPECT_EQ(copy->mSamples[0].mValue, Vector3(1, 2, 3));
    d->Destroy(copy);
}

TEST(AnimatedValueDescriptionTest, SingleValueComparisonSeesOnlyNameAndFlags)
{
    SingleValue<float> a(1.0f), b(2.0f);
    a.mName = b.mName = Symbol("same");
    MetaOperationEquivalence record{false, &b};
    PerformMetaOperation(&a, GetMetaClassDescription<SingleValue<float>>(), nullptr, eMetaOpId_Equivalence,
                         &MetaOperation_Equivalence_Default, &record);
    EXPECT_TRUE(record.mbEqual);
}

} // namespace
