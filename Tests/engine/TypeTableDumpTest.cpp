// The type tables held family by family: each family's descriptions, dumped as text (members in
// order with their types and flags, named values in walk order, type flags, extension, operations
// in registration order, object-function slots), equal the family's golden file typed from the
// tables; and each type's layout CRC, computed from the golden lines alone, is the one the stream
// layer computes from the description.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/CompressedPathBlockingValue.h"
#include "animation/Guide.h"
#include "animation/KeyframedValueInstantiations.h"
#include "animation/QXVertexSampleDataBase.h"
#include "animation/SkeletonPoseValue.h"
#include "core/hashing/CRC.h"
#include "core/text/Symbol.h"
#include "language/PhonemeTable.h"
#include "meta/MetaClassDescription.h"
#include "movement/BlendGraph.h"
#include "scene/PathSegment.h"
#include "scene/logic/LogicGroup.h"
#include "skeleton/InverseKinematics.h"
#include "skeleton/Procedural_LookAt_Value.h"
#include "streams/SerializedVersionInfo.h"
#include "support/DescriptionDump.h"

namespace
{
// The types of the families that start-up leaves to their first use.
using FirstUseGetter = MetaClassDescription* (*)();
const FirstUseGetter kFirstUseGetters[] = {
    &GetMetaClassDescription<Guide>,
    &GetMetaClassDescription<QXVertexSampleDataBase>,
    &GetMetaClassDescription<SkeletonPoseValue::BoneEntry>,
    &GetMetaClassDescription<SkeletonPoseValue::Sample>,
    &GetMetaClassDescription<KeyframedValue<Transform>::Sample>,
    &GetMetaClassDescription<KeyframedValue<Handle<Chore>>::Sample>,
    &GetMetaClassDescription<KeyframedValue<QXNormalSample>::Sample>,
    &GetMetaClassDescription<KeyframedValue<CompressedPathBlockingValue::CompressedPathInfoKey>::Sample>,
    &GetMetaClassDescription<LogicGroup::LogicItem>,
    &GetMetaClassDescription<CorrespondencePoint>,
    &GetMetaClassDescription<PhonemeTable::PhonemeEntry>,
};

const char* const kFamilies[] = {
    "animated-values.txt",
    "acting-and-idles.txt",
    "head-builders-and-small-records.txt",
    "logic-paths-dates-and-bit-sets.txt",
    "blend-graphs-phonemes-and-style-idles.txt",
};

std::vector<DumpedType> ReadGolden(const char* pFamily)
{
    std::ifstream file(std::string(ENGINE_TYPE_TABLE_GOLDEN_DIR) + "/" + pFamily);
    return ParseDescriptionDump(file);
}

// The layout CRC of a golden record: the blocked head, then for each stored member its name, its
// type's name hash and its blocked byte. Whether a member's type is stored or blocked is that
// type's own row (held by its own family or the catalogue).
uint32_t LayoutCrcOf(const DumpedType& type)
{
    const bool blocked = (type.mFlags & MetaClassDescription::eFlag_NoSizeBlock) == 0;
    const uint8_t headByte = blocked ? 0xFF : 0x00;
    const uint8_t head[4] = {headByte, headByte, headByte, headByte};
    uint32_t crc = CRC32(0, head, 4);
    for (const DumpedMember& member : type.mMembers)
    {
        const MetaClassDescription* memberType = FindMetaClassDescription(Symbol(member.mTypeName.c_str()));
        const uint32_t typeFlags = memberType ? memberType->mFlags : 0;
        if ((member.mFlags & MetaMemberDescription::eFlag_NotSerialised) ||
            (typeFlags & MetaClassDescription::eFlag_NotSerialised))
            continue;
        crc = CRC32(crc, member.mName.data(), static_cast<uint32_t>(member.mName.size()));
        const uint64_t hash = Symbol(member.mTypeName.c_str()).GetCRC();
        uint8_t hashBytes[8];
        for (int i = 0; i < 8; ++i)
            hashBytes[i] = static_cast<uint8_t>(hash >> (8 * i));
        crc = CRC32(crc, hashBytes, 8);
        const uint8_t memberBlocked = !(member.mFlags & MetaMemberDescription::eFlag_NoSizeBlock) &&
                                      !(typeFlags & MetaClassDescription::eFlag_NoSizeBlock);
        crc = CRC32(crc, &memberBlocked, 1);
    }
    return crc;
}

class TypeTableDumpTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        for (FirstUseGetter getter : kFirstUseGetters)
            getter();
    }
};

TEST_P(TypeTableDumpTest, EveryTypeOfTheFamilyDumpsAsItsGoldenLines)
{
    const std::vector<DumpedType> golden = ReadGolden(GetParam());
    ASSERT_FALSE(golden.empty()) << "golden file missing or empty";
    for (const DumpedType& expected : golden)
    {
        SCOPED_TRACE(expected.mName);
        const MetaClassDescription* d = FindMetaClassDescription(Symbol(expected.mName.c_str()));
        ASSERT_NE(d, nullptr) << "not described";
        EXPECT_EQ(DumpDescription(d), expected.mText);
    }
}

TEST_P(TypeTableDumpTest, LayoutCrcsFollowFromTheGoldenLines)
{
    for (const DumpedType& expected : ReadGolden(GetParam()))
    {
        SCOPED_TRACE(expected.mName);
        MetaClassDescription* d = FindMetaClassDescription(Symbol(expected.mName.c_str()));
        ASSERT_NE(d, nullptr);
        if (d->mFlags & MetaClassDescription::eFlag_NotSerialised)
            continue;
        EXPECT_EQ(GetSerializedVersionInfo(d)->mVersionCrc, LayoutCrcOf(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Families, TypeTableDumpTest, ::testing::ValuesIn(kFamilies));

// The cast slot, given the part of its family's interface (the value interface, or the keyframed
// interface for keyframed values), answers the whole object and the object's own description.
template <class View, class C>
void ExpectCastThrough(C& value)
{
    void* object = static_cast<View*>(&value);
    MetaClassDescription* description = GetMetaClassDescription<View>();
    GetMetaClassDescription<C>()->CastToConcreteObject(&object, &description);
    EXPECT_EQ(object, static_cast<void*>(&value));
    EXPECT_EQ(description, GetMetaClassDescription<C>());
}

TEST(TypeTableCastTest, ValuesCastToThemselvesThroughTheirFamilysInterface)
{
    Procedural_LookAt_Value lookAt;
    ExpectCastThrough<AnimationValueInterfaceBase>(lookAt);
    KeyframedValue<Transform> keyframed;
    ExpectCastThrough<KeyframedValueInterface>(keyframed);
    CompressedPathBlockingValue blocking;
    ExpectCastThrough<KeyframedValueInterface>(blocking);
}

TEST(TypeTableCastTest, TheValueInterfacesCastWhatTheyHoldToTheWholeValue)
{
    KeyframedValue<Transform> keyframed;
    CompressedPathBlockingValue blocking;
    Procedural_LookAt_Value lookAt;
    struct Case
    {
        AnimationValueInterfaceBase* mpView;
        void* mpWhole;
        MetaClassDescription* mpDescription;
    } const cases[] = {
        {&keyframed, &keyframed, GetMetaClassDescription<KeyframedValue<Transform>>()},
        {&blocking, &blocking, GetMetaClassDescription<CompressedPathBlockingValue>()},
        {&lookAt, &lookAt, GetMetaClassDescription<Procedural_LookAt_Value>()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpDescription->GetName().c_str());
        void* object = c.mpView;
        MetaClassDescription* description = GetMetaClassDescription<AnimationValueInterfaceBase>();
        description->CastToConcreteObject(&object, &description);
        EXPECT_EQ(object, c.mpWhole);
        EXPECT_EQ(description, c.mpDescription);
    }
    // The keyframed view casts the same way.
    void* object = static_cast<KeyframedValueInterface*>(&blocking);
    MetaClassDescription* description = GetMetaClassDescription<KeyframedValueInterface>();
    description->CastToConcreteObject(&object, &description);
    EXPECT_EQ(object, static_cast<void*>(&blocking));
    EXPECT_EQ(description, GetMetaClassDescription<CompressedPathBlockingValue>());
}

TEST(TypeTableCastTest, PathSegmentsAndInverseKinematicsCastThroughTheirBase)
{
    PathSegment straight;
    ExpectCastThrough<PathBase>(straight);
    HermiteCurvePathSegment curve;
    ExpectCastThrough<PathBase>(curve);
    InverseKinematicsAttach attach;
    ExpectCastThrough<InverseKinematicsBase>(attach);
    ParticleInverseKinematics particle;
    ExpectCastThrough<InverseKinematicsBase>(particle);
    // A module held by its base answers its own description through the base.
    const InverseKinematicsBase& base = attach;
    EXPECT_EQ(base.GetMetaClassDescription(), GetMetaClassDescription<InverseKinematicsAttach>());
}

TEST(TypeTableDumpParsingTest, ADumpReadsBackIntoTheSameLines)
{
    // The parser keeps a record's lines exactly, so golden and dump compare as text.
    const MetaClassDescription* d = GetMetaClassDescription<KeyframedValue<Transform>::Sample>();
    std::istringstream in("# a comment\n\n" + DumpDescription(d));
    const std::vector<DumpedType> parsed = ParseDescriptionDump(in);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].mText, DumpDescription(d));
    ASSERT_EQ(parsed[0].mMembers.size(), 5u);
    EXPECT_EQ(parsed[0].mMembers[4].mName, "mRecipTimeToNextSample");
    EXPECT_EQ(parsed[0].mMembers[4].mFlags, 0x2021u);
}
} // namespace
