// The material, light-data, lightmap and font-parameter records: what a new record holds (made
// through its description, as the reflection layer makes it), what copies take over, and their
// descriptions.

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "core/object/FunctionBase.h"
#include "properties/PropertySet.h"
#include "render/Font.h"
#include "render/LightInternalData.h"
#include "render/MeshSceneLightmapData.h"
#include "render/materials/MaterialContainers.h"
#include "render/materials/QXMaterialData.h"
#include "support/MetaStreamTestSupport.h"
#include "support/RecordDescriptionChecks.h"

namespace
{

class MaterialRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        RegisterMaterialContainers();
    }
};

// A new object of T made by its description's New, released by its Delete.
template <class T>
struct Made
{
    Made() : mpObject(static_cast<T*>(GetMetaClassDescription<T>()->New())) {}
    ~Made() { GetMetaClassDescription<T>()->Delete(mpObject); }
    T* mpObject;
};

TEST_F(MaterialRecordsTest, NewMaterialRecordsMarkEveryIndexAndOffsetUnassigned)
{
    Made<QXMaterialParameter> parameter;
    ASSERT_NE(parameter.mpObject, nullptr);
    EXPECT_TRUE(parameter.mpObject->mName.IsEmpty());
    EXPECT_EQ(parameter.mpObject->mFlags, 0u);
    const int32_t* parameterInts[] = {
        &parameter.mpObject->mPropertyType,          &parameter.mpObject->mValueType,
        &parameter.mpObject->mScalarOffset[0],       &parameter.mpObject->mScalarOffset[1],
        &parameter.mpObject->mScalarOffset[2],       &parameter.mpObject->mScalarOffset[3],
        &parameter.mpObject->mPreShaderScalarOffset, &parameter.mpObject->mNestedMaterialIndex};
    for (const int32_t* value : parameterInts)
        EXPECT_EQ(*value, -1);

    Made<QXMaterialTexture> texture;
    EXPECT_EQ(texture.mpObject->mPropertyType, -1);
    EXPECT_EQ(texture.mpObject->mTextureTypes.mWords[0], 0u);
    EXPECT_EQ(texture.mpObject->mFirstParamIndex, 0u);
    EXPECT_EQ(texture.mpObject->mParamCount, 0u);
    EXPECT_EQ(texture.mpObject->mTextureIndex, -1);
    EXPECT_EQ(texture.mpObject->mNestedMaterialIndex, -1);

    Made<QXMaterialTransform2D> transform;
    const QXMaterialTransform2D& t = *transform.mpObject;
    const int32_t transformInts[] = {t.mScalarOffset0[0],       t.mScalarOffset0[1],   t.mScalarOffset0[2],
                                     t.mScalarOffset0[3],       t.mScalarOffset1[0],   t.mScalarOffset1[1],
                                     t.mScalarOffset1[2],       t.mScalarOffset1[3],   t.mPreShaderScalarOffset0,
                                     t.mPreShaderScalarOffset1, t.mNestedMaterialIndex};
    for (int32_t value : transformInts)
        EXPECT_EQ(value, -1);

    Made<QXMaterialPreShader> preShader;
    Made<QXMaterialTextureParam> textureParam;
    const int32_t sixEach[] = {preShader.mpObject->mValueType,
                               preShader.mpObject->mPreShaderOffset,
                               preShader.mpObject->mScalarParameterOffset[0],
                               preShader.mpObject->mScalarParameterOffset[3],
                               textureParam.mpObject->mParamType,
                               textureParam.mpObject->mValueType,
                               textureParam.mpObject->mScalarOffset[0],
                               textureParam.mpObject->mScalarOffset[3]};
    for (int32_t value : sixEach)
        EXPECT_EQ(value, -1);

    Made<QXMaterialStaticParameter> staticParameter;
    EXPECT_EQ(staticParameter.mpObject->mNestedMaterialIndex, -1);
    Made<QXMaterialNestedMaterial> nested;
    EXPECT_EQ(nested.mpObject->mhMaterial.GetHandleObjectInfo(), nullptr);
}

TEST_F(MaterialRecordsTest, NewImportCompiledDataAndMaterialDataDefaults)
{
    Made<QXMaterialTextureImport> import;
    const QXMaterialTextureImport& i = *import.mpObject;
    EXPECT_EQ(i.mImportType, 0);
    EXPECT_TRUE(i.mTextureName.empty());
    EXPECT_EQ(i.mSolidColor.r, 0.0f);
    EXPECT_EQ(i.mSolidColor.a, 1.0f);
    EXPECT_EQ(i.mFlags.mFlags, 0u);
    EXPECT_EQ(i.mScale, 1.0f);
    EXPECT_EQ(i.mBrushParams.mBrushIntensityMin, 0.0f);
    EXPECT_EQ(i.mBrushParams.mBrushIntensityMax, 0.0f);

    Made<QXMaterialData> data;
    const QXMaterialData& d = *data.mpObject;
    EXPECT_EQ(d.mpOwnerSet, nullptr);
    EXPECT_EQ(d.mhRuntimeProperties.GetHandleObjectInfo(), nullptr);
    // The six undescribed fields, in order: 0, 0, 0, -1, 0, -1.
    EXPECT_EQ(d.mInstanceCount, 0);
    EXPECT_EQ(d.mpFirstInstance, nullptr);
    EXPECT_EQ(d.mpLastInstance, nullptr);
    EXPECT_EQ(d.mLightModel, -1);
    EXPECT_EQ(d.mNormalSpace, 0);
    EXPECT_EQ(d.mBlendMode, -1);
    EXPECT_EQ(d.mVersion, 0);
    EXPECT_TRUE(d.mChangeCallbacks.IsEmpty());
    for (const QXMaterialCompiledData& compiled : d.mCompiled)
    {
        EXPECT_EQ(compiled.mParameters.GetSize(), 0);
        EXPECT_EQ(compiled.mPreShaderBuffer.mDataSize, 0u);
        EXPECT_EQ(compiled.mMaterialChannels.mWords[1], 0u);
        for (int32_t index : compiled.mParameterIndexByProperty)
            EXPECT_EQ(index, -1);
        EXPECT_EQ(compiled.mTextureIndexByProperty[0], -1);
        EXPECT_EQ(compiled.mParameterBufferScalarSize[3], 0u);
        EXPECT_EQ(compiled.mPreShaderParameterBufferScalarSize, 0u);
    }
}

TEST_F(MaterialRecordsTest, LightLightmapAndFontDefaults)
{
    Made<QXLightEnvInternalData> env;
    for (const QXLightEnvInternalData::QualityEntry& entry : env.mpObject->mEntryForQuality)
    {
        EXPECT_EQ(entry.mhStaticShadowTexture.GetHandleObjectInfo(), nullptr);
        EXPECT_EQ(entry.mShadowLayer, 0xFFFFFFFFu);
        EXPECT_EQ(entry.mStaticShadowMapIndex, 0xFFFFFFFFu);
    }
    EXPECT_EQ(env.mpObject->mStationaryLightIndex, -1);

    Made<QXLightSceneInternalData> scene;
    EXPECT_EQ(scene.mpObject->mStationaryLightCount, 0u);
    EXPECT_EQ(scene.mpObject->mBakeVersion, 0u);

    Made<MeshSceneLightmapData::Entry> entry;
    EXPECT_TRUE(entry.mpObject->mMeshName.IsEmpty());
    EXPECT_EQ(entry.mpObject->mLightQuality, 2);
    for (const Handle<QXTexture>& texture : entry.mpObject->mhTexture)
        EXPECT_EQ(texture.GetHandleObjectInfo(), nullptr);

    Made<Font::FontCreateParam> font;
    const Font::FontCreateParam& f = *font.mpObject;
    EXPECT_TRUE(f.faceName.empty());
    EXPECT_EQ(f.pointSize, 20);
    EXPECT_EQ(f.weight, 0);
    EXPECT_EQ(f.outlineThickness, 0);
    EXPECT_FALSE(f.bUnfiltered);
    EXPECT_TRUE(f.bSuperSampling);
    EXPECT_STREQ(f.mpCharacterRanges, "32-126,160-255");
    EXPECT_EQ(f.mPageWidth, 512);
    EXPECT_EQ(f.mPageHeight, 512);
    EXPECT_EQ(f.mGlyphPaddingX, 4);
    EXPECT_EQ(f.mGlyphPaddingY, 4);
}

TEST_F(MaterialRecordsTest, CopiedCompiledDataOwnsItsPreShaderBuffer)
{
    QXMaterialCompiledData source;
    const uint8_t code[] = {7, 8, 9};
    ASSERT_TRUE(source.mPreShaderBuffer.Assign(sizeof(code), code, 8));
    QXMaterialParameter parameter;
    parameter.mName = Symbol("Gloss");
    parameter.mPropertyType = 4;
    source.mParameters.Push(parameter);
    source.mParameterIndexByProperty[4] = 0;
    source.mParameterBufferScalarSize[2] = 12;

    QXMaterialCompiledData copy(source);
    ASSERT_EQ(copy.mPreShaderBuffer.mDataSize, 3u);
    EXPECT_NE(copy.mPreShaderBuffer.mpData, source.mPreShaderBuffer.mpData);
    static_cast<uint8_t*>(copy.mPreShaderBuffer.mpData)[0] = 99;
    EXPECT_EQ(static_cast<uint8_t*>(source.mPreShaderBuffer.mpData)[0], 7);
    ASSERT_EQ(copy.mParameters.GetSize(), 1);
    EXPECT_EQ(copy.mParameters[0].mName, Symbol("Gloss"));
    EXPECT_EQ(copy.mParameterIndexByProperty[4], 0);
    EXPECT_EQ(copy.mParameterBufferScalarSize[2], 12u);
}

int32_t gCallbackSum = 0;
void AddToSum(int32_t value)
{
    gCallbackSum += value;
}

TEST_F(MaterialRecordsTest, CopiedMaterialDataStartsWithoutTheSourcesCallbacks)
{
    QXMaterialData source;
    source.mMaterialName = Symbol("stone");
    source.mLightModel = 5;
    source.mVersion = 1;
    ASSERT_TRUE(source.mChangeCallbacks.AddCallback(new FunctionImpl<int32_t>(&AddToSum)));
    QXMaterialRuntimeProperty rule{Symbol("Diffuse"), Symbol("rt Diffuse")};
    source.mRuntimeProperties.Push(rule);
    QXMaterialPassData pass;
    pass.mPassType = 3;
    source.mCompiled[1].mPasses.Push(pass);
    {
        QXMaterialData copy(source);
        EXPECT_TRUE(copy.mChangeCallbacks.IsEmpty());
        EXPECT_EQ(copy.mMaterialName, Symbol("stone"));
        EXPECT_EQ(copy.mLightModel, 5);
        EXPECT_EQ(copy.mVersion, 1);
        ASSERT_EQ(copy.mRuntimeProperties.GetSize(), 1);
        EXPECT_EQ(copy.mRuntimeProperties[0].mRuntimeName, Symbol("rt Diffuse"));
        ASSERT_EQ(copy.mCompiled[1].mPasses.GetSize(), 1);
        EXPECT_EQ(copy.mCompiled[1].mPasses[0].mPassType, 3);
    }
    // The copy is gone; the source's delegate is still its own and still runs.
    EXPECT_FALSE(source.mChangeCallbacks.IsEmpty());
    gCallbackSum = 0;
    const int32_t value = 5;
    EXPECT_EQ(source.mChangeCallbacks.Call(&value, GetMetaClassDescription<int32_t>()), 1);
    EXPECT_EQ(gCallbackSum, 5);
}

TEST_F(MaterialRecordsTest, LightmapDataCopiesEntriesAndIndices)
{
    MeshSceneLightmapData source;
    MeshSceneLightmapData::Entry entry;
    entry.mMeshName = Symbol("wall");
    entry.mLightQuality = 1;
    source.mEntries.Push(entry);
    source.mStationaryLightIndices.Push(7);
    source.mFlags.Set(0x4);
    MeshSceneLightmapData copy(source);
    ASSERT_EQ(copy.mEntries.GetSize(), 1);
    EXPECT_EQ(copy.mEntries[0].mMeshName, Symbol("wall"));
    EXPECT_EQ(copy.mEntries[0].mLightQuality, 1);
    ASSERT_EQ(copy.mStationaryLightIndices.GetSize(), 1);
    EXPECT_EQ(copy.mStationaryLightIndices[0], 7);
    EXPECT_EQ(copy.mFlags.mFlags, 0x4u);
}

MetaClassDescription* Int32Type()
{
    return GetMetaClassDescription<int32_t>();
}
MetaClassDescription* UInt32Type()
{
    return GetMetaClassDescription<uint32_t>();
}
MetaClassDescription* SymbolType()
{
    return GetMetaClassDescription<Symbol>();
}
MetaClassDescription* TextureHandleType()
{
    return GetMetaClassDescription<Handle<QXTexture>>();
}
MetaClassDescription* SwizzleType()
{
    return GetMetaClassDescription<EnumQXMaterialSwizzleType>();
}

TEST_F(MaterialRecordsTest, DescriptionsListTheirMembersInStoredOrder)
{
    const RecordExpectation records[] = {
        {&GetMetaClassDescription<QXMaterialData>,
         "QXMaterialData",
         nullptr,
         {{"mMaterialName", &SymbolType, 0},
          {"mRuntimePropertiesName", &SymbolType, 0},
          {"mLegacyRenderTextureProperty", &SymbolType, 0},
          {"mLegacyBlendModeRuntimeProperty", &SymbolType, 0},
          {"mRuntimeProperties", &GetMetaClassDescription<DCArray<QXMaterialRuntimeProperty>>, 0},
          {"mFlags", &GetMetaClassDescription<Flags>, 0},
          {"mVersion", &Int32Type, 0}}},
        {&GetMetaClassDescription<QXMaterialTransform2D>,
         "QXMaterialTransform2D",
         nullptr,
         {{"mParameterPrefix", &SymbolType, 0},
          {"mScalarOffset0[0]", &Int32Type, 0},
          {"mScalarOffset1[0]", &Int32Type, 0},
          {"mScalarOffset0[1]", &Int32Type, 0},
          {"mScalarOffset1[1]", &Int32Type, 0},
          {"mScalarOffset0[2]", &Int32Type, 0},
          {"mScalarOffset1[2]", &Int32Type, 0},
          {"mScalarOffset0[3]", &Int32Type, 0},
          {"mScalarOffset1[3]", &Int32Type, 0},
          {"mPreShaderScalarOffset0", &Int32Type, 0},
          {"mPreShaderScalarOffset1", &Int32Type, 0},
          {"mNestedMaterialIndex", &Int32Type, 0}}},
        {&GetMetaClassDescription<QXMaterialPassData>,
         "QXMaterialPassData",
         nullptr,
         {{"mPassType", &Int32Type, 0x40},
          {"mBlendMode", &Int32Type, 0x40},
          {"mMaterialCrc", &GetMetaClassDescription<uint64_t>, 0}}},
        {&GetMetaClassDescription<QXMaterialSwizzleParams>,
         "QXMaterialSwizzleParams",
         nullptr,
         {{"mSwizzle[0]", &SwizzleType, 0},
          {"mSwizzle[1]", &SwizzleType, 0},
          {"mSwizzle[2]", &SwizzleType, 0},
          {"mSwizzle[3]", &SwizzleType, 0}}},
        {&GetMetaClassDescription<QXLightEnvInternalData::QualityEntry>,
         "QXLightEnvInternalData::QualityEntry",
         nullptr,
         {{"mhStaticShadowTexture", &TextureHandleType, 0},
          {"mShadowLayer", &UInt32Type, 0},
          {"mStaticShadowMapIndex", &UInt32Type, 0}}},
        {&GetMetaClassDescription<MeshSceneLightmapData::Entry>,
         "MeshSceneLightmapData::Entry",
         nullptr,
         {{"mMeshName", &SymbolType, 0},
          {"mLightQuality", &Int32Type, 0x40},
          {"mhTexture[0]", &TextureHandleType, 0},
          {"mhTexture[1]", &TextureHandleType, 0},
          {"mhTexture[2]", &TextureHandleType, 0}}},
        {&GetMetaClassDescription<Font::FontCreateParam>,
         "Font::FontCreateParam",
         nullptr,
         {{"faceName", &GetMetaClassDescription<String>, 0x20},
          {"pointSize", &Int32Type, 0},
          {"weight", &Int32Type, 0x20},
          {"outlineThickness", &Int32Type, 0},
          {"bUnfiltered", &GetMetaClassDescription<bool>, 0},
          {"bSuperSampling", &GetMetaClassDescription<bool>, 0}}},
    };
    for (const RecordExpectation& record : records)
        ExpectRecordDescription(record);
    EXPECT_NE(GetMetaClassDescription<QXMaterialData>()->GetOperation(eMetaOpId_Serialize), nullptr);
    EXPECT_NE(GetMetaClassDescription<QXMaterialData>()->GetOperation(eMetaOpId_FinishLoadKey), nullptr);
}

// The transform's two offset arrays are stored alternately: first[0], second[0], first[1], ...
TEST_F(MaterialRecordsTest, TransformOffsetsAreStoredInterleaved)
{
    QXMaterialTransform2D transform;
    for (int i = 0; i < 4; ++i)
    {
        transform.mScalarOffset0[i] = 10 + i;
        transform.mScalarOffset1[i] = 20 + i;
    }
    const Bytes written = WriteObject(transform);
    const Bytes section = DefaultSection(written);
    // Find the run 10, 20, 11, 21, 12, 22, 13, 23 in the stored bytes.
    ByteWriter expected;
    for (int i = 0; i < 4; ++i)
        expected.U32(static_cast<uint32_t>(10 + i)).U32(static_cast<uint32_t>(20 + i));
    auto at = std::search(section.begin(), section.end(), expected.mBytes.begin(), expected.mBytes.end());
    EXPECT_NE(at, section.end());

    QXMaterialTransform2D read;
    ASSERT_EQ(ReadObject(written, read), eMetaOp_Succeed);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(read.mScalarOffset0[i], 10 + i);
        EXPECT_EQ(read.mScalarOffset1[i], 20 + i);
    }
}

} // namespace
