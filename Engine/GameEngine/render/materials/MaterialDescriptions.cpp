// The descriptions of the material records, the material data (stored member by member and then its
// two compiled variants, see QXMaterialData.h), the baked light data of light environments and
// scenes, the lightmap data of mesh scenes and the font creation parameters. Every member named
// "...[i]" is one element of a fixed array, described on its own.

#include <cstddef>
#include <cstdint>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "properties/PropertySet.h"
#include "properties/PropertySetSerialize.h"
#include "render/Font.h"
#include "render/LightInternalData.h"
#include "render/MeshSceneLightmapData.h"
#include "render/materials/MaterialContainers.h"
#include "render/materials/QXMaterialData.h"
#include "streams/MetaStream.h"

#define CONTAINER_LIST "render/materials/MaterialContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterMaterialContainers
#include "streams/ContainerListDefinitions.inl"

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The marker flag of the material data and light data types, and of two font members; nothing
// reads it.
constexpr uint32_t kMarkerFlag = 0x20;
constexpr uint32_t kEnumMember = MetaMemberDescription::eFlag_Enum;

// Positions of the master registration.
constexpr int32_t kFontCreateParamPosition = 66;
constexpr int32_t kLightSceneDataPosition = 102;
constexpr int32_t kLightEnvDataPosition = 103;
constexpr int32_t kLightmapDataPosition = 128;
constexpr int32_t kMaterialDataPosition = 177;
constexpr int32_t kSwizzleParamsPosition = 178;
constexpr int32_t kTextureImportPosition = 179;

void DescribeParameter(MetaClassDescription* d)
{
    using T = QXMaterialParameter;
    static MetaMemberDescription sMembers[10];
    BeginDescription<T>(d, "QXMaterialParameter");
    AddMemberRows(
        d, sMembers,
        {
            {"mName", offsetof(T, mName), &GetMetaClassDescription<Symbol>},
            {"mPropertyType", offsetof(T, mPropertyType), &GetMetaClassDescription<int32_t>, kEnumMember},
            {"mValueType", offsetof(T, mValueType), &GetMetaClassDescription<int32_t>, kEnumMember},
            {"mFlags", offsetof(T, mFlags), &GetMetaClassDescription<uint32_t>},
            {"mScalarOffset[0]", offsetof(T, mScalarOffset[0]), &GetMetaClassDescription<int32_t>},
            {"mScalarOffset[1]", offsetof(T, mScalarOffset[1]), &GetMetaClassDescription<int32_t>},
            {"mScalarOffset[2]", offsetof(T, mScalarOffset[2]), &GetMetaClassDescription<int32_t>},
            {"mScalarOffset[3]", offsetof(T, mScalarOffset[3]), &GetMetaClassDescription<int32_t>},
            {"mPreShaderScalarOffset", offsetof(T, mPreShaderScalarOffset), &GetMetaClassDescription<int32_t>},
            {"mNestedMaterialIndex", offsetof(T, mNestedMaterialIndex), &GetMetaClassDescription<int32_t>},
        });
}

void DescribeTexture(MetaClassDescription* d)
{
    using T = QXMaterialTexture;
    static MetaMemberDescription sMembers[9];
    BeginDescription<T>(d, "QXMaterialTexture");
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(T, mName), &GetMetaClassDescription<Symbol>},
                      {"mTextureName", offsetof(T, mTextureName), &GetMetaClassDescription<Symbol>},
                      {"mTextureNameWithoutExtension", offsetof(T, mTextureNameWithoutExtension),
                       &GetMetaClassDescription<Symbol>},
                      {"mPropertyType", offsetof(T, mPropertyType), &GetMetaClassDescription<int32_t>, kEnumMember},
                      {"mTextureTypes", offsetof(T, mTextureTypes), &GetMetaClassDescription<BitSetBase<1>>},
                      {"mFirstParamIndex", offsetof(T, mFirstParamIndex), &GetMetaClassDescription<uint32_t>},
                      {"mParamCount", offsetof(T, mParamCount), &GetMetaClassDescription<uint32_t>},
                      {"mTextureIndex", offsetof(T, mTextureIndex), &GetMetaClassDescription<int32_t>},
                      {"mNestedMaterialIndex", offsetof(T, mNestedMaterialIndex), &GetMetaClassDescription<int32_t>},
                  });
}

// The two offset arrays alternate in the description, and so in the stored form.
void DescribeTransform(MetaClassDescription* d)
{
    using T = QXMaterialTransform2D;
    static MetaMemberDescription sMembers[12];
    BeginDescription<T>(d, "QXMaterialTransform2D");
    AddMemberRows(
        d, sMembers,
        {
            {"mParameterPrefix", offsetof(T, mParameterPrefix), &GetMetaClassDescription<Symbol>},
            {"mScalarOffset0[0]", offsetof(T, mScalarOffset0[0]), &GetMetaClassDescription<int32_t>},
            {"mScalarOffset1[0]", offsetof(T, mScalarOffset1[0]), &GetMetaClassDescription<int32_t>},
            {"mScalarOffset0[1]", offsetof(T, mScalarOffset0[1]), &GetMetaClassDescription<int32_t>},
            {"mScalarOffset1[1]", offsetof(T, mScalarOffset1[1]), &GetMetaClassDescription<int32_t>},
            {"mScalarOffset0[2]", offsetof(T, mScalarOffset0[2]), &GetMetaClassDescription<int32_t>},
            {"mScalarOffset1[2]", offsetof(T, mScalarOffset1[2]), &GetMetaClassDescription<int32_t>},
            {"mScalarOffset0[3]", offsetof(T, mScalarOffset0[3]), &GetMetaClassDescription<int32_t>},
            {"mScalarOffset1[3]", offsetof(T, mScalarOffset1[3]), &GetMetaClassDescription<int32_t>},
            {"mPreShaderScalarOffset0", offsetof(T, mPreShaderScalarOffset0), &GetMetaClassDescription<int32_t>},
            {"mPreShaderScalarOffset1", offsetof(T, mPreShaderScalarOffset1), &GetMetaClassDescription<int32_t>},
            {"mNestedMaterialIndex", offsetof(T, mNestedMaterialIndex), &GetMetaClassDescription<int32_t>},
        });
}

void DescribeNestedMaterial(MetaClassDescription* d)
{
    using T = QXMaterialNestedMaterial;
    static MetaMemberDescription sMembers[1];
    BeginDescription<T>(d, "QXMaterialNestedMaterial");
    AddMemberRows(d, sMembers,
                  {
                      {"mhMaterial", offsetof(T, mhMaterial), &GetMetaClassDescription<Handle<PropertySet>>},
                  });
}

void DescribePreShader(MetaClassDescription* d)
{
    using T = QXMaterialPreShader;
    static MetaMemberDescription sMembers[6];
    BeginDescription<T>(d, "QXMaterialPreShader");
    AddMemberRows(
        d, sMembers,
        {
            {"mValueType", offsetof(T, mValueType), &GetMetaClassDescription<int32_t>, kEnumMember},
            {"mPreShaderOffset", offsetof(T, mPreShaderOffset), &GetMetaClassDescription<int32_t>},
            {"mScalarParameterOffset[0]", offsetof(T, mScalarParameterOffset[0]), &GetMetaClassDescription<int32_t>},
            {"mScalarParameterOffset[1]", offsetof(T, mScalarParameterOffset[1]), &GetMetaClassDescription<int32_t>},
            {"mScalarParameterOffset[2]", offsetof(T, mScalarParameterOffset[2]), &GetMetaClassDescription<int32_t>},
            {"mScalarParameterOffset[3]", offsetof(T, mScalarParameterOffset[3]), &GetMetaClassDescription<int32_t>},
        });
}

void DescribeStaticParameter(MetaClassDescription* d)
{
    using T = QXMaterialStaticParameter;
    static MetaMemberDescription sMembers[2];
    BeginDescription<T>(d, "QXMaterialStaticParameter");
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(T, mName), &GetMetaClassDescription<Symbol>},
                      {"mNestedMaterialIndex", offsetof(T, mNestedMaterialIndex), &GetMetaClassDescription<int32_t>},
                  });
}

void DescribeTextureParam(MetaClassDescription* d)
{
    using T = QXMaterialTextureParam;
    static MetaMemberDescription sMembers[6];
    BeginDescription<T>(d, "QXMaterialTextureParam");
    AddMemberRows(d, sMembers,
                  {
                      {"mParamType", offsetof(T, mParamType), &GetMetaClassDescription<int32_t>, kEnumMember},
                      {"mValueType", offsetof(T, mValueType), &GetMetaClassDescription<int32_t>, kEnumMember},
                      {"mScalarOffset[0]", offsetof(T, mScalarOffset[0]), &GetMetaClassDescription<int32_t>},
                      {"mScalarOffset[1]", offsetof(T, mScalarOffset[1]), &GetMetaClassDescription<int32_t>},
                      {"mScalarOffset[2]", offsetof(T, mScalarOffset[2]), &GetMetaClassDescription<int32_t>},
                      {"mScalarOffset[3]", offsetof(T, mScalarOffset[3]), &GetMetaClassDescription<int32_t>},
                  });
}

void DescribeRuntimeProperty(MetaClassDescription* d)
{
    using T = QXMaterialRuntimeProperty;
    static MetaMemberDescription sMembers[2];
    BeginDescription<T>(d, "QXMaterialRuntimeProperty");
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(T, mName), &GetMetaClassDescription<Symbol>},
                      {"mRuntimeName", offsetof(T, mRuntimeName), &GetMetaClassDescription<Symbol>},
                  });
}

void DescribePassData(MetaClassDescription* d)
{
    using T = QXMaterialPassData;
    static MetaMemberDescription sMembers[3];
    BeginDescription<T>(d, "QXMaterialPassData");
    AddMemberRows(d, sMembers,
                  {
                      {"mPassType", offsetof(T, mPassType), &GetMetaClassDescription<int32_t>, kEnumMember},
                      {"mBlendMode", offsetof(T, mBlendMode), &GetMetaClassDescription<int32_t>, kEnumMember},
                      {"mMaterialCrc", offsetof(T, mMaterialCrc), &GetMetaClassDescription<uint64_t>},
                  });
}

void DescribeSwizzleParams(MetaClassDescription* d)
{
    using T = QXMaterialSwizzleParams;
    using Swizzle = EnumQXMaterialSwizzleType;
    static MetaMemberDescription sMembers[4];
    BeginDescription<T>(d, "QXMaterialSwizzleParams");
    AddMemberRows(d, sMembers,
                  {
                      {"mSwizzle[0]", offsetof(T, mSwizzle[0]), &GetMetaClassDescription<Swizzle>},
                      {"mSwizzle[1]", offsetof(T, mSwizzle[1]), &GetMetaClassDescription<Swizzle>},
                      {"mSwizzle[2]", offsetof(T, mSwizzle[2]), &GetMetaClassDescription<Swizzle>},
                      {"mSwizzle[3]", offsetof(T, mSwizzle[3]), &GetMetaClassDescription<Swizzle>},
                  });
}

void DescribeBrushParams(MetaClassDescription* d)
{
    using T = QXMaterialBrushNormalImportParams;
    static MetaMemberDescription sMembers[5];
    BeginDescription<T>(d, "QXMaterialBrushNormalImportParams");
    AddMemberRows(d, sMembers,
                  {
                      {"mBrushRegionTexture", offsetof(T, mBrushRegionTexture), &GetMetaClassDescription<Symbol>},
                      {"mBrushIntensityTexture", offsetof(T, mBrushIntensityTexture), &GetMetaClassDescription<Symbol>},
                      {"mBrushNormalTexture", offsetof(T, mBrushNormalTexture), &GetMetaClassDescription<Symbol>},
                      {"mBrushIntensityMin", offsetof(T, mBrushIntensityMin), &GetMetaClassDescription<float>},
                      {"mBrushIntensityMax", offsetof(T, mBrushIntensityMax), &GetMetaClassDescription<float>},
                  });
}

void DescribeTextureImport(MetaClassDescription* d)
{
    using T = QXMaterialTextureImport;
    static MetaMemberDescription sMembers[8];
    BeginDescription<T>(d, "QXMaterialTextureImport");
    AddMemberRows(
        d, sMembers,
        {
            {"mImportType", offsetof(T, mImportType), &GetMetaClassDescription<int32_t>, kEnumMember},
            {"mTextureName", offsetof(T, mTextureName), &GetMetaClassDescription<String>},
            {"mImportPath", offsetof(T, mImportPath), &GetMetaClassDescription<String>},
            {"mSolidColor", offsetof(T, mSolidColor), &GetMetaClassDescription<Color>},
            {"mhTexture", offsetof(T, mhTexture), &GetMetaClassDescription<Handle<QXTexture>>},
            {"mFlags", offsetof(T, mFlags), &GetMetaClassDescription<Flags>},
            {"mScale", offsetof(T, mScale), &GetMetaClassDescription<float>},
            {"mBrushParams", offsetof(T, mBrushParams), &GetMetaClassDescription<QXMaterialBrushNormalImportParams>},
        });
}

// Members 1 to 17 of one variant; the two index tables are worked out after a read.
void DescribeCompiledData(MetaClassDescription* d)
{
    using T = QXMaterialCompiledData;
    static MetaMemberDescription sMembers[20];
    BeginDescription<T>(d, "QXMaterialCompiledData");
    AddMemberRows(
        d, sMembers,
        {
            {"mParameters", offsetof(T, mParameters), &GetMetaClassDescription<DCArray<QXMaterialParameter>>},
            {"mTextures", offsetof(T, mTextures), &GetMetaClassDescription<DCArray<QXMaterialTexture>>},
            {"mTransforms", offsetof(T, mTransforms), &GetMetaClassDescription<DCArray<QXMaterialTransform2D>>},
            {"mNestedMaterials", offsetof(T, mNestedMaterials),
             &GetMetaClassDescription<DCArray<QXMaterialNestedMaterial>>},
            {"mPreShaders", offsetof(T, mPreShaders), &GetMetaClassDescription<DCArray<QXMaterialPreShader>>},
            {"mStaticParameters", offsetof(T, mStaticParameters),
             &GetMetaClassDescription<DCArray<QXMaterialStaticParameter>>},
            {"mTextureParams", offsetof(T, mTextureParams), &GetMetaClassDescription<DCArray<QXMaterialTextureParam>>},
            {"mPasses", offsetof(T, mPasses), &GetMetaClassDescription<DCArray<QXMaterialPassData>>},
            {"mMaterialBlendModes", offsetof(T, mMaterialBlendModes), &GetMetaClassDescription<BitSetBase<1>>},
            {"mMaterialPasses", offsetof(T, mMaterialPasses), &GetMetaClassDescription<BitSetBase<1>>},
            {"mMaterialChannels", offsetof(T, mMaterialChannels), &GetMetaClassDescription<BitSetBase<2>>},
            {"mShaderInputs", offsetof(T, mShaderInputs), &GetMetaClassDescription<BitSetBase<2>>},
            {"mOptionalPropertyTypes", offsetof(T, mOptionalPropertyTypes), &GetMetaClassDescription<BitSetBase<1>>},
            {"mPreShaderBuffer", offsetof(T, mPreShaderBuffer), &GetMetaClassDescription<BinaryBuffer>},
            {"mFlags", offsetof(T, mFlags), &GetMetaClassDescription<Flags>},
            {"mParameterBufferScalarSize[0]", offsetof(T, mParameterBufferScalarSize[0]),
             &GetMetaClassDescription<uint32_t>},
            {"mParameterBufferScalarSize[1]", offsetof(T, mParameterBufferScalarSize[1]),
             &GetMetaClassDescription<uint32_t>},
            {"mParameterBufferScalarSize[2]", offsetof(T, mParameterBufferScalarSize[2]),
             &GetMetaClassDescription<uint32_t>},
            {"mParameterBufferScalarSize[3]", offsetof(T, mParameterBufferScalarSize[3]),
             &GetMetaClassDescription<uint32_t>},
            {"mPreShaderParameterBufferScalarSize", offsetof(T, mPreShaderParameterBufferScalarSize),
             &GetMetaClassDescription<uint32_t>},
        });
}

int32_t MaterialDataSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return static_cast<QXMaterialData*>(pObj)->Serialize(*static_cast<MetaStream*>(pUserData));
}

// Run by the property set on each of its values after loading them.
int32_t MaterialDataFinishLoad(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<PropertySetFinishLoadKey*>(pUserData);
    if (pObj == nullptr || request == nullptr)
        return eMetaOp_Fail;
    return static_cast<QXMaterialData*>(pObj)->AttachToPropertySet(request->mpSet);
}

void DescribeMaterialData(MetaClassDescription* d)
{
    using T = QXMaterialData;
    static MetaMemberDescription sMembers[7];
    static MetaOperationDescription sOperations[2];
    BeginDescription<T>(d, "QXMaterialData", kMarkerFlag);
    AddMemberRows(d, sMembers,
                  {
                      {"mMaterialName", offsetof(T, mMaterialName), &GetMetaClassDescription<Symbol>},
                      {"mRuntimePropertiesName", offsetof(T, mRuntimePropertiesName), &GetMetaClassDescription<Symbol>},
                      {"mLegacyRenderTextureProperty", offsetof(T, mLegacyRenderTextureProperty),
                       &GetMetaClassDescription<Symbol>},
                      {"mLegacyBlendModeRuntimeProperty", offsetof(T, mLegacyBlendModeRuntimeProperty),
                       &GetMetaClassDescription<Symbol>},
                      {"mRuntimeProperties", offsetof(T, mRuntimeProperties),
                       &GetMetaClassDescription<DCArray<QXMaterialRuntimeProperty>>},
                      {"mFlags", offsetof(T, mFlags), &GetMetaClassDescription<Flags>},
                      {"mVersion", offsetof(T, mVersion), &GetMetaClassDescription<int32_t>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &MaterialDataSerialize, nullptr},
                         {eMetaOpId_FinishLoadKey, &MaterialDataFinishLoad, nullptr},
                     });
}

void DescribeLightEnvEntry(MetaClassDescription* d)
{
    using T = QXLightEnvInternalData::QualityEntry;
    static MetaMemberDescription sMembers[3];
    BeginDescription<T>(d, "QXLightEnvInternalData::QualityEntry");
    AddMemberRows(
        d, sMembers,
        {
            {"mhStaticShadowTexture", offsetof(T, mhStaticShadowTexture), &GetMetaClassDescription<Handle<QXTexture>>},
            {"mShadowLayer", offsetof(T, mShadowLayer), &GetMetaClassDescription<uint32_t>},
            {"mStaticShadowMapIndex", offsetof(T, mStaticShadowMapIndex), &GetMetaClassDescription<uint32_t>},
        });
}

void DescribeLightEnvData(MetaClassDescription* d)
{
    using T = QXLightEnvInternalData;
    using Entry = T::QualityEntry;
    static MetaMemberDescription sMembers[4];
    BeginDescription<T>(d, "QXLightEnvInternalData", kMarkerFlag);
    AddMemberRows(d, sMembers,
                  {
                      {"mEntryForQuality[0]", offsetof(T, mEntryForQuality[0]), &GetMetaClassDescription<Entry>},
                      {"mEntryForQuality[1]", offsetof(T, mEntryForQuality[1]), &GetMetaClassDescription<Entry>},
                      {"mEntryForQuality[2]", offsetof(T, mEntryForQuality[2]), &GetMetaClassDescription<Entry>},
                      {"mStationaryLightIndex", offsetof(T, mStationaryLightIndex), &GetMetaClassDescription<int32_t>},
                  });
}

void DescribeLightSceneEntry(MetaClassDescription* d)
{
    using T = QXLightSceneInternalData::QualityEntry;
    static MetaMemberDescription sMembers[1];
    BeginDescription<T>(d, "QXLightSceneInternalData::QualityEntry");
    AddMemberRows(d, sMembers,
                  {
                      {"mhStaticShadowTextureAtlas", offsetof(T, mhStaticShadowTextureAtlas),
                       &GetMetaClassDescription<Handle<QXTexture>>},
                  });
}

void DescribeLightSceneData(MetaClassDescription* d)
{
    using T = QXLightSceneInternalData;
    using Entry = T::QualityEntry;
    static MetaMemberDescription sMembers[5];
    BeginDescription<T>(d, "QXLightSceneInternalData", kMarkerFlag);
    AddMemberRows(d, sMembers,
                  {
                      {"mEntryForQuality[0]", offsetof(T, mEntryForQuality[0]), &GetMetaClassDescription<Entry>},
                      {"mEntryForQuality[1]", offsetof(T, mEntryForQuality[1]), &GetMetaClassDescription<Entry>},
                      {"mEntryForQuality[2]", offsetof(T, mEntryForQuality[2]), &GetMetaClassDescription<Entry>},
                      {"mStationaryLightCount", offsetof(T, mStationaryLightCount), &GetMetaClassDescription<uint32_t>},
                      {"mBakeVersion", offsetof(T, mBakeVersion), &GetMetaClassDescription<uint32_t>},
                  });
}

void DescribeLightmapEntry(MetaClassDescription* d)
{
    using T = MeshSceneLightmapData::Entry;
    static MetaMemberDescription sMembers[5];
    BeginDescription<T>(d, "MeshSceneLightmapData::Entry");
    AddMemberRows(d, sMembers,
                  {
                      {"mMeshName", offsetof(T, mMeshName), &GetMetaClassDescription<Symbol>},
                      {"mLightQuality", offsetof(T, mLightQuality), &GetMetaClassDescription<int32_t>, kEnumMember},
                      {"mhTexture[0]", offsetof(T, mhTexture[0]), &GetMetaClassDescription<Handle<QXTexture>>},
                      {"mhTexture[1]", offsetof(T, mhTexture[1]), &GetMetaClassDescription<Handle<QXTexture>>},
                      {"mhTexture[2]", offsetof(T, mhTexture[2]), &GetMetaClassDescription<Handle<QXTexture>>},
                  });
}

void DescribeLightmapData(MetaClassDescription* d)
{
    using T = MeshSceneLightmapData;
    static MetaMemberDescription sMembers[3];
    BeginDescription<T>(d, "MeshSceneLightmapData");
    AddMemberRows(d, sMembers,
                  {
                      {"mEntries", offsetof(T, mEntries), &GetMetaClassDescription<DCArray<T::Entry>>},
                      {"mStationaryLightIndices", offsetof(T, mStationaryLightIndices),
                       &GetMetaClassDescription<DCArray<unsigned short>>},
                      {"mFlags", offsetof(T, mFlags), &GetMetaClassDescription<Flags>},
                  });
}

void DescribeFontCreateParam(MetaClassDescription* d)
{
    using T = Font::FontCreateParam;
    static MetaMemberDescription sMembers[6];
    BeginDescription<T>(d, "Font::FontCreateParam");
    AddMemberRows(d, sMembers,
                  {
                      {"faceName", offsetof(T, faceName), &GetMetaClassDescription<String>, kMarkerFlag},
                      {"pointSize", offsetof(T, pointSize), &GetMetaClassDescription<int32_t>},
                      {"weight", offsetof(T, weight), &GetMetaClassDescription<int32_t>, kMarkerFlag},
                      {"outlineThickness", offsetof(T, outlineThickness), &GetMetaClassDescription<int32_t>},
                      {"bUnfiltered", offsetof(T, bUnfiltered), &GetMetaClassDescription<bool>},
                      {"bSuperSampling", offsetof(T, bSuperSampling), &GetMetaClassDescription<bool>},
                  });
}

#pragma GCC diagnostic pop

const MetaRegistrationRow kMaterialGetters[] = {
    {kFontCreateParamPosition, &DescribeMetaType<Font::FontCreateParam>},
    {kLightSceneDataPosition, &DescribeMetaType<QXLightSceneInternalData>},
    {kLightEnvDataPosition, &DescribeMetaType<QXLightEnvInternalData>},
    {kLightmapDataPosition, &DescribeMetaType<MeshSceneLightmapData>},
    {kMaterialDataPosition, &DescribeMetaType<QXMaterialData>},
    {kSwizzleParamsPosition, &DescribeMetaType<QXMaterialSwizzleParams>},
    {kTextureImportPosition, &DescribeMetaType<QXMaterialTextureImport>},
};

constexpr int32_t kContainerGroupPosition = 3;
const MetaRegistrationRow kMaterialContainerGroups[] = {
    {kContainerGroupPosition, &RegisterMaterialContainers},
};
} // namespace

META_DESCRIPTION_GETTER(QXMaterialParameter, &DescribeParameter)
META_DESCRIPTION_GETTER(QXMaterialTexture, &DescribeTexture)
META_DESCRIPTION_GETTER(QXMaterialTransform2D, &DescribeTransform)
META_DESCRIPTION_GETTER(QXMaterialNestedMaterial, &DescribeNestedMaterial)
META_DESCRIPTION_GETTER(QXMaterialPreShader, &DescribePreShader)
META_DESCRIPTION_GETTER(QXMaterialStaticParameter, &DescribeStaticParameter)
META_DESCRIPTION_GETTER(QXMaterialTextureParam, &DescribeTextureParam)
META_DESCRIPTION_GETTER(QXMaterialRuntimeProperty, &DescribeRuntimeProperty)
META_DESCRIPTION_GETTER(QXMaterialPassData, &DescribePassData)
META_DESCRIPTION_GETTER(QXMaterialSwizzleParams, &DescribeSwizzleParams)
META_DESCRIPTION_GETTER(QXMaterialBrushNormalImportParams, &DescribeBrushParams)
META_DESCRIPTION_GETTER(QXMaterialTextureImport, &DescribeTextureImport)
META_DESCRIPTION_GETTER(QXMaterialCompiledData, &DescribeCompiledData)
META_DESCRIPTION_GETTER(QXMaterialData, &DescribeMaterialData)
META_DESCRIPTION_GETTER(QXLightEnvInternalData::QualityEntry, &DescribeLightEnvEntry)
META_DESCRIPTION_GETTER(QXLightEnvInternalData, &DescribeLightEnvData)
META_DESCRIPTION_GETTER(QXLightSceneInternalData::QualityEntry, &DescribeLightSceneEntry)
META_DESCRIPTION_GETTER(QXLightSceneInternalData, &DescribeLightSceneData)
META_DESCRIPTION_GETTER(MeshSceneLightmapData::Entry, &DescribeLightmapEntry)
META_DESCRIPTION_GETTER(MeshSceneLightmapData, &DescribeLightmapData)
META_DESCRIPTION_GETTER(Font::FontCreateParam, &DescribeFontCreateParam)

void ContributeMaterialMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kMaterialGetters);
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kMaterialContainerGroups);
}
