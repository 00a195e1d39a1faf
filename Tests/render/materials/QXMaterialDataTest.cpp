// The material data at run time: its stored form (members, then the count and the indexed
// variants), what a read refuses, the lookup tables, and the runtime property set that a loaded
// material builds from its own rules and its parents'.

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "address/ResourceAddress.h"
#include "properties/PropertySet.h"
#include "properties/PropertySetSerialize.h"
#include "render/materials/MaterialContainers.h"
#include "render/materials/MaterialKeys.h"
#include "render/materials/QXMaterialData.h"
#include "render/states/BlendModeType.h"
#include "render/states/BlendModes.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "support/MetaStreamTestSupport.h"

namespace
{

class QXMaterialDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        RegisterMaterialContainers();
    }

    void TearDown() override
    {
        for (HandleBase& handle : mSets)
            ObjCacheMgr::Get()->ReleaseHandleObject(handle);
        mSets.clear();
    }

    // A material set listed in the object cache under the name, holding a copy of the data (when
    // given) under "__QXMaterialData__".
    Handle<PropertySet> MakeMaterial(const char* name, const QXMaterialData* pData, bool buildRuntimeSet)
    {
        auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        if (buildRuntimeSet)
            set->mPropertyFlags.Set(QXMaterialData::kBuildRuntimeSetFlag);
        if (pData != nullptr)
            set->SetKeyValue(Symbol(kMaterialDataKeyName), *pData);
        HandleBase record =
            ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name)), set, GetMetaClassDescription<PropertySet>());
        mSets.push_back(record);
        return Handle<PropertySet>(record.GetHandleObjectInfo());
    }

    // What loading a set does last: each value's finishing operation (the material data attaches).
    static QXMaterialData* Attach(const Handle<PropertySet>& hSet)
    {
        FinishLoadKeys(*hSet.GetObject(), nullptr);
        return hSet.GetObject()->GetKeyValue<QXMaterialData>(Symbol(kMaterialDataKeyName));
    }

    static PropertySet* FindCachedSet(Symbol name)
    {
        HandleBase found = ObjCacheMgr::Get()->Find(ResourceAddress(name, ResourceAddress::eScheme_VHCache));
        return found.IsInTable() ? static_cast<PropertySet*>(found.GetObject()) : nullptr;
    }

    std::vector<HandleBase> mSets;
};

// The member-wise part of the stored form alone.
int32_t SerializeMembers(QXMaterialData& data, MetaStream& stream)
{
    return MetaOperation_SerializeDefault(&data, GetMetaClassDescription<QXMaterialData>(), nullptr, &stream);
}

QXMaterialRuntimeProperty Rule(const char* name, const char* runtimeName)
{
    return {Symbol(name), Symbol(runtimeName)};
}

// A material data with some content in both variants.
QXMaterialData MakeSample()
{
    QXMaterialData data;
    data.mMaterialName = Symbol("stone");
    data.mRuntimePropertiesName = Symbol("stone_rt");
    data.mFlags.Set(0x10);
    data.mRuntimeProperties.Push(Rule("Diffuse", "rt Diffuse"));
    for (int32_t variant = 0; variant < 2; ++variant)
    {
        QXMaterialCompiledData& compiled = data.mCompiled[variant];
        QXMaterialParameter parameter;
        parameter.mName = Symbol(variant == 0 ? "Gloss" : "Gloss High");
        parameter.mPropertyType = 3 + variant;
        parameter.mScalarOffset[1] = 8;
        compiled.mParameters.Push(parameter);
        QXMaterialTexture texture;
        texture.mTextureName = Symbol("stone.d3dtx");
        texture.mPropertyType = 0;
        compiled.mTextures.Push(texture);
        QXMaterialPreShader preShader;
        preShader.mPreShaderOffset = 2;
        preShader.mScalarParameterOffset[0] = 4;
        compiled.mPreShaders.Push(preShader);
        const uint8_t code[] = {1, 2, 3, 4};
        compiled.mPreShaderBuffer.Assign(sizeof(code), code, 8);
        QXMaterialPassData pass;
        pass.mPassType = 2;
        pass.mBlendMode = variant;
        pass.mMaterialCrc = 0x1122334455667788ull + static_cast<uint64_t>(variant);
        compiled.mPasses.Push(pass);
        compiled.mMaterialChannels.Set(40);
        compiled.mParameterBufferScalarSize[variant] = 16;
    }
    return data;
}

// The stored form written by hand with the stream's own primitives: the members, the count, then the
// given (index, variant) pairs.
Bytes WriteLayout(QXMaterialData& data, uint32_t count, const std::vector<std::pair<uint32_t, int32_t>>& blocks)
{
    return WriteStreamWith([&](MetaStream& stream) {
        SerializeMembers(data, stream);
        stream.SerializeUnsignedLong(&count);
        MetaClassDescription* compiledType = GetMetaClassDescription<QXMaterialCompiledData>();
        for (auto [index, variant] : blocks)
        {
            stream.SerializeUnsignedLong(&index);
            GetSerializeOperation(compiledType)(&data.mCompiled[variant], compiledType, nullptr, &stream);
        }
        return static_cast<int32_t>(eMetaOp_Succeed);
    });
}

int32_t ReadMaterial(const Bytes& bytes, QXMaterialData& data)
{
    return ReadStreamWith(bytes, [&](MetaStream& stream) { return data.Serialize(stream); });
}

TEST_F(QXMaterialDataTest, WrittenFormIsVersionOneThenTwoIndexedVariants)
{
    QXMaterialData data = MakeSample();
    int32_t written = 0;
    const Bytes bytes = WriteStreamWith([&](MetaStream& stream) { return data.Serialize(stream); }, &written);
    ASSERT_EQ(written, eMetaOp_Succeed);
    EXPECT_EQ(data.mVersion, 1);

    // Read back piece by piece with the stream's primitives.
    QXMaterialData probe;
    uint32_t count = 0;
    uint32_t indices[2] = {99, 99};
    QXMaterialCompiledData variants[2];
    ASSERT_EQ(ReadStreamWith(bytes,
                             [&](MetaStream& stream) {
                                 SerializeMembers(probe, stream);
                                 stream.SerializeUnsignedLong(&count);
                                 MetaClassDescription* type = GetMetaClassDescription<QXMaterialCompiledData>();
                                 for (int i = 0; i < 2; ++i)
                                 {
                                     stream.SerializeUnsignedLong(&indices[i]);
                                     GetSerializeOperation(type)(&variants[i], type, nullptr, &stream);
                                 }
                                 return static_cast<int32_t>(eMetaOp_Succeed);
                             }),
              eMetaOp_Succeed);
    EXPECT_EQ(probe.mVersion, 1);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(indices[0], 0u);
    EXPECT_EQ(indices[1], 1u);
    ASSERT_EQ(variants[1].mParameters.GetSize(), 1);
    EXPECT_EQ(variants[1].mParameters[0].mName, Symbol("Gloss High"));
    EXPECT_EQ(variants[0].mParameters[0].mName, Symbol("Gloss"));
}

TEST_F(QXMaterialDataTest, ReadBackGivesAnEqualRecord)
{
    QXMaterialData data = MakeSample();
    const Bytes bytes = WriteStreamWith([&](MetaStream& stream) { return data.Serialize(stream); });
    QXMaterialData read;
    ASSERT_EQ(ReadMaterial(bytes, read), eMetaOp_Succeed);

    EXPECT_EQ(read.mMaterialName, Symbol("stone"));
    EXPECT_EQ(read.mRuntimePropertiesName, Symbol("stone_rt"));
    EXPECT_EQ(read.mFlags.mFlags, 0x10u);
    EXPECT_EQ(read.mVersion, 1);
    ASSERT_EQ(read.mRuntimeProperties.GetSize(), 1);
    EXPECT_EQ(read.mRuntimeProperties[0].mRuntimeName, Symbol("rt Diffuse"));
    for (int32_t variant = 0; variant < 2; ++variant)
    {
        SCOPED_TRACE(variant);
        const QXMaterialCompiledData& compiled = read.mCompiled[variant];
        ASSERT_EQ(compiled.mParameters.GetSize(), 1);
        EXPECT_EQ(compiled.mParameters[0].mScalarOffset[1], 8);
        EXPECT_EQ(compiled.mParameters[0].mScalarOffset[0], -1);
        ASSERT_EQ(compiled.mPasses.GetSize(), 1);
        EXPECT_EQ(compiled.mPasses[0].mBlendMode, variant);
        EXPECT_EQ(compiled.mPasses[0].mMaterialCrc, 0x1122334455667788ull + static_cast<uint64_t>(variant));
        ASSERT_EQ(compiled.mPreShaderBuffer.mDataSize, 4u);
        EXPECT_EQ(static_cast<const uint8_t*>(compiled.mPreShaderBuffer.mpData)[3], 4);
        EXPECT_TRUE(compiled.mMaterialChannels.Test(40));
        EXPECT_EQ(compiled.mParameterBufferScalarSize[variant], 16u);
        // The lookup tables are built after the read.
        EXPECT_EQ(compiled.mParameterIndexByProperty[3 + variant], 0);
        EXPECT_EQ(compiled.mTextureIndexByProperty[0], 0);
    }
    // Written again, the read record gives the same bytes.
    const Bytes again = WriteStreamWith([&](MetaStream& stream) { return read.Serialize(stream); });
    EXPECT_EQ(again, bytes);
}

TEST_F(QXMaterialDataTest, MalformedVariantsAndPreShadersAreRefused)
{
    struct Case
    {
        const char* mpName;
        uint32_t mCount;
        std::vector<std::pair<uint32_t, int32_t>> mBlocks;
        int32_t mPreShaderOffset;
        int32_t mExpected;
    };
    const Case cases[] = {
        {"both variants", 2, {{0, 0}, {1, 1}}, 2, eMetaOp_Succeed},
        {"variant 1 alone", 1, {{1, 1}}, 3, eMetaOp_Succeed},
        {"variant index 2", 2, {{0, 0}, {2, 1}}, 2, eMetaOp_Fail},
        {"variant index 0xFFFFFFFF", 1, {{0xFFFFFFFFu, 0}}, 2, eMetaOp_Fail},
        {"three variants", 3, {{0, 0}, {1, 1}, {0, 0}}, 2, eMetaOp_Fail},
        {"pre-shader at the buffer's end", 2, {{0, 0}, {1, 1}}, 4, eMetaOp_Fail},
        {"pre-shader far past the buffer", 2, {{0, 0}, {1, 1}}, 0x7FFFFFF0, eMetaOp_Fail},
        {"negative pre-shader offset", 2, {{0, 0}, {1, 1}}, -5, eMetaOp_Fail},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        QXMaterialData data = MakeSample();
        data.mCompiled[1].mPreShaders[0].mPreShaderOffset = c.mPreShaderOffset;
        const Bytes bytes = WriteLayout(data, c.mCount, c.mBlocks);
        QXMaterialData read;
        EXPECT_EQ(ReadMaterial(bytes, read), c.mExpected);
    }
}

TEST_F(QXMaterialDataTest, UnsortedRuntimePropertiesAreSortedOnRead)
{
    QXMaterialData data = MakeSample();
    data.mRuntimeProperties.ClearElements();
    const char* names[] = {"Alpha", "Bump", "Color", "Detail", "Emission", "Fresnel"};
    std::vector<QXMaterialRuntimeProperty> rules;
    for (const char* name : names)
        rules.push_back(Rule(name, (std::string("rt ") + name).c_str()));
    // Stored in descending CRC order.
    std::sort(rules.begin(), rules.end(),
              [](const auto& a, const auto& b) { return a.mName.GetCRC() > b.mName.GetCRC(); });
    for (const QXMaterialRuntimeProperty& rule : rules)
        data.mRuntimeProperties.Push(rule);
    const Bytes bytes = WriteLayout(data, 2, {{0, 0}, {1, 1}});

    QXMaterialData read;
    ASSERT_EQ(ReadMaterial(bytes, read), eMetaOp_Succeed);
    ASSERT_EQ(read.mRuntimeProperties.GetSize(), 6);
    for (int32_t i = 1; i < 6; ++i)
        EXPECT_LT(read.mRuntimeProperties[i - 1].mName.GetCRC(), read.mRuntimeProperties[i].mName.GetCRC());
    for (const char* name : names)
        EXPECT_EQ(read.FindRuntimeName(Symbol(name), false), Symbol((std::string("rt ") + name).c_str())) << name;
    EXPECT_TRUE(read.FindRuntimeName(Symbol("Absent"), true).IsEmpty());
}

TEST_F(QXMaterialDataTest, LookupTablesRecordTheLastParameterOfEachProperty)
{
    QXMaterialCompiledData compiled;
    const int32_t properties[] = {3, -1, 3, 34, 35};
    for (int32_t property : properties)
    {
        QXMaterialParameter parameter;
        parameter.mPropertyType = property;
        compiled.mParameters.Push(parameter);
    }
    for (int32_t property : {0, 1, 0})
    {
        QXMaterialTexture texture;
        texture.mPropertyType = property;
        compiled.mTextures.Push(texture);
    }
    compiled.mParameterIndexByProperty[7] = 4; // stale, cleared by the build
    compiled.BuildLookupTables();
    EXPECT_EQ(compiled.mParameterIndexByProperty[3], 2);
    EXPECT_EQ(compiled.mParameterIndexByProperty[34], 3);
    EXPECT_EQ(compiled.mParameterIndexByProperty[7], -1);
    EXPECT_EQ(compiled.mTextureIndexByProperty[0], 2);
}

TEST_F(QXMaterialDataTest, GlobalKeysGiveDefaultsAndNoRuntimeSetWithoutTheFlag)
{
    QXMaterialData data;
    data.mRuntimePropertiesName = Symbol("plain_material_rt");
    Handle<PropertySet> material = MakeMaterial("plain.prop", &data, false);
    material.GetObject()->SetKeyValue(Symbol("Material - Double Sided Normals"), true);
    // A key of another type counts as missing.
    material.GetObject()->SetKeyValue(Symbol("Material - Normal Space"), int32_t{1});
    QXMaterialData* attached = Attach(material);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->mpOwnerSet, material.GetObject());
    EXPECT_EQ(attached->mLightModel, -1);
    EXPECT_EQ(attached->mNormalSpace, 0);
    EXPECT_EQ(attached->mBlendMode, -1);
    EXPECT_TRUE(attached->mFlags.Test(QXMaterialData::eFlag_DoubleSidedNormals));
    EXPECT_EQ(attached->mhRuntimeProperties.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(FindCachedSet(Symbol("plain_material_rt")), nullptr);
}

// Keys are the checksums of their lower-cased texts: a set written with other capitals holds the
// same keys.
TEST_F(QXMaterialDataTest, MaterialKeysNameTheSameKeyInAnyCase)
{
    EXPECT_EQ(Symbol("material - blend mode"), MaterialKeys::kBlendMode);
    QXMaterialData data;
    data.mRuntimePropertiesName = Symbol("lower_case_rt");
    Handle<PropertySet> material = MakeMaterial("lower_case.prop", &data, false);
    EnumQXMaterialLightModelType lightModel{};
    lightModel.mVal = 6;
    material.GetObject()->SetKeyValue(Symbol("material - light model"), lightModel);
    EnumQXMaterialNormalSpaceType normalSpace{};
    normalSpace.mVal = 1;
    material.GetObject()->SetKeyValue(Symbol("MATERIAL - NORMAL SPACE"), normalSpace);
    material.GetObject()->SetKeyValue(Symbol("material - Double Sided NORMALS"), true);
    QXMaterialData* attached = Attach(material);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->mLightModel, 6);
    EXPECT_EQ(attached->mNormalSpace, 1);
    EXPECT_TRUE(attached->mFlags.Test(QXMaterialData::eFlag_DoubleSidedNormals));
}

// Every material key is a key of its own: no two texts collide.
TEST(MaterialKeysTest, EveryKeyIsDistinct)
{
    using namespace MaterialKeys;
    const Symbol keys[] = {
        kBlendMode,
        kVisible,
        kShadowReceiveEnable,
        kShadowCastEnable,
        kLightRimEnable,
        kDoubleSided,
        kLightGroupKey,
        kToonShades,
        kOutlineColor,
        kGenerateCreases,
        kGenerateBoundaries,
        kGenerateSmooth,
        kGenerateJagged,
        kLineFalloffOverrides,
        kLineAlphaFalloffOverrides,
        kGlossExponent,
        kGlowIntensity,
        kSpecularPower,
        kOutlineInvertColor,
        kOutlineZRange,
        kCreaseAngle,
        kSmoothJaggedCreaseAngle,
        kMinimumLineWidth,
        kMaximumLineWidth,
        kLineWidthFromLighting,
        kLineWidthLightingType,
        kLineWidthLightId,
        kLinePatternRepeat,
        kLitLineBias,
        kLitLineScale,
        kConformNormal,
        kLightmapQuantize,
        kCellbandIntensityScale,
        kLightIntensityScale,
        kDrawHiddenLines,
        kForceLinearCullsLines,
        kSmoothLinesFromArtistNormal,
        kHorizonFade,
        kLightmapCellColor[0],
        kLightmapCellColor[1],
        kLightmapCellColor[2],
        kLightmapCellColor[3],
        kToonTexture,
        kLightModel,
        kNormalSpace,
        kDoubleSidedNormals,
        kMaterialData,
        kCellBands,
        kSpecularCellBand,
        kGenerateSilhouette,
        kMaterialExpressionTree,
        kLegacyMaterialParams,
    };
    std::set<uint64_t> seen;
    for (const Symbol& key : keys)
    {
        EXPECT_NE(key, Symbol());
        EXPECT_TRUE(seen.insert(key.GetCRC()).second);
    }
    EXPECT_EQ(kLightmapCellColor[2], Symbol("Material - Lightmap Cell Color 2"));
    EXPECT_EQ(kMaterialData, Symbol(kMaterialDataKeyName));
}

TEST_F(QXMaterialDataTest, RuntimeSetTakesOwnRulesAndInheritsTheParents)
{
    // The parent maps "Diffuse" and "Specular"; the child maps "Diffuse" itself and sets
    // "Specular" locally, and "Gloss" only through the parent's set.
    QXMaterialData parentData;
    parentData.mRuntimePropertiesName = Symbol("parent_rt");
    parentData.mRuntimeProperties.Push(Rule("Diffuse", "parent Diffuse"));
    parentData.mRuntimeProperties.Push(Rule("Specular", "parent Specular"));
    parentData.mRuntimeProperties.Push(Rule("Gloss", "parent Gloss"));
    Handle<PropertySet> parent = MakeMaterial("parent.prop", &parentData, true);
    parent.GetObject()->SetKeyValue(Symbol("Diffuse"), 1.0f);
    parent.GetObject()->SetKeyValue(Symbol("Gloss"), 3.0f);
    EnumQXMaterialLightModelType lightModel{};
    lightModel.mVal = 5;
    parent.GetObject()->SetKeyValue(Symbol("Material - Light Model"), lightModel);
    ASSERT_NE(Attach(parent), nullptr);
    PropertySet* parentRuntime = FindCachedSet(Symbol("parent_rt"));
    ASSERT_NE(parentRuntime, nullptr);
    EXPECT_TRUE(parentRuntime->mPropertyFlags.Test(QXMaterialData::kRuntimeSetFlag));

    QXMaterialData childData;
    childData.mRuntimePropertiesName = Symbol("child_rt");
    childData.mLegacyBlendModeRuntimeProperty = Symbol("legacy blend");
    childData.mRuntimeProperties.Push(Rule("Diffuse", "child Diffuse"));
    Handle<PropertySet> child = MakeMaterial("child.prop", &childData, true);
    child.GetObject()->AddParent(parent, false, true, false, false);
    child.GetObject()->SetKeyValue(Symbol("Specular"), 2.0f);
    QXMaterialData* attached = Attach(child);
    ASSERT_NE(attached, nullptr);
    // The light model comes through the parent.
    EXPECT_EQ(attached->mLightModel, 5);

    PropertySet* runtime = FindCachedSet(Symbol("child_rt"));
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(attached->mhRuntimeProperties.GetObject(), runtime);
    // Own rule, value found through the parents; copied once, under the child's name only.
    ASSERT_NE(runtime->FindLocalKeyInfo(Symbol("child Diffuse")), nullptr);
    EXPECT_EQ(*runtime->GetKeyValue<float>(Symbol("child Diffuse")), 1.0f);
    EXPECT_EQ(runtime->FindLocalKeyInfo(Symbol("parent Diffuse")), nullptr);
    // The parent's rule over a key the child sets locally.
    ASSERT_NE(runtime->FindLocalKeyInfo(Symbol("parent Specular")), nullptr);
    EXPECT_EQ(*runtime->GetKeyValue<float>(Symbol("parent Specular")), 2.0f);
    // The parent's rule over a key the child does not set: reached through the parent's set.
    EXPECT_EQ(runtime->FindLocalKeyInfo(Symbol("parent Gloss")), nullptr);
    ASSERT_NE(runtime->GetKeyValue<float>(Symbol("parent Gloss")), nullptr);
    EXPECT_EQ(*runtime->GetKeyValue<float>(Symbol("parent Gloss")), 3.0f);
    EXPECT_NE(runtime->FindLocalKeyInfo(Symbol("legacy blend")), nullptr);

    // Names through the parents; the compiled data of a set without its own is the parent's.
    EXPECT_EQ(attached->FindRuntimeName(Symbol("Gloss"), true), Symbol("parent Gloss"));
    EXPECT_TRUE(attached->FindRuntimeName(Symbol("Gloss"), false).IsEmpty());
    Handle<PropertySet> bare = MakeMaterial("bare.prop", nullptr, false);
    bare.GetObject()->AddParent(child, false, true, false, false);
    EXPECT_EQ(GetMaterialCompiledData(bare), attached);
    Map<Symbol, Symbol> map;
    QXMaterialData::CollectRuntimePropertyMap(map, attached, true);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map[Symbol("Diffuse")], Symbol("child Diffuse"));

    // Loading again reuses the same set and fills it anew.
    runtime->SetKeyValue(Symbol("stale"), 1);
    Attach(child);
    EXPECT_EQ(FindCachedSet(Symbol("child_rt")), runtime);
    EXPECT_EQ(runtime->FindLocalKeyInfo(Symbol("stale")), nullptr);
    EXPECT_NE(runtime->FindLocalKeyInfo(Symbol("child Diffuse")), nullptr);
}

TEST_F(QXMaterialDataTest, DestroyedMaterialTakesItsRuntimeSetOutOfTheCache)
{
    QXMaterialData data;
    data.mRuntimePropertiesName = Symbol("doomed_rt");
    data.mRuntimeProperties.Push(Rule("Diffuse", "rt Diffuse"));
    Handle<PropertySet> material = MakeMaterial("doomed.prop", &data, true);
    material.GetObject()->SetKeyValue(Symbol("Diffuse"), 4.0f);
    QXMaterialData* attached = Attach(material);
    ASSERT_NE(attached, nullptr);
    HandleObjectInfo* record = attached->mhRuntimeProperties.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetLockCount(), 1);
    {
        // A copy locks the same set once more and lets it go again.
        QXMaterialData copy(*attached);
        EXPECT_EQ(copy.mhRuntimeProperties.GetHandleObjectInfo(), record);
        EXPECT_EQ(record->GetLockCount(), 2);
    }
    EXPECT_EQ(record->GetLockCount(), 1);
    ASSERT_NE(FindCachedSet(Symbol("doomed_rt")), nullptr);

    // Removing the key destroys the material data, and with it the runtime set's record.
    EXPECT_TRUE(material.GetObject()->RemoveKey(Symbol(kMaterialDataKeyName)));
    EXPECT_EQ(FindCachedSet(Symbol("doomed_rt")), nullptr);
}

// A material's blend mode is stored as a "BlendMode" value, an enum wrapper named by the modes'
// texts: every mode, stored so, is the material data's blend mode once the set is read back.
TEST_F(QXMaterialDataTest, BlendModeStoredAsItsOwnTypeReadsBackAsTheMaterialsBlendMode)
{
    MetaClassDescription* type = GetMetaClassDescription<BlendMode>();
    ASSERT_STREQ(type->mpTypeInfoName, "BlendMode");
    EXPECT_NE(type->mFlags & MetaClassDescription::eFlag_EnumWrapper, 0u);
    MetaMemberDescription* value = type->FindMember("mVal");
    ASSERT_NE(value, nullptr);
    std::set<std::pair<int32_t, std::string>> named;
    for (MetaEnumDescription* e = value->mpEnumDescriptions; e != nullptr; e = e->mpNext)
        named.insert({e->mEnumIntValue, e->mpEnumName});
    std::set<std::pair<int32_t, std::string>> modes;
    for (int32_t mode = -1; GetBlendModeName(mode) != nullptr; ++mode)
        modes.insert({mode, GetBlendModeName(mode)});
    EXPECT_EQ(modes.size(), 16u);
    EXPECT_EQ(named, modes);

    for (const int32_t mode : {-1, 0, 1, 3, 14})
    {
        SCOPED_TRACE(mode);
        PropertySet stored;
        stored.SetKeyValue(Symbol(kMaterialDataKeyName), MakeSample());
        BlendMode blendMode;
        blendMode.mVal = mode;
        stored.SetKeyValue(MaterialKeys::kBlendMode, blendMode);
        int32_t written = 0;
        const Bytes bytes = WriteObject(stored, &written);
        ASSERT_EQ(written, eMetaOp_Succeed);
        PropertySet read;
        ASSERT_EQ(ReadObject(bytes, read), eMetaOp_Succeed);
        QXMaterialData* attached = read.GetKeyValue<QXMaterialData>(Symbol(kMaterialDataKeyName));
        ASSERT_NE(attached, nullptr);
        EXPECT_EQ(attached->mBlendMode, mode);
    }
}

// The loading path: a material set read from a stream attaches its compiled data when it finishes.
TEST_F(QXMaterialDataTest, MaterialSetReadFromAStreamAttachesItsCompiledData)
{
    PropertySet stored;
    QXMaterialData data = MakeSample();
    stored.SetKeyValue(Symbol(kMaterialDataKeyName), data);
    EnumQXMaterialLightModelType lightModel{};
    lightModel.mVal = 7;
    stored.SetKeyValue(Symbol("Material - Light Model"), lightModel);
    int32_t written = 0;
    const Bytes bytes = WriteObject(stored, &written);
    ASSERT_EQ(written, eMetaOp_Succeed);

    PropertySet read;
    ASSERT_EQ(ReadObject(bytes, read), eMetaOp_Succeed);
    QXMaterialData* attached = read.GetKeyValue<QXMaterialData>(Symbol(kMaterialDataKeyName));
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->mpOwnerSet, &read);
    EXPECT_EQ(attached->mLightModel, 7);
    EXPECT_EQ(attached->mVersion, 1);
    ASSERT_EQ(attached->mCompiled[1].mParameters.GetSize(), 1);
    EXPECT_EQ(attached->mCompiled[1].mParameters[0].mName, Symbol("Gloss High"));
    EXPECT_EQ(GetMaterialCompiledData(&read), attached);
}

TEST_F(QXMaterialDataTest, PassesAndTexturesAreFoundByVariant)
{
    QXMaterialData data = MakeSample();
    QXMaterialPassData second;
    second.mPassType = 2;
    second.mBlendMode = 7;
    data.mCompiled[0].mPasses.Push(second);
    EXPECT_EQ(QXMaterialData::FindPass(&data, 2, 0), &data.mCompiled[0].mPasses[0]);
    EXPECT_EQ(QXMaterialData::FindPassWithBlendMode(&data, 2, 7, 0), &data.mCompiled[0].mPasses[1]);
    EXPECT_EQ(QXMaterialData::FindPassWithBlendMode(&data, 2, 7, 1), nullptr);
    EXPECT_EQ(QXMaterialData::FindPass(&data, 9, 0), nullptr);
    EXPECT_EQ(QXMaterialData::FindPass(&data, 2, 2), nullptr);
    EXPECT_EQ(data.FindTexture(Symbol("stone.d3dtx"), 1), &data.mCompiled[1].mTextures[0]);
    EXPECT_EQ(data.FindTexture(Symbol("other.d3dtx"), 1), nullptr);

    const QXMaterialData* resolved = &data;
    PropertySet* nestedSet = nullptr;
    EXPECT_TRUE(QXMaterialData::ResolveNestedMaterial(resolved, nestedSet, -1, 0));
    EXPECT_EQ(resolved, &data);
    EXPECT_FALSE(QXMaterialData::ResolveNestedMaterial(resolved, nestedSet, 0, 0));
}

} // namespace
