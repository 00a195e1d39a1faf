#pragma once

// The records of a compiled material: its parameters, textures, texture transforms, nested
// materials, pre-shaders, static parameters, texture parameters and passes, gathered in one
// `QXMaterialCompiledData` per variant; and the material tools' swizzle and texture-import records.
// Index and offset fields are 32-bit signed, -1 meaning none; new records carry -1 in all of them.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/math/Color.h"
#include "core/object/BitSetBase.h"
#include "core/object/Flags.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/EnumWrapperTables.h"
#include "render/QXTexture.h"
#include "render/QXTextureRecords.h"
#include "render/materials/MaterialTables.h"
#include "resources/Handle.h"

class PropertySet;

struct QXMaterialParameter
{
    Symbol mName;
    int32_t mPropertyType = -1; // material property, or -1
    int32_t mValueType = -1;
    uint32_t mFlags = 0;
    int32_t mScalarOffset[4] = {-1, -1, -1, -1}; // in each of the four parameter buffers
    int32_t mPreShaderScalarOffset = -1;
    int32_t mNestedMaterialIndex = -1;
};

struct QXMaterialTexture
{
    Symbol mName;
    Symbol mTextureName;
    Symbol mTextureNameWithoutExtension;
    int32_t mPropertyType = -1; // texture property, or -1
    BitSetBase<1> mTextureTypes;
    uint32_t mFirstParamIndex = 0; // its range in the texture parameters
    uint32_t mParamCount = 0;
    int32_t mTextureIndex = -1;
    int32_t mNestedMaterialIndex = -1;
};

// In memory the four offsets of the first transform come before those of the second; stored, the
// two arrays alternate (first[0], second[0], first[1], ...).
struct QXMaterialTransform2D
{
    Symbol mParameterPrefix;
    int32_t mScalarOffset0[4] = {-1, -1, -1, -1};
    int32_t mScalarOffset1[4] = {-1, -1, -1, -1};
    int32_t mPreShaderScalarOffset0 = -1;
    int32_t mPreShaderScalarOffset1 = -1;
    int32_t mNestedMaterialIndex = -1;
};

struct QXMaterialNestedMaterial
{
    Handle<PropertySet> mhMaterial;
};

struct QXMaterialPreShader
{
    int32_t mValueType = -1;
    int32_t mPreShaderOffset = -1;                        // byte offset of its program in the pre-shader buffer
    int32_t mScalarParameterOffset[4] = {-1, -1, -1, -1}; // where its result goes, per parameter buffer
};

struct QXMaterialStaticParameter
{
    Symbol mName;
    int32_t mNestedMaterialIndex = -1;
};

struct QXMaterialTextureParam
{
    int32_t mParamType = -1; // texture transform parameter
    int32_t mValueType = -1;
    int32_t mScalarOffset[4] = {-1, -1, -1, -1};
};

struct QXMaterialRuntimeProperty
{
    Symbol mName;        // the material key
    Symbol mRuntimeName; // the key in the runtime set
};

struct QXMaterialPassData
{
    int32_t mPassType = 0;
    int32_t mBlendMode = 0;
    uint64_t mMaterialCrc = 0;
};

struct QXMaterialSwizzleParams
{
    EnumQXMaterialSwizzleType mSwizzle[4] = {};
};

struct QXMaterialBrushNormalImportParams
{
    Symbol mBrushRegionTexture;
    Symbol mBrushIntensityTexture;
    Symbol mBrushNormalTexture;
    float mBrushIntensityMin = 0.0f;
    float mBrushIntensityMax = 0.0f;
};

struct QXMaterialTextureImport
{
    int32_t mImportType = 0;
    String mTextureName;
    String mImportPath;
    Color mSolidColor; // (0, 0, 0, 1)
    Handle<QXTexture> mhTexture;
    Flags mFlags;
    float mScale = 1.0f;
    QXMaterialBrushNormalImportParams mBrushParams;
};

// One variant of a compiled material. The two index tables are worked out from the parameters and
// textures after a read and are never stored.
struct QXMaterialCompiledData
{
    static constexpr int32_t kPropertyCount = kMaterialPropertyCount;
    static constexpr int32_t kTexturePropertyCount = kMaterialTexturePropertyCount;
    static constexpr int32_t kBufferCount = 4;

    QXMaterialCompiledData();

    DCArray<QXMaterialParameter> mParameters;
    DCArray<QXMaterialTexture> mTextures;
    DCArray<QXMaterialTransform2D> mTransforms;
    DCArray<QXMaterialNestedMaterial> mNestedMaterials;
    DCArray<QXMaterialPreShader> mPreShaders;
    DCArray<QXMaterialStaticParameter> mStaticParameters;
    DCArray<QXMaterialTextureParam> mTextureParams;
    DCArray<QXMaterialPassData> mPasses;
    BitSetBase<1> mMaterialBlendModes;
    BitSetBase<1> mMaterialPasses;
    BitSetBase<2> mMaterialChannels;
    BitSetBase<2> mShaderInputs;
    BitSetBase<1> mOptionalPropertyTypes;
    BinaryBuffer mPreShaderBuffer; // each copy holds a buffer of its own
    Flags mFlags;
    int32_t mParameterIndexByProperty[kPropertyCount];
    int32_t mTextureIndexByProperty[kTexturePropertyCount];
    uint32_t mParameterBufferScalarSize[kBufferCount] = {};
    uint32_t mPreShaderParameterBufferScalarSize = 0;

    // Every index table entry back to -1, then the last parameter of each property 0-34 and the
    // last texture of property 0 recorded.
    void BuildLookupTables();
};

#define QX_MATERIAL_RECORD_NAME(Type)                       \
    constexpr const char* MetaTypeNameOf(MetaTypeTag<Type>) \
    {                                                       \
        return #Type;                                       \
    }                                                       \
    template <>                                             \
    MetaClassDescription* GetMetaClassDescription<Type>();
QX_MATERIAL_RECORD_NAME(QXMaterialParameter)
QX_MATERIAL_RECORD_NAME(QXMaterialTexture)
QX_MATERIAL_RECORD_NAME(QXMaterialTransform2D)
QX_MATERIAL_RECORD_NAME(QXMaterialNestedMaterial)
QX_MATERIAL_RECORD_NAME(QXMaterialPreShader)
QX_MATERIAL_RECORD_NAME(QXMaterialStaticParameter)
QX_MATERIAL_RECORD_NAME(QXMaterialTextureParam)
QX_MATERIAL_RECORD_NAME(QXMaterialRuntimeProperty)
QX_MATERIAL_RECORD_NAME(QXMaterialPassData)
QX_MATERIAL_RECORD_NAME(QXMaterialSwizzleParams)
QX_MATERIAL_RECORD_NAME(QXMaterialBrushNormalImportParams)
QX_MATERIAL_RECORD_NAME(QXMaterialTextureImport)
QX_MATERIAL_RECORD_NAME(QXMaterialCompiledData)
#undef QX_MATERIAL_RECORD_NAME
