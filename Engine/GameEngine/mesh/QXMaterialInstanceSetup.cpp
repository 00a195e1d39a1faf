// The set-up and teardown of a material instance: binding it to its material's compiled variant,
// the key callbacks and material functions it listens through, and letting all of it go again.

#include <new>

#include "core/diag/Diagnostics.h"
#include "mesh/MaterialFunctions.h"
#include "mesh/MeshKeyDelegate.h"
#include "mesh/QXMaterialInstance.h"
#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"
#include "render/QXTexture.h"
#include "render/materials/MaterialConversions.h"
#include "render/materials/MaterialKeys.h"
#include "render/materials/MaterialQueries.h"
#include "render/materials/MaterialTables.h"
#include "render/materials/QXMaterialData.h"
#include "render/materials/TextureTransformParams.h"
#include "resources/HandleTypeSupport.h"
#include "scene/render/RenderObjectInterface.h"
#include "scene/render/RenderTexture.h"

namespace MaterialInstanceSetupDetail
{
// The light environment buffers every instance supplies.
constexpr int32_t kLightEnvBufferTypes[] = {17, 18, 19};

// The key callback of an enumeration key ("Material - Blend Mode"): any enumeration value (script
// enums and enum wrappers hold their 32-bit value first) or a plain int. A value of another type
// is not this delegate's to read.
class MaterialEnumKeyDelegate final : public MethodImpl<QXMaterialInstance, int32_t>
{
public:
    MaterialEnumKeyDelegate(QXMaterialInstance* pObject, Method pMethod) noexcept : MethodImpl(pObject, pMethod) {}

    void* GetObject() const override { return mpObject; }

    void Call(const void* pArg, MetaClassDescription* pArgDescription) override
    {
        constexpr uint32_t kEnumFlags =
            MetaClassDescription::eFlag_ScriptEnum | MetaClassDescription::eFlag_EnumWrapper;
        if (pArgDescription == nullptr || (pArgDescription->mFlags & kEnumFlags) != 0 ||
            pArgDescription == GetMetaClassDescription<int32_t>())
            Run(pArg);
    }

    POOLED_ALLOCATION("MethodOptimizedImpl")
};

Symbol PrefixedKey(Symbol prefix, const char* text)
{
    Symbol key = prefix;
    key.Concat(" - ").Concat(text);
    return key;
}

// The material property value type (0-6) of a parameter: that of its key's value in the material,
// else the one its value type implies.
uint16_t ParameterPropertyType(PropertySet* pMaterial, const QXMaterialParameter& parameter)
{
    if (pMaterial != nullptr)
    {
        PropertySet::KeyInfo* info = pMaterial->FindKeyInfo(parameter.mName, PropertySet::eFind_WithParents);
        if (info != nullptr)
        {
            const int32_t type = FindMaterialPropertyValueType(info->mValue.GetType());
            if (type >= 1 && type <= 5)
                return static_cast<uint16_t>(type);
        }
    }
    if (parameter.mValueType == 3 && (parameter.mFlags & QXMaterialInstance::kParameterFlagColor) != 0)
        return 5; // Color
    return static_cast<uint16_t>(parameter.mValueType >= 0 && parameter.mValueType <= 3 ? parameter.mValueType + 1 : 1);
}

// Removes (or fires) the instance's callbacks on the material's set and, recursively, on the set of
// each nested material of the variant that has compiled data.
template <class Visit>
void VisitMaterialSets(PropertySet* pSet, const QXMaterialData* pData, int32_t variant, Visit&& visit, int32_t depth)
{
    if (pSet == nullptr || depth > PropertySet::kMaxParentDepth)
        return;
    visit(*pSet);
    if (pData == nullptr || variant < 0 || variant >= QXMaterialData::kVariantCount)
        return;
    const DCArray<QXMaterialNestedMaterial>& nested = pData->mCompiled[variant].mNestedMaterials;
    for (int32_t i = 0; i < nested.GetSize(); ++i)
    {
        PropertySet* nestedSet = nested[i].mhMaterial.GetObject();
        const QXMaterialData* nestedData = GetMaterialCompiledData(nestedSet);
        if (nestedData != nullptr)
            VisitMaterialSets(nestedSet, nestedData, variant, visit, depth + 1);
    }
}
} // namespace MaterialInstanceSetupDetail

using namespace MaterialInstanceSetupDetail;

// ---- construction ---------------------------------------------------------------------------------

QXMaterialInstance::QXMaterialInstance(const QXMaterialInstance& other)
{
    CopyConfiguration(other);
}

QXMaterialInstance& QXMaterialInstance::operator=(const QXMaterialInstance& other)
{
    if (this != &other)
    {
        Teardown();
        CopyConfiguration(other);
    }
    return *this;
}

QXMaterialInstance::~QXMaterialInstance()
{
    Teardown();
}

void QXMaterialInstance::CopyConfiguration(const QXMaterialInstance& other)
{
    // The values; not the bindings (list links, compiled data, blocks, header, render texture,
    // cached textures), which belong to the source's address.
    mpOwner = other.mpOwner;
    mhOwnerProps = other.mhOwnerProps;
    mhDefaultMaterial = other.mhDefaultMaterial;
    mhMaterial = other.mhMaterial;
    mBaseMaterialName = other.mBaseMaterialName;
    mLegacyRenderTextureProperty = other.mLegacyRenderTextureProperty;
    mMaterialChannels = other.mMaterialChannels;
    mLightGroupKey = other.mLightGroupKey;
    mBlendMode = other.mBlendMode;
    mAppliedBlendMode = other.mAppliedBlendMode;
    mOutlineColor = other.mOutlineColor;
    mLineFalloffOverride = other.mLineFalloffOverride;
    mLineAlphaFalloffOverride = other.mLineAlphaFalloffOverride;
    mFeatureMask = other.mFeatureMask;
    mMaterialBlendModes = other.mMaterialBlendModes;
    for (int32_t slot = 0; slot < kTextureSlotCount; ++slot)
    {
        const TextureSlot& from = other.mTextures[slot];
        TextureSlot& to = mTextures[slot];
        to.mhDefaultTexture = from.mhDefaultTexture;
        to.mhKeyTexture = from.mhKeyTexture;
        to.mhOverrideTexture = from.mhOverrideTexture;
        to.mTextureFlags = from.mTextureFlags;
        to.mToonCount = from.mToonCount;
    }
    mTransforms = other.mTransforms;
    mLightEnvGroup = other.mLightEnvGroup;
    mLightGroupIndex = other.mLightGroupIndex;
    mFirstFlaggedTexture = other.mFirstFlaggedTexture;
    mBoundingBox = other.mBoundingBox;
    mBoundingSphere = other.mBoundingSphere;
    mFlags = other.mFlags;
    mVariant = other.mVariant;
    if (other.mpMaterialData != nullptr)
    {
        // A copy of a set-up instance is not set up: its next set-up runs in full.
        mVariant = 2;
        mMaterialPasses = 0;
        mTechnique = -1;
        mFlags &= ~(kFlagSetUp | kFlagExtraDataChanged | kFlagStageDataChanged);
        mFlags |= kFlagTexturesChanged;
    }
    else
    {
        mMaterialPasses = other.mMaterialPasses;
        mTechnique = other.mTechnique;
    }
}

void QXMaterialInstance::ReportOwnerDirty(uint32_t bits)
{
    if (mpOwner != nullptr)
        mpOwner->SetRenderDirty(bits, kOwnerDirtyLevel);
}

void QXMaterialInstance::RecomputeFeatureMask()
{
    const MaterialLightModelDesc* technique = GetMaterialLightModelDesc(mTechnique);
    mFeatureMask = ~(technique != nullptr ? technique->mRemovedDrawFlags : 0u);
    if ((mFlags & kFlagRimLight) == 0)
        mFeatureMask &= ~0x2u;
}

// ---- set-up ---------------------------------------------------------------------------------------

bool QXMaterialInstance::Setup(const QXMaterialSetupRequest& request, const QXMaterialTextureOverrides& overrides)
{
    if (!request.mbForce && mhAppliedMaterial == mhMaterial && mVariant == request.mVariant)
    {
        SetSeeThrough(request.mbSeeThrough);
        ApplyTextureOverrides(overrides);
        return false;
    }
    PropertySet* ownerProps = mhOwnerProps.GetObject();
    Teardown();
    if (ownerProps == nullptr)
        return false;
    PropertySet* material = mhMaterial.GetObject();
    QXMaterialData* data = GetMaterialCompiledData(material);
    if (material == nullptr || data == nullptr || request.mVariant < 0 ||
        request.mVariant >= QXMaterialData::kVariantCount)
        return false;
    const QXMaterialCompiledData& variant = data->mCompiled[request.mVariant];

    // The blocks first: without them there is nothing to set up.
    uint32_t total = variant.mPreShaderParameterBufferScalarSize;
    for (int32_t k = 0; k < kStageCount; ++k)
        total += variant.mParameterBufferScalarSize[k];
    float* storage = nullptr;
    if (total > 0)
    {
        storage = new (std::nothrow) float[total]();
        if (storage == nullptr)
        {
            EngineLog(LogLevel::Report, "QXMaterialInstance", "no memory for the %u parameter floats of %s", total,
                      mhMaterial.GetObjectName().AsString());
            return false;
        }
    }

    mpPrev = data->mpLastInstance;
    mpNext = nullptr;
    if (data->mpLastInstance != nullptr)
        data->mpLastInstance->mpNext = this;
    else
        data->mpFirstInstance = this;
    data->mpLastInstance = this;
    ++data->mInstanceCount;

    mVariant = request.mVariant;
    mhAppliedMaterial = mhMaterial;
    mpMaterialData = data;
    mpCompiledVariant = &variant;
    mTechnique = data->mLightModel;
    mBlendMode = data->mBlendMode;
    mAppliedBlendMode = data->mBlendMode;
    mMaterialPasses = variant.mMaterialPasses.mWords[0];
    mMaterialChannels = variant.mMaterialChannels;
    mMaterialBlendModes = variant.mMaterialBlendModes.mWords[0];
    mFlags |= kFlagSetUp;
    SetFlag(kFlagSeeThrough, request.mbSeeThrough);

    mpBlockStorage = storage;
    float* next = storage;
    for (int32_t k = 0; k < kStageCount; ++k)
    {
        mStageData[k].mSize = variant.mParameterBufferScalarSize[k];
        mStageData[k].mpData = mStageData[k].mSize > 0 ? next : nullptr;
        next += mStageData[k].mSize;
        if (mStageData[k].mSize > 0)
            mParameterTypes.Set(kFirstStageBufferType + k);
    }
    mExtraData.mSize = variant.mPreShaderParameterBufferScalarSize;
    mExtraData.mpData = mExtraData.mSize > 0 ? next : nullptr;
    for (int32_t type : kLightEnvBufferTypes)
        mParameterTypes.Set(type);

    RegisterKeyCallbacks();
    RegisterMaterialFunctions();

    if (!mParameters.InitInBuffer(mParameterBlock, mParameterTypes))
        EngineLog(LogLevel::Report, "QXMaterialInstance", "no memory for the parameter header of %s",
                  mhMaterial.GetObjectName().AsString());
    RecomputeFeatureMask();
    ApplyTextureOverrides(overrides);
    return true;
}

void QXMaterialInstance::RegisterKeyCallbacks()
{
    PropertySet* ownerProps = mhOwnerProps.GetObject();
    PropertySet* material = mhAppliedMaterial.GetObject();
    const QXMaterialData* data = mpMaterialData;
    const QXMaterialCompiledData* variant = GetCompiledVariant();
    if (ownerProps == nullptr || material == nullptr || variant == nullptr)
        return;

    ownerProps->AddKeyCallback(PrefixedKey(mBaseMaterialName, "Material Override"),
                               NewMeshKeyDelegate(this, &QXMaterialInstance::SetMaterialOverride));
    ownerProps->AddKeyCallback(PrefixedKey(mBaseMaterialName, "LightEnv Group"),
                               NewMeshKeyDelegate(this, &QXMaterialInstance::SetLightEnvGroup));
    const Symbol renderTexturePrefix =
        mLegacyRenderTextureProperty.IsEmpty() ? mBaseMaterialName : mLegacyRenderTextureProperty;
    ownerProps->AddKeyCallback(PrefixedKey(renderTexturePrefix, "Render Scene"),
                               NewMeshKeyDelegate(this, &QXMaterialInstance::SetRenderScene));
    ownerProps->AddKeyCallback(PrefixedKey(renderTexturePrefix, "Render Camera"),
                               NewMeshKeyDelegate(this, &QXMaterialInstance::SetRenderCamera));
    ownerProps->AddKeyCallback(PrefixedKey(renderTexturePrefix, "Render Resolution"),
                               NewMeshKeyDelegate(this, &QXMaterialInstance::SetRenderResolution));
    ownerProps->AddKeyCallback(PrefixedKey(renderTexturePrefix, "Render Clear Color"),
                               NewMeshKeyDelegate(this, &QXMaterialInstance::SetRenderClearColor));

    // A material key the material maps to a runtime name is set per object on the owner's set;
    // any other is the material's own.
    auto bind = [&](Symbol key, FunctionBase* pDelegate) {
        if (pDelegate == nullptr)
            return;
        const Symbol runtimeName = data->FindRuntimeName(key, true);
        if (!runtimeName.IsEmpty())
            ownerProps->AddKeyCallback(runtimeName, pDelegate);
        else
            material->AddKeyCallback(key, pDelegate);
    };
    auto has = [&](int32_t property) { return variant->mParameterIndexByProperty[property] >= 0; };

    bind(MaterialKeys::kLightGroupKey, NewMeshKeyDelegate(this, &QXMaterialInstance::SetLightGroupKey));
    bind(MaterialKeys::kDoubleSided, NewMeshKeyDelegate(this, &QXMaterialInstance::SetDoubleSided));
    bind(MaterialKeys::kLightRimEnable, NewMeshKeyDelegate(this, &QXMaterialInstance::SetLightRimEnable));
    bind(MaterialKeys::kShadowCastEnable, NewMeshKeyDelegate(this, &QXMaterialInstance::SetShadowCastEnable));
    bind(MaterialKeys::kShadowReceiveEnable, NewMeshKeyDelegate(this, &QXMaterialInstance::SetShadowReceiveEnable));
    bind(MaterialKeys::kVisible, NewMeshKeyDelegate(this, &QXMaterialInstance::SetVisible));
    if (has(kPropertyOutlineColor))
        bind(MaterialKeys::kOutlineColor, NewMeshKeyDelegate(this, &QXMaterialInstance::SetOutlineColor));
    if (has(kPropertyGenerateCreases))
        bind(MaterialKeys::kGenerateCreases, NewMeshKeyDelegate(this, &QXMaterialInstance::SetGenerateCreases));
    if (has(kPropertyGenerateBoundaries))
        bind(MaterialKeys::kGenerateBoundaries, NewMeshKeyDelegate(this, &QXMaterialInstance::SetGenerateBoundaries));
    if (has(kPropertyGenerateSmooth))
        bind(MaterialKeys::kGenerateSmooth, NewMeshKeyDelegate(this, &QXMaterialInstance::SetGenerateSmooth));
    if (has(kPropertyGenerateJagged))
        bind(MaterialKeys::kGenerateJagged, NewMeshKeyDelegate(this, &QXMaterialInstance::SetGenerateJagged));
    if (has(kPropertyLineFalloff))
        bind(MaterialKeys::kLineFalloffOverrides,
             NewMeshKeyDelegate(this, &QXMaterialInstance::SetLineFalloffOverride));
    if (has(kPropertyLineAlphaFalloff))
        bind(MaterialKeys::kLineAlphaFalloffOverrides,
             NewMeshKeyDelegate(this, &QXMaterialInstance::SetLineAlphaFalloffOverride));
    if (variant->mTextureIndexByProperty[kTexturePropertyToon] >= 0)
        bind(MaterialKeys::kToonShades, NewMeshKeyDelegate(this, &QXMaterialInstance::SetToonShades));
    auto* blendMode = new MaterialEnumKeyDelegate(this, &QXMaterialInstance::SetBlendMode);
    if (!data->mLegacyBlendModeRuntimeProperty.IsEmpty())
    {
        if (blendMode != nullptr)
            ownerProps->AddKeyCallback(data->mLegacyBlendModeRuntimeProperty, blendMode);
    }
    else
    {
        bind(MaterialKeys::kBlendMode, blendMode);
    }
}

void QXMaterialInstance::RegisterMaterialFunctions()
{
    PropertySet* ownerProps = mhOwnerProps.GetObject();
    PropertySet* material = mhAppliedMaterial.GetObject();
    const QXMaterialCompiledData* variant = GetCompiledVariant();
    if (ownerProps == nullptr || material == nullptr || variant == nullptr)
        return;

    // The record's material (itself, or the nested material it belongs to) decides where its key
    // lives, as for the key callbacks.
    auto resolve = [&](int32_t nestedIndex, const QXMaterialData*& pData, PropertySet*& pSet) {
        pData = mpMaterialData;
        pSet = material;
        return QXMaterialData::ResolveNestedMaterial(pData, pSet, nestedIndex, mVariant);
    };
    auto bind = [&](Symbol key, FunctionBase* pDelegate, const QXMaterialData* pData, PropertySet* pSet) {
        if (pDelegate == nullptr)
            return;
        const Symbol runtimeName = pData->FindRuntimeName(key, true);
        if (!runtimeName.IsEmpty())
            ownerProps->AddKeyCallback(runtimeName, pDelegate);
        else
            pSet->AddKeyCallback(key, pDelegate);
    };

    for (int32_t i = 0; i < variant->mParameters.GetSize() && i <= 0xFFFF; ++i)
    {
        const QXMaterialParameter& parameter = variant->mParameters[i];
        bool destination = parameter.mPreShaderScalarOffset >= 0;
        for (int32_t offset : parameter.mScalarOffset)
            destination = destination || offset >= 0;
        const QXMaterialData* data = nullptr;
        PropertySet* set = nullptr;
        if (parameter.mName.IsEmpty() || !destination || !resolve(parameter.mNestedMaterialIndex, data, set))
            continue;
        bind(parameter.mName,
             new MaterialParameterFunction(this, static_cast<uint16_t>(i), ParameterPropertyType(set, parameter)), data,
             set);
    }

    for (int32_t i = 0; i < variant->mTextures.GetSize(); ++i)
    {
        const QXMaterialTexture& texture = variant->mTextures[i];
        const int32_t slot = texture.mTextureIndex;
        if (slot < 0 || slot >= kTextureSlotCount)
            continue;
        mTextures[slot].mTextureFlags = texture.mTextureTypes.mWords[0];
        if (mFirstFlaggedTexture < 0 && (texture.mTextureTypes.mWords[0] & 0x1u) != 0)
            mFirstFlaggedTexture = slot;
        mParameterTypes.Set(kFirstSamplerType + slot);
        const QXMaterialData* data = nullptr;
        PropertySet* set = nullptr;
        if (texture.mName.IsEmpty() || !resolve(texture.mNestedMaterialIndex, data, set))
            continue;
        if (const void* value = FindMaterialValue(set, texture.mName, GetMetaClassDescription<Handle<QXTexture>>()))
            mTextures[slot].mhDefaultTexture = *static_cast<const Handle<QXTexture>*>(value);
        bind(texture.mName, new MaterialTextureFunction(this, i), data, set);
    }

    const int32_t transformCount = variant->mTransforms.GetSize();
    mTransforms.ClearElements();
    if (transformCount > 0 && !mTransforms.Resize(transformCount))
    {
        EngineLog(LogLevel::Report, "QXMaterialInstance", "no memory for the %d texture transforms of %s",
                  transformCount, mhMaterial.GetObjectName().AsString());
        return;
    }
    for (int32_t t = 0; t < transformCount && t <= 0xFFFF; ++t)
    {
        mTransforms[t] = QXMaterialTransformInstance();
        const QXMaterialTransform2D& transform = variant->mTransforms[t];
        const QXMaterialData* data = nullptr;
        PropertySet* set = nullptr;
        if (!resolve(transform.mNestedMaterialIndex, data, set))
            continue;
        for (int32_t j = 0; j < kTextureTransformParamCount; ++j)
        {
            const Symbol key = MakeTextureTransformPropertyName(transform.mParameterPrefix, j);
            if (key.IsEmpty())
                continue;
            bind(key, new MaterialTransform2DFunction(this, static_cast<uint16_t>(j), static_cast<uint16_t>(t)), data,
                 set);
        }
    }
}

void QXMaterialInstance::PushAllKeyValues()
{
    PropertySet* material = mhAppliedMaterial.GetObject();
    if (material == nullptr || mpMaterialData == nullptr)
        return;
    VisitMaterialSets(
        material, mpMaterialData, mVariant, [this](PropertySet& set) { set.CallAllCallbacks(this); }, 0);
}

// ---- teardown -------------------------------------------------------------------------------------

void QXMaterialInstance::Teardown()
{
    if (mpMaterialData != nullptr)
    {
        PropertySet* material = mhAppliedMaterial.GetObject();
        VisitMaterialSets(
            material, mpMaterialData, mVariant, [this](PropertySet& set) { set.RemoveAllCallbacks(this, Symbol()); },
            0);
        if (PropertySet* ownerProps = mhOwnerProps.GetObject())
            ownerProps->RemoveAllCallbacks(this, Symbol());

        QXMaterialData* data = mpMaterialData;
        if (mpPrev != nullptr)
            mpPrev->mpNext = mpNext;
        else if (data->mpFirstInstance == this)
            data->mpFirstInstance = mpNext;
        if (mpNext != nullptr)
            mpNext->mpPrev = mpPrev;
        else if (data->mpLastInstance == this)
            data->mpLastInstance = mpPrev;
        --data->mInstanceCount;
        mpPrev = nullptr;
        mpNext = nullptr;
        mpMaterialData = nullptr;
        mpCompiledVariant = nullptr;
    }
    mhAppliedMaterial.Clear();
    mFlags = 0;
    ResetTextureSlots();
    delete mpRenderTexture;
    mpRenderTexture = nullptr;
    mMaterialPasses = 0;
    mParameterTypes = EffectParameterMask();
    mParameters = EffectParameterGroup();
    mParameterBlock.Clear();
    mTechnique = -1;
    mTransforms.ClearElements();
    mFirstFlaggedTexture = -1;
    for (StageData& stage : mStageData)
        stage = StageData();
    mExtraData = ExtraData();
    delete[] mpBlockStorage;
    mpBlockStorage = nullptr;
}
