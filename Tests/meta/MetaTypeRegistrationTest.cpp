// The master type registration: the four stages and their contributed rows, the built-in integer
// types, registered names, the enum wrapper tables, restart, and the getters' guard rails.

#include <algorithm>
#include <atomic>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/SArray.h"
#include "containers/Set.h"
#include "containers/StringCompareCaseInsensitive.h"
#include "core/Assert.h"
#include "core/math/TRange.h"
#include "core/math/Transform.h"
#include "core/object/BitSetBase.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/ContainerInstantiations.h"
#include "meta/EnumWrapperTables.h"
#include "meta/EnumWrappers.h"
#include "meta/IntrinsicTypes.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "support/ConsoleCapture.h"
#include "support/MetaTestSupport.h"

namespace
{
constexpr uint32_t kCheckedTypeFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x20 | 0x100 | 0x800 | 0x8000 | 0x20000 | 0x100000;

struct BuiltinRow
{
    const char* mpText;
    const char* mpRegistered;
    int32_t mWidth;
    const char* mpSerialisedAs;
};
const BuiltinRow kBuiltins[] = {
#define CATALOGUE_BUILTIN(text, registered, width, as) {text, registered, width, as},
#include "support/RegisteredTypeCatalogue.inl"
#undef CATALOGUE_BUILTIN
};

struct TemplateRow
{
    const char* mpDeclared;
    const char* mpRegistered;
};
const TemplateRow kTemplates[] = {
#define CATALOGUE_TEMPLATE(declared, registered) {declared, registered},
#include "support/RegisteredTypeCatalogue.inl"
#undef CATALOGUE_TEMPLATE
};

struct EnumValueRow
{
    const char* mpName;
    int32_t mValue;
};
struct EnumRow
{
    const char* mpName;
    std::vector<EnumValueRow> mValues; // walk order
};
const std::vector<EnumRow>& EnumRows()
{
    static const std::vector<EnumRow> rows = {
#define CATALOGUE_VALUE(name, value) \
    EnumValueRow                     \
    {                                \
        name, value                  \
    }
#define CATALOGUE_ENUM(name, ...) EnumRow{name, {__VA_ARGS__}},
#include "support/RegisteredTypeCatalogue.inl"
#undef CATALOGUE_ENUM
#undef CATALOGUE_VALUE
    };
    return rows;
}

MetaClassDescription* Find(const char* pName)
{
    return FindMetaClassDescription(Symbol(pName));
}

class MetaTypeRegistrationTest : public MetaTypesTest
{
};

TEST_F(MetaTypeRegistrationTest, TheCatalogueHasTheEngineCounts)
{
    EXPECT_EQ(std::size(kBuiltins), 10u);
    EXPECT_EQ(std::size(kTemplates), 65u);
    EXPECT_EQ(EnumRows().size(), 38u);
}

TEST_F(MetaTypeRegistrationTest, BuiltinIntegersAreDescribedUnderTheirRegisteredNames)
{
    for (const BuiltinRow& row : kBuiltins)
    {
        SCOPED_TRACE(row.mpText);
        MetaClassDescription* d = Find(row.mpRegistered);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(std::string(d->GetName().c_str()), row.mpRegistered);
        EXPECT_EQ(d->mHash, Symbol(row.mpRegistered).GetCRC());
        EXPECT_EQ(d->mClassSize, row.mWidth);
        EXPECT_EQ(d->mFlags & ~uint32_t{MetaClassDescription::eFlag_Initialised}, 0x2u);
        EXPECT_EQ(d->mpExt, nullptr);
        EXPECT_EQ(d->mpFirstMember, nullptr);
        // A distinct description from the named intrinsic of the same width.
        MetaClassDescription* named = Find(row.mpSerialisedAs);
        ASSERT_NE(named, nullptr);
        EXPECT_NE(named, d);
        EXPECT_EQ(named->mClassSize, d->mClassSize);
        // New answers a zeroed value of the width.
        void* made = d->New();
        ASSERT_NE(made, nullptr);
        const std::vector<uint8_t> zero(static_cast<size_t>(row.mWidth), 0);
        EXPECT_EQ(std::memcmp(made, zero.data(), zero.size()), 0);
        d->Delete(made);
    }
    // The Windows widths: long and unsigned long are 4 bytes and distinct from int and __int64.
    EXPECT_EQ(GetMetaClassDescription<long32>()->mClassSize, 4);
    EXPECT_EQ(GetMetaClassDescription<ulong32>()->mClassSize, 4);
    EXPECT_EQ(GetMetaClassDescription<long32>(), Find("long"));
    EXPECT_NE(Find("long"), Find("int"));
    EXPECT_NE(Find("unsignedlong"), Find("unsignedint"));
    EXPECT_NE(GetMetaClassDescription<char>(), GetMetaClassDescription<int8_t>());
}

// Template instances the reflection layer can build now; the rest arrive with their element types.
TEST_F(MetaTypeRegistrationTest, TemplateInstancesHashAsTheirRegisteredNames)
{
    GetMetaClassDescription<DCArray<float>>();
    GetMetaClassDescription<DCArray<unsigned short>>();
    GetMetaClassDescription<DCArray<Transform>>();
    GetMetaClassDescription<Map<Symbol, bool>>();
    GetMetaClassDescription<Set<unsigned int>>();
    GetMetaClassDescription<BitSetBase<3>>();
    GetMetaClassDescription<BitSetBase<9>>();
    size_t found = 0;
    for (const TemplateRow& row : kTemplates)
    {
        SCOPED_TRACE(row.mpDeclared);
        EXPECT_EQ(std::string(row.mpRegistered).find(' '), std::string::npos);
        MetaClassDescription* d = Find(row.mpRegistered);
        if (!d)
            continue;
        ++found;
        EXPECT_EQ(std::string(d->GetName().c_str()), row.mpRegistered);
        EXPECT_EQ(d->mHash, Symbol(row.mpRegistered).GetCRC());
    }
    EXPECT_GE(found, 7u);
}

// Stand-ins for element types that are not in the engine yet: each spells itself as the real type
// will, so that the containers' names can be spelled through the name table now.
constexpr const char* kElementNames[] = {
    "BlendEntry",                                                                       // 0
    "CorrespondencePoint",                                                              // 1
    "DlgNodeExchange::Entry",                                                           // 2
    "Guide",                                                                            // 3
    "Handle<SoundData>",                                                                // 4
    "KeyframedValue<CompressedPathBlockingValue::CompressedPathInfoKey>::Sample",       // 5
    "KeyframedValue<Handle<Chore>>::Sample",                                            // 6
    "KeyframedValue<QXVertexBufferSample<QXNormalSampleData,QXHeapAllocator>>::Sample", // 7
    "KeyframedValue<Transform>::Sample",                                                // 8
    "LanguageLookupMap::DlgIDSet",                                                      // 9
    "LogicGroup",                                                                       // 10
    "MeshSceneLightmapData::Entry",                                                     // 11
    "Procedural_LookAt::Constraint",                                                    // 12
    "QXMaterialNestedMaterial",                                                         // 13
    "QXMaterialParameter",                                                              // 14
    "QXMaterialPassData",                                                               // 15
    "QXMaterialPreShader",                                                              // 16
    "QXMaterialRuntimeProperty",                                                        // 17
    "QXMaterialStaticParameter",                                                        // 18
    "QXMaterialTexture",                                                                // 19
    "QXMaterialTextureParam",                                                           // 20
    "QXMaterialTransform2D",                                                            // 21
    "SkeletonPoseValue::BoneEntry",                                                     // 22
    "SkeletonPoseValue::Sample",                                                        // 23
    "SoundAmbience::EventContext",                                                      // 24
    "SoundFootsteps::EnumMaterial",                                                     // 25
    "SoundEventName<0>",                                                                // 26
    "ClipResourceFilter",                                                               // 27
    "LogicGroup::LogicItem",                                                            // 28
    "PhonemeTable::PhonemeEntry",                                                       // 29
};
template <int I>
struct Element
{
    int mValue = 0;
};
} // namespace

template <int I>
struct MetaTypeName<Element<I>>
{
    static constexpr const char* kName = kElementNames[I];
};

namespace
{
template <class T>
std::string SpelledName()
{
    MetaDetail::NameBuilder name;
    MetaDetail::AppendTypeName<T>(name);
    return name.mValid ? std::string(name.mText, name.mLength) : std::string();
}

struct SpelledRow
{
    const char* mpDeclared;
    std::string mSpelled;
};
// Each template row whose template is spelled by this layer, spelled through the name table
// without building a description.
const std::vector<SpelledRow>& SpelledTemplateRows()
{
    static const std::vector<SpelledRow> rows = {
        {"BitSetBase<3>", SpelledName<BitSetBase<3>>()},
        {"BitSetBase<4>", SpelledName<BitSetBase<4>>()},
        {"BitSetBase<5>", SpelledName<BitSetBase<5>>()},
        {"BitSetBase<6>", SpelledName<BitSetBase<6>>()},
        {"BitSetBase<7>", SpelledName<BitSetBase<7>>()},
        {"BitSetBase<8>", SpelledName<BitSetBase<8>>()},
        {"BitSetBase<9>", SpelledName<BitSetBase<9>>()},
        {"DCArray<BlendEntry>", SpelledName<DCArray<Element<0>>>()},
        {"DCArray<CorrespondencePoint>", SpelledName<DCArray<Element<1>>>()},
        {"DCArray<DlgNodeExchange::Entry>", SpelledName<DCArray<Element<2>>>()},
        {"DCArray<float>", SpelledName<DCArray<float>>()},
        {"DCArray<Guide>", SpelledName<DCArray<Element<3>>>()},
        {"DCArray<Handle<SoundData>>", SpelledName<DCArray<Element<4>>>()},
        {"DCArray<KeyframedValue<CompressedPathBlockingValue::CompressedPathInfoKey>::Sample>",
         SpelledName<DCArray<Element<5>>>()},
        {"DCArray<KeyframedValue<Handle<Chore>>::Sample>", SpelledName<DCArray<Element<6>>>()},
        {"DCArray<KeyframedValue<QXVertexBufferSample<QXNormalSampleData, QXHeapAllocator>>::Sample>",
         SpelledName<DCArray<Element<7>>>()},
        {"DCArray<KeyframedValue<Transform>::Sample>", SpelledName<DCArray<Element<8>>>()},
        {"DCArray<LanguageLookupMap::DlgIDSet>", SpelledName<DCArray<Element<9>>>()},
        {"DCArray<LogicGroup>", SpelledName<DCArray<Element<10>>>()},
        {"DCArray<MeshSceneLightmapData::Entry>", SpelledName<DCArray<Element<11>>>()},
        {"DCArray<Procedural_LookAt::Constraint>", SpelledName<DCArray<Element<12>>>()},
        {"DCArray<QXMaterialNestedMaterial>", SpelledName<DCArray<Element<13>>>()},
        {"DCArray<QXMaterialParameter>", SpelledName<DCArray<Element<14>>>()},
        {"DCArray<QXMaterialPassData>", SpelledName<DCArray<Element<15>>>()},
        {"DCArray<QXMaterialPreShader>", SpelledName<DCArray<Element<16>>>()},
        {"DCArray<QXMaterialRuntimeProperty>", SpelledName<DCArray<Element<17>>>()},
        {"DCArray<QXMaterialStaticParameter>", SpelledName<DCArray<Element<18>>>()},
        {"DCArray<QXMaterialTexture>", SpelledName<DCArray<Element<19>>>()},
        {"DCArray<QXMaterialTextureParam>", SpelledName<DCArray<Element<20>>>()},
        {"DCArray<QXMaterialTransform2D>", SpelledName<DCArray<Element<21>>>()},
        {"DCArray<SkeletonPoseValue::BoneEntry>", SpelledName<DCArray<Element<22>>>()},
        {"DCArray<SkeletonPoseValue::Sample>", SpelledName<DCArray<Element<23>>>()},
        {"DCArray<SoundAmbience::EventContext>", SpelledName<DCArray<Element<24>>>()},
        {"DCArray<Transform>", SpelledName<DCArray<Transform>>()},
        {"DCArray<unsigned short>", SpelledName<DCArray<unsigned short>>()},
        {"Map<SoundFootsteps::EnumMaterial, DCArray<Handle<SoundData>>>",
         SpelledName<Map<Element<25>, DCArray<Element<4>>>>()},
        {"Map<SoundFootsteps::EnumMaterial, int>", SpelledName<Map<Element<25>, int>>()},
        {"Map<SoundFootsteps::EnumMaterial, SoundEventName<0>>", SpelledName<Map<Element<25>, Element<26>>>()},
        {"Map<String, ClipResourceFilter, StringCompareCaseInsensitive>",
         SpelledName<Map<String, Element<27>, StringCompareCaseInsensitive>>()},
        {"Map<String, DCArray<String>>", SpelledName<Map<String, DCArray<String>>>()},
        {"Map<String, LogicGroup::LogicItem>", SpelledName<Map<String, Element<28>>>()},
        {"Map<Symbol, bool>", SpelledName<Map<Symbol, bool>>()},
        {"Map<Symbol, PhonemeTable::PhonemeEntry>", SpelledName<Map<Symbol, Element<29>>>()},
        {"SArray<unsigned int, 3>", SpelledName<SArray<unsigned int, 3>>()},
        {"Set<String, StringCompareCaseInsensitive>", SpelledName<Set<String, StringCompareCaseInsensitive>>()},
        {"Set<unsigned int>", SpelledName<Set<unsigned int>>()},
        {"TRange<unsigned int>", SpelledName<TRange<unsigned int>>()},
    };
    return rows;
}

// Templates that no layer below the resources spells: the keyframe and animated-value families,
// the vertex samples and sound event names arrive with animation, rendering and sound; handles and
// handle locks live in the resource layer (the engine-wide completeness test spells those).
const char* const kTemplatesSpelledAbove[] = {"AnimatedValueInterface<", "KeyframedValue<", "QXVertexBufferSample<",
                                              "SoundEventName<",         "Handle<",         "HandleLock<"};

// Every template name of the catalogue either spells through this layer's name table (and hashes
// as its registered name) or belongs to a template spelled above it.
TEST_F(MetaTypeRegistrationTest, TemplateNamesSpellAsTheirRegisteredNames)
{
    size_t spelled = 0;
    for (const TemplateRow& row : kTemplates)
    {
        SCOPED_TRACE(row.mpDeclared);
        const SpelledRow* match = nullptr;
        for (const SpelledRow& candidate : SpelledTemplateRows())
            if (std::string(candidate.mpDeclared) == row.mpDeclared)
                match = &candidate;
        if (!match)
        {
            bool above = false;
            for (const char* prefix : kTemplatesSpelledAbove)
                above = above || std::string(row.mpDeclared).rfind(prefix, 0) == 0;
            EXPECT_TRUE(above) << "no spelling checked for this template name";
            continue;
        }
        ++spelled;
        EXPECT_EQ(match->mSpelled, row.mpRegistered);
        EXPECT_EQ(Symbol(match->mSpelled.c_str()).GetCRC(), Symbol(row.mpRegistered).GetCRC());
    }
    EXPECT_EQ(spelled, SpelledTemplateRows().size());
}

// The ten built-ins spell inside other names as their registered names; long stays distinct from
// int and __int64.
TEST_F(MetaTypeRegistrationTest, BuiltinsSpellAsTheirRegisteredNames)
{
    const std::string spelled[] = {
        SpelledName<char>(),
        SpelledName<MetaRuntimeInt::UChar>(),
        SpelledName<MetaRuntimeInt::Short>(),
        SpelledName<MetaRuntimeInt::UShort>(),
        SpelledName<MetaRuntimeInt::Int>(),
        SpelledName<MetaRuntimeInt::UInt>(),
        SpelledName<long32>(),
        SpelledName<ulong32>(),
        SpelledName<long long>(),
        SpelledName<unsigned long long>(),
    };
    ASSERT_EQ(std::size(spelled), std::size(kBuiltins));
    for (size_t i = 0; i < std::size(kBuiltins); ++i)
    {
        SCOPED_TRACE(kBuiltins[i].mpText);
        EXPECT_EQ(spelled[i], kBuiltins[i].mpRegistered);
        MetaClassDescription* d = Find(kBuiltins[i].mpRegistered);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->mHash, Symbol(spelled[i].c_str()).GetCRC());
    }
}

// --- Stages and contributions ------------------------------------------------------------------

std::vector<int>& RunLog()
{
    static std::vector<int> log;
    return log;
}
bool gLogging = false;
template <int N>
void LogStep()
{
    if (gLogging)
        RunLog().push_back(N);
}

TEST_F(MetaTypeRegistrationTest, RowsRunInPositionOrderAcrossContributions)
{
    static const MetaRegistrationRow kFirst[] = {{5, &LogStep<5>}, {2, &LogStep<2>}, {9, &LogStep<9>}};
    static const MetaRegistrationRow kSecond[] = {{3, &LogStep<3>}, {5, &LogStep<55>}, {1, &LogStep<1>}};
    static const MetaRegistrationRow kGroups[] = {{7, &LogStep<70>}};
    ASSERT_TRUE(ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kFirst));
    ASSERT_TRUE(ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kSecond));
    ASSERT_TRUE(ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kGroups));
    // A table given twice runs once.
    ASSERT_TRUE(ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kFirst));
    RunLog().clear();
    gLogging = true;
    RegisterMetaTypes();
    gLogging = false;
    // Stage 3 rows sorted by position, equal positions in contribution order; stage 4 after.
    EXPECT_EQ(RunLog(), (std::vector<int>{1, 2, 3, 5, 55, 9, 70}));
    EXPECT_TRUE(HasMetaTypeRegistrationBegun());
}

// The steps of one case (300 to 399) in the order they ran: rows other cases contributed log too.
std::vector<int> OwnSteps()
{
    std::vector<int> own;
    std::copy_if(RunLog().begin(), RunLog().end(), std::back_inserter(own),
                 [](int step) { return step >= 300 && step < 400; });
    return own;
}

TEST_F(MetaTypeRegistrationTest, ARepeatRunsOnlyTheRowsContributedSinceUntilTheDescriptionsAreShutDown)
{
    static const MetaRegistrationRow kEarly[] = {{40, &LogStep<340>}, {20, &LogStep<320>}};
    static const MetaRegistrationRow kLate[] = {{30, &LogStep<330>}, {10, &LogStep<310>}, {20, &LogStep<321>}};
    static const MetaRegistrationRow kGroup[] = {{1, &LogStep<390>}};
    ASSERT_TRUE(ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kEarly));
    RunLog().clear();
    gLogging = true;
    RegisterMetaTypes();
    // Nothing new: the rows that ran do not run again.
    RegisterMetaTypes();
    EXPECT_EQ(OwnSteps(), (std::vector<int>{320, 340}));
    // Later contributions run alone, sorted among themselves, whatever their positions.
    RunLog().clear();
    ASSERT_TRUE(ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kLate));
    ASSERT_TRUE(ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kGroup));
    RegisterMetaTypes();
    EXPECT_EQ(OwnSteps(), (std::vector<int>{310, 321, 330, 390}));
    // Once the descriptions are unbuilt every row runs again, in the order of one sorted set.
    RunLog().clear();
    RunMetaRegistrationRowsAgain();
    RegisterMetaTypes();
    gLogging = false;
    EXPECT_EQ(OwnSteps(), (std::vector<int>{310, 320, 321, 330, 340, 390}));
}

} // namespace

// A type of our own that the engine's fixed order does not list, as an owner above the meta layer
// names it.
namespace BeyondCatalogueTest
{
struct Probe
{
    int32_t mValue = 0;
};
constexpr const char* MetaTypeNameOf(MetaTypeTag<Probe>)
{
    return "BeyondCatalogueTest::Probe";
}
} // namespace BeyondCatalogueTest

namespace
{
TEST_F(MetaTypeRegistrationTest, AGetterRowBeyondTheCatalogueRunsAfterEveryListedGetter)
{
    int32_t lastListed = 0;
#define CATALOGUE_ORDER(position, registered, owner) lastListed = std::max(lastListed, position);
#include "support/RegisteredTypeCatalogue.inl"
#undef CATALOGUE_ORDER
    static const MetaRegistrationRow kOwnGetters[] = {MetaDescriptionGetterRow<BeyondCatalogueTest::Probe>()};
    static const MetaRegistrationRow kListed[] = {{lastListed, &LogStep<1001>}};
    static const MetaRegistrationRow kLater[] = {{kMetaGetterPositionBeyondCatalogue, &LogStep<1002>}};
    EXPECT_GT(kOwnGetters[0].mPosition, lastListed);
    EXPECT_EQ(MetaDescriptionGetterRow<BeyondCatalogueTest::Probe>(7).mPosition, 7);
    ASSERT_EQ(Find("BeyondCatalogueTest::Probe"), nullptr);
    // Contributed before a listed row, still run after it.
    ASSERT_TRUE(ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kLater));
    ASSERT_TRUE(ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kListed));
    ASSERT_TRUE(ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kOwnGetters));
    RunLog().clear();
    gLogging = true;
    RegisterMetaTypes();
    gLogging = false;
    // Rows other cases contributed run too; these two keep their order.
    std::vector<int> own;
    std::copy_if(RunLog().begin(), RunLog().end(), std::back_inserter(own), [](int step) { return step > 1000; });
    EXPECT_EQ(own, (std::vector<int>{1001, 1002}));
    MetaClassDescription* d = Find("BeyondCatalogueTest::Probe");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d, GetMetaClassDescription<BeyondCatalogueTest::Probe>());
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(BeyondCatalogueTest::Probe)));
}

TEST_F(MetaTypeRegistrationTest, RegisteringAgainDescribesNothingNew)
{
    const size_t before = GetMetaClassDescriptions(nullptr, 0);
    RegisterMetaTypes();
    EXPECT_EQ(GetMetaClassDescriptions(nullptr, 0), before);
}

// --- Enum wrappers -----------------------------------------------------------------------------

int32_t ToText(MetaClassDescription* d, int32_t value, String& text)
{
    return PerformMetaOperation(&value, d, nullptr, eMetaOpId_ToString, nullptr, &text);
}
int32_t FromText(MetaClassDescription* d, const char* pText, int32_t& value)
{
    String text(pText);
    return PerformMetaOperation(&value, d, nullptr, eMetaOpId_FromString, nullptr, &text);
}

TEST_F(MetaTypeRegistrationTest, EnumWrapperTablesMatchTheCatalogue)
{
    DescribeEnumWrapperTables();
    for (const EnumRow& row : EnumRows())
    {
        SCOPED_TRACE(row.mpName);
        MetaClassDescription* d = Find(row.mpName);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->mFlags & kCheckedTypeFlags, 0x8008u);
        EXPECT_EQ(d->mClassSize, 4);
        EXPECT_EQ(MemberNames(d), (std::vector<std::string>{"mVal", "Baseclass_EnumBase"}));
        EXPECT_EQ(d->mpFirstMember->mFlags, uint32_t{MetaMemberDescription::eFlag_Enum});
        EXPECT_EQ(d->mpFirstMember->mpMemberDesc, GetMetaClassDescription<int>());
        EXPECT_EQ(OperationIds(d), (std::vector<int32_t>{6, 10, 23, 9}));
        std::vector<std::string> walked;
        std::vector<int32_t> values;
        for (MetaEnumDescription* v = d->mpFirstMember->mpEnumDescriptions; v; v = v->mpNext)
        {
            walked.emplace_back(v->mpEnumName);
            values.push_back(v->mEnumIntValue);
        }
        ASSERT_EQ(walked.size(), row.mValues.size());
        for (size_t i = 0; i < walked.size(); ++i)
        {
            EXPECT_EQ(walked[i], row.mValues[i].mpName);
            EXPECT_EQ(values[i], row.mValues[i].mValue);
        }
    }
}

TEST_F(MetaTypeRegistrationTest, EnumWrapperTextsConvertBothWays)
{
    DescribeEnumWrapperTables();
    for (const EnumRow& row : EnumRows())
    {
        SCOPED_TRACE(row.mpName);
        MetaClassDescription* d = Find(row.mpName);
        ASSERT_NE(d, nullptr);
        int32_t outside = 0;
        for (const EnumValueRow& value : row.mValues)
        {
            String text;
            EXPECT_EQ(ToText(d, value.mValue, text), eMetaOp_Succeed);
            EXPECT_EQ(std::string(text.c_str()), value.mpName);
            int32_t parsed = value.mValue == 7 ? 8 : 7;
            EXPECT_EQ(FromText(d, value.mpName, parsed), eMetaOp_Succeed);
            EXPECT_EQ(parsed, value.mValue);
            outside = std::max(outside, value.mValue + 1);
        }
        // A value outside the list has no text: failure, the text left as it was.
        String kept("kept");
        EXPECT_EQ(ToText(d, outside, kept), eMetaOp_Fail);
        EXPECT_EQ(std::string(kept.c_str()), "kept");
    }
}

// Variants of a name that must not match: case, blanks, prefixes, empty text.
TEST_F(MetaTypeRegistrationTest, EnumWrapperTextsAreExactAndCaseSensitive)
{
    DescribeEnumWrapperTables();
    for (const EnumRow& row : EnumRows())
    {
        SCOPED_TRACE(row.mpName);
        MetaClassDescription* d = Find(row.mpName);
        ASSERT_NE(d, nullptr);
        for (const EnumValueRow& value : row.mValues)
        {
            const std::string name(value.mpName);
            std::string lower = name;
            std::string upper = name;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            std::vector<std::string> variants = {" " + name, name + " ", name.substr(0, name.size() - 1), name + "x",
                                                 ""};
            if (lower != name)
                variants.push_back(lower);
            if (upper != name)
                variants.push_back(upper);
            for (const std::string& variant : variants)
            {
                SCOPED_TRACE(variant);
                int32_t held = -12345;
                EXPECT_EQ(FromText(d, variant.c_str(), held), eMetaOp_Fail);
                EXPECT_EQ(held, -12345);
            }
        }
    }
}

// A failed conversion either way changes nothing and writes nothing to the console; the level and
// category pending on it are dropped. A conversion that succeeds leaves them alone.
TEST_F(MetaTypeRegistrationTest, FailedEnumTextConversionsAreQuiet)
{
    DescribeEnumWrapperTables();
    ConsoleCapture capture;
    ConsoleBase* console = GetEngineConsole();
    ASSERT_NE(console, nullptr);
    size_t failures = 0;
    for (const EnumRow& row : EnumRows())
    {
        SCOPED_TRACE(row.mpName);
        MetaClassDescription* d = Find(row.mpName);
        ASSERT_NE(d, nullptr);
        ASSERT_FALSE(row.mValues.empty());
        const std::string first(row.mValues.front().mpName);
        struct Case
        {
            std::string mText;
            bool mParses;
        };
        const Case cases[] = {{first, true}, {first + " ", false}, {"", false}, {"no such value", false}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.mText);
            console->SetLevelAndCategory(LogLevel::Warning, "Pending");
            int32_t held = -777;
            const int32_t result = FromText(d, c.mText.c_str(), held);
            if (c.mParses)
            {
                EXPECT_EQ(result, eMetaOp_Succeed);
                EXPECT_EQ(console->GetLevel(), LogLevel::Warning);
                continue;
            }
            ++failures;
            EXPECT_EQ(result, eMetaOp_Fail);
            EXPECT_EQ(held, -777);
            EXPECT_EQ(console->GetLevel(), LogLevel::Ordinary);
            EXPECT_EQ(console->GetCategory(), nullptr);
        }
        // A value outside the list has no name: the text is kept, nothing is said.
        int32_t outside = 0;
        for (const EnumValueRow& value : row.mValues)
            outside = std::max(outside, value.mValue + 1);
        console->SetLevelAndCategory(LogLevel::Warning, "Pending");
        String kept("as before");
        EXPECT_EQ(ToText(d, outside, kept), eMetaOp_Fail);
        EXPECT_EQ(std::string(kept.c_str()), "as before");
        EXPECT_EQ(console->GetLevel(), LogLevel::Ordinary);
        EXPECT_EQ(console->GetCategory(), nullptr);
        ++failures;
    }
    EXPECT_EQ(failures, EnumRows().size() * 4);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(MetaTypeRegistrationTest, EnumWrapperEdgeCases)
{
    DescribeEnumWrapperTables();
    struct Case
    {
        const char* mpType;
        const char* mpText;
        int32_t mValue;
    };
    // Sparse and negative values, names with blanks, one name in two wrappers.
    const Case cases[] = {
        {"EnumQXLightEnvGroup", "eLightEnvGroup_None", -2},
        {"EnumQXLightEnvGroup", "eLightEnvGroup_Default", -1},
        {"EnumQXLightEnvGroup", "eLightEnvGroup_Ambient", 16},
        {"EnumQXMaterialLightModelType", "eMaterialLightModel_Default", -1},
        {"Procedural_LookAt::EnumLookAtComputeStage", "Final Look At", 2},
        {"EnumLightCellBlendMode", "Screen", 3},
        {"EnumTextOrientationType", "Screen", 0},
        {"DlgNodeCriteria::EnumThresholdT", "eAny", 1},
        {"BlendGraph::EnumBlendGraphType", "eBlendgraph_Looping", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpText);
        MetaClassDescription* d = Find(c.mpType);
        ASSERT_NE(d, nullptr);
        int32_t value = 99;
        EXPECT_EQ(FromText(d, c.mpText, value), eMetaOp_Succeed);
        EXPECT_EQ(value, c.mValue);
        String text;
        EXPECT_EQ(ToText(d, c.mValue, text), eMetaOp_Succeed);
        EXPECT_EQ(std::string(text.c_str()), c.mpText);
    }
    int32_t value = 1;
    EXPECT_EQ(FromText(Find("DlgNodeCriteria::EnumThresholdT"), "eany", value), eMetaOp_Fail);
    EXPECT_EQ(value, 1);
    String text("before");
    EXPECT_EQ(ToText(Find("NavCam::EnumMode"), 9, text), eMetaOp_Fail);
    EXPECT_EQ(std::string(text.c_str()), "before");
    EXPECT_EQ(ToText(Find("EnumQXMaterialLightModelType"), 8, text), eMetaOp_Fail);
}

TEST_F(MetaTypeRegistrationTest, ANewEnumWrapperHoldsZero)
{
    for (MetaClassDescription* d :
         {GetMetaClassDescription<NavCam_EnumMode>(), GetMetaClassDescription<EnumPlatformType>()})
    {
        // Several rounds, so that a reused block with old contents would show.
        for (int round = 0; round < 8; ++round)
        {
            void* made = d->New();
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(*static_cast<int32_t*>(made), 0);
            *static_cast<int32_t*>(made) = 0x5a5a5a5a;
            d->Delete(made);
        }
    }
}

// --- Restart -----------------------------------------------------------------------------------

std::string TypeName(const MetaClassDescription* d)
{
    return d ? std::string(d->GetName().c_str()) : std::string("(none)");
}

// Everything a description tells, in registry order.
std::string DumpRegistry()
{
    std::vector<MetaClassDescription*> all(GetMetaClassDescriptions(nullptr, 0) + 16);
    all.resize(GetMetaClassDescriptions(all.data(), all.size()));
    std::ostringstream out;
    for (MetaClassDescription* d : all)
    {
        out << TypeName(d) << " flags=" << std::hex << d->mFlags << std::dec << " size=" << d->mClassSize
            << " ext=" << (d->mpExt ? d->mpExt : "") << " vtable=" << (d->mpVTable != nullptr) << "\n";
        for (MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
        {
            out << "  " << m->mpName << " @" << m->mOffset << " flags=" << std::hex << m->mFlags << std::dec << " "
                << TypeName(m->mpMemberDesc) << " host=" << (m->mpHostClass == d);
            for (MetaEnumDescription* v = m->mpEnumDescriptions; v; v = v->mpNext)
                out << " " << v->mpEnumName << "=" << v->mEnumIntValue;
            out << "\n";
        }
        out << "  ops";
        for (int32_t id : OperationIds(d))
            out << " " << id << ":" << reinterpret_cast<const void*>(d->GetOperation(id));
        out << "\n";
    }
    return out.str();
}

TEST_F(MetaTypeRegistrationTest, RestartRebuildsIdenticalDescriptions)
{
    MetaClassDescription::ShutdownAll();
    StartMetaTypes();
    const std::string first = DumpRegistry();
    MetaClassDescription::ShutdownAll();
    EXPECT_EQ(GetMetaClassDescriptions(nullptr, 0), 0u);
    EXPECT_EQ(Find("EnumHBAOPreset"), nullptr);
    StartMetaTypes();
    const std::string second = DumpRegistry();
    EXPECT_GT(first.size(), 1000u);
    EXPECT_EQ(first, second);
    EXPECT_NE(Find("EnumHBAOPreset"), nullptr);
}

// Names built at run time are kept in storage that shutdown empties; more names than it holds still
// keep their texts, and the storage serves again after a restart.
TEST_F(MetaTypeRegistrationTest, KeptNamesSurviveBeyondTheirStorageAndAcrossRestart)
{
    MetaClassDescription::ShutdownAll();
    StartMetaTypes();
    GetMetaClassDescription<DCArray<float>>();
    std::vector<std::string> texts;
    std::vector<const char*> kept;
    for (int i = 0; i < 100; ++i)
    {
        std::string text(1000, static_cast<char>('a' + i % 26));
        text += std::to_string(i);
        kept.push_back(MetaDetail::KeepName(text.c_str(), static_cast<uint32_t>(text.size())));
        texts.push_back(std::move(text));
    }
    for (size_t i = 0; i < kept.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(kept[i], nullptr);
        EXPECT_EQ(std::string(kept[i]), texts[i]);
    }
    MetaClassDescription* array = Find("DCArray<float>");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(std::string(array->GetName().c_str()), "DCArray<float>");
    MetaClassDescription::ShutdownAll();
    StartMetaTypes();
    GetMetaClassDescription<DCArray<float>>();
    array = Find("DCArray<float>");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(std::string(array->GetName().c_str()), "DCArray<float>");
    EXPECT_EQ(std::string(MetaDetail::KeepName("abc", 3)), "abc");
}

// --- Getters -----------------------------------------------------------------------------------

struct InverseKinematicsStandIn
{
    int x;
};
struct ParticleInverseKinematicsStandIn
{
    int x;
};
struct SelfAsking
{
    int x;
};
} // namespace

template <>
struct MetaTypeDescriber<InverseKinematicsStandIn>
{
    static void Describe(MetaClassDescription* d)
    {
        d->Initialize("InverseKinematics");
        d->mpExt = "ik";
        d->mClassSize = sizeof(InverseKinematicsStandIn);
    }
};
template <>
struct MetaTypeDescriber<ParticleInverseKinematicsStandIn>
{
    static void Describe(MetaClassDescription* d)
    {
        d->Initialize("ParticleInverseKinematics");
        d->mpExt = "ik";
        d->mClassSize = sizeof(ParticleInverseKinematicsStandIn);
    }
};

namespace
{
MetaClassDescription* gSelfAnswer = nullptr;
}

template <>
struct MetaTypeDescriber<SelfAsking>
{
    static void Describe(MetaClassDescription* d)
    {
        d->Initialize("SelfAsking");
        d->mClassSize = sizeof(SelfAsking);
        gSelfAnswer = GetMetaClassDescription<SelfAsking>();
    }
};

namespace
{
TEST_F(MetaTypeRegistrationTest, IkAlwaysAnswersInverseKinematics)
{
    MetaClassDescription* particle = GetMetaClassDescription<ParticleInverseKinematicsStandIn>();
    // Only the particle type carries "ik" so far: it loads by type, never by extension.
    EXPECT_EQ(FindMetaClassDescriptionByExtension("ik"), nullptr);
    MetaClassDescription* ik = GetMetaClassDescription<InverseKinematicsStandIn>();
    for (int round = 0; round < 3; ++round)
    {
        for (const char* ext : {"ik", "IK", "Ik"})
            EXPECT_EQ(FindMetaClassDescriptionByExtension(ext), ik) << ext;
        // Whatever was looked up last, the answer stays.
        EXPECT_EQ(FindMetaClassDescription(particle->mHash), particle);
    }
    EXPECT_EQ(FindMetaClassDescriptionByExtension("ikx"), nullptr);
}

TEST_F(MetaTypeRegistrationTest, AGetterAskedFromItsOwnBuilderDoesNotWaitForever)
{
#if ENGINE_ASSERTS_ENABLED
    EXPECT_DEATH(GetMetaClassDescription<SelfAsking>(), "builder of SelfAsking asked for its own description");
#else
    MetaClassDescription* d = GetMetaClassDescription<SelfAsking>();
    EXPECT_EQ(gSelfAnswer, d);
    EXPECT_TRUE(d->IsInitialised());
    EXPECT_EQ(Find("SelfAsking"), d);
#endif
}

// --- Racing getters ----------------------------------------------------------------------------

std::atomic<int> gBuilds[16];

template <int N>
struct RaceType
{
    int x;
};
} // namespace

template <int N>
struct MetaTypeDescriber<RaceType<N>>
{
    static void Describe(MetaClassDescription* d)
    {
        gBuilds[N].fetch_add(1);
        d->mClassSize = sizeof(RaceType<N>);
        // Stay inside the build a little, so that the other thread arrives meanwhile.
        for (int i = 0; i < 2000; ++i)
            std::this_thread::yield();
    }
};

namespace
{
template <int N>
void RaceOnce()
{
    std::atomic<int> ready{0};
    MetaClassDescription* seen[2] = {nullptr, nullptr};
    auto racer = [&](int index) {
        ready.fetch_add(1);
        while (ready.load() < 2)
        {
        }
        seen[index] = GetMetaClassDescription<RaceType<N>>();
    };
    std::thread a(racer, 0);
    std::thread b(racer, 1);
    a.join();
    b.join();
    EXPECT_EQ(gBuilds[N].load(), 1) << N;
    EXPECT_EQ(seen[0], seen[1]);
    ASSERT_NE(seen[0], nullptr);
    EXPECT_TRUE(seen[0]->IsInitialised());
    EXPECT_EQ(seen[0]->mClassSize, static_cast<int32_t>(sizeof(RaceType<N>)));
}

template <int... N>
void RaceAll(std::integer_sequence<int, N...>)
{
    (RaceOnce<N>(), ...);
}

TEST(MetaTypeRegistrationThreaded, TwoThreadsRacingAGetterBuildItOnce)
{
    StartMetaTypes();
    RaceAll(std::make_integer_sequence<int, 16>{});
}
} // namespace
