#pragma once

// Shared by the material instance tests: materials (property sets in the object cache holding their
// compiled data, attached as a load attaches them), an owner (a render object that counts what the
// instance tells it), the owner's property set, ready textures, and an instance bound to all of it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "address/ResourceAddress.h"
#include "core/memory/LinearHeap.h"
#include "mesh/QXMaterialInstance.h"
#include "properties/PropertySet.h"
#include "properties/PropertySetSerialize.h"
#include "render/QXTexture.h"
#include "render/RenderFrameUpdateList.h"
#include "render/materials/MaterialTables.h"
#include "render/materials/QXMaterialData.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ObjCacheMgr.h"
#include "scene/render/RenderObjectInterface.h"

namespace matinsttest
{
// A render object that records what its material instances report.
class CountingOwner : public RenderObjectInterface
{
public:
    CountingOwner() { mRenderDirty = 0; }
    bool UsesMaterialOverride(const void*, const HandleBase&) override
    {
        ++mOverrideOffers;
        return mbAcceptOverrides;
    }
    void InvalidatePreparation() override { ++mInvalidations; }

    bool mbAcceptOverrides = true;
    int32_t mOverrideOffers = 0;
    int32_t mInvalidations = 0;
};

// Parameter indices of the standard material below.
enum : int32_t
{
    kDiffuse = 0,    // colour, pixel 0-3
    kSpecular = 1,   // specular power, pixel 4
    kGlow = 2,       // glow intensity, pixel 5
    kToonCutoff = 3, // toon cut-off, pixel 6
    kOutline = 4,    // outline colour, vertex 0-3
    kScroll = 5,     // float, extra 0 (the pre-shader's input)
    kOversized = 6,  // four floats placed at pixel 14 of a 16-float block
};
constexpr uint32_t kVertexFloats = 8;
constexpr uint32_t kPixelFloats = 16;
constexpr uint32_t kExtraFloats = 8;
constexpr int32_t kLightModel = 4; // "PhongGloss": its draws lose flag 0x1

inline QXMaterialParameter Parameter(const char* key, int32_t propertyType, int32_t valueType, uint32_t flags,
                                     int32_t stage, int32_t offset, int32_t extraOffset = -1)
{
    QXMaterialParameter parameter;
    parameter.mName = key != nullptr ? Symbol(key) : Symbol();
    parameter.mPropertyType = propertyType;
    parameter.mValueType = valueType;
    parameter.mFlags = flags;
    if (stage >= 0)
        parameter.mScalarOffset[stage] = offset;
    parameter.mPreShaderScalarOffset = extraOffset;
    return parameter;
}

inline QXMaterialTexture Texture(const char* key, int32_t slot, uint32_t types, int32_t propertyType = -1)
{
    QXMaterialTexture texture;
    texture.mName = Symbol(key);
    texture.mTextureName = Symbol((std::string(key) + ".d3dtx").c_str());
    texture.mTextureNameWithoutExtension = Symbol(key);
    texture.mTextureIndex = slot;
    texture.mTextureTypes.mWords[0] = types;
    texture.mPropertyType = propertyType;
    return texture;
}

// Both variants of a material with a vertex and a pixel block, an extra block, the parameters above,
// a diffuse texture in slot 0 (role bit 0) and a toon ramp in slot 2 (role bit 1), one transform
// named "Diffuse Map" (row 0 at vertex 4, row 1 at pixel 8) and a pre-shader writing extra 0 plus
// the material time to pixel 7.
inline QXMaterialData StandardMaterialData()
{
    QXMaterialData data;
    data.mMaterialName = Symbol("standard");
    for (QXMaterialCompiledData& variant : data.mCompiled)
    {
        variant.mParameterBufferScalarSize[0] = kVertexFloats;
        variant.mParameterBufferScalarSize[1] = kPixelFloats;
        variant.mPreShaderParameterBufferScalarSize = kExtraFloats;
        variant.mParameters.Push(Parameter("Diffuse Color", -1, 3, QXMaterialInstance::kParameterFlagColor, 1, 0));
        variant.mParameters.Push(Parameter("Specular Power", QXMaterialInstance::kPropertySpecularPower, 0, 0, 1, 4));
        variant.mParameters.Push(Parameter("Glow Intensity", QXMaterialInstance::kPropertyGlowIntensity, 0, 0, 1, 5));
        variant.mParameters.Push(Parameter("Toon Cutoff", QXMaterialInstance::kPropertyToonGradientCutoff, 0, 0, 1, 6));
        variant.mParameters.Push(Parameter("Outline Color", QXMaterialInstance::kPropertyOutlineColor, 3,
                                           QXMaterialInstance::kParameterFlagColor, 0, 0));
        variant.mParameters.Push(Parameter("Scroll", -1, 0, 0, -1, -1, 0));
        variant.mParameters.Push(Parameter("Oversized", -1, 3, 0, 1, 14));
        variant.mTextures.Push(Texture("Diffuse Map", 0, 0x1));
        variant.mTextures.Push(Texture("Toon Ramp", 2, 0x2, QXMaterialInstance::kTexturePropertyToon));
        QXMaterialTransform2D transform;
        transform.mParameterPrefix = Symbol("Diffuse Map");
        transform.mScalarOffset0[0] = 4;
        transform.mScalarOffset1[1] = 8;
        variant.mTransforms.Push(transform);
        // push parameter 0 (splat), push the material time, add, end
        const uint8_t program[] = {6, 0, 35, 20, 1};
        variant.mPreShaderBuffer.Assign(sizeof(program), program, 4);
        QXMaterialPreShader preShader;
        preShader.mValueType = 0;
        preShader.mPreShaderOffset = 0;
        preShader.mScalarParameterOffset[1] = 7;
        variant.mPreShaders.Push(preShader);
        variant.mMaterialPasses.Set(0);
        variant.mMaterialPasses.Set(11);
        variant.mMaterialChannels.Set(9);
        variant.mMaterialBlendModes.Set(eMaterialBlendMode_Opaque);
    }
    return data;
}

class MaterialInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildMaterialTables();
        mOwnerProps = MakeSet("owner.prop");
        mInstance.mpOwner = &mOwner;
        mInstance.mhOwnerProps = mOwnerProps;
        mInstance.mBaseMaterialName = Symbol("body");
    }
    void TearDown() override
    {
        mInstance.Teardown();
        for (HandleBase& handle : mHandles)
            ObjCacheMgr::Get()->ReleaseHandleObject(handle);
        mHandles.clear();
    }

    std::string Unique(const char* name) const
    {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name;
    }

    Handle<PropertySet> MakeSet(const char* name)
    {
        auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(Unique(name).c_str())), set,
                                                          GetMetaClassDescription<PropertySet>());
        mHandles.push_back(record);
        return Handle<PropertySet>(record.GetHandleObjectInfo());
    }

    // A material holding the data, attached as a load attaches it.
    Handle<PropertySet> MakeMaterial(const char* name, const QXMaterialData& data)
    {
        Handle<PropertySet> material = MakeSet(name);
        QXMaterialData copy(data);
        copy.BuildLookupTables(); // as a read does
        material.GetObject()->SetKeyValue(Symbol(kMaterialDataKeyName), copy);
        EnumQXMaterialLightModelType lightModel;
        lightModel.mVal = kLightModel;
        material.GetObject()->SetKeyValue(Symbol("Material - Light Model"), lightModel);
        FinishLoadKeys(*material.GetObject(), nullptr);
        return material;
    }

    // A texture in the object cache with a size (ready to be shown).
    Handle<QXTexture> MakeTexture(const char* name, bool ready = true)
    {
        auto* texture = static_cast<QXTexture*>(GetMetaClassDescription<QXTexture>()->New());
        if (ready)
        {
            texture->mWidth = 4;
            texture->mHeight = 4;
            texture->mNumMipLevels = 1;
        }
        HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(Unique(name).c_str())), texture,
                                                          GetMetaClassDescription<QXTexture>());
        mHandles.push_back(record);
        return Handle<QXTexture>(record.GetHandleObjectInfo());
    }

    // The instance set up for the standard material (variant 0).
    bool SetUpStandard(const QXMaterialData& data = StandardMaterialData())
    {
        mMaterial = MakeMaterial("standard.prop", data);
        mInstance.mhDefaultMaterial = mMaterial;
        mInstance.mhMaterial = mMaterial;
        return mInstance.Setup(QXMaterialSetupRequest{}, QXMaterialTextureOverrides{});
    }

    template <class T>
    static void SetKey(const Handle<PropertySet>& hSet, const char* key, const T& value)
    {
        hSet.GetObject()->SetKeyValue(Symbol(key), value);
        hSet.GetObject()->CallPendingKeyCallbacks(true);
    }

    float Pixel(int32_t i) const { return mInstance.mStageData[1].mpData[i]; }
    float Vertex(int32_t i) const { return mInstance.mStageData[0].mpData[i]; }

    CountingOwner mOwner;
    Handle<PropertySet> mOwnerProps;
    Handle<PropertySet> mMaterial;
    QXMaterialInstance mInstance;
    std::vector<HandleBase> mHandles;
};

// A frame's update list over a heap of its own.
struct FrameList
{
    LinearHeap mHeap{0x10000, -1, eMiscAlloc};
    RenderFrameUpdateList mList{&mHeap, nullptr, 3, 0};
};
} // namespace matinsttest
