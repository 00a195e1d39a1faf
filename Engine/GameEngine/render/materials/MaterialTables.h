#pragma once

// The material description tables: compiled materials and the mesh render objects name shader
// stages, light models, passes, blend modes, channels, properties, inputs, texture types and
// texture transform parameters by small integers, and these tables give the integers their names,
// their shader macros and the few values the engine reads at run time.
//
// BuildMaterialTables fills them on the main thread during the render start, before the render
// thread runs; afterwards they are only read, from any thread, without locks. Until the build every
// record holds null texts, zero numbers and -1 in a column that names another table's entry. Every
// lookup checks its index and answers null for one outside its table.

#include <cstdint>

class MetaClassDescription;

constexpr int32_t kMaterialShaderStageCount = 4;
constexpr int32_t kMaterialLightModelCount = 8;
constexpr int32_t kMaterialPassCount = 16;
constexpr int32_t kMaterialBlendModeCount = 4;
constexpr int32_t kMaterialChannelSlotCount = 43;
constexpr int32_t kMaterialTextureTypeCount = 13;
constexpr int32_t kMaterialPropertyCount = 35;
constexpr int32_t kMaterialTexturePropertyCount = 1;
constexpr int32_t kMaterialTexturePropertyParamCount = 1;
constexpr int32_t kMaterialValueKindCount = 4;
constexpr int32_t kMaterialValueTypeCount = 5;
constexpr int32_t kMaterialInputCount = 36;
constexpr int32_t kTextureTransformParamCount = 13;
constexpr int32_t kMaterialPropertyValueTypeCount = 7;

// The blend mode of a compiled material pass: which of alpha blending and alpha testing it uses.
enum MaterialBlendMode : int32_t
{
    eMaterialBlendMode_Opaque = 0,
    eMaterialBlendMode_AlphaTest = 1,
    eMaterialBlendMode_AlphaBlend = 2,
    eMaterialBlendMode_AlphaTestBlend = 3,
};

// Index = shader stage: 0 vertex, 1 pixel, 2 geometry, 3 compute.
struct MaterialShaderStageDesc
{
    const char* mName = nullptr;
    // The effect parameter type of the uniform buffer that carries a compiled material's scalar
    // values for this stage.
    int32_t mUniformBufferParameterType = -1;
};

// Index = light model (EnumQXMaterialLightModelType; its "Default", -1, has no record).
struct MaterialLightModelDesc
{
    const char* mName = nullptr;
    const char* mMacro = nullptr;
    const char* mEnumName = nullptr;
    // The draw flags a mesh of this light model switches off in each of its draws.
    uint32_t mRemovedDrawFlags = 0;
};

// Index = the pass type of a compiled material pass.
struct MaterialPassDesc
{
    const char* mName = nullptr;
    int32_t mEffectType = -1; // the effect type the pass is drawn with; -1 none
};

// Index = MaterialBlendMode.
struct MaterialBlendModeDesc
{
    const char* mName = nullptr;
    uint8_t mAlphaBlend = 0;
    uint8_t mAlphaTest = 0;
};

// Channels, properties, the texture property and inputs: a name and the macro that names the entry
// in the shader sources. Empty channel slots keep both null.
struct MaterialNamedMacro
{
    const char* mName = nullptr;
    const char* mMacro = nullptr;
};
using MaterialChannelDesc = MaterialNamedMacro;
using MaterialPropertyDesc = MaterialNamedMacro;
using MaterialTexturePropertyDesc = MaterialNamedMacro;
using MaterialInputDesc = MaterialNamedMacro;

struct MaterialTextureTypeDesc
{
    const char* mName = nullptr;
};

// A parameter of the texture property.
struct MaterialTexturePropertyParamDesc
{
    const char* mName = nullptr;
    MetaClassDescription* mValueType = nullptr;
};

// Index = material parameter value type.
struct MaterialParameterTypeDesc
{
    // How many 32-bit scalars a parameter of this type takes in a render object's uniform data.
    uint32_t mComponentCount = 0;
    // A second number carried with the type (3 to 6 for types 0 to 3, -1 for type 4); the engine
    // does not use it.
    int32_t mTypeCode = 0;
};

// Index = the position of the float in a texture transform as the mesh render objects hold it.
struct TextureTransformParamDesc
{
    const char* mName = nullptr;
    const char* mDisplayName = nullptr; // names the transform's property keys
};

// Fills every table. A second build writes the same values.
void BuildMaterialTables();

// Called at engine initialisation and shutdown; there is nothing to set up or release.
void MaterialInitHook();
void MaterialShutdownHook();

const MaterialShaderStageDesc* GetMaterialShaderStageDesc(int32_t stage);
const MaterialLightModelDesc* GetMaterialLightModelDesc(int32_t lightModel);
const MaterialPassDesc* GetMaterialPassDesc(int32_t pass);
const MaterialBlendModeDesc* GetMaterialBlendModeDesc(int32_t blendMode);
const MaterialParameterTypeDesc* GetMaterialParameterTypeDesc(int32_t valueType);
const TextureTransformParamDesc* GetTextureTransformParamDesc(int32_t param);
const MaterialChannelDesc* GetMaterialChannelDesc(int32_t channel);
const MaterialTextureTypeDesc* GetMaterialTextureTypeDesc(int32_t textureType);
const MaterialPropertyDesc* GetMaterialPropertyDesc(int32_t property);
const MaterialTexturePropertyDesc* GetMaterialTexturePropertyDesc(int32_t textureProperty);
const MaterialTexturePropertyParamDesc* GetMaterialTexturePropertyParamDesc(int32_t param);
const MaterialInputDesc* GetMaterialInputDesc(int32_t input);
// The name of a value kind (0 colour, 1 normal, 2 scalar, 3 vector); null outside 0-3.
const char* GetMaterialValueKindName(int32_t kind);
// The type description of property value type 0-6 (bool, float, Vector2, Vector3, Vector4, Color,
// Handle<QXTexture>); null for any other index.
MetaClassDescription* GetMaterialPropertyValueType(int32_t index);
