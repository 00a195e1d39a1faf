// The render, material, light and movie records as their type tables list them, every row held
// against the description its owner registers: the members in stored order with their types and
// flags, the records flagged 0x20, the named bits of the light environment's flag sets, the light
// type's eleven values, and the operations the records answer themselves.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "containers/Map.h"
#include "core/math/Color.h"
#include "meta/ContainerInstantiations.h"
#include "meta/MetaOperations.h"
#include "render/Font.h"
#include "render/LightInternalData.h"
#include "render/MeshSceneLightmapData.h"
#include "render/MovieCaptureInfo.h"
#include "render/QXTexture.h"
#include "render/materials/MaterialContainers.h"
#include "render/materials/QXMaterialData.h"
#include "scene/light/LightEnvFlagSets.h"
#include "scene/light/LightType.h"
#include "scene/logic/ResourceGroups.h"
#include "support/RecordDescriptionChecks.h"

namespace
{
template <class T>
MetaClassDescription* Type()
{
    return GetMetaClassDescription<T>();
}

constexpr uint32_t kEnum = MetaMemberDescription::eFlag_Enum;
constexpr uint32_t kMarker = MetaMemberDescription::eFlag_Flag20;
constexpr uint32_t kFlagSet = MetaMemberDescription::eFlag_FlagSet;
// The type flag of the records the tables mark 0x20.
constexpr uint32_t kTypeFlag20 = 0x20;

struct TableRow
{
    RecordExpectation record;
    bool typeFlag20;
    std::vector<int32_t> operations; // those the record registers itself
};

std::vector<TableRow> Rows()
{
    using Entry = MeshSceneLightmapData::Entry;
    using EnvEntry = QXLightEnvInternalData::QualityEntry;
    using SceneEntry = QXLightSceneInternalData::QualityEntry;
    return {
        {{&Type<QXMaterialData>,
          "QXMaterialData",
          nullptr,
          {{"mMaterialName", &Type<Symbol>, 0},
           {"mRuntimePropertiesName", &Type<Symbol>, 0},
           {"mLegacyRenderTextureProperty", &Type<Symbol>, 0},
           {"mLegacyBlendModeRuntimeProperty", &Type<Symbol>, 0},
           {"mRuntimeProperties", &Type<DCArray<QXMaterialRuntimeProperty>>, 0},
           {"mFlags", &Type<Flags>, 0},
           {"mVersion", &Type<int32_t>, 0}}},
         true,
         {eMetaOpId_Serialize, eMetaOpId_FinishLoadKey}},
        {{&Type<QXMaterialParameter>,
          "QXMaterialParameter",
          nullptr,
          {{"mName", &Type<Symbol>, 0},
           {"mPropertyType", &Type<int32_t>, kEnum},
           {"mValueType", &Type<int32_t>, kEnum},
           {"mFlags", &Type<uint32_t>, 0},
           {"mScalarOffset[0]", &Type<int32_t>, 0},
           {"mScalarOffset[1]", &Type<int32_t>, 0},
           {"mScalarOffset[2]", &Type<int32_t>, 0},
           {"mScalarOffset[3]", &Type<int32_t>, 0},
           {"mPreShaderScalarOffset", &Type<int32_t>, 0},
           {"mNestedMaterialIndex", &Type<int32_t>, 0}}},
         false,
         {}},
        {{&Type<QXMaterialPassData>,
          "QXMaterialPassData",
          nullptr,
          {{"mPassType", &Type<int32_t>, kEnum},
           {"mBlendMode", &Type<int32_t>, kEnum},
           {"mMaterialCrc", &Type<uint64_t>, 0}}},
         false,
         {}},
        {{&Type<QXMaterialPreShader>,
          "QXMaterialPreShader",
          nullptr,
          {{"mValueType", &Type<int32_t>, kEnum},
           {"mPreShaderOffset", &Type<int32_t>, 0},
           {"mScalarParameterOffset[0]", &Type<int32_t>, 0},
           {"mScalarParameterOffset[1]", &Type<int32_t>, 0},
           {"mScalarParameterOffset[2]", &Type<int32_t>, 0},
           {"mScalarParameterOffset[3]", &Type<int32_t>, 0}}},
         false,
         {}},
        {{&Type<QXMaterialRuntimeProperty>,
          "QXMaterialRuntimeProperty",
          nullptr,
          {{"mName", &Type<Symbol>, 0}, {"mRuntimeName", &Type<Symbol>, 0}}},
         false,
         {}},
        {{&Type<QXMaterialStaticParameter>,
          "QXMaterialStaticParameter",
          nullptr,
          {{"mName", &Type<Symbol>, 0}, {"mNestedMaterialIndex", &Type<int32_t>, 0}}},
         false,
         {}},
        {{&Type<QXMaterialSwizzleParams>,
          "QXMaterialSwizzleParams",
          nullptr,
          {{"mSwizzle[0]", &Type<EnumQXMaterialSwizzleType>, 0},
           {"mSwizzle[1]", &Type<EnumQXMaterialSwizzleType>, 0},
           {"mSwizzle[2]", &Type<EnumQXMaterialSwizzleType>, 0},
           {"mSwizzle[3]", &Type<EnumQXMaterialSwizzleType>, 0}}},
         false,
         {}},
        {{&Type<QXMaterialTexture>,
          "QXMaterialTexture",
          nullptr,
          {{"mName", &Type<Symbol>, 0},
           {"mTextureName", &Type<Symbol>, 0},
           {"mTextureNameWithoutExtension", &Type<Symbol>, 0},
           {"mPropertyType", &Type<int32_t>, kEnum},
           {"mTextureTypes", &Type<BitSetBase<1>>, 0},
           {"mFirstParamIndex", &Type<uint32_t>, 0},
           {"mParamCount", &Type<uint32_t>, 0},
           {"mTextureIndex", &Type<int32_t>, 0},
           {"mNestedMaterialIndex", &Type<int32_t>, 0}}},
         false,
         {}},
        {{&Type<QXMaterialTextureImport>,
          "QXMaterialTextureImport",
          nullptr,
          {{"mImportType", &Type<int32_t>, kEnum},
           {"mTextureName", &Type<String>, 0},
           {"mImportPath", &Type<String>, 0},
           {"mSolidColor", &Type<Color>, 0},
           {"mhTexture", &Type<Handle<QXTexture>>, 0},
           {"mFlags", &Type<Flags>, 0},
           {"mScale", &Type<float>, 0},
           {"mBrushParams", &Type<QXMaterialBrushNormalImportParams>, 0}}},
         false,
         {}},
        {{&Type<QXMaterialTextureParam>,
          "QXMaterialTextureParam",
          nullptr,
          {{"mParamType", &Type<int32_t>, kEnum},
           {"mValueType", &Type<int32_t>, kEnum},
           {"mScalarOffset[0]", &Type<int32_t>, 0},
           {"mScalarOffset[1]", &Type<int32_t>, 0},
           {"mScalarOffset[2]", &Type<int32_t>, 0},
           {"mScalarOffset[3]", &Type<int32_t>, 0}}},
         false,
         {}},
        {{&Type<QXMaterialTransform2D>,
          "QXMaterialTransform2D",
          nullptr,
          {{"mParameterPrefix", &Type<Symbol>, 0},
           {"mScalarOffset0[0]", &Type<int32_t>, 0},
           {"mScalarOffset1[0]", &Type<int32_t>, 0},
           {"mScalarOffset0[1]", &Type<int32_t>, 0},
           {"mScalarOffset1[1]", &Type<int32_t>, 0},
           {"mScalarOffset0[2]", &Type<int32_t>, 0},
           {"mScalarOffset1[2]", &Type<int32_t>, 0},
           {"mScalarOffset0[3]", &Type<int32_t>, 0},
           {"mScalarOffset1[3]", &Type<int32_t>, 0},
           {"mPreShaderScalarOffset0", &Type<int32_t>, 0},
           {"mPreShaderScalarOffset1", &Type<int32_t>, 0},
           {"mNestedMaterialIndex", &Type<int32_t>, 0}}},
         false,
         {}},
        {{&Type<QXLightEnvInternalData>,
          "QXLightEnvInternalData",
          nullptr,
          {{"mEntryForQuality[0]", &Type<EnvEntry>, 0},
           {"mEntryForQuality[1]", &Type<EnvEntry>, 0},
           {"mEntryForQuality[2]", &Type<EnvEntry>, 0},
           {"mStationaryLightIndex", &Type<int32_t>, 0}}},
         true,
         {}},
        {{&Type<QXLightEnvLOD>, "QXLightEnvLOD", nullptr, {{"mFlags", &Type<Flags>, kFlagSet}}}, false, {}},
        {{&Type<QXLightSceneInternalData>,
          "QXLightSceneInternalData",
          nullptr,
          {{"mEntryForQuality[0]", &Type<SceneEntry>, 0},
           {"mEntryForQuality[1]", &Type<SceneEntry>, 0},
           {"mEntryForQuality[2]", &Type<SceneEntry>, 0},
           {"mStationaryLightCount", &Type<uint32_t>, 0},
           {"mBakeVersion", &Type<uint32_t>, 0}}},
         true,
         {}},
        {{&Type<EnvEntry>,
          "QXLightEnvInternalData::QualityEntry",
          nullptr,
          {{"mhStaticShadowTexture", &Type<Handle<QXTexture>>, 0},
           {"mShadowLayer", &Type<uint32_t>, 0},
           {"mStaticShadowMapIndex", &Type<uint32_t>, 0}}},
         false,
         {}},
        {{&Type<SceneEntry>,
          "QXLightSceneInternalData::QualityEntry",
          nullptr,
          {{"mhStaticShadowTextureAtlas", &Type<Handle<QXTexture>>, 0}}},
         false,
         {}},
        {{&Type<FlagsQXLightEnvGroupSet>, "FlagsQXLightEnvGroupSet", nullptr, {{"mFlags", &Type<Flags>, kFlagSet}}},
         false,
         {}},
        {{&Type<LightType>, "LightType", nullptr, {{"mLightType", &Type<int32_t>, kEnum}}},
         false,
         {eMetaOpId_FromString}},
        {{&Type<MeshSceneLightmapData>,
          "MeshSceneLightmapData",
          nullptr,
          {{"mEntries", &Type<DCArray<Entry>>, 0},
           {"mStationaryLightIndices", &Type<DCArray<unsigned short>>, 0},
           {"mFlags", &Type<Flags>, 0}}},
         false,
         {}},
        {{&Type<Entry>,
          "MeshSceneLightmapData::Entry",
          nullptr,
          {{"mMeshName", &Type<Symbol>, 0},
           {"mLightQuality", &Type<int32_t>, kEnum},
           {"mhTexture[0]", &Type<Handle<QXTexture>>, 0},
           {"mhTexture[1]", &Type<Handle<QXTexture>>, 0},
           {"mhTexture[2]", &Type<Handle<QXTexture>>, 0}}},
         false,
         {}},
        {{&Type<Font::FontCreateParam>,
          "Font::FontCreateParam",
          nullptr,
          {{"faceName", &Type<String>, kMarker},
           {"pointSize", &Type<int32_t>, 0},
           {"weight", &Type<int32_t>, kMarker},
           {"outlineThickness", &Type<int32_t>, 0},
           {"bUnfiltered", &Type<bool>, 0},
           {"bSuperSampling", &Type<bool>, 0}}},
         false,
         {}},
        {{&Type<MovieCaptureInfo>,
          "MovieCaptureInfo",
          nullptr,
          {{"mFPS", &Type<int32_t>, 0}, {"mCType", &Type<MovieCaptureInfo::EnumCompressorType>, 0}}},
         false,
         {eMetaOpId_NoName4}},
        {{&Type<ResourceGroups>, "ResourceGroups", nullptr, {{"mGroups", &Type<Map<String, float>>, 0}}},
         true,
         {eMetaOpId_NoName4}},
    };
}

TEST(RenderTypeTablesTest, EveryRowMatchesItsOwnersDescription)
{
    for (const TableRow& row : Rows())
    {
        ExpectRecordDescription(row.record);
        SCOPED_TRACE(row.record.mpName);
        const MetaClassDescription* d = row.record.mpGetter();
        EXPECT_EQ((d->mFlags & kTypeFlag20) != 0, row.typeFlag20);
        for (int32_t id : row.operations)
            EXPECT_NE(d->GetOperation(id), nullptr) << "operation " << id;
    }
}

// The named values of a member, value to name.
std::map<int32_t, std::string> NamedValues(MetaClassDescription* pType, const char* member)
{
    std::map<int32_t, std::string> values;
    for (const MetaMemberDescription* m = pType->mpFirstMember; m != nullptr; m = m->mpNextMember)
    {
        if (std::strcmp(m->mpName, member) != 0)
            continue;
        for (const MetaEnumDescription* v = m->mpEnumDescriptions; v != nullptr; v = v->mpNext)
            values[v->mEnumIntValue] = v->mpEnumName;
    }
    return values;
}

TEST(RenderTypeTablesTest, FlagSetsNameTheirBitsAndTheLightTypeItsElevenValues)
{
    using Names = std::map<int32_t, std::string>;
    EXPECT_EQ(
        NamedValues(Type<QXLightEnvLOD>(), "mFlags"),
        (Names{{0x10000, "LOD on High Quality"}, {0x20000, "LOD on Medium Quality"}, {0x40000, "LOD on Low Quality"}}));
    EXPECT_EQ(NamedValues(Type<FlagsQXLightEnvGroupSet>(), "mFlags"), (Names{{0x1, "Group0"},
                                                                             {0x2, "Group1"},
                                                                             {0x4, "Group2"},
                                                                             {0x8, "Group3"},
                                                                             {0x10, "Group4"},
                                                                             {0x20, "Group5"},
                                                                             {0x10000, "Ambient"}}));
    EXPECT_EQ(NamedValues(Type<LightType>(), "mLightType"), (Names{{0, "Directional"},
                                                                   {1, "Point Light"},
                                                                   {2, "Local Ambient Light"},
                                                                   {3, "Directional shadows"},
                                                                   {4, "Point shadows"},
                                                                   {5, "Gobo Shadows"},
                                                                   {6, "Gobo Color"},
                                                                   {7, "Point Light Simple"},
                                                                   {8, "Local Ambient Falloff"},
                                                                   {9, "Directional scene shadows"},
                                                                   {10, "Lightmap Specular"}}));
    // The records' integer members flagged 0x40 carry no value list.
    const struct
    {
        MetaClassDescription* (*type)();
        const char* member;
    } plain[] = {{&Type<QXMaterialParameter>, "mPropertyType"},
                 {&Type<QXMaterialPassData>, "mBlendMode"},
                 {&Type<QXMaterialTextureImport>, "mImportType"},
                 {&Type<QXMaterialTextureParam>, "mParamType"},
                 {&Type<MeshSceneLightmapData::Entry>, "mLightQuality"}};
    for (const auto& member : plain)
        EXPECT_TRUE(NamedValues(member.type(), member.member).empty()) << member.member;
}

// The value names convert to their values through the type's own from-string operation, in any
// letter case. The shadow-casting kinds 3 and 4 are read under the lighting's own texts
// ("Directional casting shadows", "Point casting shadows"), not under their value names.
TEST(RenderTypeTablesTest, LightTypeNamesConvertToTheirValues)
{
    for (const auto& [value, name] : NamedValues(Type<LightType>(), "mLightType"))
    {
        if (value == LightType::eDirectionalShadows || value == LightType::ePointShadows)
            continue;
        for (const String& text : {String(name.c_str()), String(name.c_str()).ToUpper()})
        {
            LightType type;
            type.mLightType = -7;
            String given(text);
            EXPECT_EQ(PerformMetaOperation(&type, Type<LightType>(), nullptr, eMetaOpId_FromString, nullptr, &given),
                      eMetaOp_Succeed)
                << text.c_str();
            EXPECT_EQ(type.mLightType, value) << text.c_str();
        }
    }
}

// Operation 4 answers success and leaves the object as it was.
TEST(RenderTypeTablesTest, Operation4SucceedsAndChangesNothing)
{
    MovieCaptureInfo capture;
    capture.mFPS = 24;
    EXPECT_EQ(PerformMetaOperation(&capture, Type<MovieCaptureInfo>(), nullptr, eMetaOpId_NoName4, nullptr, nullptr),
              eMetaOp_Succeed);
    EXPECT_EQ(capture.mFPS, 24);
    ResourceGroups groups;
    groups.mGroups[String("music")] = 0.5f;
    EXPECT_EQ(PerformMetaOperation(&groups, Type<ResourceGroups>(), nullptr, eMetaOpId_NoName4, nullptr, nullptr),
              eMetaOp_Succeed);
    ASSERT_EQ(groups.mGroups.size(), 1u);
    EXPECT_EQ(groups.mGroups[String("music")], 0.5f);
}

} // namespace
