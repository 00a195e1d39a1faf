#include "render/materials/MaterialTables.h"

#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "meta/MetaClassDescription.h"
#include "render/QXTexture.h"
#include "render/materials/MaterialTableRows.h"
#include "resources/HandleTypeSupport.h"

namespace
{

// The tables the engine reads; written by BuildMaterialTables only.
MaterialShaderStageDesc gShaderStages[kMaterialShaderStageCount];
MaterialLightModelDesc gLightModels[kMaterialLightModelCount];
MaterialPassDesc gPasses[kMaterialPassCount];
MaterialChannelDesc gChannels[kMaterialChannelSlotCount];
MaterialBlendModeDesc gBlendModes[kMaterialBlendModeCount];
MaterialTextureTypeDesc gTextureTypes[kMaterialTextureTypeCount];
MaterialPropertyDesc gProperties[kMaterialPropertyCount];
MaterialTexturePropertyDesc gTextureProperties[kMaterialTexturePropertyCount];
MaterialTexturePropertyParamDesc gTexturePropertyParams[kMaterialTexturePropertyParamCount];
const char* gValueKindNames[kMaterialValueKindCount];
MaterialParameterTypeDesc gValueTypes[kMaterialValueTypeCount];
MaterialInputDesc gInputs[kMaterialInputCount];
TextureTransformParamDesc gTextureTransformParams[kTextureTransformParamCount];
MetaClassDescription* gPropertyValueTypes[kMaterialPropertyValueTypeCount];

// The property value types, in index order, as the type registry describes them.
using DescriptionGetter = MetaClassDescription* (*)();
constexpr DescriptionGetter kPropertyValueTypeGetters[kMaterialPropertyValueTypeCount] = {
    &GetMetaClassDescription<bool>,
    &GetMetaClassDescription<float>,
    &GetMetaClassDescription<Vector2>,
    &GetMetaClassDescription<Vector3>,
    &GetMetaClassDescription<Vector4>,
    &GetMetaClassDescription<Color>,
    &GetMetaClassDescription<Handle<QXTexture>>,
};

template <class Record, int32_t Count>
void CopyRows(Record (&table)[Count], const Record (&rows)[Count])
{
    for (int32_t i = 0; i < Count; ++i)
        table[i] = rows[i];
}

// The record at `index`, or null outside the table.
template <class Record, int32_t Count>
const Record* RecordAt(const Record (&table)[Count], int32_t index)
{
    return index >= 0 && index < Count ? &table[index] : nullptr;
}

} // namespace

void BuildMaterialTables()
{
    namespace rows = MaterialTableRows;
    CopyRows(gShaderStages, rows::kShaderStages);
    CopyRows(gLightModels, rows::kLightModels);
    CopyRows(gPasses, rows::kPasses);
    for (const rows::ChannelRow& row : rows::kChannels)
        gChannels[row.slot] = row.desc;
    CopyRows(gBlendModes, rows::kBlendModes);
    CopyRows(gTextureTypes, rows::kTextureTypes);
    CopyRows(gProperties, rows::kProperties);
    CopyRows(gTextureProperties, rows::kTextureProperties);
    for (int32_t i = 0; i < kMaterialTexturePropertyParamCount; ++i)
        gTexturePropertyParams[i] = {rows::kTexturePropertyParamNames[i], GetMetaClassDescription<int32_t>()};
    CopyRows(gValueKindNames, rows::kValueKindNames);
    CopyRows(gValueTypes, rows::kValueTypes);
    CopyRows(gInputs, rows::kInputs);
    CopyRows(gTextureTransformParams, rows::kTextureTransformParams);
    for (int32_t i = 0; i < kMaterialPropertyValueTypeCount; ++i)
        gPropertyValueTypes[i] = kPropertyValueTypeGetters[i]();
}

void MaterialInitHook() {}

void MaterialShutdownHook() {}

const MaterialShaderStageDesc* GetMaterialShaderStageDesc(int32_t stage)
{
    return RecordAt(gShaderStages, stage);
}

const MaterialLightModelDesc* GetMaterialLightModelDesc(int32_t lightModel)
{
    return RecordAt(gLightModels, lightModel);
}

const MaterialPassDesc* GetMaterialPassDesc(int32_t pass)
{
    return RecordAt(gPasses, pass);
}

const MaterialBlendModeDesc* GetMaterialBlendModeDesc(int32_t blendMode)
{
    return RecordAt(gBlendModes, blendMode);
}

const MaterialParameterTypeDesc* GetMaterialParameterTypeDesc(int32_t valueType)
{
    return RecordAt(gValueTypes, valueType);
}

const TextureTransformParamDesc* GetTextureTransformParamDesc(int32_t param)
{
    return RecordAt(gTextureTransformParams, param);
}

const MaterialChannelDesc* GetMaterialChannelDesc(int32_t channel)
{
    return RecordAt(gChannels, channel);
}

const MaterialTextureTypeDesc* GetMaterialTextureTypeDesc(int32_t textureType)
{
    return RecordAt(gTextureTypes, textureType);
}

const MaterialPropertyDesc* GetMaterialPropertyDesc(int32_t property)
{
    return RecordAt(gProperties, property);
}

const MaterialTexturePropertyDesc* GetMaterialTexturePropertyDesc(int32_t textureProperty)
{
    return RecordAt(gTextureProperties, textureProperty);
}

const MaterialTexturePropertyParamDesc* GetMaterialTexturePropertyParamDesc(int32_t param)
{
    return RecordAt(gTexturePropertyParams, param);
}

const MaterialInputDesc* GetMaterialInputDesc(int32_t input)
{
    return RecordAt(gInputs, input);
}

const char* GetMaterialValueKindName(int32_t kind)
{
    const char* const* name = RecordAt(gValueKindNames, kind);
    return name != nullptr ? *name : nullptr;
}

MetaClassDescription* GetMaterialPropertyValueType(int32_t index)
{
    MetaClassDescription* const* type = RecordAt(gPropertyValueTypes, index);
    return type != nullptr ? *type : nullptr;
}
